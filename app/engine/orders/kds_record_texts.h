#pragma once

#include "records/shared_value.h"

#include <QList>
#include <QString>
#include <type_traits>
#include <utility>

namespace kds {

// The texts of a list of shared records joined by ", ", with each record's text kept from one call to the
// next: a record is never changed in place, so the same record at the same place gives the same text,
// and a push that adds a few records to a long list formats only those. Holding the records keeps their
// identity from being reused by new ones.
template <typename T> class KdsRecordTexts
{
public:
    template <typename Format> QString join(const QList<Shared<T>> &records, Format &&format)
    {
        // A lazily built text (QStringBuilder) would outlive the parts it points into.
        static_assert(std::is_same_v<std::invoke_result_t<Format, const T &>, QString>, "format must return a QString");
        QList<std::pair<Shared<T>, QString>> next;
        next.reserve(records.size());
        qsizetype length = 0;
        for (qsizetype i = 0; i < records.size(); ++i) {
            if (i < m_last.size() && m_last[i].first.sameAs(records[i]))
                next.append(m_last[i]);
            else
                next.append({records[i], format(*records[i])});
            length += next.last().second.size() + 2;
        }
        QString text;
        text.reserve(length);
        for (qsizetype i = 0; i < next.size(); ++i) {
            if (i > 0)
                text += u", ";
            text += next[i].second;
        }
        m_last = std::move(next);
        return text;
    }

private:
    QList<std::pair<Shared<T>, QString>> m_last;
};

} // namespace kds
