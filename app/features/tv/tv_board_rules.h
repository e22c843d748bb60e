#pragma once

#include "core/app_export.h"
#include "records/tv_call_settings.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace kds {

// The record with every number inside its limits (TvCallLimits; what the board uses).
KDS_APP_EXPORT TvCallSettings tvCallSettingsForUse(TvCallSettings settings);

// The advertisement names of TV_AD_IMAG_LIST: split at commas, entries blank after trimming dropped (the
// kept ones are not trimmed); nothing for an absent or empty setting.
KDS_APP_EXPORT QStringList tvAdvertEntries(const std::optional<QString> &setting);

// Whether a pushed advertisement name may name a file of the application's own assets: a relative path of
// plain names. Refused: "..", absolute paths, drive letters, backslashes and anything with a URL scheme.
KDS_APP_EXPORT bool isSafeTvAssetName(const QString &name);

// Where the application's assets are, for the advertisement.
struct KDS_APP_EXPORT TvAssets
{
    QString fileRoot; // ":/qt/qml/Kds/assets/"
    QString urlRoot; // "qrc:/qt/qml/Kds/assets/"
    static TvAssets application();
};

// The advertisement to draw: the first entry only, as an asset of the application. Nothing when there is
// no entry, when the first one is refused (logged as such) or when no asset has that name.
KDS_APP_EXPORT std::optional<QUrl> tvAdvertSource(const std::optional<QString> &setting,
                                                  const TvAssets &assets = TvAssets::application());

// One piece of a popup line: text, or the queue name drawn highlighted.
struct TvPopupPiece
{
    QString text;
    bool highlight = false;
    bool operator==(const TvPopupPiece &) const = default;
};

// The popup's two lines around the number: the template is cut at its queue-number placeholders ("{queueNo}"
// or "${queueNo}"); the first line is the text before the first, the second the text between the first
// and the second (the rest is dropped). Queue-name and person-count placeholders are filled in both;
// other text stays as written.
struct TvPopupLines
{
    QString first;
    QString second;
    bool operator==(const TvPopupLines &) const = default;
};
KDS_APP_EXPORT TvPopupLines tvPopupLines(const QString &callTemplate, const QString &queueName,
                                         const QString &personNum);
// A line as pieces: split at every occurrence of a non-empty queue name, which shows highlighted.
KDS_APP_EXPORT QList<TvPopupPiece> tvPopupPieces(const QString &line, const QString &queueName);

// A ticket row's details: "(n人 已等m分钟)", "(少于1分钟)" under a minute; the waiting part only while
// the configuration does not hide it (CALLNO_TIME); empty when nothing is collected.
KDS_APP_EXPORT QString tvTicketDetails(const QString &personNum, qint64 minutes, bool hideWaiting);

// The key of a ticket's waiting minutes: its queue number, "_" and its creation time.
KDS_APP_EXPORT QString tvTicketKey(const std::optional<QString> &queueNo, const std::optional<QString> &createdTime);

// One called number of the panel: "018", or "018(2人)" with a person count.
KDS_APP_EXPORT QString tvCalledLine(const QString &number, const QString &personNum);

// The popup box of the two centred layouts, by its size.
struct TvPopupBox
{
    int maxWidth;
    int maxHeight;
    int minWidth;
    int minHeight;
    int insetH;
    int insetV;
};
KDS_APP_EXPORT TvPopupBox tvPopupBox(TvCallPopupSize size);

// The colours of the queue cards, used in turn by position modulo 3: background, text.
struct TvCardScheme
{
    QColor background;
    QColor text;
};
KDS_APP_EXPORT TvCardScheme tvCardScheme(qsizetype position);

} // namespace kds
