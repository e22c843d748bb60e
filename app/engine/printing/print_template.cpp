/*
 * Turns stored ticket templates from JSON text into structs and back, and builds the default
 * templates used when nothing usable is stored. Reading parses the text once and walks it
 * downwards: purpose, template, lines and areas, single members. One reader object gathers the
 * problems of the whole walk, and each level hands down the place reached so that a note can name
 * it. A bad member comes back empty and the caller keeps or supplies a default. Writing works from
 * the inside out, each struct producing its own JSON object.
 */
#include "engine/printing/print_template.h"

#include "records/map_read.h"

using namespace Qt::StringLiterals;

namespace kds {

namespace {

// Indexed by PrintLineType, so the order must be that of the enum. readLine searches the same
// table with the entry count written into its loop, so a new type has to be added in all three
// places.
const char *const kLineTypeNames[] = {"field", "text", "separator", "blank", "itemRow"};
const char *const kAlignNames[] = {"left", "center", "right"};

// An absent size is written as null and not as 0, since 0 is a size of its own (normal); member()
// reads null as absent, so the difference survives a round trip.
Json sizeJson(const std::optional<PrintFontSize> &size)
{
    return size ? Json(int(*size)) : Json(nullptr);
}

Json textJson(const std::optional<QString> &text)
{
    return text ? Json(*text) : Json(nullptr);
}

// Reads one template text member by member, noting every value of the wrong kind with its place.
class TemplateReader
{
public:
    QStringList problems;

    PrintTemplate readTemplate(const Json &o, const QString &at)
    {
        PrintTemplate t;
        t.id = text(o, "id", at).value_or(QString());
        t.name = text(o, "name", at).value_or(QString());
        t.paperWidth = integer(o, "paperWidth", at).value_or(80);
        if (const Json *lines = array(o, "lines", at)) {
            int i = 0;
            for (const Json &line : *lines) {
                if (line.is_object())
                    t.lines.append(readLine(line, u"%1.lines[%2]"_s.arg(at).arg(i)));
                // Advances for skipped entries too, so the index is the position in the stored
                // list: with a number at 0 and a line at 1, notes on that line say lines[1]
                // although it comes first in t.lines.
                ++i;
            }
        }
        t.header = readArea(o, "header", at);
        t.footer = readArea(o, "footer", at);
        return t;
    }

private:
    // Gives for example "kitchen[0].lines[3].fontSize: not an integer". Called only for values
    // that are present, so an absent or null member leaves no note.
    void note(const QString &at, const char *key, const char *expected)
    {
        problems.append(u"%1.%2: not %3"_s.arg(at, QString::fromLatin1(key), QString::fromLatin1(expected)));
    }

    // The member when present and not null.
    static const Json *member(const Json &o, const char *key)
    {
        // The result points into the parsed document, which read() keeps alive for the whole walk.
        // Taking null as absent lets the nulls written by toJson read back without a note.
        const auto it = o.find(key);
        return it == o.end() || it->is_null() ? nullptr : &*it;
    }

    // Empty for an absent, null or wrong-kind member; only the last is noted. The caller picks the
    // fallback, so a template's id becomes "" while a line's label stays absent. The number and
    // truth value readers follow the same pattern.
    std::optional<QString> text(const Json &o, const char *key, const QString &at)
    {
        const Json *v = member(o, key);
        if (!v)
            return std::nullopt;
        if (!v->is_string()) {
            note(at, key, "a text");
            return std::nullopt;
        }
        return QString::fromStdString(v->get<std::string>());
    }

    std::optional<qint64> integer(const Json &o, const char *key, const QString &at)
    {
        const Json *v = member(o, key);
        if (!v)
            return std::nullopt;
        if (!v->is_number_integer()) {
            note(at, key, "an integer");
            return std::nullopt;
        }
        return saturatedInteger(*v);
    }

    std::optional<double> number(const Json &o, const char *key, const QString &at)
    {
        const Json *v = member(o, key);
        if (!v)
            return std::nullopt;
        if (!v->is_number()) {
            note(at, key, "a number");
            return std::nullopt;
        }
        return v->get<double>();
    }

    std::optional<bool> boolean(const Json &o, const char *key, const QString &at)
    {
        const Json *v = member(o, key);
        if (!v)
            return std::nullopt;
        if (!v->is_boolean()) {
            note(at, key, "a truth value");
            return std::nullopt;
        }
        return v->get<bool>();
    }

    // Null means there is nothing to loop over, for whichever reason; an empty list still comes
    // back as a pointer.
    const Json *array(const Json &o, const char *key, const QString &at)
    {
        const Json *v = member(o, key);
        if (v && !v->is_array()) {
            note(at, key, "a list");
            return nullptr;
        }
        return v;
    }

