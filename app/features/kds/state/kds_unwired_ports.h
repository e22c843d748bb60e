#pragma once

#include "app_entry.h"
#include "kds_engine_ports.h"

namespace kds {

// What the container hands the order engine while the voice service is not attached: nothing is spoken;
// a call's text is the plain fallback "请<number>号顾客取餐".
class KDS_APP_EXPORT KdsSilentAnnouncements final : public KdsAnnouncements
{
public:
    void playNewOrderDetail(const SalesDetail &) override {}
    void playAddItem(const SalesDetail &) override {}
    void playUrge(const SalesDetail &, int) override {}
    void playCalledDish(const SalesDetail &) override {}
    void playTimeout(const QString &, const SalesDetail &, int) override {}
    QString buildCallText(const QString &number, const std::optional<SalesDetail> &,
                          const std::optional<QString> &) override;
    void playCallNumber(const QString &, const std::optional<QString> &, const std::optional<QString> &,
                        const std::optional<int> &, const std::optional<SalesDetail> &,
                        const std::optional<QString> &) override
    {
    }
};

// What the container hands the order engine while the printing engine is not attached: every ticket
// fails with a reason a cook can read, and no failure dialog is asked for.
class KDS_APP_EXPORT KdsNoTicketPrinting final : public KdsTicketPrinting
{
public:
    static inline const QString reason = QStringLiteral("打印服务未就绪");

    QCoro::Task<KdsPrintOutcome> printCrossItem(QList<SalesDetail>, KdsPrintType, Json, QString) override;
    bool reportFailure(const QString &, const QString &, const QString &) override { return false; }
};

} // namespace kds
