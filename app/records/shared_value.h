#pragma once

#include <memory>

namespace kds {

// An immutable record shared by every list that holds it. The display state keeps its dish lines, order
// heads and tables this way, so that a push that changes one line, or a page that lists a line, copies a
// pointer instead of the record's sixty fields. Two handles are equal when they share the record or when
// the records are equal.
template <typename T> class Shared
{
public:
    Shared() = default; // empty; lists never hold an empty handle
    explicit Shared(T value)
        : d(std::make_shared<const T>(std::move(value)))
    { }

    const T &operator*() const { return *d; }
    const T *operator->() const { return d.get(); }
    const T *get() const { return d.get(); }
    explicit operator bool() const { return bool(d); }

    // Whether both handles hold the very same record.
    bool sameAs(const Shared &other) const { return d == other.d; }
    // Whether this handle is the only one left on its record (dropping it frees the record).
    bool lastHold() const { return d.use_count() == 1; }

    friend bool operator==(const Shared &a, const Shared &b) { return a.d == b.d || (a.d && b.d && *a.d == *b.d); }

private:
    std::shared_ptr<const T> d;
};

template <typename T> Shared<T> share(T value)
{
    return Shared<T>(std::move(value));
}

} // namespace kds
