/*
 * Checks the arithmetic that turns sizes into layouts: the grid chosen for a screen, the aspect
 * ratio of a grid cell, the columns of a wrapping row and the paddings for narrow widths. The
 * cases are mostly data rows that sit on or next to a threshold, each fed by Qt Test to the slot
 * with the same name without _data. No screen or widget is involved, so the expected numbers can
 * be worked out by hand.
 */
#include "records/kds_grid_adaptive.h"
#include "test_registry.h"

#include <QTest>
#include <limits>

using namespace kds;

// Makes the layout known to Qt's meta-type system. The macro has to stand at global scope, outside
// namespaces and classes.
Q_DECLARE_METATYPE(KdsGridLayout)

class GridAdaptiveTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void forSize_data()
    {
        QTest::addColumn<QSizeF>("size");
        // Ten numbers in the order of KdsGridLayout::at(0) to at(9).
        QTest::addColumn<QList<int>>("layout");
        // The first number follows the height: 700 gives 2, 1080 gives 3, 1300 gives 4 and 1800
        // gives 5. The seventh moves in the same steps through 24, 26, 28 and 30.
        QTest::newRow("1920x1080") << QSizeF(1920, 1080) << QList<int>{3, 4, 4, 5, 6, 5, 26, 14, 15, 17};
        QTest::newRow("1080x1920 portrait") << QSizeF(1080, 1920) << QList<int>{5, 3, 6, 7, 8, 6, 30, 16, 17, 19};
        QTest::newRow("800x1280 portrait") << QSizeF(800, 1280) << QList<int>{3, 3, 4, 5, 6, 3, 26, 14, 15, 17};
        // The height is compared unrounded, and the limit belongs to the upper class: 899.9 stays
        // below it and 900 is in.
        QTest::newRow("height 899.9 is class 0") << QSizeF(1280, 899.9) << QList<int>{2, 4, 3, 4, 4, 4, 24, 13, 14, 16};
        QTest::newRow("height 900 is class 1") << QSizeF(1280, 900) << QList<int>{3, 4, 4, 5, 6, 5, 26, 14, 15, 17};
        QTest::newRow("height 1800 is class 3") << QSizeF(3840, 1800) << QList<int>{5, 6, 6, 7, 8, 7, 30, 16, 17, 19};
        // The second number follows the width and is one lower in portrait: 1000 gives 4 here and
        // 3 in the next row, 2200 gives 5 and 4. At 999 it drops to 3.
        QTest::newRow("width 1000") << QSizeF(1000, 700) << QList<int>{2, 4, 3, 4, 4, 4, 24, 13, 14, 16};
        QTest::newRow("width 1000 portrait") << QSizeF(1000, 1400) << QList<int>{4, 3, 5, 6, 7, 5, 28, 15, 16, 18};
        QTest::newRow("width 2200") << QSizeF(2200, 1300) << QList<int>{4, 5, 5, 6, 7, 6, 28, 15, 16, 18};
        QTest::newRow("width 2200 portrait") << QSizeF(2200, 3000) << QList<int>{5, 4, 6, 7, 8, 6, 30, 16, 17, 19};
        QTest::newRow("narrow") << QSizeF(999, 600) << QList<int>{2, 3, 3, 4, 4, 3, 24, 13, 14, 16};
    }
    void forSize()
    {
        QFETCH(QSizeF, size);
        QFETCH(QList<int>, layout);
        const KdsGridLayout s = KdsGridAdaptive::forSize(size);
        QList<int> got;
        for (int i = 0; i < 10; ++i)
            got.append(s.at(i));
        QCOMPARE(got, layout);
    }

    void unknownScreen()
    {
        // This executable runs without a GUI application, so no screen is known.
        QCOMPARE(KdsGridAdaptive::currentScreenSize(), std::nullopt);
        QVERIFY(KdsGridAdaptive::forCurrentScreen() == KdsGridAdaptive::forSize(QSizeF(1920, 1080)));
    }

    void aspectRatio_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("ratio");
        const double inf = std::numeric_limits<double>::infinity();
        // The numbers fit a gap of 8 around each cell: (1000 - 5 * 8) / 4 = 240 wide and (600 - 4
        // * 8) / 3 = 568 / 3 high.
        QTest::newRow("1000x600 4x3") << 1000.0 << 600.0 << 4 << 3 << (240.0 / (568.0 / 3));
        QTest::newRow("unbounded height") << 1000.0 << inf << 4 << 3 << 1.0;
        // One row leaves 600 - 2 * 8 = 584, so a count of zero cannot cause a division by zero.
        QTest::newRow("zero rows as one") << 1000.0 << 600.0 << 4 << 0 << (240.0 / 584.0);
        // The five gaps need 40, more than the 30 there is; 1.0 replaces a negative ratio.
        QTest::newRow("too narrow for gaps") << 30.0 << 600.0 << 4 << 3 << 1.0;
        QTest::newRow("too low for gaps") << 1000.0 << 20.0 << 4 << 3 << 1.0;
        QTest::newRow("zero width") << 0.0 << 600.0 << 4 << 3 << 1.0;
    }
    void aspectRatio()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(int, cols);
        QFETCH(int, rows);
        QFETCH(double, ratio);
        QCOMPARE(kdsGridAspectRatio(width, height, cols, rows), ratio);
    }

    void flexWrap_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("maxColumns");
        QTest::addColumn<int>("children");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("itemWidth");
        // minItemWidth 260, spacing 12 throughout.
        QTest::newRow("three fit") << 900.0 << 0 << 3 << 3 << 292.0;
        // Two columns need 2 * 260 + 12 = 532, more than 500, so the single item takes the full
        // width.
        QTest::newRow("one fits") << 500.0 << 0 << 3 << 1 << 500.0;
        // Seven would fit, but two children share the width: (2000 - 12) / 2 = 994. A maxColumns
        // of 0 sets no cap.
        QTest::newRow("fewer children than fit") << 2000.0 << 0 << 2 << 2 << 994.0;
        QTest::newRow("capped") << 2000.0 << 3 << 5 << 3 << (2000.0 - 24) / 3;
        QTest::newRow("narrower than one") << 100.0 << 0 << 4 << 1 << 100.0;
        // Zero columns is the answer for an infinite width, so a caller must not divide by it.
        QTest::newRow("unbounded") << std::numeric_limits<double>::infinity() << 0 << 3 << 0 << 0.0;
    }
    void flexWrap()
    {
        QFETCH(double, width);
        QFETCH(int, maxColumns);
        QFETCH(int, children);
        QFETCH(int, columns);
        QFETCH(double, itemWidth);
        const KdsFlexWrapLayout layout = kdsFlexWrapLayout(width, 260, 12, maxColumns, children);
        QCOMPARE(layout.columns, columns);
        QCOMPARE(layout.itemWidth, itemWidth);
    }

    void narrowRule()
    {
        QVERIFY(isNarrow(519.9));
        QVERIFY(!isNarrow(520));
        // Comparisons with NaN are false, so an unknown width counts as not narrow.
        QVERIFY(!isNarrow(std::numeric_limits<double>::quiet_NaN()));
        QCOMPARE(narrowCardPadding(519.9), 16);
        QCOMPARE(narrowCardPadding(520), 32);
        QCOMPARE(narrowOuterPadding(300), 12);
        QCOMPARE(narrowOuterPadding(1280), 32);
    }
};
KDS_TEST_CLASS(GridAdaptiveTest)

#include "grid_adaptive_test.moc"
