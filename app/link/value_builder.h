#pragma once

#include "merrow/utils/json.h"

#include <string>
#include <utility>
#include <vector>

namespace kds {

// One value built from the parser's events the way the parser builds a tree (a repeated key of a map
// replaces the value in the first one's place).
class ValueBuilder
{
public:
    bool building() const { return !m_open.empty(); }
    // A scalar, or a container to be filled until it is closed.
    void put(Json value)
    {
        Json *at = place(std::move(value));
        if (at->is_structured())
            m_open.push_back(at);
    }
    void key(std::string key) { m_key = std::move(key); }
    // Closes the innermost container; true when that was the value itself.
    bool close()
    {
        m_open.pop_back();
        return m_open.empty();
    }
    Json take() { return std::exchange(m_root, Json()); }

private:
    Json *place(Json value)
    {
        if (m_open.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        Json &parent = *m_open.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        Json &slot = parent[m_key];
        slot = std::move(value);
        return &slot;
    }

    Json m_root;
    std::vector<Json *> m_open; // the containers still open, the value's own first
    std::string m_key;
};

} // namespace kds
