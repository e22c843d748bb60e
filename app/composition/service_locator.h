#pragma once

#include "core/app_export.h"

#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>

namespace kds {

// A lookup of a type that was never registered, or a second registration of one.
class ServiceLocatorError : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

// The registry of the process-wide services that are not state holders: the preferences store, the
// database facade KdsDatabase, the printer service PrintService and the cashier-link facade WsApiService,
// and nothing else. A lazy single instance is made by its function at the first lookup and then shared; a
// factory makes a new object at every lookup. Registrations are made once and never replaced. Owned by the
// application container, not a global.
class KDS_APP_EXPORT ServiceLocator
{
public:
    template <typename T> void registerSingleton(std::shared_ptr<T> instance)
    {
        add<T>(Entry{Kind::lazySingleton, std::move(instance), {}});
    }

    // Not owned: the object outlives the locator (a process-wide instance, a member of the container).
    template <typename T> void registerExisting(T &instance)
    {
        registerSingleton<T>(std::shared_ptr<T>(&instance, [](T *) {}));
    }

    template <typename T> void registerLazySingleton(std::function<std::shared_ptr<T>()> create)
    {
        add<T>(Entry{Kind::lazySingleton, nullptr,
                     [create = std::move(create)]() -> std::shared_ptr<void> { return create(); }});
    }

    template <typename T> void registerFactory(std::function<std::shared_ptr<T>()> create)
    {
        add<T>(Entry{Kind::factory, nullptr,
                     [create = std::move(create)]() -> std::shared_ptr<void> { return create(); }});
    }

    template <typename T> bool isRegistered() const { return m_entries.count(std::type_index(typeid(T))) > 0; }

    // The registered object; throws ServiceLocatorError for a type that was not registered.
    template <typename T> std::shared_ptr<T> getShared()
    {
        const auto it = m_entries.find(std::type_index(typeid(T)));
        if (it == m_entries.end())
            throw ServiceLocatorError(std::string("service not registered: ") + typeid(T).name());
        Entry &entry = it->second;
        if (entry.kind == Kind::factory)
            return std::static_pointer_cast<T>(entry.create());
        if (!entry.instance)
            entry.instance = entry.create();
        return std::static_pointer_cast<T>(entry.instance);
    }

    template <typename T> T &get() { return *getShared<T>(); }

private:
    enum class Kind { lazySingleton, factory };
    struct Entry
    {
        Kind kind;
        std::shared_ptr<void> instance;
        std::function<std::shared_ptr<void>()> create;
    };

    template <typename T> void add(Entry entry)
    {
        if (!m_entries.emplace(std::type_index(typeid(T)), std::move(entry)).second)
            throw ServiceLocatorError(std::string("service registered twice: ") + typeid(T).name());
    }

    std::unordered_map<std::type_index, Entry> m_entries;
};

} // namespace kds
