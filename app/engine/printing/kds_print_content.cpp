#include "engine/printing/kds_print_content.h"

#include "core/log/app_logger.h"
#include "engine/printing/print_service.h"
#include "engine/state/kds_attr_utils.h"
#include "engine/state/kds_state.h"
#include "merrow/utils/clock.h"
#include "merrow/utils/format_quantity.h"
#include "records/map_read.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace kds::KdsTicketContent {

namespace {

void logInfo(AppLogger *log, const QString &message)
{
    if (log)
        log->printerLog(message);
}

double rowQuantity(const SalesDetail &line)
{
    if (line.currCrossoutNum > 0)
        return line.currCrossoutNum;
    if (line.productionNum > 0)
        return line.productionNum;
    return line.currCrossoutNum;
}

double rowPrice(const SalesDetail &line)
{
    if (line.salesPrice > 0)
        return line.salesPrice;
    if (line.salesAmt > 0 && line.salesQty > 0)
        return line.salesAmt / line.salesQty;
    if (line.retailPrice > 0)
        return line.retailPrice;
    return 0;
}

QString alignText(PrintAlign align)
{
    return alignName(align);
}

} // namespace

bool fillsField(const QString &key)
{
    static const QStringList unfilled = {
        u"personNum"_s,        u"ttlTeaAmt"_s,      u"retailAmt"_s,   u"totalOneCampaignPrice"_s,
        u"allCampaignPrice"_s, u"expectedAmount"_s, u"retailPrice"_s, u"payList"_s};
    return !unfilled.contains(key);
}

SalesDetail reprintedLine(SalesDetail line)
{
    if (line.crossoutNum > 0)
        line.currCrossoutNum = line.crossoutNum;
    else if (line.currCrossoutNum <= 0 && line.productionNum <= 0)
        line.currCrossoutNum = std::max(0.0, line.salesQty - line.returnQty);
    return line;
}

Printer storePrinterOf(const StorePrinter &s)
{
    Printer p;
    p.id = s.id;
    p.name = s.name.value_or(QString());
    p.linkType = printerLinkTypeOfText(s.linkType);
    // Without a link type the sender goes by the connection: a store printer is reached on the network.
    p.connectionType = PrinterConnectionType::network;
    p.printerTypes = s.printerTypes();
    p.copies = s.quantity;
    p.address = s.ip;
    p.port = s.port;
    p.driverName = s.driverName;
    p.spoolerName = s.driverName;
    p.brand = s.printerBrand;
    p.model = s.model;
    p.paperWidth = s.paperWidth;
    p.paperFeed = s.roll;
    p.beep = s.beep();
    p.isEnabled = true;
    return p;
}

QString mapText(const Json &map, const char *key)
{
    const Json *v = merrow::jsonFind(map, key);
    return v && !v->is_null() ? merrow::jsonTextForm(*v) : QString();
}

QString firstSalesNo(const QList<SalesDetail> &lines)
{
    return lines.isEmpty() ? QString() : lines.first().salesNo.value_or(QString());
}

QString channelOf(const QList<SalesDetail> &lines, const KdsState &state)
{
    if (!lines.isEmpty() && lines.first().channel && !lines.first().channel->isEmpty())
        return *lines.first().channel;
    if (!state.salesDetailList.isEmpty() && state.salesDetailList.first()->channel
        && !state.salesDetailList.first()->channel->isEmpty())
        return *state.salesDetailList.first()->channel;
    return u"Vazzik智能餐厅"_s;
}

PrintTemplate resolveTemplate(const PrintTemplateMap &templates, KdsPrintType purpose, const Printer &printer,
                              AppLogger *log)
{
    const QString name = nameOf(purpose);
    const QList<PrintTemplate> *list = PrintTemplateManager::templatesOf(templates, name);
    logInfo(log,
            u"[打印] 解析模板 模板总数:%1 用途:%2 可用模板:%3"_s.arg(templates.size())
                .arg(name)
                .arg(list ? list->size() : 0));
    PrintTemplate chosen;
    if (list && !list->isEmpty()) {
        chosen = list->first();
        const QString wanted = mapText(printer.templateConfig, name.toUtf8().constData());
        for (const PrintTemplate &t : *list) {
            if (!wanted.isEmpty() && t.id == wanted) {
                chosen = t;
                break;
            }
        }
    } else {
        chosen = PrintTemplateManager::defaultTemplate(name, docTypeOf(purpose));
    }
    logInfo(log, u"[打印] 模板解析 模板ID:%1 名称:%2"_s.arg(chosen.id, chosen.name));
    return chosen;
}

PrintTemplate applyPrinterPaperWidth(PrintTemplate tpl, const Printer &printer)
{
    const qint64 width = printer.paperWidth.value_or(80);
    if (width != tpl.paperWidth)
        tpl.paperWidth = width;
    return tpl;
}

