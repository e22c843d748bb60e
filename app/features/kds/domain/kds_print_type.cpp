/*
 * Keeps the print types in one table and answers lookups by enum value or numeric code from it.
 */
#include "features/kds/domain/kds_print_type.h"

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
    // The enum value serves as the list position, so the table must keep the enum's order.
    return allPrintTypes().at(int(type));
}

KdsPrintType printTypeFromCode(int code)
{
    for (const KdsPrintTypeInfo &i : allPrintTypes())
        if (i.code == code)
            return i.type;
    // An unknown code, such as 7, counts as production.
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

} // namespace kds
