#pragma once

#include "core/app_export.h"
#include "merrow/core/awaitables.h"

#include <QString>

class QObject;

namespace kds {

class KdsRefreshService;
class KdsOrderLoads;
struct BoardSession;

// What both kitchen boards keep for one visit, named by the board ("normal" or "split") in their lines: the
// redisplay after a reconnect, the one start, the grid's size and the cells' aspect, and the pager.
class KDS_APP_EXPORT BoardVisit
{
public:
    // For every new reconnect nonce that arrives with the link connected, reloads the sales data once (what the
    // cashier took while the link was down would be missing otherwise), then redisplays the board; a change of
    // the connection without a new nonce does nothing. Lives as long as owner.
    BoardVisit(QObject *owner, QString board, const BoardSession &session);

    // Once per visit, however often the page is loaded: the 10 s refresh, then the first load, not waited for
    // (its console lines; an error of the load only logged). False when the visit had started already.
    bool start();
    bool started() const { return m_started; }

    // The grid as measured; false when it is the size already kept.
    bool setGridSize(double width, double height);
    // The cells' shape for columns × rows on the kept grid (the screen's less the bars before it is measured).
    // In debug mode the layout line is logged when it differs from the last one: the board rebuilds on every
    // push, and a steady board logs nothing.
    void updateAspect(int columns, int rows, bool debugMode);
    double cellAspect() const { return m_cellAspect; }

    // The pager: the page shown (from 0) and how many there are (0 before a view has any).
    int page() const { return m_page; }
    int pages() const { return m_pages; }
    void setPage(int page) { m_page = page; }
    void setPages(int pages) { m_pages = pages; }
    // Keeps the page inside a view of that many pages (the last one when it is past the end); returns it.
    int clampPage(int available);
    // One page on (step 1) or back (step -1); false, and the page kept, at either end.
    bool turn(int step);
    bool canPrev() const { return m_page >= 1; }
    bool canNext() const { return m_page < m_pages - 1; }
    bool showPagination() const { return m_pages > 1; }
    QString pageText() const;

private:
    QString m_board;
    KdsOrderLoads &m_loads;
    KdsRefreshService &m_refresh;
    merrow::ErrorSink m_errors;
    bool m_started = false;
    double m_gridWidth = 0;
    double m_gridHeight = 0;
    double m_cellAspect = 1;
    QString m_lastLayoutLine;
    int m_page = 0;
    int m_pages = 0;
};

// The cell shape of a board's grid. In debug mode the layout line is logged when it differs from
// lastLine (the board rebuilds on every push; a steady board logs nothing).
KDS_APP_EXPORT double kdsBoardGridRatio(const QString &board, double gridWidth, double gridHeight, int columns,
                                        int rows, bool debugMode, QString &lastLine);

} // namespace kds
