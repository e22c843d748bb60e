#include "records/record_fields.h"

namespace kds {

FieldKeys::FieldKeys(std::initializer_list<std::string_view> names)
{
    for (std::string_view name : names)
        m_index.emplace(name, m_size++);
}

int FieldKeys::indexOf(std::string_view key) const
{
    const auto it = m_index.find(key);
    return it == m_index.end() ? -1 : it->second;
}

FieldValues::FieldValues(const Json &map, const FieldKeys &keys)
    : m_values(keys.size(), nullptr)
{
    if (!map.is_object())
        return;
    for (const auto &[key, value] : map.get_ref<const Json::object_t &>()) {
        if (const int i = keys.indexOf(key); i >= 0)
            m_values[i] = &value;
    }
}

} // namespace kds
