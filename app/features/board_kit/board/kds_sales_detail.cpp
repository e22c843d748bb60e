/*
 * Turns a kept copy of one dish line into the texts, chips and switches of its detail dialog, and
 * settles how much of it to serve. Configuration is read live for the remark and the serve button,
 * while the make mode is fixed at construction. Serving either closes at once with what remains or
 * first opens a quantity dialog; both ways store the quantity before they request the close.
 */
#include "features/board_kit/board/kds_sales_detail.h"

#include "core/l10n/kds_localizations.h"
#include "core/l10n/kds_texts.h"
#include "core/router/screen_tools.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/orders/kds_line_writes.h"
#include "engine/orders/kds_order_display.h"
#include "engine/state/kds_attr_utils.h"
#include "features/board_kit/board/kds_board_actions.h"
#include "features/board_kit/board/kds_board_dialogs.h"
#include "merrow/utils/format_quantity.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

// The chips and badges show whole numbers.
QString detailWhole(double v)
{
    // The cast cuts the fraction off without rounding: 2.5 shows as 2.
    return QString::number(qint64(v));
}

} // namespace

const QUrl KdsSalesDetailController::component =
    qmlModuleSource(u"features/board_kit/board/KdsSalesDetailDialog.qml"_s);

// The label is built from m_line because line has been moved from by then; this relies on m_line
// being declared before m_orderLabel.
KdsSalesDetailController::KdsSalesDetailController(KdsTexts &texts, KdsConfigNotifier &config,
                                                   const KdsOrderDisplay &display, DialogService &dialogs,
                                                   SalesDetail line)
    : m_texts(texts)
    , m_config(config)
    , m_dialogs(dialogs)
    , m_line(std::move(line))
    , m_orderLabel(display.getTableName(m_line, texts.current()))
    , m_makeMode(config.state().isStand || config.state().isProduction)
{
    followChanges(this, &KdsSalesDetailController::changed, m_shown, m_config);
}

QString KdsSalesDetailController::itemName() const
{
    return m_line.itemName.value_or(QString());
}

QString KdsSalesDetailController::soldText() const
{
    return u"x"_s + detailWhole(m_line.salesQty);
}

QVariantList KdsSalesDetailController::chips() const
{
    QVariantList out{QVariantMap{{u"label"_s, u"已出品"_s}, {u"value"_s, detailWhole(m_line.crossoutNum)}},
                     QVariantMap{{u"label"_s, u"待出品"_s}, {u"value"_s, detailWhole(m_line.outNum)}}};
    // The third chip depends on the mode taken at construction, which lets the property be
    // constant.
    if (m_makeMode)
        out.append(QVariantMap{{u"label"_s, m_texts.current().text(tk::item_preparing)},
                               {u"value"_s, detailWhole(m_line.productionNum)}});
    return out;
}

QString KdsSalesDetailController::remarkText() const
{
    const QString remark = m_line.remark.value_or(QString());
    // The conditional covers the whole choice: an empty remark or the noRemark switch gives an
    // empty string, without the prefix.
    return remark.isEmpty() || m_config.state().noRemark ? QString() : u"备注: "_s + remark;
}

QString KdsSalesDetailController::orderRemarkText() const
{
    // The order's remark shows whatever the remark switch says.
    const QString remark = m_line.allRemark.value_or(QString());
    return remark.isEmpty() ? QString() : u"整单备注: "_s + remark;
}

QString KdsSalesDetailController::attrHeading() const
{
    return u"口味/属性:"_s;
}

QString KdsSalesDetailController::attrText() const
{
    return KdsAttrUtils::formatText(m_line.itemAttr);
}

QString KdsSalesDetailController::addOnHeading() const
{
    return u"加料:"_s;
}

QStringList KdsSalesDetailController::addOns() const
{
    QStringList out;
    for (const SalesDetail &add : m_line.addList)
        out.append(add.itemName.value_or(QString()) + u" x"_s + detailWhole(add.salesQty));
    return out;
}

bool KdsSalesDetailController::showServe() const
{
    // Follows isOut live, but a dialog opened in make mode never offers to serve.
    return m_config.state().isOut && !m_makeMode;
}

QString KdsSalesDetailController::serveText() const
{
    return m_texts.current().text(tk::out_item);
}

QString KdsSalesDetailController::closeText() const
{
    return m_texts.current().text(tk::close);
}

void KdsSalesDetailController::serve()
{
    // While the quantity dialog is open, further taps are ignored.
    if (m_asking)
        return;
    const double remaining = kdsRemaining(m_line);
    // A line without a measureFlag counts as not weighed.
    const bool weighed = m_line.measureFlag && *m_line.measureFlag == u"Z"_s;
    // With 2.5 remaining an unweighed line asks for the quantity; with 1, or with a weighed 2.5,
    // it goes straight to closing.
    if (remaining > 1 && !weighed) {
        merrow::runDetached(askQuantity(remaining), merrow::logErrors(u"[KDS] 明细详情出品数量"_s));
        return;
    }
    // All that remains, at once (nothing for an empty line: the engine then has nothing to serve).
    m_serveQuantity = remaining;
    Q_EMIT closeRequested(serveAnswer);
}

merrow::Task<void> KdsSalesDetailController::askQuantity(double remaining)
{
    // The coroutine may resume after this controller is destroyed, so no member may be touched
    // after the wait until self has been checked.
    QPointer self(this);
    m_asking = true;
    const KdsLocalizations &t = m_texts.current();
    // Kept in the frame across the wait, because the chosen value is read from it after the dialog
    // has closed.
    auto quantity = makeDialogController<KdsQuantityDialogController>(t, m_line, remaining, true);
    DialogOptions options;
    options.kind = u"出品数量弹窗"_s;
    options.title = t.text(tk::kds_qty_title_out);
    options.component = KdsBoardActions::quantityDialog;
    options.controller = quantity;
    const std::optional<int> answer = co_await m_dialogs.open(options);
    // The detail may have closed meanwhile; the quantity dialog's cancel leaves it open.
    if (!self)
        co_return;
    // Cleared before the answer is looked at, so that serving can be tried again after a cancel.
    m_asking = false;
    // A dialog closed without any answer also ends here, since an empty optional differs from 1.
    if (answer != 1)
        co_return;
    // Stored before the signal: a directly connected listener reads serveQuantity() while the
    // signal is being emitted.
    m_serveQuantity = quantity->value();
    Q_EMIT closeRequested(serveAnswer);
}

void KdsSalesDetailController::close()
{
    Q_EMIT closeRequested(-1);
}

} // namespace kds
