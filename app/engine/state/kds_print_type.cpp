/*
 * Holds one table of the print purposes and answers lookups in it by enumerator, code or name. The
 * table is built on first use and never changes, so references to its entries stay valid; screen
 * names come from the localised texts instead.
 */
#include "engine/state/kds_print_type.h"

#include "core/l10n/kds_localizations.h"

using namespace Qt::StringLiterals;

namespace kds {

const QList<KdsPrintTypeInfo> &allPrintTypes()
{
    static const QList<KdsPrintTypeInfo> types = {
        {KdsPrintType::receipt, 0, u"receipt"_s, u"出品小票"_s},
        {KdsPrintType::label, 1, u"label"_s, u"出品标签"_s},
        {KdsPrintType::kitchen, 2, u"kitchen"_s, u"制作单"_s},
        {KdsPrintType::production, 3, u"production"_s, u"出品单"_s},
    };
    return types;
}

const KdsPrintTypeInfo &info(KdsPrintType type)
{
    // The enumerator's number is the position in the table, so the entries must stay in enum
    // order.
    return allPrintTypes().at(int(type));
}

KdsPrintType printTypeFromCode(int code)
{
    for (const KdsPrintTypeInfo &i : allPrintTypes())
        if (i.code == code)
            return i.type;
    // An unknown code, such as 7, counts as production, whereas printTypeFromName reports an
    // unknown name as nullopt.
    return KdsPrintType::production;
}

QString nameOf(KdsPrintType type)
{
    return info(type).name;
}

QString docTypeOf(KdsPrintType type)
{
    return info(type).docType;
}

std::optional<KdsPrintType> printTypeFromName(const QString &name)
{
    for (const KdsPrintTypeInfo &i : allPrintTypes())
        if (i.name == name)
            return i.type;
    return std::nullopt;
}

QString KdsPrintTypeL10n::displayNameOf(KdsPrintType type, const KdsLocalizations &texts)
{
    switch (type) {
    case KdsPrintType::receipt:
        return texts.text(tk::printer_purpose_receipt);
    case KdsPrintType::label:
        return texts.text(tk::printer_purpose_label);
    case KdsPrintType::kitchen:
        return texts.text(tk::printer_purpose_kitchen);
    case KdsPrintType::production:
        return texts.text(tk::printer_purpose_production);
    }
    return {};
}

} // namespace kds
