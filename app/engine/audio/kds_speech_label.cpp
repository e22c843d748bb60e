/*
 * Picks the words by which an announcement names an order, and tells called numbers from marker
 * words. The functions keep no state: the order label is the first usable candidate in priority
 * order, and falls through to the channel label when table, meal number and serial are all empty.
 */
#include "engine/audio/kds_speech_label.h"

#include "records/kds_models.h"

using namespace Qt::StringLiterals;

namespace kds {

namespace {
QString firstShown(const std::optional<QString> &shown, const std::optional<QString> &plain)
{
    // An empty shown form counts as missing, so a line with showTableName "" still gives its
    // tableName.
    if (shown && !shown->isEmpty())
        return *shown;
    return plain.value_or(QString());
}
} // namespace

QString spokenChannelLabel(const std::optional<QString> &channelCode)
{
    if (!channelCode || channelCode->isEmpty())
        return QString();
    const std::optional<Channel> channel = channelFromCode(channelCode);
    if (!channel || channelInfo(*channel).spoken.isEmpty())
        return *channelCode;
    return channelInfo(*channel).spoken;
}

QString kdsOrderLabelForSpeech(const std::optional<SalesDetail> &line, PriorityMode priority)
{
    if (!line)
        return QString();
    const QString table = firstShown(line->showTableName, line->tableName);
    const QString meal = firstShown(line->showMealNo, line->mealNo);
    const QString serial = firstShown(line->showSerial, line->printSerial);
    QStringList candidates;
    // Every mode keeps all three candidates, so with mealNo first, an empty meal number and table
    // "A12", the label is "A12".
    switch (priority) {
    case PriorityMode::table:
        candidates = {table, meal, serial};
        break;
    case PriorityMode::mealNo:
        candidates = {meal, table, serial};
        break;
    case PriorityMode::serial:
        candidates = {serial, table, meal};
        break;
    }
    for (const QString &candidate : std::as_const(candidates)) {
        if (!candidate.isEmpty())
            return candidate;
    }
    return spokenChannelLabel(line->channel);
}

bool isRealCallNo(const std::optional<QString> &queueNo)
{
    // Compared exactly, case included; a marker absent from this list would pass as a called
    // number.
    static const QStringList markers = {u"new_order"_s, u"new_item"_s,    u"timeout"_s,
                                        u"urge"_s,      u"called_dish"_s, u"rush_order"_s};
    return queueNo && !queueNo->isEmpty() && !markers.contains(*queueNo);
}

} // namespace kds
