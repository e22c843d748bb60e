/*
 * Checks how a raw status byte from a printer becomes fault flags and a short summary, and how the
 * bit map behind that is read from INI text. resolve() turns the text and an optional brand into a
 * config, apply() reads a byte through that config, and summary() puts the result into words. The
 * tests work on plain values, so they need no printer, clock or event loop.
 */
#include "merrow/device/printer_hardware_status.h"
#include "test_registry.h"

#include <QTest>

using merrow::PrinterHardwareStatus;
using merrow::PrinterHardwareStatusConfig;
using merrow::PrinterStatusQueryType;
using namespace Qt::StringLiterals;

class PrinterStatusTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The built-in map reads the byte the socket query asks for (DLE EOT 1): 0x12 is a healthy printer,
    // bit 3 is offline; bits that mean something else in that byte (drawer, feed button) are no faults.
    void defaultMap_readsThePrinterStatusByte_data()
    {
        QTest::addColumn<int>("raw");
        QTest::addColumn<QString>("summary");
        // 0x12 has bits 1 and 4 set. The other rows add one bit to it: 0x1A adds bit 3, 0x16 adds
        // bit 2 and 0x52 adds bit 6, and only bit 3 may change the summary.
        QTest::newRow("healthy 0x12") << 0x12 << u"正常"_s;
        QTest::newRow("offline 0x1A") << 0x1A << u"离线"_s;
        QTest::newRow("drawer pin high 0x16") << 0x16 << u"正常"_s;
        QTest::newRow("feed button 0x52") << 0x52 << u"正常"_s;
    }
    void defaultMap_readsThePrinterStatusByte()
    {
        QFETCH(int, raw);
        QFETCH(QString, summary);
        const PrinterHardwareStatus s = PrinterHardwareStatusConfig::defaults().apply(raw);
        QVERIFY(s.supported);
        QCOMPARE(s.raw, raw);
        QCOMPARE(s.summary(), summary);
        // Without INI text the brand makes no difference and the built-in map is the result.
        QCOMPARE(PrinterHardwareStatusConfig::resolve(QString(), u"any"_s), PrinterHardwareStatusConfig::defaults());
    }

    // The faults are listed in a fixed order, cover, paper, overheating, cutter, and not in the
    // order of their bits or of the INI keys.
    void iniMap_decodesEveryFlag_inSummaryOrder()
    {
        const QString ini = u"[generic]\ncover_open_bit=2\npaper_out_bits=5,6\noffline_bit=0\ncutter_error_bit=3\n"
                            "over_temp_bit=7\n"_s;
        const PrinterHardwareStatusConfig c = PrinterHardwareStatusConfig::resolve(ini, std::nullopt);
        // Bit 0 is set, which for an offline bit taken from the INI means online; no other mapped
        // bit is set.
        QCOMPARE(c.apply(0x01).summary(), u"正常"_s);
        QCOMPARE(c.apply(0x12).summary(), u"离线"_s); // the INI's offline bit is read inverted
        // 0x24 sets bits 2 and 5, so the cover is open and paper is out: one of the two paper bits
        // is enough. Bit 0 is clear, which reads as offline.
        QCOMPARE(c.apply(0x24).summary(), u"开盖、缺纸、离线"_s);
        // 0xAD sets bits 0, 2, 3, 5 and 7. Bit 0 keeps the printer online while the other four
        // each raise their own fault.
        QCOMPARE(c.apply(0xAD).summary(), u"开盖、缺纸、过热、切刀异常"_s);
        // Bits beyond the byte, and of a negative raw value, follow two's complement.
        QVERIFY(c.apply(-1).coverOpen);
        QVERIFY(!PrinterHardwareStatusConfig::resolve(u"cover_open_bit=64"_s, {}).apply(-1).coverOpen);
    }

    void iniParsing_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("brand");
        QTest::addColumn<int>("cover");
        QTest::addColumn<QList<int>>("paper");
        QTest::addColumn<int>("offline");
        QTest::addColumn<bool>("inverted");
        QTest::addColumn<int>("queryType");
        // The values a config has when the text says nothing: no cover bit, no paper bits, offline
        // on bit 3 read directly, query type 0. The rows below differ from these only where their
        // text takes effect.
        QTest::newRow("empty text") << QString() << QString() << -1 << QList<int>{} << 3 << false << 0;
        // The 6 stands in a section that is neither generic nor the requested brand, so the 4 from
        // the top stays.
        QTest::newRow("keys before any section are generic")
            << u"cover_open_bit = 4\n[other]\ncover_open_bit=6"_s << QString() << 4 << QList<int>{} << 3 << false << 0;
        QTest::newRow("carriage returns, indents, comments")
            << u"\r\n  ; note\r\n# note\r\n [GENERIC] \r\n  COVER_OPEN_BIT = 0x4 \r\n"_s << QString() << 4
            << QList<int>{} << 3 << false << 0;
        QTest::newRow("a ; after a value is part of it")
            << u"cover_open_bit=4 ; four"_s << QString() << -1 << QList<int>{} << 3 << false << 0;
        // Writing an offline_bit turns on the inverted reading even when its value, -1, switches
        // the bit off.
        QTest::newRow("none and -1 switch off")
            << u"cover_open_bit=none\noffline_bit=-1"_s << QString() << -1 << QList<int>{} << -1 << true << 0;
        QTest::newRow("word keeps default")
            << u"cover_open_bit=four"_s << QString() << -1 << QList<int>{} << 3 << false << 0;
        QTest::newRow("bit list drops pieces that are no numbers")
            << u"paper_out_bits=5, x, 6"_s << QString() << -1 << QList<int>{5, 6} << 3 << false << 0;
        QTest::newRow("later key wins") << u"cover_open_bit=1\ncover_open_bit=2"_s << QString() << 2 << QList<int>{}
                                        << 3 << false << 0;
        QTest::newRow("generic query type")
            << u"query_type = Receive"_s << QString() << -1 << QList<int>{} << 3 << false << 1;
        // Brand names match regardless of case. The brand sets its own cover bit and takes paper
        // bit 1 and the inverted offline bit 0 from the generic part, while its query type goes
        // back to 0 despite the generic receive.
        QTest::newRow("brand inherits generic bits, not its query type")
            << u"query_type=receive\npaper_out_bits=1\noffline_bit=0\n[BRAND:Kt9]\ncover_open_bit=4"_s << u"KT9"_s << 4
            << QList<int>{1} << 0 << true << 0;
        QTest::newRow("brand with empty list takes generic list")
            << u"paper_out_bits=1,2\n[brand:kt9]\npaper_out_bits="_s << u"kt9"_s << -1 << QList<int>{1, 2} << 3 << false
            << 0;
        QTest::newRow("unknown brand gets generic")
            << u"cover_open_bit=1\n[brand:kt9]\ncover_open_bit=4"_s << u"zz"_s << 1 << QList<int>{} << 3 << false << 0;
        // The space after the colon stays in the section's key, so it does not match kt9 and the
        // defaults apply.
        QTest::newRow("brand key is not trimmed again")
            << u"[brand: kt9]\ncover_open_bit=4"_s << u"kt9"_s << -1 << QList<int>{} << 3 << false << 0;
    }
    void iniParsing()
    {
        QFETCH(QString, ini);
        QFETCH(QString, brand);
        QFETCH(int, cover);
        QFETCH(QList<int>, paper);
        QFETCH(int, offline);
        QFETCH(bool, inverted);
        QFETCH(int, queryType);
        // A blank brand cell stands for no brand at all and is passed as nullopt.
        const PrinterHardwareStatusConfig c =
            PrinterHardwareStatusConfig::resolve(ini, brand.isEmpty() ? std::nullopt : std::optional<QString>(brand));
        QCOMPARE(c.coverOpenBit, cover);
        QCOMPARE(c.paperOutBits, paper);
        QCOMPARE(c.offlineBit, offline);
        QCOMPARE(c.offlineBitInverted, inverted);
        QCOMPARE(int(c.queryType), queryType);
    }

    void negativePaperBit_failsTheDecode()
    {
        PrinterHardwareStatusConfig c;
        // A single bit of -1 means switched off, but inside the paper list it is an error. Bit 5
        // is clear in 0x12, so a decode that stops at the first set paper bit still gets as far as
        // the -1.
        c.paperOutBits = {5, -1};
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, c.apply(0x12));
    }

    void unsupportedStatus_summarisesItsMessage()
    {
        QCOMPARE(PrinterHardwareStatus::unsupported().summary(), u"不支持状态查询"_s);
        const PrinterHardwareStatus s = PrinterHardwareStatus::unsupported(u"打印机地址为空"_s);
        QCOMPARE(s.summary(), u"打印机地址为空"_s);
        QCOMPARE(s.raw, -1);
        // A status that could not be queried is unsupported, not faulty, so callers have to look
        // at supported as well as hasFault().
        QVERIFY(!s.supported && !s.hasFault());
    }
};
KDS_TEST_CLASS(PrinterStatusTest)

#include "printer_status_test.moc"