QList<SalesDetail> resolveAddList(const SalesDetail &line, const QList<Shared<SalesDetail>> &all)
{
    if (!line.addList.empty())
        return QList<SalesDetail>(line.addList.begin(), line.addList.end());
    QList<SalesDetail> found;
    if (!line.id || line.id->isEmpty())
        return found;
    for (const Shared<SalesDetail> &other : all)
        if (other->relatedType == u"A"_s && other->parentId == line.id)
            found.append(*other);
    return found;
}

QString channelLabel(const std::optional<QString> &code)
{
    if (!code || code->isEmpty())
        return QString();
    static const QHash<QString, QString> labels = {
        {u"eleme"_s, u"饿了么"_s},  {u"meituan"_s, u"美团"_s}, {u"baidu"_s, u"百度"_s},
        {u"wechat"_s, u"小程序"_s}, {u"self"_s, u"堂食"_s},    {u"takeout"_s, u"外卖"_s},
    };
    return labels.value(code->toLower(), *code);
}

QString statusName(const std::optional<QString> &status)
{
    if (!status || status->isEmpty())
        return QString();
    static const QHash<QString, QString> names = {
        {u"0"_s, u"待确认"_s}, {u"1"_s, u"已确认"_s}, {u"2"_s, u"制作中"_s},
        {u"3"_s, u"待出品"_s}, {u"4"_s, u"已完成"_s}, {u"5"_s, u"已取消"_s},
    };
    return names.value(*status, *status);
}

PrintDataContext buildDataContext(const KdsConfig &config, const QList<SalesDetail> &lines, const KdsState &state,
                                  KdsPrintType purpose, const QString &title, const merrow::Clock &clock,
                                  AppLogger *log)
{
    logInfo(log,
            u"[打印] 构建渲染上下文 用途:%1 标题:%2 商品数量:%3"_s.arg(docTypeOf(purpose), title).arg(lines.size()));
    const SalesDetail *first = lines.isEmpty() ? nullptr : &lines.first();
    const Salesh *head = nullptr;
    const SalesTable *table = nullptr;
    if (first && first->salesId) {
        for (const Shared<Salesh> &h : state.saleshList)
            if (h->id == first->salesId) {
                head = h.get();
                break;
            }
        for (const Shared<SalesTable> &t : state.salesTableList)
            if (t->salesId == first->salesId) {
                table = t.get();
                break;
            }
    }

    PrintDataContext c;
    c.title = title;
    if (state.store)
        c.storeName = state.store->storeName.form.value_or(QString());
    if (!config.dyNotserial && head)
        c.tabSerial = head->serialNum.value_or(QString());
    if (!config.dyNotpmark) {
        if (table && !table->showTableName.isEmpty())
            c.tabNameOrMealNo = table->showTableName;
        else if (head)
            c.tabNameOrMealNo = head->mealNo.value_or(QString());
    }
    if (!config.dyNotarea && table)
        c.areaName = table->areaName.value_or(QString());
    if (!config.dyNotporderno && first)
        c.salesNo = first->salesNo.value_or(QString());
    if (!config.dyNotpoptperson && state.staff)
        c.user = state.staff->staffName ? *state.staff->staffName : state.staff->staffCode.value_or(QString());
    if (!config.dyNotpchannel && first)
        c.channel = channelLabel(first->channel);
    if (first)
        c.salesTime = first->createdTime.value_or(QString());
    if (!config.dyNotptime)
        c.doPrintTime = clock.now().addMSecs(state.differenceTime).toString(u"yyyy-MM-dd HH:mm:ss"_s);
    if (head)
        c.remark = head->remark.value_or(QString());
    c.statusName = head ? statusName(head->status) : QString();

    double totalQty = 0;
    double totalAmt = 0;
    for (const SalesDetail &line : lines) {
        PrintItemRow row;
        row.name = line.itemName.value_or(QString());
        row.qty = rowQuantity(line);
        row.unit = line.unitName.value_or(QString());
        row.price = rowPrice(line);
        row.remark = line.remark.value_or(QString());
        row.attrs = KdsAttrUtils::formatText(line.itemAttr);
        const QList<SalesDetail> addOns = resolveAddList(line, state.salesDetailList);
        for (const SalesDetail &a : addOns)
            row.addOns.append(a.itemName.value_or(QString()) + u"*"_s + merrow::formatQuantity(a.salesQty));
        logInfo(log,
                u"[打印] 商品数量: itemName=%1, qty=%2, productionNum=%3, currCrossoutNum=%4"_s.arg(
                    row.name, merrow::formatQuantity(row.qty), merrow::formatQuantity(line.productionNum),
                    merrow::formatQuantity(line.currCrossoutNum)));
        logInfo(log,
                u"[打印] 加料检查: itemName=%1, addList=%2(原始%3), tmpAddText=%4, itemAttr=%5"_s.arg(row.name)
                    .arg(addOns.size())
                    .arg(line.addList.size())
                    .arg(line.tmpAddText.value_or(u"null"_s), line.itemAttr.value_or(u"null"_s)));
        totalQty += row.qty;
        totalAmt += row.price * row.qty;
        c.items.append(std::move(row));
    }
    c.salesQty = merrow::jsonTextForm(Json(totalQty));
    c.salesAmt = QString::number(totalAmt, 'f', 2);
    logInfo(log,
            u"[打印] 渲染上下文构建完成 订单号:%1 桌台:%2 操作员:%3 总价:%4 总量:%5"_s.arg(
                c.salesNo, c.tabNameOrMealNo, c.user, c.salesAmt, c.salesQty));
    return c;
}

