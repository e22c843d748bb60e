#pragma once

#include "core/app_export.h"

#include <QList>
#include <QString>
#include <optional>

namespace kds {

class KdsLocalizations;

// The purpose of a printed ticket. Its name keys a printer's purposes, copies and templates; its code is
// sent to the printer sender and stored in job ids; the code equals the position.
enum class KdsPrintType { receipt = 0, label = 1, kitchen = 2, production = 3 };

struct KdsPrintTypeInfo
{
    KdsPrintType type;
    int code;
    QString name; // "receipt", "label", "kitchen", "production"
    QString docType; // the fixed ticket text: "出品小票", "出品标签", "制作单", "出品单"
};

KDS_APP_EXPORT const QList<KdsPrintTypeInfo> &allPrintTypes();
KDS_APP_EXPORT const KdsPrintTypeInfo &info(KdsPrintType type);
// The purpose with that code; production for any other code.
KDS_APP_EXPORT KdsPrintType printTypeFromCode(int code);
KDS_APP_EXPORT QString nameOf(KdsPrintType type);
KDS_APP_EXPORT QString docTypeOf(KdsPrintType type);
// The purpose named so ("receipt", ...), nothing for any other name.
KDS_APP_EXPORT std::optional<KdsPrintType> printTypeFromName(const QString &name);

// The purpose's name in the current locale: printer_purpose_receipt ("出品小票" / "Receipt"), ...
namespace KdsPrintTypeL10n {
KDS_APP_EXPORT QString displayNameOf(KdsPrintType type, const KdsLocalizations &texts);
}

} // namespace kds
