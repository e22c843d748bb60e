// The printer screens' pure rules: the consoles' hexadecimal commands, the cards' address lines and dates,
// and the status chip of each link type.
#include "core/l10n/kds_locale_helper.h"
#include "core/l10n/kds_localizations.h"
#include "features/printers/printer_view_rules.h"
#include "records/printer_link_type.h"
#include "test_registry.h"

#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;
namespace PR = kds::PrinterViewRules;

class PrinterRulesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Pieces are split at blanks, tabs and line breaks and read as hexadecimal with or without a
    // prefix. A piece is one byte and is not cut into pairs, so 1D7201 is refused as a single
    // number above 255, and 100 is refused because it means 256.
    void parseHex_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("sent"); // toHex of the bytes, "invalid" when refused
        QTest::newRow("prefixed") << u"0x10 0x04 0x02"_s << u"0x10 0x04 0x02"_s;
        QTest::newRow("plain") << u"10 04 02"_s << u"0x10 0x04 0x02"_s;
        QTest::newRow("line break and tab") << u"10\n04\t02"_s << u"0x10 0x04 0x02"_s;
        QTest::newRow("lower and upper prefix") << u"0x1b 0X40"_s << u"0x1B 0x40"_s;
        QTest::newRow("empty") << u""_s << u"invalid"_s;
        QTest::newRow("blanks") << u"   "_s << u"invalid"_s;
        QTest::newRow("one piece above 255") << u"1D7201"_s << u"invalid"_s;
        // Two good pieces do not rescue the third: there is no partial result, so half a command
        // can never be sent.
        QTest::newRow("one bad piece refuses all") << u"10 04 0G"_s << u"invalid"_s;
        QTest::newRow("256") << u"100"_s << u"invalid"_s;
        QTest::newRow("negative") << u"-1"_s << u"invalid"_s;
        QTest::newRow("bare prefix") << u"0x"_s << u"invalid"_s;
    }
    void parseHex()
    {
        QFETCH(QString, input);
        QFETCH(QString, sent);
        const std::optional<QByteArray> bytes = PR::parseHex(input);
        // The bytes are compared through toHex, which writes upper-case digits with a 0x prefix
        // and one blank between pieces. A refusal is an absent value, not an empty array, and
        // stands here as "invalid".
        QCOMPARE(bytes ? PR::toHex(*bytes) : u"invalid"_s, sent);
    }

    // A preset that cannot be parsed fails with its label in the message. The loop also clears the
    // way for the dereference below it.
    void presets_parseToTheirBytes()
    {
        for (const PR::PresetCommand &p : PR::presetCommands())
            QVERIFY2(PR::parseHex(p.hex).has_value(), qPrintable(p.label));
        // The entry is picked by position, so inserting or moving a preset before the fifth breaks
        // this line even if its bytes are unchanged.
        QCOMPARE(PR::toHex(*PR::parseHex(PR::presetCommands().at(4).hex)), u"0x1B 0x70 0x00 0x19 0xFA"_s);
    }

    // Covers the line with and without its optional parts. An absent address or hardware address
    // is replaced by a text that says so, and an absent port drops the colon as well.
    void addressLine_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("port"); // -1 none
        QTest::addColumn<QString>("mac");
        QTest::addColumn<QString>("expected");
        QTest::newRow("network with port")
            << u"network"_s << u"10.0.0.5"_s << 9100 << u""_s << u"网口 · 10.0.0.5:9100"_s;
        QTest::newRow("network without port") << u"network"_s << u"10.0.0.5"_s << -1 << u""_s << u"网口 · 10.0.0.5"_s;
        QTest::newRow("no address") << u"network"_s << u""_s << -1 << u""_s << u"网口 · 未知 IP"_s;
        QTest::newRow("bluetooth without mac") << u"bluetooth"_s << u""_s << -1 << u""_s << u"蓝牙 · 未设置 MAC"_s;
        QTest::newRow("ble with mac") << u"ble"_s << u""_s << -1 << u"AA:BB"_s << u"BLE · AA:BB"_s;
        // Without brand and model the separator stays, followed by nothing.
        QTest::newRow("cloud without brand and model") << u"cloud"_s << u""_s << -1 << u""_s << u"云打印 · "_s;
    }
    void addressLine()
    {
        QFETCH(QString, link);
        QFETCH(QString, address);
        QFETCH(int, port);
        QFETCH(QString, mac);
        QFETCH(QString, expected);
        // The language is fixed because the expected texts are Chinese; the result must not depend
        // on the machine's locale.
        const KdsLocalizations &texts = KdsLocalizations::lookup(KdsLocaleHelper::parseLocale(u"zh"_s));
        // The -1 of the data rows is turned into an absent port here, since a test column holds a
        // plain int.
        QCOMPARE(PR::linkTypeText(texts, link, address, port < 0 ? std::nullopt : std::optional<qint64>(port), mac,
                                  std::nullopt, std::nullopt, std::nullopt),
                 expected);
    }

    void dates()
    {
        // Text already in the target form and a date value give the same result.
        QCOMPARE(PR::fmtDateTime(u"2024-03-05 07:08:09"_s), u"2024-03-05 07:08:09"_s);
        QCOMPARE(PR::fmtDateTime(std::optional<QDateTime>(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)))),
                 u"2024-03-05 07:08:09"_s);
        // Text that is only digits is trimmed and otherwise shown as it came; it is not read as a
        // point in time.
        QCOMPARE(PR::fmtDateTime(u" 1709593689000 "_s), u"1709593689000"_s);
        QCOMPARE(PR::fmtDateTime(u""_s), QString());
    }

    // Drive, Bluetooth and BLE chips are judged here by the optional online flag, network ones by
    // the hardware status. Without either, the state is unknown rather than offline.
    void statusChip_byLinkType()
    {
        const KdsLocalizations &texts = KdsLocalizations::lookup(KdsLocaleHelper::parseLocale(u"zh"_s));
        QCOMPARE(PR::statusChip(texts, u"drive"_s, std::nullopt, std::nullopt).text, u"状态未知"_s);
        QCOMPARE(PR::statusChip(texts, u"ble"_s, false, std::nullopt).text, u"疑似离线，请检查"_s);
        QCOMPARE(PR::statusChip(texts, u"bluetooth"_s, true, std::nullopt).text, u"在线"_s);
        merrow::PrinterHardwareStatus status;
        status.supported = true;
        QCOMPARE(PR::statusChip(texts, u"network"_s, std::nullopt, status).text, u"正常"_s);
        // Both faults are named in one chip, with the open cover first, although the paper flag is
        // set first here. The link is spelled "net" to show that the short form is treated like
        // "network".
        status.paperOut = true;
        status.coverOpen = true;
        QCOMPARE(PR::statusChip(texts, u"net"_s, std::nullopt, status).text, u"开盖、缺纸"_s);
        // The two fault flags are still set, so this checks that a printer which cannot be queried
        // is shown as such and its flags are ignored.
        status.supported = false;
        QCOMPARE(PR::statusChip(texts, u"network"_s, std::nullopt, status).text, u"不支持查询"_s);
    }

    // An unknown purpose falls back to the receipt type instead of failing. Ordering follows a
    // fixed sequence, not the order given: label and receipt come back as receipt, then label.
    void testPurpose_isTheFirstPurposeOrReceipt()
    {
        QCOMPARE(PR::printTypeOfPurpose(u"label"_s), KdsPrintType::label);
        QCOMPARE(PR::printTypeOfPurpose(u"odd"_s), KdsPrintType::receipt);
        QCOMPARE(PR::orderedPurposes({u"label"_s, u"receipt"_s}), (QStringList{u"receipt"_s, u"label"_s}));
    }

    // The link types by their stored codes: every type's code reads back as that type, the older spellings
    // as the type they name, any other text as none.
    void linkTypeCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<std::optional<PrinterLinkType>>("link");
        // Goes through the full list of types, so a type added to that list is tested without a
        // new row, provided toCode and printerLinkTypeFromCode both know it.
        for (const PrinterLinkType link : allPrinterLinkTypes)
            QTest::newRow(qPrintable(toCode(link))) << toCode(link) << std::optional<PrinterLinkType>(link);
        // The older spelling in upper case shows that letter case is ignored for these too. "usb"
        // leads to the drive type, as there is no type of its own for it here.
        QTest::newRow("net") << u"NET"_s << std::optional<PrinterLinkType>(PrinterLinkType::network);
        QTest::newRow("usb") << u"usb"_s << std::optional<PrinterLinkType>(PrinterLinkType::drive);
        // Both the blanks around the code and its capital letter have to be ignored.
        QTest::newRow("upper case") << u" Bluetooth "_s << std::optional<PrinterLinkType>(PrinterLinkType::bluetooth);
        // Unknown text gives an absent value and not a default type, so the caller has to decide
        // what to do with it.
        QTest::newRow("unknown") << u"serial"_s << std::optional<PrinterLinkType>();
        QTest::newRow("empty") << QString() << std::optional<PrinterLinkType>();
    }
    void linkTypeCodes()
    {
        QFETCH(QString, code);
        QFETCH(std::optional<PrinterLinkType>, link);
        QCOMPARE(printerLinkTypeFromCode(code), link);
    }
};

KDS_TEST_CLASS(PrinterRulesTest)
#include "printer_rules_test.moc"
