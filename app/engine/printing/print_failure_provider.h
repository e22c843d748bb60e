#pragma once

#include "core/app_export.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <optional>

namespace merrow {
class Clock;
}

namespace kds {

struct PrintFailItem
{
    QString item; // the dish that failed last
    bool operator==(const PrintFailItem &) const = default;
};

// Failed ticket prints counted per printer name, and when the failure dialog was last allowed.
struct KDS_APP_EXPORT PrintFailState
{
    static constexpr qint64 kDialogSpacingMicros = 8'000'000;

    QMap<QString, PrintFailItem> items;
    QMap<QString, int> count;
    std::optional<qint64> lastDialogAtMicros; // wall time, microseconds since the epoch
    int reprintToken = 0;

    int totalFailures() const;
    bool hasFailure() const { return totalFailures() > 0; }
    // No dialog yet, or the last one more than 8 s before now (exactly 8 s is still too soon).
    bool shouldShowDialog(qint64 nowMicros) const;

    bool operator==(const PrintFailState &) const = default;
};

// The print-failure hub: the kitchen top bar shows its total as a badge, the order engine asks it
// whether a failure may raise the dialog, a successful job reprint clears its printer. Nothing is kept
// across restarts.
class KDS_APP_EXPORT PrintFailHub : public QObject
{
    Q_OBJECT
public:
    explicit PrintFailHub(merrow::Clock &clock, QObject *parent = nullptr);

    const PrintFailState &state() const { return m_state; }

    // Counts one failed item on the printer; true when the failure dialog may show now (the hub then
    // starts a new 8 s window). The error text is accepted and not kept.
    bool report(const QString &error, const QString &item, const QString &printer);
    // Forgets the printer's failures; nothing changes when it has none.
    void clearPrinter(const QString &printer);
    void requestReprintAll();

Q_SIGNALS:
    void changed();

private:
    void replace(PrintFailState state);

    merrow::Clock &m_clock;
    PrintFailState m_state;
};

} // namespace kds
