// The dashboard, the debug sheet and the timeout colour sheet in the application's root window offscreen,
// with the fake restaurant's orders, at both screen sizes; any QML warning fails. The frames are written
// as PNGs under the build folder (screenshots/tools/) for review.
#include "core/router/route_paths.h"
#include "fake_cashier/fake_restaurant.h"
#include "features/board_kit/debug_view/kds_debug_view.h"
#include "features/dashboard/kds_dashboard_controller.h"
#include "features/settings/timeout_color/kds_timeout_color_picker.h"
#include "kds_lines.h"
#include "orders_turn.h"
#include "shell_fakes/shell_stage.h"
#include "test_registry.h"

#include <QDir>
#include <QQuickItem>
#include <QRegularExpression>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QTest>

using namespace kds;
using namespace kdstest;
using namespace Qt::StringLiterals;

namespace {

template <typename T> QList<Shared<T>> sharedOf(const Json &rows)
{
    QList<Shared<T>> out;
    for (const Json &row : rows)
        out.append(Shared<T>(T::fromMap(row)));
    return out;
}

// The fake restaurant's open orders, staff, cashier and printer in the display state.
void fillFromRestaurant(ShellRig &rig)
{
    FakeRestaurant restaurant(rig.clock, 8);
    const Json sales = restaurant.salesData();
    QList<SalesDetail> lines;
    for (const Json &row : sales["pos_salesdetail"])
        lines.append(SalesDetail::fromMap(row));
    // Some served, some in making, as during a service.
    for (int i = 0; i < lines.size(); i += 3)
        lines[i].crossoutNum = lines[i].salesQty;
    for (int i = 1; i < lines.size(); i += 5)
        lines[i].productionNum = lines[i].salesQty;
    kdstest::inOrdersTurn(rig.state, [&] {
        rig.state.updateSalesDetailList(toLines(lines));
        rig.state.updateSaleshList(sharedOf<Salesh>(sales["pos_salesh"]));
        rig.state.updateSalesTableList(sharedOf<SalesTable>(sales["pos_salesTable"]));
    });
    QList<StorePrinter> printers;
    // The data is kept: a loop over a member of a temporary reads freed memory.
    const Json base = restaurant.baseData();
    if (const Json *rows = merrow::jsonFind(base, "pos_printer"))
        for (const Json &row : *rows)
            printers.append(StorePrinter::fromMap(row));
    rig.state.updatePosPrinterList(printers);
    rig.state.updateStaff(Staff{u"E1"_s, FakeRestaurant::staffCode, u"张师傅"_s});
    rig.state.updateCashier(Staff{u"E9"_s, u"9001"_s, u"李收银"_s});
}

QStringList visibleTexts(const ShellStage &stage, const QString &objectName)
{
    QStringList texts;
    for (QObject *item : stage.find(objectName)) {
        if (auto *quick = qobject_cast<QQuickItem *>(item); quick && !quick->isVisible())
            continue;
        texts.append(item->property("text").toString());
    }
    return texts;
}

void save(const QImage &frame, const QString &name)
{
    const QDir dir(QDir::current().filePath(u"screenshots/tools"_s));
    QDir().mkpath(dir.path());
    QVERIFY(frame.save(dir.filePath(name + u".png"_s)));
}

// A text item laid out wider than its box: its text is cut off.
QStringList clippedTexts(QQuickItem *item)
{
    QStringList out;
    if (!item || !item->isVisible())
        return out;
    const QVariant text = item->property("text");
    const QVariant contentWidth = item->property("contentWidth");
    if (text.isValid() && contentWidth.isValid() && item->property("elide").toInt() == 0
        && item->property("wrapMode").toInt() == 0 && contentWidth.toReal() > item->width() + 1)
        out.append(text.toString());
    for (QQuickItem *child : item->childItems())
        out += clippedTexts(child);
    return out;
}

} // namespace

class ToolsScreensTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }
    void init() { QTest::failOnWarning(QRegularExpression(u".*"_s)); }

    void sizes_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x720") << QSize(1280, 720);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }

    void dashboard_data() { sizes_data(); }
    void dashboard()
    {
        QFETCH(QSize, size);
        ShellRig rig;
        ShellStage stage(rig, size);
        QVERIFY2(stage.error().isEmpty(), qPrintable(stage.error()));
        rig.setAuthenticated(true);
        fillFromRestaurant(rig);
        rig.router->go(routes::kdsDashboard);
        QImage frame = stage.grab();
        save(frame, u"dashboard_%1x%2"_s.arg(size.width()).arg(size.height()));
        auto *dashboard = qobject_cast<KdsDashboardController *>(rig.router->current()->controller());
        QVERIFY(dashboard);
        QCOMPARE(visibleTexts(stage, u"dashboardHeading"_s),
                 (QStringList{u"系统信息"_s, u"订单统计"_s, u"设备状态"_s, u"快捷操作"_s}));
        const KdsDashboardCounts counts = KdsDashboardCounts::of(rig.state.state());
        QVERIFY(counts.pendingLines > 0 && counts.servedLines > 0);
        QCOMPARE(visibleTexts(stage, u"dashboardTileCount"_s),
                 (QStringList{QString::number(counts.pendingLines), QString::number(counts.servedLines),
                              QString::number(counts.orders), QString::number(counts.tables),
                              QString::number(counts.newTakeoutOrders), QString::number(counts.newDineInOrders)}));
        QVERIFY(visibleTexts(stage, u"dashboardValue"_s).contains(u"张师傅"_s));
        QCOMPARE(clippedTexts(stage.window()->contentItem()), QStringList());

        // The reset asks in a dialog over the page.
        QMetaObject::invokeMethod(stage.find(u"dashboardReset"_s).value(0), "clicked");
        frame = stage.grab();
        save(frame, u"dashboard_reset_%1x%2"_s.arg(size.width()).arg(size.height()));
        QCOMPARE(visibleTexts(stage, u"dialogTitle"_s), QStringList{u"重置配置"_s});
        QVERIFY(rig.answer(u"取消"_s));
        stage.grab();
        QVERIFY(rig.uncaught.isEmpty());
    }

    void debugSheet_data() { sizes_data(); }
    void debugSheet()
    {
        QFETCH(QSize, size);
        ShellRig rig;
        ShellStage stage(rig, size);
        QVERIFY2(stage.error().isEmpty(), qPrintable(stage.error()));
        rig.setAuthenticated(true);
        fillFromRestaurant(rig);
        rig.router->go(routes::kdsDashboard);
        const KdsDebugInspector inspector({rig.container.logQueue(), rig.dialogs, rig.texts,
                                           [&rig](std::exception_ptr) { rig.uncaught.append(u"inspector"_s); }});
        const SalesDetail line = *rig.state.state().salesDetailList.value(1);
        inspector.show(KdsDebugInspector::dishCardView(line, rig.config->state(), true, 1));
        const QImage frame = stage.grab();
        save(frame, u"debug_sheet_%1x%2"_s.arg(size.width()).arg(size.height()));
        QCOMPARE(visibleTexts(stage, u"debugTitle"_s), QStringList{line.itemName.value_or(u"明细"_s)});
        QCOMPARE(visibleTexts(stage, u"debugSectionTitle"_s),
                 (QStringList{u"原始字段 (SalesDetail)"_s, u"派生值"_s, u"上下文"_s, u"将执行的分支 (点卡片)"_s}));
        // Wide enough for two columns in the wide dialog.
        QObject *fields = stage.find(u"debugFields"_s).value(0);
        QVERIFY(fields);
        QCOMPARE(fields->property("columns").toInt(), 2);
        QMetaObject::invokeMethod(stage.find(u"debugCopy"_s).value(0), "clicked");
        stage.grab();
        QCOMPARE(rig.dialogs.noticeText(), u"保存成功"_s);
        QVERIFY(rig.uncaught.isEmpty());
    }

    void colorSheet_data() { sizes_data(); }
    void colorSheet()
    {
        QFETCH(QSize, size);
        ShellRig rig;
        // Made before the stage, so that it outlives the control that shows it.
        KdsTimeoutColorPickerController picker(rig.dialogs, 0xFFE53935LL, 0xFFE53935LL,
                                               [&rig](std::exception_ptr) { rig.uncaught.append(u"picker"_s); });
        ShellStage stage(rig, size);
        QVERIFY2(stage.error().isEmpty(), qPrintable(stage.error()));
        rig.setAuthenticated(true);
        rig.router->go(routes::kdsDashboard);
        QQuickItem *control = stage.overlay("import QtQuick\nimport Kds\n"
                                            "KdsTimeoutColorPicker { x: 24; y: 80 }\n",
                                            {{u"controller"_s, QVariant::fromValue(&picker)}});
        QVERIFY2(control, qPrintable(stage.error()));
        stage.grab();
        QCOMPARE(stage.find(u"timeoutColorSwatch"_s).value(0)->property("color").value<QColor>(),
                 QColor::fromRgba(0xFFE53935));
        picker.openSheet();
        const QImage frame = stage.grab();
        save(frame, u"timeout_color_sheet_%1x%2"_s.arg(size.width()).arg(size.height()));
        QCOMPARE(visibleTexts(stage, u"colorSheetTitle"_s), QStringList{u"选择超时颜色"_s});
        QCOMPARE(visibleTexts(stage, u"colorRestore"_s), QStringList{u"恢复默认"_s});
        // The current colour is the marked swatch: a border 3 wide.
        QCOMPARE(
            stage.find(u"colorSwatch1"_s).value(0)->property("border").value<QObject *>()->property("width").toInt(),
            3);
        QCOMPARE(
            stage.find(u"colorSwatch6"_s).value(0)->property("border").value<QObject *>()->property("width").toInt(),
            1);
        // A tap on a swatch reports it and closes the sheet.
        QSignalSpy chosen(&picker, &KdsTimeoutColorPickerController::colorChosen);
        auto *swatch = qobject_cast<QQuickItem *>(stage.find(u"colorSwatch6"_s).value(0));
        QVERIFY(swatch);
        rig.waitForTaps();
        QTest::mouseClick(stage.window(), Qt::LeftButton, {},
                          swatch->mapToScene(QPointF(swatch->width() / 2, swatch->height() / 2)).toPoint());
        stage.grab();
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.at(0).at(0).toLongLong(), qint64(0xFF4CAF50LL));
        QCOMPARE(rig.dialogs.openCount(), 0);
        QVERIFY(rig.uncaught.isEmpty());
    }
};

KDS_TEST_CLASS(ToolsScreensTest)
#include "tools_screens_test.moc"
