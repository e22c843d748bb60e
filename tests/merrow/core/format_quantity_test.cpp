/*
 * Checks three ways a number becomes text: quantities for display, ECMAScript-style number text,
 * and the text form of parsed JSON values. The slots come in pairs: Qt Test runs the one ending in
 * _data first to fill a table, then calls its partner once per row, where QFETCH reads the columns
 * by name. A column's name and type therefore have to agree in both slots of a pair.
 */
#include "merrow/utils/format_quantity.h"
#include "merrow/utils/json.h"
#include "test_registry.h"

#include <QTest>
#include <cmath>
#include <limits>

class FormatQuantityTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void formatQuantity_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole real") << 3.0 << "3";
        QTest::newRow("integer") << 2.0 << "2";
        QTest::newRow("negative whole") << -1.0 << "-1";
        // The sign goes along with the zero, so a quantity that ends up as -0.0 does not show as
        // "-0".
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("half") << 1.5 << "1.5";
        QTest::newRow("quarter") << 0.25 << "0.25";
        // 0.1 + 0.2 is not the double nearest to 0.3, and its shortest exact text needs 17 digits;
        // any rounding to fewer digits fails here.
        QTest::newRow("binary noise kept") << (0.1 + 0.2) << "0.30000000000000004";
        QTest::newRow("no trailing zeros") << 2.50 << "2.5";
        // This row and the next fix the switch of notation: 1e-6 is still written out, 1e-7 takes
        // an exponent.
        QTest::newRow("tiny uses exponent") << 0.0000001 << "1e-7";
        QTest::newRow("smallest plain") << 0.000001 << "0.000001";
        QTest::newRow("negative fraction") << -0.5 << "-0.5";
        // Values that are no finite number have no digits to show and read as a plain zero,
        // whatever their sign.
        QTest::newRow("nan") << std::nan("") << "0";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "0";
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << "0";
    }
    void formatQuantity()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(merrow::formatQuantity(value), text);
    }

    void ecmaNumberText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("1e21") << 1e21 << "1e+21";
        // About 1.2e20, so still under the 1e21 limit of the row above and written in full digits.
        QTest::newRow("below 1e21") << 123456789012345680000.0 << "123456789012345680000";
        QTest::newRow("1.5e-7") << 1.5e-7 << "1.5e-7";
        QTest::newRow("12.9") << 12.9 << "12.9";
        QTest::newRow("100") << 100.0 << "100";
    }
    void ecmaNumberText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(merrow::ecmaNumberToString(value), text);
    }

    // The text form of wire values, which the lenient readers and the configuration's text settings use.
    void jsonTextForm_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("text");
        QTest::newRow("text") << R"("abc")"
                              << "abc";
        QTest::newRow("integer") << "12"
                                 << "12";
        // Unlike formatQuantity, which turns 3.0 into "3", this form keeps a real apart from an
        // integer.
        QTest::newRow("whole real keeps .0") << "5.0"
                                             << "5.0";
        QTest::newRow("real") << "12.9"
                              << "12.9";
        QTest::newRow("bool") << "true"
                              << "true";
        QTest::newRow("list") << "[1,\"a\"]"
                              << "[1,\"a\"]";
    }
    void jsonTextForm()
    {
        QFETCH(QString, json);
        QFETCH(QString, text);
        QCOMPARE(merrow::jsonTextForm(Json::parse(json.toStdString())), text);
    }
};
KDS_TEST_CLASS(FormatQuantityTest)

#include "format_quantity_test.moc"
