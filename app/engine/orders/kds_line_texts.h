#pragma once

#include "core/app_export.h"
#include "engine/audio/kds_speech_label.h" // the spoken order label and the call-number test
#include "engine/state/kds_attr_utils.h" // the attribute text of a dish
#include "records/kds_config.h"
#include "records/sales_detail.h"

#include <QStringList>

namespace kds {

class KdsLocalizations;

// The order label of a dish line on cards and dialogs, by the priority setting: the table form
// ("A12(桌)/5"), the meal-number form ("18(牌)") or the serial form ("5(流水)"), the first that has a
// value; "" when the line has none of the three.
KDS_APP_EXPORT QString kdsTableLabel(const SalesDetail &line, PriorityMode priority, const KdsLocalizations &texts);

// "A1 | S001 的 Noodles": table and order number (those present), then the dish.
KDS_APP_EXPORT QString kdsSubjectOf(const SalesDetail &line);
// The subject, action and quantity of a notice: "A1 退菜 x3条".
KDS_APP_EXPORT QString kdsActionLabel(const QString &action, const std::optional<SalesDetail> &item = std::nullopt,
                                      std::optional<double> qty = std::nullopt,
                                      const std::optional<QString> &scopeTitle = std::nullopt,
                                      const QString &unit = QString());

// What may still be returned: sold − returned − served − in making.
KDS_APP_EXPORT double returnableQty(const SalesDetail &line);
// Why a line cannot be returned: "已全部退菜", "已全部出品", "制作中，不可退" or "无可退数量".
KDS_APP_EXPORT QString kdsRetreatSkipReason(const SalesDetail &line);
// The nine stored return reasons (Chinese, as they travel and are stored).
KDS_APP_EXPORT const QStringList &kdsRetreatReasons();
// A stored return reason in the current language; any other text unchanged.
KDS_APP_EXPORT QString kdsRetreatReasonLabel(const KdsLocalizations &texts, const QString &reason);

// The detail object of a call to the cashier PC: the line's map form plus its add-ons (each in its
// plain map form) and the six keys the plain form leaves out.
KDS_APP_EXPORT Json kdsCallDetailPayloadOf(const SalesDetail &line);

} // namespace kds
