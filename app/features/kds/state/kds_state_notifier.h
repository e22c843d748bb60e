#pragma once

#include "app_entry.h"
#include "kds_state.h"

#include <QObject>
#include <functional>
#include <memory>

namespace kds {

// Holds the display state for the whole process. Every operation replaces the state at once by a copy
// with one field (updateShowData: up to six) replaced and emits changed(); an argument of nothing keeps
// the old value, as with every record's copy-with.
class KDS_APP_EXPORT KdsStateNotifier : public QObject
{
    Q_OBJECT
public:
    explicit KdsStateNotifier(QObject *parent = nullptr);

    // The shared default state; resetData publishes this very object.
    static const std::shared_ptr<const KdsState> &initialState();

    const KdsState &state() const { return *m_state; }
    // The current state object (a new one after every replacement but an unchanged printer title).
    const std::shared_ptr<const KdsState> &stateObject() const { return m_state; }

    void updateSalesDetailList(QList<SalesDetail> list);
    void updateSaleshList(QList<Salesh> list);
    void updateSalesTableList(QList<SalesTable> list);
    void updatePosPrinterList(QList<StorePrinter> list);
    void updateLocalPrinterList(QList<Printer> list);
    void updateCategoryList(QList<Json> list);
    void updateComSpuList(QList<Json> list);
    void updateComSkuList(QList<Json> list);
    void updateTableList(QList<Json> list);
    void updateAreaList(QList<Json> list);
    void updateKdsDeviceItems(QList<Json> list);
    void setAuthenticated();
    void updateStore(std::optional<Json> store);
    void updateCashier(std::optional<Staff> cashier);
    void updateStaff(std::optional<Staff> staff);
    void updateDifferenceTime(qint64 ms);
    void updatePcDeviceVersion(std::optional<QString> version);
    void updateCallInfo(std::optional<CallInfo> callInfo);
    void clearCallInfo();
    // Replaces the state only when the title differs.
    void updatePrinterTitle(const QString &title);
    void updateSearchText(QString text);
    void updateBarcodeValue(QString text);
    void updateShowItemMode(DisplayItemMode mode);
    void updateShowItemOutMode(DisplayItemMode mode);
    void updateKeyboardVisible(bool visible);
    void updateRefreshing(bool refreshing);

    struct ShowData
    {
        std::optional<Pages<SalesTable>> showSalesTableList = std::nullopt;
        std::optional<Pages<SalesTable>> showSalesMakeTableList = std::nullopt;
        std::optional<Pages<SalesTable>> showOutSalesTableList = std::nullopt;
        std::optional<Pages<Salesh>> showSalesOrderList = std::nullopt;
        std::optional<Pages<Salesh>> showOutSalesOrderList = std::nullopt;
        std::optional<Pages<Salesh>> showSalesMakeList = std::nullopt;
    };
    // The given page lists in one replacement; the others stay.
    void updateShowData(ShowData data);
    void updateShowOutSalesDetailList(Pages<SalesDetail> pages);
    void updateMakeOutDetail(Pages<SalesDetail> pages);
    void updatePagingCateList(QList<Json> list);
    void updateSplitCateList(QList<Json> list);
    void updateSplitAreaList(QList<Json> list);
    void setSelectedTakeoutFilter(TakeoutFilter filter);
    void setSelectedDishStatusFilter(DishStatusFilter filter);
    void updateDishStatusCounts(std::map<DishStatusFilter, int> counts);
    // Back to the default state: logged out, no staff, every list and page empty.
    void resetData();

Q_SIGNALS:
    void changed();

private:
    void replace(const std::function<void(KdsState &)> &change);

    std::shared_ptr<const KdsState> m_state;
};

} // namespace kds
