#pragma once

#include <functional>
#include <memory>
#include <stdexcept>

namespace kds {

// A member of the application container that is made at its first use by its make function and lives
// until the container goes. Declared in dependency order, such members are destroyed in the reverse order,
// whatever order they were made in: a make function may use only members declared above it.
template <typename T> class Lazy
{
public:
    using Make = std::function<std::unique_ptr<T>()>;

    explicit Lazy(Make make)
        : m_make(std::move(make))
    { }
    Lazy(const Lazy &) = delete;
    Lazy &operator=(const Lazy &) = delete;

    // Makes the object at the first call; a make function that throws leaves it unmade for the next call.
    T &get()
    {
        if (!m_value) {
            if (m_making)
                throw std::logic_error("a member of the container needs itself to be made");
            m_making = true;
            try {
                m_value = m_make();
            } catch (...) {
                m_making = false;
                throw;
            }
            m_making = false;
        }
        return *m_value;
    }

    // The object when it was made, else nullptr.
    T *ifMade() const { return m_value.get(); }

private:
    Make m_make;
    std::unique_ptr<T> m_value;
    bool m_making = false;
};

} // namespace kds
