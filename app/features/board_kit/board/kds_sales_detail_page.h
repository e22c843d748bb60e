#pragma once

#include "core/router/screen_tools.h"
#include "features/board_kit/board/kds_board_actions.h"
#include "features/board_kit/board/kds_sales_detail.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

namespace kds {

// The dish detail as a screen of its own (the route "/kds/sales-detail"): the detail of the route's dish
// line, or of an empty one, over a dimmed page. Its serve writes through the board's actions; its close, and
// the serve once sent, leave the screen for the one underneath (or the home screen when there is none).
class KDS_APP_EXPORT KdsSalesDetailPageController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the router")
    Q_PROPERTY(kds::KdsSalesDetailController *detail READ detail CONSTANT)

public:
    KdsSalesDetailPageController(ScreenTools tools, KdsBoardActions::Deps actions, SalesDetail line,
                                 QObject *parent = nullptr);

    KdsSalesDetailController *detail() const { return m_detail; }

private:
    void onCloseRequested(int answer);
    [[nodiscard]] merrow::Task<void> serve(SalesDetail line, double quantity);
    void leave();

    ScreenTools m_tools;
    KdsBoardActions m_actions;
    KdsSalesDetailController *m_detail = nullptr;
    bool m_leaving = false;
};

} // namespace kds