    // Any integer gives a size: 1 is medium, 2 is large, and others such as 0 or 7 are normal
    // without a note. Empty only when integer() is, which lets readLine leave the three item row
    // sizes unset.
    std::optional<PrintFontSize> size(const Json &o, const char *key, const QString &at)
    {
        const std::optional<qint64> n = integer(o, key, at);
        if (!n)
            return std::nullopt;
        return *n == 1 ? PrintFontSize::medium : *n == 2 ? PrintFontSize::large : PrintFontSize::normal;
    }

    // For members that hold one word of a fixed set. Unlike text() it notes nothing; a missing or
    // non-text value becomes "", which matches no entry of the name tables.
    static std::string name(const Json &o, const char *key)
    {
        const auto it = o.find(key);
        return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
    }

    // The default is left to the caller because it differs: left for body lines, center for area
    // elements.
    static std::optional<PrintAlign> alignOf(const Json &o)
    {
        const std::string a = name(o, "align");
        for (int i = 0; i < 3; ++i)
            if (a == kAlignNames[i])
                return PrintAlign(i);
        return std::nullopt;
    }

    PrintTemplateLine readLine(const Json &o, const QString &at)
    {
        PrintTemplateLine l;
        const std::string type = name(o, "type");
        // Without a match the type keeps its initial value, so a line of unknown or missing type
        // is read as a field line.
        for (int i = 0; i < 5; ++i)
            if (type == kLineTypeNames[i])
                l.type = PrintLineType(i);
        l.field = text(o, "field", at);
        l.label = text(o, "label", at);
        l.text = text(o, "text", at);
        l.align = alignOf(o).value_or(PrintAlign::left);
        l.fontSize = size(o, "fontSize", at).value_or(PrintFontSize::normal);
        l.attrFontSize = size(o, "attrFontSize", at);
        l.addFontSize = size(o, "addFontSize", at);
        l.remarkFontSize = size(o, "remarkFontSize", at);
        l.showRemark = boolean(o, "showRemark", at).value_or(true);
        l.showPrice = boolean(o, "showPrice", at).value_or(false);
        l.bold = boolean(o, "bold", at).value_or(false);
        return l;
    }

    PrintArea readArea(const Json &o, const char *key, const QString &at)
    {
        PrintArea area;
        const Json *v = member(o, key);
        if (!v)
            return area;
        const QString areaAt = at + u"."_s + QString::fromLatin1(key);
        if (!v->is_object()) {
            note(at, key, "an object");
            return area;
        }
        const Json *elements = array(*v, "elements", areaAt);
        if (!elements)
            return area;
        int i = 0;
        for (const Json &e : *elements) {
            if (e.is_object())
                area.elements.append(readElement(e, u"%1.elements[%2]"_s.arg(areaAt).arg(i)));
            ++i;
        }
        return area;
    }

