#include "features/board_kit/board/kds_sales_detail_page.h"

#include "core/router/route_paths.h"
#include "core/router/router.h"

using namespace Qt::StringLiterals;

namespace kds {

KdsSalesDetailPageController::KdsSalesDetailPageController(ScreenTools tools, KdsBoardActions::Deps actions,
                                                           SalesDetail line, QObject *parent)
    : QObject(parent)
    , m_tools(tools)
    , m_actions(actions)
    , m_detail(new KdsSalesDetailController(actions.texts, actions.config, actions.display, actions.dialogs,
                                            std::move(line)))
{
    m_detail->setParent(this);
    QJSEngine::setObjectOwnership(m_detail, QJSEngine::CppOwnership);
    connect(m_detail, &DialogContentController::closeRequested, this, &KdsSalesDetailPageController::onCloseRequested);
}

void KdsSalesDetailPageController::onCloseRequested(int answer)
{
    if (m_leaving)
        return;
    m_leaving = true;
    // The write runs on after the screen has gone, as the dialog's does: a refusal shows its notice over the
    // screen underneath.
    if (answer == KdsSalesDetailController::serveAnswer)
        merrow::runDetached(serve(m_detail->line(), m_detail->serveQuantity()), m_tools.errors);
    leave();
}

merrow::Task<void> KdsSalesDetailPageController::serve(SalesDetail line, double quantity)
{
    // The actions are copied: this screen may be gone before the reply.
    KdsBoardActions actions = m_actions;
    const bool written =
        co_await actions.write(KdsWriteStep::serve, std::move(line), quantity, true, u"出品/制作(明细详情)"_s);
    Q_UNUSED(written);
}

void KdsSalesDetailPageController::leave()
{
    Router &router = m_tools.router;
    if (router.depth() > 1)
        router.pop();
    else
        router.go(routes::kdsHome);
}

} // namespace kds
