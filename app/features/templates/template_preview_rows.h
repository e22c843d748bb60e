#pragma once

#include "core/app_export.h"
#include "core/l10n/kds_localizations.h"
#include "engine/config/print_image_check.h"
#include "engine/printing/print_template_renderer.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <optional>

namespace kds {

// What the template preview (TemplatePreview.qml) draws of rendered lines: one map per line with its
// kind, texts, pixel size, weight, picture and whether it is highlighted. Area codes: -1 body, 1 header,
// 0 footer. The preview is paperWidth x 3.6 pixels wide.
namespace TemplatePreviewRows {

inline constexpr double pixelsPerMm = 3.6;

KDS_APP_EXPORT int areaCode(const std::optional<bool> &areaIsHeader);
KDS_APP_EXPORT std::optional<bool> areaOf(int code);
// 12, 14 or 18 pixels.
KDS_APP_EXPORT int pixelSizeOf(PrintFontSize size);
// The picture's data URL ("data:image/png;base64,..."), empty when the text is no picture.
KDS_APP_EXPORT QString imageSource(const QString &base64);
// Displayed width as a share of the view (0.2..1.0, 0.8 without a width) and height per width.
KDS_APP_EXPORT double imageWidthShare(const RenderedPrintLine &line, qint64 paperWidth);
KDS_APP_EXPORT double imageAspect(const RenderedPrintLine &line);

// What a field line that kitchen prints leave empty (the person count, the payment figures) adds to its
// preview row: the line is left off the paper.
KDS_APP_EXPORT QString leftOutNote();

// selectedIndex none highlights nothing; selectedArea follows areaCode. A row of a field that kitchen prints
// leave empty ends in leftOutNote() and has "leftOut" set.
KDS_APP_EXPORT QVariantList rows(const QList<RenderedPrintLine> &lines, qint64 paperWidth,
                                 std::optional<int> selectedIndex = std::nullopt, int selectedArea = -1);

} // namespace TemplatePreviewRows

// A picked picture as it may be stored in a template (the printing engine's limits, PrintImageCheck), with the
// notice of a refusal.
struct KDS_APP_EXPORT TemplateImageCheck : PrintImageCheck
{
    static TemplateImageCheck of(const QByteArray &bytes) { return TemplateImageCheck{PrintImageCheck::of(bytes)}; }
    // The notice of a refusal in the display language.
    static QString textOf(Refusal refusal, const KdsLocalizations &texts);
    // The reason of a refusal as the log gives it.
    static QString reasonOf(Refusal refusal);
};

} // namespace kds
