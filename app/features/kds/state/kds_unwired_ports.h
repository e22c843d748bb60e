#pragma once

#include "app_entry.h"
#include "kds_engine_ports.h"

namespace kds {

// What the container hands the order engine while the voice service is not attached: nothing is spoken,
// and each announcement the engine asks for is logged as not spoken; a call's text is the plain fallback
// "请<number>号顾客取餐".
class KDS_APP_EXPORT KdsSilentAnnouncements final : public KdsAnnouncements
{
public:
    void playNewOrderDetail(const SalesDetail &line) override;
    void playAddItem(const SalesDetail &line) override;
    void playUrge(const SalesDetail &line, int urgeCount) override;
    void playCalledDish(const SalesDetail &line) override;
    void playTimeout(const QString &label, const SalesDetail &line, int count) override;
    QString buildCallText(const QString &number, const std::optional<SalesDetail> &sample,
                          const std::optional<QString> &tableName) override;
    void playCallNumber(const QString &number, const std::optional<QString> &tableName,
                        const std::optional<QString> &queueName, const std::optional<int> &personNum,
                        const std::optional<SalesDetail> &sample, const std::optional<QString> &callTemplate) override;
};

// What the container hands the order engine while the printing engine is not attached: every ticket is
// logged as not printed and fails with a reason a cook can read; no failure dialog is asked for.
class KDS_APP_EXPORT KdsNoTicketPrinting final : public KdsTicketPrinting
{
public:
    static inline const QString reason = QStringLiteral("打印服务未就绪");

    QCoro::Task<KdsPrintOutcome> printCrossItem(QList<SalesDetail> lines, KdsPrintType type, Json printer,
                                                QString title) override;
    bool reportFailure(const QString &, const QString &, const QString &) override { return false; }
};

} // namespace kds
