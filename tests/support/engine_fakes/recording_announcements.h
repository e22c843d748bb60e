#pragma once

#include "engine/state/kds_engine_ports.h"

#include <QStringList>

namespace kdstest {

// The voice service as the order engine sees it: records every request, in order.
class RecordingAnnouncements final : public kds::KdsAnnouncements
{
public:
    struct Call
    {
        QString kind = {}; // "newOrder", "addItem", "urge", "calledDish", "timeout", "callNumber"
        kds::SalesDetail line = {};
        int count = 0; // urge count, timeout count
        QString label = {}; // timeout label, called number
        std::optional<QString> tableName = std::nullopt;
    };

    void playNewOrderDetail(const kds::SalesDetail &line) override
    {
        m_calls.append({QStringLiteral("newOrder"), line});
    }
    void playAddItem(const kds::SalesDetail &line) override { m_calls.append({QStringLiteral("addItem"), line}); }
    void playUrge(const kds::SalesDetail &line, int urgeCount) override
    {
        m_calls.append({QStringLiteral("urge"), line, urgeCount});
    }
    void playCalledDish(const kds::SalesDetail &line) override { m_calls.append({QStringLiteral("calledDish"), line}); }
    void playTimeout(const QString &label, const kds::SalesDetail &line, int count) override
    {
        m_calls.append({QStringLiteral("timeout"), line, count, label});
    }
    QString buildCallText(const QString &number, const std::optional<kds::SalesDetail> &,
                          const std::optional<QString> &) override
    {
        return QStringLiteral("请") + number + QStringLiteral("号顾客取餐");
    }
    void playCallNumber(const QString &number, const std::optional<QString> &tableName, const std::optional<QString> &,
                        const std::optional<int> &, const std::optional<kds::SalesDetail> &sample,
                        const std::optional<QString> &) override
    {
        m_calls.append({QStringLiteral("callNumber"), sample.value_or(kds::SalesDetail()), 0, number, tableName});
    }

    const QList<Call> &calls() const { return m_calls; }
    QStringList kinds() const
    {
        QStringList out;
        for (const Call &c : m_calls)
            out.append(c.kind);
        return out;
    }
    void clear() { m_calls.clear(); }

private:
    QList<Call> m_calls;
};

} // namespace kdstest
