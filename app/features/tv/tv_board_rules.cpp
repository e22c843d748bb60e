/*
 * Turns settings, call templates and ticket data into the values a queue-call board draws. The
 * functions share no state and work on their arguments, apart from the advertisement lookup, which
 * also reads the application's assets and logs refusals. Popup text goes through two steps:
 * tvPopupLines() fills and cuts the template, then tvPopupPieces() marks the queue name in each
 * resulting line.
 */
#include "features/tv/tv_board_rules.h"

#include "core/log/log.h"
#include "core/theme/row_palette.h"
#include "engine/audio/voice_placeholder.h"

#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace kds {

TvCallSettings tvCallSettingsForUse(TvCallSettings s)
{
    // The record is passed by value, so the stored settings keep their original numbers and only
    // the returned copy is limited.
    s.popupStaySeconds = TvCallLimits::staySeconds(s.popupStaySeconds);
    s.popupBlinkDurationMs = TvCallLimits::blinkMs(s.popupBlinkDurationMs);
    s.popupBlinkCount = TvCallLimits::blinkCount(s.popupBlinkCount);
    s.popupNumberFontSize = TvCallLimits::fontSize(s.popupNumberFontSize);
    s.popupTextFontSize = TvCallLimits::fontSize(s.popupTextFontSize);
    s.calledListFontSize = TvCallLimits::fontSize(s.calledListFontSize);
    return s;
}

QStringList tvAdvertEntries(const std::optional<QString> &setting)
{
    QStringList entries;
    if (!setting)
        return entries;
    for (const QString &entry : setting->split(u','))
        if (!entry.trimmed().isEmpty())
            entries.append(entry);
    return entries;
}

bool isSafeTvAssetName(const QString &name)
{
    // A scheme ("http:", "file:", "qrc:") or a drive letter ("C:") both carry a colon; plain asset names
    // never do.
    static const QRegularExpression plainPath(u"^[^:\\\\]+$"_s);
    if (name.isEmpty() || !plainPath.match(name).hasMatch() || name.startsWith(u'/'))
        return false;
    // split() keeps empty parts, so "ads//a.png" and "ads/" are refused along with "ads/../a.png".
    // Dots inside a longer name, as in "a..b.png", pass.
    for (const QString &segment : name.split(u'/'))
        if (segment.isEmpty() || segment == u"."_s || segment == u".."_s)
            return false;
    return true;
}

TvAssets TvAssets::application()
{
    // Both roots must name the same folder: QFileInfo reads the ":/" form, while a QUrl needs
    // "qrc:".
    return {u":/qt/qml/Kds/assets/"_s, u"qrc:/qt/qml/Kds/assets/"_s};
}

std::optional<QUrl> tvAdvertSource(const std::optional<QString> &setting, const TvAssets &assets)
{
    const QStringList entries = tvAdvertEntries(setting);
    if (entries.isEmpty())
        return std::nullopt;
    const QString &name = entries.first();
    if (!isSafeTvAssetName(name)) {
        Log::warning(u"[TV] 广告图片名称不是应用内资源，已拒绝"_s, Json{{"name", name.toStdString()}});
        return std::nullopt;
    }
    // The name check has to come before this lookup, because the name is joined to the root as it
    // stands. A folder of that name does not count.
    if (!QFileInfo(assets.fileRoot + name).isFile())
        return std::nullopt;
    return QUrl(assets.urlRoot + name);
}

TvPopupLines tvPopupLines(const QString &callTemplate, const QString &queueName, const QString &personNum)
{
    const QString queueNoKey = info(VoicePlaceholder::queueNo).key;
    const QString queueNameKey = info(VoicePlaceholder::queueName).key;
    const QString personKey = info(VoicePlaceholder::personNum).key;
    QString lines[2];
    int line = 0;
    for (const VoiceTemplatePart &part : parseVoiceTemplate(callTemplate)) {
        if (part.isPlaceholder && part.keys.contains(queueNoKey)) {
            // Leaving the loop at the second number placeholder also keeps the index inside
            // lines[2]. "请{queueNo}到{queueName}" with queue "A" gives "请" and "到A"; without a
            // number placeholder everything lands in the first line.
            if (++line > 1)
                break;
            continue;
        }
        if (part.isPlaceholder && part.keys.contains(queueNameKey))
            lines[line] += queueName;
        else if (part.isPlaceholder && part.keys.contains(personKey))
            lines[line] += personNum;
        else
            lines[line] += part.text;
    }
    return {lines[0], lines[1]};
}

QList<TvPopupPiece> tvPopupPieces(const QString &line, const QString &queueName)
{
    // An empty queue name must not reach split(), which would cut the line between its characters.
    if (queueName.isEmpty() || !line.contains(queueName))
        return line.isEmpty() ? QList<TvPopupPiece>{} : QList<TvPopupPiece>{{line, false}};
    QList<TvPopupPiece> pieces;
    // Example: "请A到A" with name "A" splits into "请", "到" and "". The name is put back before each
    // part but the first, and empty parts are dropped, giving 请, A, 到, A.
    const QStringList parts = line.split(queueName);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            pieces.append({queueName, true});
        if (!parts.at(i).isEmpty())
            pieces.append({parts.at(i), false});
    }
    return pieces;
}

QString tvTicketDetails(const QString &personNum, qint64 minutes, bool hideWaiting)
{
    QStringList parts;
    if (!personNum.isEmpty())
        parts.append(personNum + u"人"_s);
    // Zero and negative minutes also read as under a minute, which covers tickets whose time has
    // not been worked out.
    if (!hideWaiting)
        parts.append(minutes < 1 ? u"少于1分钟"_s : u"已等%1分钟"_s.arg(minutes));
    return parts.isEmpty() ? QString() : u"("_s + parts.join(u' ') + u")"_s;
}

QString tvTicketKey(const std::optional<QString> &queueNo, const std::optional<QString> &createdTime)
{
    // The creation time keeps apart two tickets that carry the same number.
    return queueNo.value_or(QString()) + u'_' + createdTime.value_or(QString());
}

QString tvCalledLine(const QString &number, const QString &personNum)
{
    return personNum.isEmpty() ? number : number + u"("_s + personNum + u"人)"_s;
}

TvPopupBox tvPopupBox(TvCallPopupSize size)
{
    switch (size) {
    case TvCallPopupSize::small:
        return {600, 300, 450, 200, 24, 18};
    // Medium leaves the switch and takes the box below, which also serves a value outside the
    // enumerators.
    case TvCallPopupSize::medium:
        break;
    case TvCallPopupSize::large:
        return {1100, 500, 950, 400, 44, 40};
    }
    return {800, 400, 700, 300, 32, 28};
}

TvCardScheme tvCardScheme(qsizetype position)
{
    // Position 4 leaves 1 and gets the lime pair.
    switch (position % 3) {
    case 0:
        return {RowPalette::tvAmberCard(), RowPalette::tvAmberInk()};
    case 1:
        return {RowPalette::tvLimeCard(), RowPalette::tvLimeInk()};
    default:
        return {RowPalette::tvCoralCard(), RowPalette::tvCoralInk()};
    }
}

} // namespace kds