    PrintAreaElement readElement(const Json &o, const QString &at)
    {
        PrintAreaElement e;
        e.align = alignOf(o).value_or(PrintAlign::center);
        // Anything but "image" is read as text, a missing type included. The early return leaves
        // an image's fontSize and bold at their initial values, whatever the JSON holds.
        if (name(o, "type") == "image") {
            e.type = PrintAreaElementType::image;
            e.data = text(o, "data", at).value_or(QString());
            e.widthMm = number(o, "widthMm", at).value_or(40);
            e.heightMm = number(o, "heightMm", at).value_or(40);
            return e;
        }
        e.text = text(o, "text", at).value_or(QString());
        e.fontSize = size(o, "fontSize", at).value_or(PrintFontSize::normal);
        e.bold = boolean(o, "bold", at).value_or(false);
        return e;
    }
};

// Members without a parameter keep their initial values, so built-in lines show remarks, hide
// prices and leave the item row sizes unset.
PrintTemplateLine makeLine(PrintLineType type, std::optional<QString> field, std::optional<QString> label,
                           PrintAlign align = PrintAlign::left, PrintFontSize size = PrintFontSize::normal,
                           bool bold = false)
{
    PrintTemplateLine l;
    l.type = type;
    l.field = std::move(field);
    l.label = std::move(label);
    l.align = align;
    l.fontSize = size;
    l.bold = bold;
    return l;
}

PrintTemplateLine fieldLine(const QString &field, const QString &label, PrintAlign align = PrintAlign::left,
                            PrintFontSize size = PrintFontSize::normal, bool bold = false)
{
    return makeLine(PrintLineType::field, field, label, align, size, bold);
}

PrintTemplateLine plainLine(PrintLineType type)
{
    return makeLine(type, std::nullopt, std::nullopt);
}

} // namespace

QString alignName(PrintAlign align)
{
    return QString::fromLatin1(kAlignNames[int(align)]);
}

// Writes every member whatever the line type, so even a separator gets a null field and a
// fontSize. Sizes go out as the enum's numbers, which size() reads back.
Json PrintTemplateLine::toJson() const
{
    Json o = Json::object();
    o["type"] = kLineTypeNames[int(type)];
    o["field"] = textJson(field);
    o["label"] = textJson(label);
    o["text"] = textJson(text);
    o["align"] = kAlignNames[int(align)];
    o["fontSize"] = int(fontSize);
    o["attrFontSize"] = sizeJson(attrFontSize);
    o["addFontSize"] = sizeJson(addFontSize);
    o["remarkFontSize"] = sizeJson(remarkFontSize);
    o["showRemark"] = showRemark;
    o["showPrice"] = showPrice;
    o["bold"] = bold;
    return o;
}

// Writes only the members that belong to the type, the same split that readElement makes.
Json PrintAreaElement::toJson() const
{
    Json o = Json::object();
    if (type == PrintAreaElementType::image) {
        o["type"] = "image";
        o["data"] = data;
        o["widthMm"] = widthMm;
        o["heightMm"] = heightMm;
        o["align"] = kAlignNames[int(align)];
        return o;
    }
    o["type"] = "text";
    o["text"] = text;
    o["align"] = kAlignNames[int(align)];
    o["fontSize"] = int(fontSize);
    o["bold"] = bold;
    return o;
}

Json PrintArea::toJson() const
{
    Json list = Json::array();
    for (const PrintAreaElement &e : elements)
        list.push_back(e.toJson());
    Json o = Json::object();
    o["elements"] = std::move(list);
    return o;
}

Json PrintTemplate::toJson() const
{
    Json list = Json::array();
    for (const PrintTemplateLine &l : lines)
        list.push_back(l.toJson());
    Json o = Json::object();
    o["id"] = id;
    o["name"] = name;
    o["paperWidth"] = paperWidth;
    o["lines"] = std::move(list);
    o["header"] = header.toJson();
    o["footer"] = footer.toJson();
    return o;
}

// The built-in templates are returned for an empty text, which notes nothing, for a text that is
// not a JSON object, which notes one problem, and for an object that yields no template, such as
// {}. They are never mixed with stored ones: if only "kitchen" is readable, the result holds only
// "kitchen".
PrintTemplateManager::ReadResult PrintTemplateManager::read(const QString &text)
{
    ReadResult result;
    if (text.isEmpty()) {
        result.templates = defaultTemplates();
        return result;
    }
    const std::optional<Json> parsed = merrow::jsonParse(text);
    if (!parsed || !parsed->is_object()) {
        result.problems.append(parsed ? u"the stored templates are not a JSON object"_s
                                      : u"the stored templates are not JSON"_s);
        result.templates = defaultTemplates();
        return result;
    }
    TemplateReader reader;
    for (auto it = parsed->begin(); it != parsed->end(); ++it) {
        const QString purpose = QString::fromStdString(it.key());
        QList<PrintTemplate> list;
        if (it->is_array()) {
            int i = 0;
            for (const Json &t : *it) {
                if (t.is_object())
                    list.append(reader.readTemplate(t, u"%1[%2]"_s.arg(purpose).arg(i)));
                ++i;
            }
        } else if (it->is_object()) {
            // A single object in place of a list counts as a list of one, and its place gets [0]
            // to match.
            list.append(reader.readTemplate(*it, purpose + u"[0]"_s));
        } else {
            reader.problems.append(purpose + u": not a template list"_s);
        }
        // A purpose with no readable template is left out, so templatesOf gives nullptr for it and
        // not an empty list.
        if (!list.isEmpty())
            result.templates.append({purpose, std::move(list)});
    }
    result.problems += reader.problems;
    if (result.templates.isEmpty())
        result.templates = defaultTemplates();
    return result;
}

// Each purpose becomes an object key, so if the map names one twice the later list replaces the
// earlier. An empty list is written as [], which read() drops again.
QString PrintTemplateManager::templatesToJson(const PrintTemplateMap &map)
{
    Json o = Json::object();
    for (const auto &[purpose, list] : map) {
        Json templates = Json::array();
        for (const PrintTemplate &t : list)
            templates.push_back(t.toJson());
        o[purpose.toStdString()] = std::move(templates);
    }
    return merrow::jsonDump(o);
}

// The time comes from the caller, so the id depends on the arguments alone: "kitchen" and 1700
// give "kitchen_1700", and the same pair gives the same id again.
QString PrintTemplateManager::newTemplateId(const QString &purpose, qint64 nowMs)
{
    return purpose + u"_"_s + QString::number(nowMs);
}

// One list of lines serves several purposes because the renderer leaves out a field line whose
// value is empty.
PrintTemplate PrintTemplateManager::defaultTemplate(const QString &id, const QString &name, qint64 paperWidth)
{
    PrintTemplate t;
    t.id = id;
    t.name = name;
    t.paperWidth = paperWidth;
    t.lines = {
        fieldLine(u"title"_s, u"标题"_s, PrintAlign::center, PrintFontSize::large, true),
        plainLine(PrintLineType::blank),
        fieldLine(u"storeName"_s, u"店名"_s, PrintAlign::center),
        fieldLine(u"tabSerial"_s, u"流水号"_s, PrintAlign::left, PrintFontSize::normal, true),
        fieldLine(u"tabNameOrMealNo"_s, u"桌/牌"_s),
        fieldLine(u"areaName"_s, u"桌台区域"_s),
        fieldLine(u"salesNo"_s, u"单号"_s),
        fieldLine(u"user"_s, u"操作人"_s),
        plainLine(PrintLineType::separator),
        fieldLine(u"itemHeader"_s, u"商品明细"_s),
        plainLine(PrintLineType::itemRow),
        plainLine(PrintLineType::separator),
        fieldLine(u"remark"_s, u"整单备注"_s),
        fieldLine(u"salesQty"_s, u"合计数量"_s, PrintAlign::left, PrintFontSize::normal, true),
        fieldLine(u"salesAmt"_s, u"合计金额"_s, PrintAlign::left, PrintFontSize::normal, true),
        fieldLine(u"doPrintTime"_s, u"打印时间"_s),
    };
    return t;
}

// The label has three lines of its own and keeps the initial paper width of 80; the other purposes
// share the lines of defaultTemplate and differ in id and name.
PrintTemplateMap PrintTemplateManager::defaultTemplates()
{
    PrintTemplate label;
    label.id = u"label"_s;
    label.name = u"出品标签"_s;
    label.lines = {
        fieldLine(u"tabNameOrMealNo"_s, u"桌/牌"_s, PrintAlign::center, PrintFontSize::large, true),
        plainLine(PrintLineType::itemRow),
        fieldLine(u"itemRemark"_s, u"备注"_s),
    };
    return {
        {u"receipt"_s, {defaultTemplate(u"receipt"_s, u"出品小票"_s)}},
        {u"kitchen"_s, {defaultTemplate(u"kitchen"_s, u"制作单"_s)}},
        {u"production"_s, {defaultTemplate(u"production"_s, u"出品单"_s)}},
        {u"label"_s, {label}},
    };
}

// The pointer leads into the map passed in, so that map must outlive its use and stay unchanged
// meanwhile. If a purpose is repeated, the first entry wins.
const QList<PrintTemplate> *PrintTemplateManager::templatesOf(const PrintTemplateMap &map, const QString &purpose)
{
    for (const auto &[name, list] : map)
        if (name == purpose)
            return &list;
    return nullptr;
}

// Holds the same keys as the table in PrintDataContext::valueOf, which supplies the values, so a
// key added here needs its member there. itemHeader is not among them, as the renderer builds that
// line itself.
const QList<std::pair<QString, QString>> &PrintTemplateManager::fieldLabels()
{
    static const QList<std::pair<QString, QString>> labels = {
        {u"title"_s, u"标题"_s},
        {u"storeName"_s, u"店名"_s},
        {u"tabSerial"_s, u"流水号"_s},
        {u"tabNameOrMealNo"_s, u"桌/牌"_s},
        {u"personNum"_s, u"人数"_s},
        {u"areaName"_s, u"桌台区域"_s},
        {u"salesNo"_s, u"单号"_s},
        {u"user"_s, u"操作人"_s},
        {u"channel"_s, u"来源"_s},
        {u"salesTime"_s, u"销售时间"_s},
        {u"doPrintTime"_s, u"打印时间"_s},
        {u"remark"_s, u"整单备注"_s},
        {u"salesQty"_s, u"合计数量"_s},
        {u"salesAmt"_s, u"合计金额"_s},
        {u"ttlTeaAmt"_s, u"茶位费"_s},
        {u"retailAmt"_s, u"原价金额"_s},
        {u"totalOneCampaignPrice"_s, u"单品优惠"_s},
        {u"allCampaignPrice"_s, u"整单优惠"_s},
        {u"expectedAmount"_s, u"预结金额"_s},
        {u"retailPrice"_s, u"实收金额"_s},
        {u"payList"_s, u"支付列表"_s},
        {u"statusName"_s, u"订单状态"_s},
    };
    return labels;
}

} // namespace kds
