/*
 * Turns the raw order lines into the lines the boards show, adding waiting minutes, pending
 * quantity, timeout level, rush count and add-on text. KdsLineEnricher::enrich drives the pass: it
 * indexes add-ons, set parents and rush counts, then takes each line through the scope, the
 * timing, the reuse check and the search, and sorts called dishes to the front. The enricher keeps
 * state between passes (parsed times, the last pass's slots, rush counts, overdue lines), so
 * unchanged records give back their earlier enriched record. Log texts are gathered in the result,
 * and writeKdsLogs puts them in the log.
 */
#include "engine/orders/kds_enrichment.h"
#include "engine/state/kds_engine_text.h"

#include "core/log/log.h"
#include "merrow/core/aside_thread.h"
#include "merrow/utils/format_quantity.h"
#include "records/map_read.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

constexpr qint64 kMicrosPerMinute = 60LL * 1000 * 1000;
// Bounds both the cache of parsed times and the cache of local hours. A full cache is emptied
// whole, which costs only repeated parsing.
constexpr int kMaxCachedTimes = 8192;

} // namespace

namespace {

// The decimal value of text[at, at + n), or -1 when one of them is no digit.
int digitsAt(QStringView text, qsizetype at, qsizetype n)
{
    int value = 0;
    for (qsizetype i = at; i < at + n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// A plain local time, "yyyy-MM-dd HH:mm:ss" (or with "T"), read without the general pattern: a load holds
// thousands of distinct times, and the general reading of them cost the UI thread tens of milliseconds. Nothing
// when the text has another form or, with hours, when the zone's offset changes within its hour (the general
// reading then reads it).
std::optional<std::optional<qint64>> plainLocalMs(QStringView text, KdsLocalHours *hours)
{
    // The length is tested first, so the fixed positions read here and by digitsAt lie inside the
    // text.
    if (text.size() != 19 || text[4] != u'-' || text[7] != u'-' || (text[10] != u' ' && text[10] != u'T')
        || text[13] != u':' || text[16] != u':')
        return std::nullopt;
    const int year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2), day = digitsAt(text, 8, 2);
    const int hour = digitsAt(text, 11, 2), minute = digitsAt(text, 14, 2), second = digitsAt(text, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    // Two kinds of nothing are kept apart: the outer optional empty means "try the general
    // pattern", while an engaged one holding nothing means the text is settled as unreadable.
    // February 30 ends here and is not parsed a second time.
    if (!date.isValid() || !time.isValid())
        return std::optional<qint64>(); // unreadable, as the general pattern finds it
    if (!hours)
        return std::optional<qint64>(QDateTime(date, time, Qt::LocalTime).toMSecsSinceEpoch());
    // Day number times 24 plus the hour gives one distinct key per local hour, so all times within
    // that hour share one zone lookup.
    const qint64 key = date.toJulianDay() * 24 + hour;
    auto it = hours->constFind(key);
    if (it == hours->cend()) {
        if (hours->size() >= kMaxCachedTimes)
            hours->clear();
        const QDateTime start(date, QTime(hour, 0), Qt::LocalTime);
        const QDateTime end(date, QTime(hour, 59, 59), Qt::LocalTime);
        // An hour is steady when both ends have the same offset and lie 3599 seconds apart, as
        // 14:00:00 and 14:59:59 normally do. Only then may minutes and seconds simply be added to
        // its start.
        const bool steady = start.offsetFromUtc() == end.offsetFromUtc()
            && end.toMSecsSinceEpoch() - start.toMSecsSinceEpoch() == 3'599'000;
        // An unsteady hour is stored as well, as an empty value, so the zone is not asked again
        // for each time that falls in it.
        it = hours->insert(key, steady ? std::optional<qint64>(start.toMSecsSinceEpoch()) : std::nullopt);
    }
    if (!*it)
        return std::nullopt;
    // For 14:05:30 this adds 300000 and 30000 ms to the cached start of 14:00.
    return std::optional<qint64>(**it + minute * 60'000LL + second * 1000LL);
}

} // namespace

// Tries the fixed-form reading first and falls back to the regular expression for date-only,
// compact, fractional or zoned texts. Text without a zone is taken as local time. The hours cache
// may be null; the plain form then asks QDateTime directly.
std::optional<qint64> parseIsoDateTimeMs(const QString &text, KdsLocalHours *hours)
{
    if (const std::optional<std::optional<qint64>> plain = plainLocalMs(text, hours))
        return *plain;
    // Date, optional time with optional seconds and fraction, optional zone ("Z" or an offset).
    static const QRegularExpression re(
        u"^([+-]?\\d{4,6})-?(\\d\\d)-?(\\d\\d)(?:[ T](\\d\\d)(?::?(\\d\\d)(?::?(\\d\\d)(?:[.,](\\d+))?)?)?"
        u"( ?[zZ]| ?[-+]\\d\\d(?::?\\d\\d)?)?)?$"_s);
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    int ms = 0;
    // Padding before the cut makes the digits milliseconds: "5" becomes 500, and "1239" is cut to
    // 123 without rounding.
    if (const QString fraction = m.captured(7); !fraction.isEmpty())
        ms = QString(fraction + u"000"_s).left(3).toInt();
    // Groups that did not take part in the match are empty and read as 0, so a bare date means
    // midnight.
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
    if (!time.isValid())
        return std::nullopt;
    const QString zone = m.captured(8).trimmed();
    // The widest span a time may have (100 million days either side of 1970, as the cashier's own clock
    // reads): beyond it the milliseconds, turned into microseconds, would overflow.
    constexpr qint64 maxMs = 8'640'000'000'000'000;
    if (zone.isEmpty()) {
        const qint64 epochMs = QDateTime(date, time, Qt::LocalTime).toMSecsSinceEpoch();
        return std::abs(epochMs) <= maxMs ? std::optional<qint64>(epochMs) : std::nullopt;
    }
    qint64 offsetSeconds = 0;
    if (zone != u"Z"_s && zone != u"z"_s) {
        // "+08:00" becomes "0800", that is 28800 seconds; "+08" leaves the minutes part empty,
        // which counts as 0.
        const QString digits = zone.mid(1).remove(u':');
        offsetSeconds = digits.left(2).toInt() * 3600 + digits.mid(2, 2).toInt() * 60;
        if (zone.startsWith(u'-'))
            offsetSeconds = -offsetSeconds;
    }
    // The clock reading is first taken as if it were UTC, then the offset is removed: 08:00 at
    // +08:00 gives 00:00 UTC. A negative offset is thereby added.
    const qint64 epochMs = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch() - offsetSeconds * 1000;
    return std::abs(epochMs) <= maxMs ? std::optional<qint64>(epochMs) : std::nullopt;
}

qint64 minutesBetween(std::optional<qint64> createdMs, qint64 nowMicros)
{
    if (!createdMs)
        return 0;
    // The creation time is in milliseconds and now in microseconds, hence the factor of 1000.
    // Whole minutes only: 150 seconds give 2.
    const qint64 minutes = (nowMicros - *createdMs * 1000) / kMicrosPerMinute;
    return minutes < 0 ? 0 : minutes;
}

std::optional<qint64> minutesOf(const Json *value)
{
    return lenient::minutes(value);
}

// Grades how late a line is, where t is its timeout, m the minutes waited, and s2 and s3 the
// further steps. The limits are tested from the highest down, so the first hit is the right one.
// With t 10, s2 5 and s3 5, 20 minutes give 4, 15 give 3 and 10 give 1. A line without a positive
// timeout, or with nothing pending, stays at 0.
qint64 timeoutLevel(std::optional<qint64> timeout, double pending, qint64 m, qint64 s2, qint64 s3)
{
    if (!timeout || *timeout <= 0 || pending <= 0)
        return 0;
    const qint64 t = *timeout;
    const qint64 e = t + s2 + s3;
    if (m >= e)
        return 4;
    if (m >= t + s2)
        return 3;
    if (m >= t)
        return 1;
    return e - m <= 3 ? 2 : 0;
}

// Puts called dishes before the others. The called ones are ordered by calledDishTime as text, and
// lines with equal times keep their order because the sort is stable; the others keep the order
// they came in.
QList<KdsLine> sortByCalledDish(QList<KdsLine> lines)
{
    const auto isCalled = [](const KdsLine &line) { return line->isCalledDish == u"1"_s; };
    if (std::none_of(lines.cbegin(), lines.cend(), isCalled))
        return lines; // the usual case: nothing to move
    QList<KdsLine> called;
    QList<KdsLine> others;
    for (KdsLine &line : lines)
        (line->isCalledDish == u"1"_s ? called : others).append(std::move(line));
    if (called.isEmpty())
        return others;
    std::stable_sort(called.begin(), called.end(), [](const KdsLine &a, const KdsLine &b) {
        return engineText(a->calledDishTime) < engineText(b->calledDishTime);
    });
    called.append(others);
    return called;
}

SalesDetail applyProductionMode(const SalesDetail &line, const QString &nowText)
{
    SalesDetail copy = line;
    // The quantities are read from the untouched line, so clearing outNum in the copy cannot lose
    // the amount moved to making.
    copy.productionNum = line.outNum;
    copy.outNum = 0;
    copy.currCrossoutNum = 0;
    copy.lastUpdateTime = nowText;
    return copy;
}

// Derives a fixed-width code from a line's id by folding in its UTF-8 bytes with wrapping 64-bit
// arithmetic. The same id gives the same code, so enrich can recompute it and compare instead of
// storing it. The result is 16 lowercase hex digits, zero-padded on the left, which is why the
// searched text is lowercased first.
QString scanCodeOf(const std::optional<QString> &id)
{
    quint64 hash = 0xcbf29ce484222325ULL;
    for (const char byte : engineText(id).toUtf8()) {
        // The cast keeps bytes above 127 from being sign-extended, which would change the upper
        // bits of the hash.
        hash ^= quint8(byte);
        hash *= 0x100000001b3ULL;
    }
    return QString::number(hash, 16).rightJustified(16, u'0');
}

// Writes whole numbers with a decimal part: 2 becomes "2.0", while 1.5 stays "1.5". Exponent
// forms, NaN and infinities are left alone, since ".0" after them would be no number.
QString decimalText(double value)
{
    const QString text = merrow::ecmaNumberToString(value);
    if (text.contains(u'.') || text.contains(u'e') || text == u"NaN"_s || text.endsWith(u"Infinity"_s))
        return text;
    return text + u".0"_s;
}

QString addOnSummary(const std::vector<SalesDetail> &addOns)
{
    QString text;
    // Each add-on ends with its own bar, the last included: two portions of one add-on give its
    // name followed by "*2.0|". An empty list gives an empty text, which enrich takes as "no
    // summary".
    for (const SalesDetail &a : addOns)
        text += engineText(a.itemName) + u'*' + decimalText(a.salesQty) + u'|';
    return text;
}

void KdsOverdueLines::insert(const QString &id, const KdsLine &line)
{
    // An id enters ids only at its first insertion, so the list keeps first-met order without
    // duplicates.
    if (!lines.contains(id))
        ids.append(id);
    lines.insert(id, line);
}

// Picks, among the given ids, the line with the smallest createdTime compared as text. Ids not
// held here are skipped, and nothing is returned when none is held.
std::optional<KdsLine> KdsOverdueLines::mostOverdue(const QStringList &among) const
{
    std::optional<KdsLine> best;
    for (const QString &id : among) {
        const auto it = lines.constFind(id);
        if (it == lines.cend())
            continue;
        if (!best) {
            best = *it;
            continue;
        }
        const QString created = engineText((*it)->createdTime);
        const QString bestCreated = engineText((*best)->createdTime);
        // A line with a creation time beats one without; on equal times the id that comes earlier
        // in the given list stays.
        if (!created.isEmpty() && (bestCreated.isEmpty() || created < bestCreated))
            best = *it;
    }
    return best;
}

// Looks the text up before parsing it. Unreadable texts are cached too, so a bad value repeated on
// many lines is parsed once.
std::optional<qint64> KdsLineEnricher::createdMs(const QString &text)
{
    if (const auto it = m_times.constFind(text); it != m_times.cend())
        return *it;
    if (m_times.size() >= kMaxCachedTimes)
        m_times.clear();
    const std::optional<qint64> ms = parseIsoDateTimeMs(text, &m_hours);
    m_times.insert(text, ms);
    return ms;
}

namespace {

// The minutes since a creation time already read (ms), 0 for an unreadable or a future one. Its warning goes to
// logs when given, else to the log at once.
qint64 minutesSinceMs(std::optional<qint64> ms, const std::optional<QString> &createdTime, qint64 nowMicros,
                      bool debugMode, QList<KdsLogText> *logs = nullptr)
{
    if (!ms)
        return 0;
    // Integer division drops the fraction towards zero, so a time 30 seconds ahead gives 0 and no
    // warning, while one 90 seconds ahead gives -1 and is reported in debug mode.
    const qint64 minutes = (nowMicros - *ms * 1000) / kMicrosPerMinute;
    if (minutes < 0) {
        if (debugMode) {
            QString text = u"[KDS-超时诊断] createdTime 为未来时间(设备/服务器时间不同步): "_s + engineText(createdTime)
                + u" diff="_s + QString::number(minutes);
            if (logs)
                logs->append({true, std::move(text)});
            else
                Log::warning(text);
        }
        return 0;
    }
    return minutes;
}

} // namespace

qint64 KdsLineEnricher::minutesSince(const std::optional<QString> &createdTime, qint64 nowMicros, bool debugMode)
{
    if (!createdTime || createdTime->isEmpty())
        return 0;
    return minutesSinceMs(createdMs(*createdTime), createdTime, nowMicros, debugMode);
}

// Finds the last pass's slot for the very same record, trying the same position before the index
// of all slots. The returned pointer leads into m_reuse and holds only until enrich replaces that
// vector.
const KdsLineEnricher::Reused *KdsLineEnricher::previous(qsizetype position, const KdsLine &raw)
{
    if (position >= qsizetype(m_reuse.size()))
        return nullptr; // appended since: a push adds its new lines at the end
    const Reused &slot = m_reuse[size_t(position)];
    if (slot.raw.sameAs(raw))
        return &slot;
    if (slot.raw && slot.raw->id == raw->id)
        return nullptr; // a new record of the line in its place: nothing to reuse
    // The lines moved: find the record wherever it was.
    if (!m_reuseAt) {
        // Built at most once per pass, and only when some line is not where it was. The raw
        // pointers serve as keys because the slots in m_reuse still hold those records.
        m_reuseAt.emplace();
        m_reuseAt->reserve(qsizetype(m_reuse.size()));
        for (size_t i = 0; i < m_reuse.size(); ++i)
            if (m_reuse[i].raw)
                m_reuseAt->insert(m_reuse[i].raw.get(), qsizetype(i));
    }
    const auto it = m_reuseAt->constFind(raw.get());
    return it != m_reuseAt->cend() ? &m_reuse[size_t(*it)] : nullptr;
}

void KdsLineEnricher::updateRushCounts(const QList<Shared<Salesh>> &orders)
{
    // The list is unchanged when it still shares its data with the one kept from the last call, so
    // no head needs comparing.
    if (m_rushOrders.isSharedWith(orders))
        return;
    // A push replaces heads in their places and adds new ones at the end: only those are read again. An order
    // counts with its first head.
    const QList<Shared<Salesh>> &before = m_rushOrders;
    bool inPlace = orders.size() >= before.size();
    for (qsizetype i = 0; inPlace && i < before.size(); ++i) {
        if (orders[i].sameAs(before[i]))
            continue;
        const std::optional<QString> &id = orders[i]->id;
        // A different id at a known position means the heads were moved or removed. The stored
        // positions are then useless, and the whole index is rebuilt below.
        if (id != before[i]->id) {
            inPlace = false;
        } else if (id) {
            const auto it = m_rushByOrder.find(*id);
            // Only the head that supplied the order's count may update it; a later duplicate of
            // the same order is ignored.
            if (it != m_rushByOrder.end() && it->position == i)
                it->rush = orders[i]->rushNum.value_or(0);
        }
    }
    if (!inPlace)
        m_rushByOrder.clear();
    // Starts after the known heads when those kept their places, otherwise from the beginning with
    // the index just emptied.
    for (qsizetype i = inPlace ? before.size() : 0; i < orders.size(); ++i)
        if (const std::optional<QString> &id = orders[i]->id; id && !m_rushByOrder.contains(*id))
            m_rushByOrder.insert(*id, RushCount{i, orders[i]->rushNum.value_or(0)});
    m_rushOrders = orders;
}

// Runs one pass over the input lines. Hidden lines are only counted; visible ones are timed and
// graded, and those with a sold quantity not wholly returned are enriched and matched against the
// search. State for the next pass is replaced only after the loop, so a pass stopped at a
// checkpoint leaves the last slots and overdue lines in place.
KdsEnrichResult KdsLineEnricher::enrich(const KdsEnrichInput &input, const KdsDisplayScope &scope,
                                        const KdsConfig &config, qint64 nowMicros)
{
    KdsEnrichResult result;
    const bool debug = config.debugMode;
    const bool timer = input.source == u"TIMER"_s;
    const bool searching = !input.searchText.isEmpty() || !input.barcode.isEmpty();
    const bool scanMode = config.isOpenItemScanBarcode == u"2"_s || config.isOpenItemScanBarcode == u"2.0"_s;
    const QString searchLower = input.searchText.toLower();
    const QString barcodeLower = input.barcode.toLower();

    // Indexes, so that nothing is looked up by a walk per line.
    merrow::TextHash<std::vector<SalesDetail>> addOnsByParent;
    merrow::TextHash<const SalesDetail *> setParents;
    for (const KdsLine &line : input.lines) {
        if (isEngineCode(line->relatedType, u'A'))
            addOnsByParent[engineText(line->parentId)].push_back(*line);
        else if (isEngineCode(line->itemType, u'G') && line->id && !setParents.contains(*line->id))
            setParents.insert(*line->id, line.get());
    }
    updateRushCounts(input.orders);
    // The lines of an order come one after another: its rush count is looked up once for the run.
    QString rushOrder;
    qint64 rushOfOrder = 0;
    bool rushRead = false;
    auto rushOf = [&](const std::optional<QString> &salesId) {
        const QString &key = engineTextRef(salesId);
        // rushRead separates the starting empty key from a real lookup made for a line without a
        // salesId.
        if (!rushRead || key != rushOrder) {
            rushOrder = key;
            const auto it = m_rushByOrder.constFind(key);
            rushOfOrder = it != m_rushByOrder.cend() ? it->rush : 0;
            rushRead = true;
        }
        return rushOfOrder;
    };
    // The overdue lines in the order the pass meets them; indexed by id at the end, from where the last pass left
    // off when they begin with its own.
    std::vector<KdsLine> overdue;
    merrow::TextHash<std::optional<qint64>> overrides;
    for (const KdsDeviceItem &item : input.deviceItems) {
        const QString id = engineText(item.itemId);
        if (id.isEmpty())
            continue;
        if (item.timeout)
            overrides.insert(id, item.timeout);
    }

    int hiddenCategory = 0, hiddenTable = 0, hiddenDish = 0, hiddenOther = 0;
    int timeoutNull = 0, createdEmpty = 0, createdParseFail = 0, overdueCount = 0;
    QStringList samples;
    // One slot per input position. Slots of hidden lines stay empty, which previous allows for
    // when it tests slot.raw.
    std::vector<Reused> reuse(size_t(input.lines.size()));
    m_reuseAt.reset();
    QList<KdsLine> shown;
    shown.reserve(input.lines.size());

    for (qsizetype position = 0; position < input.lines.size(); ++position) {
        // Each line is a step of a redisplay aside: a shutdown stops it here.
        merrow::AsideThread::checkpoint();
        const KdsLine &raw = input.lines[position];
        const SalesDetail &line = *raw;
        if (!scope.isVisible(line)) {
            const std::optional<QString> reason = scope.hiddenReasonOf(line);
            if (reason == KdsDisplayScope::reasonCategory)
                ++hiddenCategory;
            else if (reason == KdsDisplayScope::reasonTable)
                ++hiddenTable;
            else if (reason == KdsDisplayScope::reasonDish)
                ++hiddenDish;
            else
                ++hiddenOther;
            if (!timer && reason && debug)
                result.logs.append(
                    {false,
                     u"[KDS] 过滤明细["_s + *reason + u"]: 订单号:"_s + engineText(line.salesNo, u"-"_s) + u" 桌台:"_s
                         + engineText(line.tableName, u"-"_s) + u'(' + engineText(line.tableId, u"-"_s) + u") 商品:"_s
                         + engineText(line.itemName, u"-"_s) + u'(' + engineText(line.itemCode, u"-"_s) + u") 分类ID:"_s
                         + engineText(line.effectiveCateId()) + u" 商品ID:"_s + engineText(line.spuId, u"-"_s)});
            continue;
        }
        // A record never changes: its creation time is read once, when it first shows.
        const Reused *cached = previous(position, raw);
        Reused &entry = reuse[size_t(position)];
        entry.raw = raw;
        if (cached)
            entry.createdMs = cached->createdMs;
        else if (line.createdTime && !line.createdTime->isEmpty())
            entry.createdMs = createdMs(*line.createdTime);
        const qint64 m = minutesSinceMs(entry.createdMs, line.createdTime, nowMicros, debug, &result.logs);
        double pending = line.salesQty - line.crossoutNum - line.productionNum - line.returnQty;
        // Sold 5, served 1, in making 1 and returned 1 leaves 2. A negative rest is raised to 0,
        // which also keeps the timeout level at 0.
        if (pending < 0)
            pending = 0;
        std::optional<qint64> t = line.timeout;
        // A timeout set for the item on the device replaces the line's own. The emptiness test
        // spares a key lookup per line when there are no such settings.
        if (!overrides.isEmpty())
            if (const auto it = overrides.constFind(engineText(line.itemId)); it != overrides.cend())
                t = *it;
        const qint64 level = timeoutLevel(t, pending, m, config.secondaryTimeout, config.thirdTimeout);

        if (!timer) {
            if (!t)
                ++timeoutNull;
            if (!line.createdTime || line.createdTime->isEmpty())
                ++createdEmpty;
            else if (!entry.createdMs)
                ++createdParseFail;
            if (samples.size() < 3)
                samples.append(
                    u"["_s + QString::number(samples.size() + 1) + u"] 商品="_s + engineText(line.itemName, u"-"_s)
                    + u" createdTime="_s + engineText(line.createdTime, u"空"_s) + u" timeout="_s
                    + (t ? QString::number(*t) : u"null"_s) + u"(明细) deviceOverride="_s
                    + (input.deviceItems.isEmpty() ? u"无"_s
                                                   : u"有("_s + QString::number(input.deviceItems.size()) + u')')
                    + u" outMinutes="_s + QString::number(m) + u" outTimeFlag="_s + QString::number(level));
        }
        if (level != 0)
            ++result.positiveLevels;
        if (isOverdueLevel(level)) {
            ++overdueCount;
            // The raw record is kept, not the enriched copy, because the next pass recognises it
            // by identity even when its minutes have changed.
            if (line.id && !line.id->isEmpty())
                overdue.push_back(raw);
        }
        // Lines with nothing sold or everything returned go no further: 3 sold and 3 returned is
        // dropped, 3 sold and 1 returned stays. The slot still keeps the creation time for the
        // next pass.
        if (!(line.salesQty > 0 && line.salesQty != line.returnQty))
            continue;

        // Add-ons: the grouped add-on lines, else the line's own.
        const auto grouped =
            addOnsByParent.isEmpty() ? addOnsByParent.cend() : addOnsByParent.constFind(engineText(line.id));
        const bool hasGrouped = grouped != addOnsByParent.cend() && !grouped->empty();
        const std::vector<SalesDetail> &addOns = hasGrouped ? *grouped : line.addList;
        const QString summary = addOnSummary(addOns);
        const std::optional<QString> addText = summary.isEmpty() ? line.tmpAddText : std::optional<QString>(summary);
        if (debug)
            result.logs.append({false,
                                u"[KDS] enriched 加料 商品="_s + engineText(line.itemName, u"-"_s) + u" id="_s
                                    + engineText(line.id, u"-"_s) + u" spuId="_s + engineText(line.spuId, u"-"_s)
                                    + u" 聚合="_s + QString::number(hasGrouped ? qsizetype(grouped->size()) : 0)
                                    + u" 接口内嵌="_s + QString::number(qsizetype(line.addList.size())) + u" 有效="_s
                                    + QString::number(qsizetype(addOns.size()))});
        // The line's own count wins from 1 upwards; otherwise the order's rush count is used,
        // which is 0 for an unknown order.
        std::optional<qint64> urge =
            line.urgeCount.value_or(0) >= 1 ? line.urgeCount : std::optional<qint64>(rushOf(line.salesId));
        std::optional<QString> waiting = line.isWaitingDish;
        // A dish inside a set follows the waiting mark of its set line, even when that mark is
        // absent. It keeps its own only when the set line is not in the input.
        if (isEngineCode(line.relatedType, u'G'))
            if (const SalesDetail *parent = setParents.value(engineText(line.parentId)))
                waiting = parent->isWaitingDish;

        KdsLine enriched;
        if (cached && cached->enriched) {
            const SalesDetail &e = *cached->enriched;
            // These are the fields the pass may change; the rest comes from the same raw record
            // and needs no comparison. If all agree, the earlier record is handed out again, so
            // later stages can see by identity that nothing changed. A step from 4 to 5 minutes
            // already calls for a new copy.
            if (e.outMinutes == m && e.outNum == pending && e.outTimeFlag == level && e.urgeCount == urge
                && e.tmpAddText == addText && e.isWaitingDish == waiting && e.addList == addOns)
                enriched = cached->enriched;
        }
        if (!enriched) {
            SalesDetail copy = line;
            copy.outMinutes = m;
            copy.outNum = pending;
            copy.outTimeFlag = level;
            copy.urgeCount = urge;
            if (hasGrouped)
                copy.addList = addOns;
            copy.tmpAddText = addText;
            copy.isWaitingDish = waiting;
            enriched = KdsLine(std::move(copy));
        }
        // Stored before the search is applied, so a line the search leaves out can still be reused
        // when the search is cleared.
        entry.enriched = enriched;
        ++result.enriched;

        bool keep = true;
        if (searching) {
            if (scanMode) {
                // In scan mode a line must match the whole code exactly, by either the search text
                // or the barcode; names are not looked at.
                const QString code = scanCodeOf(line.id);
                keep = code == searchLower || code == barcodeLower;
                if (keep)
                    result.scanMatched = true;
            } else if (!input.searchText.isEmpty()) {
                keep = (line.itemName && line.itemName->toLower().contains(searchLower))
                    || (line.tableName && line.tableName->toLower().contains(searchLower))
                    || (line.pyCode && line.pyCode->toLower().contains(searchLower))
                    || (line.itemCode && line.itemCode->contains(searchLower));
            }
        }
        if (keep)
            shown.append(enriched);
    }
    // Replaced only now, because the cached pointers used in the loop lead into the old vector.
    // The index by record describes those old slots and has to go with them.
    m_reuse = std::move(reuse);
    m_reuseAt.reset();
    // A push's lines come after the known ones: the last pass's overdue lines followed by more are indexed
    // from where the last pass left off.
    const bool extended = overdue.size() >= m_overdueLines.size()
        && std::equal(m_overdueLines.cbegin(), m_overdueLines.cend(), overdue.cbegin(),
                      [](const KdsLine &a, const KdsLine &b) { return a.sameAs(b); });
    if (!extended) {
        m_overdue.clear();
        m_overdue.lines.reserve(qsizetype(overdue.size()));
    }
    for (size_t i = extended ? m_overdueLines.size() : 0; i < overdue.size(); ++i)
        m_overdue.insert(*overdue[i]->id, overdue[i]);
    m_overdueLines = std::move(overdue);
    result.overdue = m_overdue;

    if (!timer) {
        const QString prefix = input.source.isEmpty() ? QString() : input.source + u" --> "_s;
        result.logs.append({false,
                            u"[KDS] "_s + prefix + u"过滤统计: 输入="_s + QString::number(input.lines.size())
                                + u" 显示="_s + QString::number(shown.size()) + u" 加料富化="_s
                                + QString::number(result.enriched) + u" [分类定位="_s + QString::number(hiddenCategory)
                                + u" 桌台定位="_s + QString::number(hiddenTable) + u" 菜品设置="_s
                                + QString::number(hiddenDish) + u" 其他="_s + QString::number(hiddenOther) + u']'});
        result.logs.append(
            {false,
             u"[KDS-超时诊断] 输入="_s + QString::number(input.lines.size()) + u" 显示="_s
                 + QString::number(shown.size()) + u" timeoutNull="_s + QString::number(timeoutNull)
                 + u" createdEmpty="_s + QString::number(createdEmpty) + u" createdParseFail="_s
                 + QString::number(createdParseFail) + u" flagPositive="_s + QString::number(result.positiveLevels)
                 + u" outTimeSum="_s + QString::number(overdueCount) + u" config[maxtime="_s
                 + QString::number(config.maxtime) + u" secondary="_s + QString::number(config.secondaryTimeout)
                 + u" third="_s + QString::number(config.thirdTimeout) + u"] samples:\n"_s + samples.join(u'\n')});
    }
    // Comes after the statistics because it moves shown away, and they still read its size.
    result.shown = sortByCalledDish(std::move(shown));
    return result;
}

// Writes the gathered texts in the order they were added, each as a warning or as information by
// its flag.
void writeKdsLogs(const QList<KdsLogText> &logs)
{
    for (const KdsLogText &log : logs) {
        if (log.warning)
            Log::warning(log.text);
        else
            Log::info(log.text);
    }
}

} // namespace kds
