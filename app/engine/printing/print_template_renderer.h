#pragma once

#include "engine/printing/print_template.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kds {

// One dish as printed.
struct KDS_APP_EXPORT PrintItemRow
{
    QString name;
    double qty = 0;
    QString unit;
    double price = 0;
    QString remark;
    QString attrs;
    QStringList addOns; // already formatted ("加蛋*1")

    bool operator==(const PrintItemRow &) const = default;
};

// The data one ticket is filled with: texts already formatted as they print ("" when unknown).
struct KDS_APP_EXPORT PrintDataContext
{
    QString title;
    QString storeName;
    QString tabSerial;
    QString tabNameOrMealNo;
    QString personNum;
    QString areaName;
    QString salesNo;
    QString user;
    QString channel;
    QString salesTime;
    QString doPrintTime;
    QString remark;
    QString salesQty;
    QString salesAmt;
    QString ttlTeaAmt;
    QString retailAmt;
    QString totalOneCampaignPrice;
    QString allCampaignPrice;
    QString expectedAmount;
    QString retailPrice;
    QString payList;
    QString statusName;
    QList<PrintItemRow> items;

    // The text of the field key (exact); "" for any other key.
    QString valueOf(const QString &key) const;

    bool operator==(const PrintDataContext &) const = default;
};

// One laid-out line of a ticket.
struct KDS_APP_EXPORT RenderedPrintLine
{
    QString content;
    PrintAlign align = PrintAlign::left;
    PrintFontSize fontSize = PrintFontSize::normal;
    bool bold = false;
    int sourceIndex = 0;
    std::optional<bool> areaIsHeader; // absent for body lines
    std::optional<QString> imageData;
    std::optional<double> widthMm;
    std::optional<double> heightMm;
    bool isItemHeader = false;
    std::optional<QString> headerLabel;
    std::optional<QString> headerQtyLabel;
    bool isItemRow = false;
    std::optional<QString> itemName;
    std::optional<QString> itemRight;
    bool isSeparator = false;
    std::optional<QString> field; // the key of a field line's value

    bool isImage() const { return imageData.has_value(); }
    bool operator==(const RenderedPrintLine &) const = default;
};

struct KDS_APP_EXPORT RenderedPrint
{
    QString title;
    QList<RenderedPrintLine> lines;
};

// Lays out one template with the data of one print into fixed-column lines: padded texts, separators,
// blank lines, the dish rows once per dish, and image lines. Pure; paper and previews use the same lines.
class KDS_APP_EXPORT PrintTemplateRenderer
{
public:
    static RenderedPrint render(const PrintTemplate &tpl, const PrintDataContext &context);
    // 58 -> 32, 76 -> 45, any other width -> 48.
    static int columnsForWidth(qint64 paperWidthMm);
    // Character columns a text takes on the printer (East Asian wide characters count two).
    static int displayWidth(const QString &text);
    // The widest picture the paper prints, in millimetres: the paper less 4 mm, and never more than the
    // print head (48 mm on 58 mm paper, 64 mm on 72/76 mm, 72 mm on 80 mm).
    static double maxImageWidthMm(qint64 paperWidthMm);
};

} // namespace kds
