#pragma once

#include "core/app_export.h"
#include "merrow/utils/json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace kds {

enum class PrintLineType { field, text, separator, blank, itemRow };
enum class PrintAlign { left, center, right };
enum class PrintFontSize { normal = 0, medium = 1, large = 2 };
enum class PrintAreaElementType { text, image };

KDS_APP_EXPORT QString alignName(PrintAlign align); // "left", "center", "right"

// One body line of a ticket template.
struct KDS_APP_EXPORT PrintTemplateLine
{
    PrintLineType type = PrintLineType::field;
    std::optional<QString> field; // field key of a field line ("itemHeader": the dish rows' column header)
    std::optional<QString> label; // printed before a field's value; the item header's left title
    std::optional<QString> text; // fixed text of a text line
    PrintAlign align = PrintAlign::left;
    PrintFontSize fontSize = PrintFontSize::normal;
    std::optional<PrintFontSize> attrFontSize; // item rows: taste/attribute line
    std::optional<PrintFontSize> addFontSize; // item rows: add-on lines
    std::optional<PrintFontSize> remarkFontSize; // item rows: remark line
    bool showRemark = true;
    bool showPrice = false;
    bool bold = false;

    // All twelve members, in order; absent texts and sizes as null.
    Json toJson() const;
    bool operator==(const PrintTemplateLine &) const = default;
};

// A text or an image of a header or footer area.
struct KDS_APP_EXPORT PrintAreaElement
{
    PrintAreaElementType type = PrintAreaElementType::text;
    PrintAlign align = PrintAlign::center;
    PrintFontSize fontSize = PrintFontSize::normal; // always normal for images
    bool bold = false; // always false for images
    QString text; // text elements
    QString data; // image elements: the picture file in Base64
    double widthMm = 40;
    double heightMm = 40;

    Json toJson() const;
    bool operator==(const PrintAreaElement &) const = default;
};

struct KDS_APP_EXPORT PrintArea
{
    QList<PrintAreaElement> elements;

    Json toJson() const;
    bool operator==(const PrintArea &) const = default;
};

// What a printed kitchen ticket holds and how it is laid out.
struct KDS_APP_EXPORT PrintTemplate
{
    QString id;
    QString name;
    qint64 paperWidth = 80; // millimetres; the printer's own width replaces it at print time
    QList<PrintTemplateLine> lines;
    PrintArea header;
    PrintArea footer;

    Json toJson() const;
    bool operator==(const PrintTemplate &) const = default;
};

// Purpose name -> its templates in order; insertion order kept.
using PrintTemplateMap = QList<std::pair<QString, QList<PrintTemplate>>>;

// The templates of the device, stored as one JSON text in the configuration (PRINT_TEMPLATE_JSON), and
// the built-in templates that stand in when nothing usable is stored. Reading never fails; a value of
// the wrong kind falls back for that value only, so one bad value never discards the other templates.
class KDS_APP_EXPORT PrintTemplateManager
{
public:
    struct ReadResult
    {
        PrintTemplateMap templates;
        // What could not be read, one text per place ("kitchen[0].lines[3].fontSize: ..."); empty when
        // everything read as stored.
        QStringList problems;
    };

    static ReadResult read(const QString &text);
    static PrintTemplateMap templatesFromJson(const QString &text) { return read(text).templates; }
    // Compact, members in order.
    static QString templatesToJson(const PrintTemplateMap &map);
    // The purpose name, "_" and the current epoch milliseconds.
    static QString newTemplateId(const QString &purpose, qint64 nowMs);

    static PrintTemplateMap defaultTemplates();
    // The 16-line default template.
    static PrintTemplate defaultTemplate(const QString &id, const QString &name, qint64 paperWidth = 80);

    // The templates of a purpose, nullptr when the map has none.
    static const QList<PrintTemplate> *templatesOf(const PrintTemplateMap &map, const QString &purpose);

    // The vocabulary of field keys (22) with the labels the editor offers.
    static const QList<std::pair<QString, QString>> &fieldLabels();
};

} // namespace kds
