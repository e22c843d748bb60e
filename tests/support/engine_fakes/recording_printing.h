#pragma once

#include "engine/state/kds_engine_ports.h"
#include "merrow/utils/clock.h"

#include <QHash>
#include <QStringList>

namespace kdstest {

// The ticket printing engine as the order engine sees it: records every ticket asked for, fails the
// printers it is told to fail (optionally after a delay on the given clock), and answers the failure hub
// with its 8 s spacing on that clock; its template catalogue is the one a test gives.
class RecordingPrinting final : public kds::KdsTicketPrinting
{
public:
    struct Ticket
    {
        QList<kds::SalesDetail> lines;
        kds::KdsPrintType type;
        kds::Printer printer;
        QString title;
    };
    struct Failure
    {
        QString error;
        QString item;
        QString printer;
    };

    explicit RecordingPrinting(merrow::Clock &clock)
        : m_clock(clock)
    { }

    // Tickets to printers of this name fail with the reason.
    void failPrinter(const QString &name, const QString &reason) { m_failing.insert(name, reason); }
    // Every ticket takes this long on the clock before it answers.
    void setDelayMs(qint64 ms) { m_delayMs = ms; }

    merrow::Task<kds::KdsPrintOutcome> printCrossItem(QList<kds::SalesDetail> lines, kds::KdsPrintType type,
                                                      const kds::Printer &printer, QString title) override
    {
        m_tickets.append({lines, type, printer, title});
        // The printer is the caller's: read before the first wait.
        const QString name = printer.name;
        if (m_delayMs > 0)
            co_await m_clock.sleep(m_delayMs);
        if (const auto it = m_failing.constFind(name); it != m_failing.cend())
            co_return kds::KdsPrintOutcome{false, *it};
        co_return kds::KdsPrintOutcome{true, std::nullopt};
    }

    bool reportFailure(const QString &error, const QString &item, const QString &printer) override
    {
        m_failures.append({error, item, printer});
        const qint64 now = m_clock.monotonicMs();
        if (m_lastDialogMs && now - *m_lastDialogMs <= 8'000)
            return false;
        m_lastDialogMs = now;
        return true;
    }

    // The template catalogue it answers with (none unless a test gives one).
    void setTemplates(kds::KdsTemplateCatalog templates) { m_templates = std::move(templates); }
    kds::KdsTemplateCatalog ticketTemplates(const kds::KdsConfig &) override { return m_templates; }

    // A reprint is one ticket titled as the print service titles it; it fails like a print to "reprint:<purpose>".
    merrow::Task<kds::KdsReprintResult> reprintItemByType(kds::SalesDetail line, kds::KdsPrintType type) override
    {
        QList<kds::SalesDetail> lines{std::move(line)};
        kds::Printer printer;
        printer.name = QStringLiteral("reprint:") + kds::nameOf(type);
        const kds::KdsPrintOutcome outcome = co_await printCrossItem(
            std::move(lines), type, printer, QString(QStringLiteral("重印") + kds::docTypeOf(type)));
        co_return kds::KdsReprintResult{outcome.ok ? kds::KdsReprintStatus::success : kds::KdsReprintStatus::failed};
    }

    const QList<Ticket> &tickets() const { return m_tickets; }
    const QList<Failure> &failures() const { return m_failures; }
    // "printer:item" of every ticket, in order.
    QStringList ticketLog() const
    {
        QStringList out;
        for (const Ticket &t : m_tickets)
            out.append(t.printer.name + u':'
                       + (t.lines.isEmpty() ? QString() : t.lines.first().itemName.value_or(QString())));
        return out;
    }
    void clear()
    {
        m_tickets.clear();
        m_failures.clear();
    }

private:
    merrow::Clock &m_clock;
    QHash<QString, QString> m_failing;
    qint64 m_delayMs = 0;
    QList<Ticket> m_tickets;
    QList<Failure> m_failures;
    std::optional<qint64> m_lastDialogMs;
    kds::KdsTemplateCatalog m_templates;
};

} // namespace kdstest
