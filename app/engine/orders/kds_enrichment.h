#pragma once

#include "core/app_export.h"
#include "engine/config/kds_display_scope.h"
#include "merrow/utils/text_hash.h"
#include "records/kds_config.h"
#include "records/sales_detail.h"
#include "records/salesh.h"
#include "records/store_master.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <optional>
#include <vector>

namespace kds {

// The whole minutes from a creation time to now (nowMicros, the display's clock), truncated toward
// zero; 0 for an absent, empty or unreadable time and for a time in the future.
KDS_APP_EXPORT qint64 minutesBetween(std::optional<qint64> createdMs, qint64 nowMicros);
// The local hours a reader met: the epoch milliseconds each starts at, nothing for an hour within which the
// zone's offset changes.
using KdsLocalHours = QHash<qint64, std::optional<qint64>>;
// An ISO 8601 date-time (date and time apart by a blank or "T"; local time without a zone) in epoch
// milliseconds; nothing when it does not read. With hours, a plain local time ("yyyy-MM-dd HH:mm:ss") is read
// from the start of its hour, converted once and kept there.
KDS_APP_EXPORT std::optional<qint64> parseIsoDateTimeMs(const QString &text, KdsLocalHours *hours = nullptr);
// Whole minutes from a loosely typed value: integers as they are, reals and decimal texts truncated.
KDS_APP_EXPORT std::optional<qint64> minutesOf(const Json *value);

// The timeout level 0 to 4 of a line that waited m minutes for its timeout T, with the second and third
// steps s2 and s3: 4 from T+s2+s3, 3 from T+s2, 1 from T, 2 when the last step is at most 3 minutes
// away, else 0. 0 without a positive T or without a waiting quantity.
KDS_APP_EXPORT qint64 timeoutLevel(std::optional<qint64> timeout, double pending, qint64 m, qint64 s2, qint64 s3);

// The called lines (isCalledDish "1") first, by call time as text, then the others in their order.
KDS_APP_EXPORT QList<KdsLine> sortByCalledDish(QList<KdsLine> lines);

// A copy of the line shown as being in making: its waiting quantity becomes the making quantity.
KDS_APP_EXPORT SalesDetail applyProductionMode(const SalesDetail &line, const QString &nowText);

// The scan code of a dish line: a 64-bit FNV-1a hash of the UTF-8 id in lower-case hexadecimal, padded
// to 16 characters. Tickets print the same code, so a scanner finds the line.
KDS_APP_EXPORT QString scanCodeOf(const std::optional<QString> &id);

// The add-ons of a line as one text: name, "*", quantity with its decimal part, "|" for each.
KDS_APP_EXPORT QString addOnSummary(const std::vector<SalesDetail> &addOns);
// A real number as the cashier's tools write it: always with a decimal part (1.0, 1.5).
KDS_APP_EXPORT QString decimalText(double value);

// The visible lines now overdue (levels 1, 3, 4), by id in the order the pass met them; each the raw
// line as in the state.
struct KDS_APP_EXPORT KdsOverdueLines
{
    QStringList ids;
    merrow::TextHash<KdsLine> lines;

    bool isEmpty() const { return ids.isEmpty(); }
    int size() const { return int(ids.size()); }
    bool contains(const QString &id) const { return lines.contains(id); }
    void clear()
    {
        ids.clear();
        lines.clear();
    }
    void insert(const QString &id, const KdsLine &line);
    // The line that waited longest among the ids (the earliest non-empty creation time as text; on
    // equal or missing times the earlier id); nothing when none of them is overdue.
    std::optional<KdsLine> mostOverdue(const QStringList &among) const;
};

// A log line a computation off the UI thread hands back to be written there, in order.
struct KdsLogText
{
    bool warning = false;
    QString text;
};
KDS_APP_EXPORT void writeKdsLogs(const QList<KdsLogText> &logs);

// What one pass reads besides the lines.
struct KdsEnrichInput
{
    QList<KdsLine> lines; // the state's raw lines
    QList<Shared<Salesh>> orders; // the state's order heads (rush counts)
    QList<KdsDeviceItem> deviceItems; // per-dish timeout overrides
    QString searchText;
    QString barcode;
    QString source; // only decides the logging
};

struct KdsEnrichResult
{
    QList<KdsLine> shown; // display order: called lines first
    KdsOverdueLines overdue; // before the quantity rule and the search
    int positiveLevels = 0; // visible lines with a level other than 0
    bool scanMatched = false; // a scanned code matched: the search and the barcode are to be cleared
    int enriched = 0;
    QList<KdsLogText> logs; // the pass's log lines, in order: written by the caller (the pass may run aside)
};

// Turns the raw dish lines into the lines the boards show (visibility, quantity rule, search, waiting
// quantity, minutes, level, urge count, add-ons), in one walk over the lines after indexing add-ons,
// set parents, orders and overrides by key. An enriched line whose inputs did not change since the last
// pass is reused as it was, so unchanged lines keep their identity from one redisplay to the next.
class KDS_APP_EXPORT KdsLineEnricher
{
public:
    KdsEnrichResult enrich(const KdsEnrichInput &input, const KdsDisplayScope &scope, const KdsConfig &config,
                           qint64 nowMicros);

    // Minutes since a creation time text, read through the parse cache.
    qint64 minutesSince(const std::optional<QString> &createdTime, qint64 nowMicros, bool debugMode);
    std::optional<qint64> createdMs(const QString &text);
    // The overdue lines of the last pass.
    const KdsOverdueLines &overdueLines() const { return m_overdue; }

private:
    // What the last pass made of a visible raw line: its creation time read once, and its enriched
    // form (nothing when the quantity rule dropped it).
    struct Reused
    {
        KdsLine raw;
        KdsLine enriched;
        std::optional<qint64> createdMs;
    };
    const Reused *previous(qsizetype position, const KdsLine &raw);

    // By the raw line's position in the last pass, where a push leaves the known lines.
    std::vector<Reused> m_reuse;
    // The positions of the last pass by raw line, built only when a line moved.
    std::optional<QHash<const SalesDetail *, qsizetype>> m_reuseAt;
    // The order heads' rush counts by order id (each with the place of the order's first head), brought up to
    // date from the heads of the last pass.
    struct RushCount
    {
        qsizetype position = 0;
        qint64 rush = 0;
    };
    void updateRushCounts(const QList<Shared<Salesh>> &orders);
    QList<Shared<Salesh>> m_rushOrders;
    merrow::TextHash<RushCount> m_rushByOrder;
    // The last pass's overdue lines, and their index: the same records in the same order give the same index.
    std::vector<KdsLine> m_overdueLines;
    KdsOverdueLines m_overdue;
    merrow::TextHash<std::optional<qint64>> m_times; // creation time text -> epoch ms
    KdsLocalHours m_hours;
};

} // namespace kds
