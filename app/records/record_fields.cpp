/*
 * Finds a record's values by field number instead of searching the map for each key. FieldKeys
 * assigns the numbers, and FieldValues holds pointers into a map or into FieldSlots without owning
 * the values, so their source must outlive it. For each row FieldSlots expects clear(), then
 * fieldOf with value or setText for each known key, then values().
 */
#include "records/record_fields.h"

#include <algorithm>

namespace kds {

FieldKeys::FieldKeys(std::initializer_list<std::string_view> names, std::initializer_list<bool> readsText)
    : m_readsText(names.size(), 0)
{
    // The index keeps views of the names, not copies, so their characters must outlive it, as
    // string literals do.
    for (std::string_view name : names)
        m_index.emplace(name, m_size++);
    size_t i = 0;
    for (const bool text : readsText)
        if (i < m_readsText.size())
            m_readsText[i++] = text;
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

std::optional<QString> FieldValues::text(int index) const
{
    if (m_sent && m_sent[index] == asText)
        return m_texts[index];
    return lenient::text(m_values[index]);
}

FieldSlots::FieldSlots(const FieldKeys &keys)
    : m_keys(keys)
    , m_values(size_t(keys.size()))
    , m_texts(size_t(keys.size()))
    , m_utf8(size_t(keys.size()))
    , m_sent(size_t(keys.size()), Sent::notSent)
{ }

int FieldSlots::fieldOf(std::string_view key)
{
    const size_t at = m_at++;
    // A key in the same place as in the row before skips the hash lookup. Unknown keys are
    // remembered too, with -1.
    if (at < m_order.size() && m_order[at].first == key)
        return m_order[at].second;
    const int field = m_keys.indexOf(key);
    if (at < m_order.size())
        m_order[at] = {std::string(key), field};
    else if (at == m_order.size())
        m_order.emplace_back(std::string(key), field);
    return field;
}

Json &FieldSlots::value(int field)
{
    m_sent[size_t(field)] = Sent::asValue;
    Json &slot = m_values[size_t(field)];
    slot = Json();
    return slot;
}

void FieldSlots::setText(int field, const std::string &utf8)
{
    const size_t i = size_t(field);
    m_sent[i] = Sent::asText;
    // The null check tells a slot never filled from one whose last text was empty, as m_utf8 is
    // empty in both.
    if (m_utf8[i] == utf8 && !m_texts[i].isNull())
        return;
    m_utf8[i] = utf8;
    m_texts[i] = QString::fromStdString(utf8);
}

FieldValues FieldSlots::values() const
{
    FieldValues values;
    values.m_values.resize(m_keys.size());
    for (size_t i = 0; i < m_values.size(); ++i)
        values.m_values[qsizetype(i)] = m_sent[i] == Sent::asValue ? &m_values[i] : nullptr;
    values.m_texts = m_texts.data();
    values.m_sent = m_sent.data();
    return values;
}

void FieldSlots::clear()
{
    // Only the marks are reset; the old texts stay so that setText can share them with the next
    // row.
    std::fill(m_sent.begin(), m_sent.end(), Sent::notSent);
    m_at = 0;
}

void TextCopies::own(int field, QString &text)
{
    // An empty text holds no memory of its own (and a null one stays null).
    if (text.isEmpty())
        return;
    if (size_t(field) >= m_last.size())
        m_last.resize(size_t(field) + 1);
    QString &last = m_last[size_t(field)];
    if (last == text) {
        text = last;
        return;
    }
    // Building from pointer and length copies the characters; a plain assignment would share the
    // source's buffer.
    text = QString(text.constData(), text.size());
    last = text;
}

} // namespace kds
