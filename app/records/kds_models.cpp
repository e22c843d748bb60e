/*
 * Looks up order channels in one fixed table, and converts between JSON and the printer and device
 * records. Both channel lookups read the table built by allChannels, so its row order is shared
 * knowledge. A printer is read field by field from the macro list first; its link type is worked
 * out afterwards, while beep and purposes are computed from the stored letters on every call.
 */
#include "records/kds_models.h"

namespace kds {

using namespace Qt::StringLiterals;

const QList<ChannelInfo> &allChannels()
{
    // Rows must stand in the enum's declaration order, because channelInfo uses the enum value as
    // the row number: Channel::WX is 1 and reads the second row. The table is built on the first
    // call and lives until exit, so references to its rows stay valid.
    static const QList<ChannelInfo> table = {
        {Channel::CS, u"CS"_s, u"Win收银端"_s, u"ZINT"_s, u"POS"_s, u"收银端"_s},
        {Channel::WX, u"WX"_s, u"微信点餐"_s, u"WX"_s, u"微信"_s, u"微信"_s},
        {Channel::XCX, u"XCX"_s, u"微信小程序"_s, u"XCX"_s, u"小程序"_s, u"小程序"_s},
        {Channel::WEB, u"WEB"_s, u"云后台"_s, u"quonweb"_s, u"云后台"_s, u"云后台"_s},
        {Channel::PV, u"PV"_s, u"Vazzik联盟"_s, u"LM"_s, u"Vazzik联盟"_s, u"Vazzik联盟"_s},
        {Channel::FC, u"FC"_s, u"粉丝达人"_s, u"FS"_s, u"粉丝达人"_s, u"粉丝达人"_s},
        {Channel::EL, u"EL"_s, u"饿了么"_s, u"EL"_s, u"闪购"_s, u"闪购"_s},
        {Channel::MT, u"MT"_s, u"美团"_s, u"MT"_s, u"美团"_s, u"美团"_s},
        {Channel::JD, u"JD"_s, u"京东"_s, u"JD"_s, u"京东"_s, u"京东"_s},
        {Channel::AB, u"AB"_s, u"Vazzik"_s, u"AB"_s, u"Vazzik"_s, u"Vazzik"_s},
        {Channel::SL, u"SL"_s, u"自助"_s, u"SL"_s, u"自助"_s, u"自助"_s},
        {Channel::MB, u"MB"_s, u"智能点菜宝"_s, u"智能点菜宝"_s, u"点菜宝"_s, u"点菜宝"_s},
        {Channel::MC, u"MC"_s, u"手机收银"_s, u"MC"_s, u"移动POS"_s, u"移动POS"_s},
        {Channel::TE, u"TE"_s, u"传统点菜宝"_s, u"TE"_s, u"传统"_s, u"传统"_s},
        {Channel::AR, u"AR"_s, u"安卓收银端"_s, u"AR"_s, u"安卓POS"_s, u"收银端"_s},
        {Channel::ALI, u"ALI"_s, u"支付宝点餐"_s, u"ALI"_s, u"支付宝"_s, u"支付宝"_s},
        {Channel::ALIXCX, u"ALIXCX"_s, u"支付宝小程序"_s, u"ALIXCX"_s, u"支付宝小程序"_s, u"小程序"_s},
        {Channel::AS, u"AS"_s, u"安卓自助收银端"_s, u"AS"_s, u"安卓自助POS"_s, u"自助"_s},
        {Channel::AC, u"AC"_s, u"安卓快捷收银"_s, u"AC"_s, u"安卓快捷收银"_s, u"收银端"_s},
        {Channel::SCAN, u"SCAN"_s, u"扫码点餐"_s, u"SCAN"_s, u"扫码点餐"_s, u"扫码点餐"_s},
    };
    return table;
}

const ChannelInfo &channelInfo(Channel channel)
{
    return allChannels().at(int(channel));
}

std::optional<Channel> channelFromCode(const std::optional<QString> &code)
{
    if (!code || code->isEmpty())
        return std::nullopt;
    // The comparison is case-sensitive: "WX" is found, "wx" is not.
    for (const ChannelInfo &c : allChannels())
        if (c.code == *code)
            return c.channel;
    return std::nullopt;
}

namespace {
std::optional<QString> firstNonEmptyText(const Json &map, std::initializer_list<std::string_view> keys)
{
    // An empty text counts as absent, so a later key can still supply the value; the order of the
    // keys is their priority.
    for (std::string_view k : keys) {
        auto t = lenient::text(map, k);
        if (t && !t->isEmpty())
            return t;
    }
    return std::nullopt;
}
} // namespace

StorePrinter StorePrinter::fromMap(const Json &map)
{
    StorePrinter d;
    // Quantity, Roll and CreatedTime are kinds of this record and get their readers here. The
    // fallbacks 1 and 0 replace only an unreadable or absent number; a quantity sent as 0 stays 0.
    KDS_READ_FIELDS_OF(KDS_STORE_PRINTER_FIELDS)
#define KDS_READ_Quantity(name) d.name = ::kds::lenient::integer(fields[key_##name]).value_or(1);
#define KDS_READ_Roll(name) d.name = ::kds::lenient::integer(fields[key_##name]).value_or(0);
#define KDS_READ_CreatedTime(name)                                                                                     \
    d.name = firstNonEmptyText(map, {"createdTime", "createTime", "created_at", "createDate"});
    KDS_STORE_PRINTER_FIELDS(KDS_READ_FIELD)

    const auto letter = firstNonEmptyText(map, {"interface", "type"});
    // Only the first non-empty key counts: interface "X" with type "D" leaves linkType unset,
    // since type is not consulted then.
    if (letter) {
        const QString up = letter->toUpper();
        if (up == u"D")
            d.linkType = QStringLiteral("drive");
        else if (up == u"I")
            d.linkType = QStringLiteral("network");
    }
    return d;
}

StorePrinter StorePrinter::none()
{
    StorePrinter p;
    p.id = noneId;
    p.name = QStringLiteral("无");
    // This sets an empty text, whereas fields not named here keep their member defaults.
    p.ip = QString();
    p.quantity = 1;
    p.roll = 0;
    return p;
}

bool StorePrinter::beep() const
{
    // Only "Y" or "y" turns it on; an unset field or another text such as "1" means off.
    return beepEnable && beepEnable->toUpper() == u"Y";
}

QStringList StorePrinter::printerTypes() const
{
    QStringList out;
    if (!printerType)
        return out;
    for (QChar c : printerType->toUpper()) {
        QString purpose;
        if (c == u'I' || c == u'T')
            purpose = QStringLiteral("production");
        else if (c == u'C')
            purpose = QStringLiteral("receipt");
        else if (c == u'L')
            purpose = QStringLiteral("label");
        else if (c == u'K')
            purpose = QStringLiteral("kitchen");
        if (!purpose.isEmpty() && !out.contains(purpose))
            out.append(purpose);
    }
    return out;
}

Json KdsDevice::toMap() const
{
    Json m = Json::object();
    m["deviceIP"] = toJson(deviceIP);
    m["deviceName"] = toJson(deviceName);
    m["deviceMac"] = toJson(deviceMac);
    m["deviceUniqueCode"] = toJson(deviceUniqueCode);
    m["deviceType"] = toJson(deviceType);
    m["createdTime"] = toJson(createdTime);
    m["createdBy"] = toJson(createdBy);
    m["lastUpdateBy"] = toJson(lastUpdateBy);
    m["lastUpdateTime"] = toJson(lastUpdateTime);
    return m;
}

} // namespace kds