int printCopies(const KdsConfig &config, KdsPrintType purpose, const Printer &printer, AppLogger *log)
{
    logInfo(log,
            u"[打印] 计算份数 用途:%1 打印机配置:true 系统配置 dySpms:%2 dySpon:%3 dySpop:%4 dySpmo:%5"_s
                .arg(docTypeOf(purpose))
                .arg(config.dySpms)
                .arg(config.dySpon)
                .arg(config.dySpop)
                .arg(config.dySpmo));
    // The printer's copies of a purpose, read from its row as above 0.
    const Json *configured = merrow::jsonFind(printer.copyConfig, nameOf(purpose).toStdString());
    if (const int n = configured && configured->is_number()
            ? int(std::min<qint64>(saturatedNumber(*configured).value_or(0), std::numeric_limits<int>::max()))
            : 0;
        n > 0) {
        logInfo(log, u"[打印] 份数来源:打印机配置 份数:%1 用途:%2"_s.arg(n).arg(nameOf(purpose)));
        return n;
    }
    qint64 setting = 0;
    switch (purpose) {
    case KdsPrintType::receipt:
        setting = config.dySpms;
        break;
    case KdsPrintType::label:
        setting = config.dySpon;
        break;
    case KdsPrintType::kitchen:
        setting = config.dySpop;
        break;
    case KdsPrintType::production:
        setting = config.dySpmo;
        break;
    }
    const int copies = setting < 1 ? 1 : int(std::min<qint64>(setting, std::numeric_limits<int>::max()));
    logInfo(log, u"[打印] 份数来源:系统配置 份数:%1 用途:%2"_s.arg(copies).arg(docTypeOf(purpose)));
    return copies;
}

Json lineMaps(const RenderedPrint &rendered, const Printer &printer)
{
    Json maps = Json::array();
    for (const RenderedPrintLine &line : rendered.lines) {
        Json m = Json::object();
        if (line.imageData && !line.imageData->isEmpty()) {
            m["type"] = "img";
            m["data"] = *line.imageData;
            m["widthMm"] = line.widthMm ? Json(*line.widthMm) : Json(nullptr);
            m["heightMm"] = line.heightMm ? Json(*line.heightMm) : Json(nullptr);
            m["align"] = alignText(line.align);
            m["areaIsHeader"] = line.areaIsHeader.value_or(false);
            m["sourceIndex"] = line.sourceIndex;
        } else {
            m["type"] = "text";
            m["content"] = line.content.isEmpty() ? u" "_s : line.content;
            m["align"] = alignText(line.align);
            m["bold"] = line.bold;
            m["size"] = int(line.fontSize);
        }
        maps.push_back(std::move(m));
    }
    if (printer.paperFeed > 0)
        maps.push_back(Json{{"type", "feed"}, {"lines", printer.paperFeed}});
    maps.push_back(Json{{"type", "cut"}});
    if (printer.beep)
        maps.push_back(Json{{"type", "beep"}});
    return maps;
}

QStringList detailLines(const Json &maps, const QString &templateId)
{
    QStringList out;
    for (const Json &m : maps) {
        const std::string type = m.value("type", std::string());
        if (type == "text") {
            out.append(merrow::jsonDump(m));
        } else if (type == "img") {
            const Json *index = merrow::jsonFind(m, "sourceIndex");
            const Json *isHeader = merrow::jsonFind(m, "areaIsHeader");
            const Json *align = merrow::jsonFind(m, "align");
            Json ref = Json::object();
            ref["type"] = "imgRef";
            ref["templateId"] = templateId;
            ref["area"] = isHeader && isHeader->is_boolean() && isHeader->get<bool>() ? "header" : "footer";
            ref["index"] = index && index->is_number() ? index->get<qint64>() : -1;
            ref["align"] = align && align->is_string() ? *align : Json("left");
            ref["widthMm"] = m.contains("widthMm") ? m["widthMm"] : Json(nullptr);
            ref["heightMm"] = m.contains("heightMm") ? m["heightMm"] : Json(nullptr);
            out.append(merrow::jsonDump(ref));
        }
    }
    return out;
}

} // namespace kds::KdsTicketContent
