#pragma once

#include "merrow/utils/json.h"

#include <string>

namespace kdstest {

// The parser's own tree builder behind the event interface: what a reader of events hands it builds the tree the
// parser would build from the same events.
class TreeEvents : public nlohmann::json_sax<Json>
{
public:
    Json tree;

    bool null() override { return m_dom.null(); }
    bool boolean(bool v) override { return m_dom.boolean(v); }
    bool number_integer(number_integer_t v) override { return m_dom.number_integer(v); }
    bool number_unsigned(number_unsigned_t v) override { return m_dom.number_unsigned(v); }
    bool number_float(number_float_t v, const string_t &s) override { return m_dom.number_float(v, s); }
    bool string(string_t &v) override { return m_dom.string(v); }
    bool binary(binary_t &v) override { return m_dom.binary(v); }
    bool start_object(std::size_t n) override { return m_dom.start_object(n); }
    bool key(string_t &v) override { return m_dom.key(v); }
    bool end_object() override { return m_dom.end_object(); }
    bool start_array(std::size_t n) override { return m_dom.start_array(n); }
    bool end_array() override { return m_dom.end_array(); }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) override { return false; }

private:
    nlohmann::detail::json_sax_dom_parser<Json> m_dom{tree, false};
};

// A value with the kind of each of its parts written out (an unsigned 1 and a signed 1 are equal values).
inline std::string kindsAndValues(const Json &value)
{
    std::string out;
    if (value.is_object()) {
        out += '{';
        for (auto it = value.begin(); it != value.end(); ++it)
            out += Json(it.key()).dump() + ':' + kindsAndValues(it.value()) + ',';
        return out + '}';
    }
    if (value.is_array()) {
        out += '[';
        for (const Json &entry : value)
            out += kindsAndValues(entry) + ',';
        return out + ']';
    }
    return std::string(value.type_name()) + (value.is_number_unsigned() ? "+" : "") + ' ' + value.dump();
}

} // namespace kdstest
