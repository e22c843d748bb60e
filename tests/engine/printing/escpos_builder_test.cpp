// Tickets are checked by what a printer would do with their bytes (an ESC/POS reader of the tests' own),
// not against bytes written down from the builder.
#include "fake_printer/escpos_reader.h"
#include "merrow/device/esc_pos_ticket_builder.h"
#include "test_json.h"
#include "test_pictures.h"
#include "test_registry.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTest>

using merrow::EscPosImageCache;
using merrow::EscPosTicketBuilder;
using merrow::PaperSize;
using merrow::TicketPrintMode;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(merrow::TicketPrintMode)
Q_DECLARE_METATYPE(merrow::PaperSize)

namespace {

Json textMap(const QString &content, const char *align = "left", int size = 0, bool bold = false)
{
    return Json{{"type", "text"}, {"content", content}, {"align", align}, {"size", size}, {"bold", bold}};
}

kdstest::EscPosDocument printed(const Json &lines, TicketPrintMode mode = TicketPrintMode::command,
                                PaperSize paper = PaperSize::mm80)
{
    return kdstest::readEscPos(EscPosTicketBuilder::build(lines, mode, paper).bytes);
}

// A picture file in Base64: a black frame w×h dots on white.
QString pictureBase64(int w, int h, const char *format = "PNG")
{
    return kdstest::pictureBase64(w, h, format, true);
}

} // namespace

class EscPosBuilderTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A kitchen ticket as the print service sends it, in command mode on both paper sizes: every line
    // prints with its own alignment, size and weight, in GBK, and the ticket ends with feed, cut and beep.
    void kitchenTicket_commandMode_printsEveryStyle_data()
    {
        QTest::addColumn<PaperSize>("paper");
        QTest::newRow("80 mm") << PaperSize::mm80;
        QTest::newRow("58 mm") << PaperSize::mm58;
    }
    void kitchenTicket_commandMode_printsEveryStyle()
    {
        QFETCH(PaperSize, paper);
        const Json lines = Json::array({
            textMap(u"制作单"_s, "center", 2, true),
            textMap(u"桌/牌: 大堂 08 桌"_s, "left", 1, false),
            textMap(u"红烧肉 x1 份"_s, "right", 0, true),
            textMap(u""_s),
            Json{{"type", "feed"}, {"lines", 3}},
            Json{{"type", "cut"}},
            Json{{"type", "beep"}},
        });
        const kdstest::EscPosDocument doc = printed(lines, TicketPrintMode::command, paper);
        QVERIFY2(doc.problems.isEmpty(), qPrintable(doc.problems.join(u"; "_s)));
        QCOMPARE(doc.texts(), QStringList({u"制作单"_s, u"桌/牌: 大堂 08 桌"_s, u"红烧肉 x1 份"_s, u" "_s}));
        const auto &l = doc.lines;
        QCOMPARE(l[0].align, 1);
        QCOMPARE(l[0].widthMag, 3);
        QCOMPARE(l[0].heightMag, 3);
        QVERIFY(l[0].bold);
        QVERIFY(l[0].kanjiMode);
        QCOMPARE(l[1].align, 0);
        QCOMPARE(l[1].widthMag, 2);
        QVERIFY(!l[1].bold);
        QCOMPARE(l[2].align, 2);
        QCOMPARE(l[2].widthMag, 1);
        QVERIFY(l[2].bold);
        QCOMPARE(doc.feeds, QList<int>{3});
        QCOMPARE(doc.cuts, 1);
        QCOMPARE(doc.beeps, 1);
        QCOMPARE(doc.resets, 0); // the connection resets the printer, not the ticket
    }

    // Raster mode sends every line as a picture no wider than the print head, laid out with its alignment.
    void rasterMode_linesArePicturesWithinThePaper_data()
    {
        QTest::addColumn<PaperSize>("paper");
        QTest::addColumn<int>("dots");
        QTest::newRow("58 mm") << PaperSize::mm58 << 384;
        QTest::newRow("72 mm") << PaperSize::mm72 << 512;
        QTest::newRow("80 mm") << PaperSize::mm80 << 576;
    }
    void rasterMode_linesArePicturesWithinThePaper()
    {
        QFETCH(PaperSize, paper);
        QFETCH(int, dots);
        const Json lines = Json::array({textMap(u"A1"_s, "left"), textMap(u"A1"_s, "right"), textMap(u"A1"_s, "center"),
                                        textMap(u"A1"_s, "left", 2)});
        const kdstest::EscPosDocument doc = printed(lines, TicketPrintMode::raster, paper);
        QVERIFY2(doc.problems.isEmpty(), qPrintable(doc.problems.join(u"; "_s)));
        QCOMPARE(doc.lines.size(), 4);
        for (const kdstest::EscPosLine &l : doc.lines) {
            QCOMPARE(l.kind, kdstest::EscPosLine::Kind::rasterImage);
            QCOMPARE(l.image.width(), dots);
        }
        const auto [leftFirst, leftLast] = kdstest::inkColumns(doc.lines[0].image);
        const auto [rightFirst, rightLast] = kdstest::inkColumns(doc.lines[1].image);
        const auto [centreFirst, centreLast] = kdstest::inkColumns(doc.lines[2].image);
        QVERIFY(leftFirst >= 0 && leftFirst < 10);
        QVERIFY(rightLast > dots - 10);
        QVERIFY(qAbs((centreFirst + centreLast) / 2 - dots / 2) < 10);
        // Large text is taller than normal text.
        QVERIFY(doc.lines[3].image.height() > doc.lines[0].image.height());
        const auto [largeFirst, largeLast] = kdstest::inkColumns(doc.lines[3].image);
        QVERIFY(largeLast - largeFirst > leftLast - leftFirst);
    }

    // Auto mode: text the GBK font prints goes as commands; a line with a character outside GBK goes as
    // a picture. Command mode never uses pictures.
    void autoMode_picksPicturesOnlyForCharactersOutsideGbk_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("picture");
        QTest::newRow("Chinese and digits") << u"宫保鸡丁 x2 38.00"_s << false;
        QTest::newRow("ascii") << u"Table 8"_s << false;
        QTest::newRow("emoji") << u"生日快乐 \U0001F382"_s << true;
        QTest::newRow("thai") << u"ผัดไทย"_s << true;
        QTest::newRow("arabic") << u"شاورما"_s << true;
    }
    void autoMode_picksPicturesOnlyForCharactersOutsideGbk()
    {
        QFETCH(QString, text);
        QFETCH(bool, picture);
        const kdstest::EscPosDocument autoDoc = printed(Json::array({textMap(text)}), TicketPrintMode::automatic);
        QCOMPARE(autoDoc.lines.size(), 1);
        QCOMPARE(autoDoc.lines[0].isImage(), picture);
        if (!picture)
            QCOMPARE(autoDoc.lines[0].text, text);
        const kdstest::EscPosDocument commandDoc = printed(Json::array({textMap(text)}), TicketPrintMode::command);
        QVERIFY(!commandDoc.lines[0].isImage());
    }

    // Text from the order never turns into printer commands: control characters are dropped and what GBK
    // cannot encode prints as "?". A name made to cut the paper and open the drawer prints as a name.
    void orderText_neverBecomesCommands_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("expected");
        QTest::newRow("escape sequences") << u"鱼香\x1B"
                                             "p0\x19"
                                             "肉丝\x1D"
                                             "V0\x10\x04"
                                             "1"_s
                                          << u"鱼香p0肉丝V01"_s;
        QTest::newRow("line breaks and tabs") << u"少辣\n不要葱\t谢谢"_s << u"少辣不要葱谢谢"_s;
        QTest::newRow("reversed quote (U+201B)") << u"\u201B特价\u201B"_s << u"?特价?"_s;
        QTest::newRow("supplementary plane") << u"\U00020000饭"_s << u"?饭"_s;
        QTest::newRow("only controls") << u"\x1B\x1D\x10"_s << u" "_s;
    }
    void orderText_neverBecomesCommands()
    {
        QFETCH(QString, content);
        QFETCH(QString, expected);
        const kdstest::EscPosDocument doc =
            printed(Json::array({textMap(content), Json{{"type", "cut"}}}), TicketPrintMode::command);
        QVERIFY2(doc.problems.isEmpty(), qPrintable(doc.problems.join(u"; "_s)));
        QCOMPARE(doc.texts(), QStringList{expected});
        QCOMPARE(doc.cuts, 1);
        QVERIFY(doc.drawerPins.isEmpty());
        QVERIFY(doc.statusQueries.isEmpty());
        // No byte below 0x20 inside the printed text itself.
        const QByteArray gbk = EscPosTicketBuilder::encodeGbk(content);
        for (const char c : gbk)
            QVERIFY(quint8(c) >= 0x20);
    }

    // Pictures are scaled down to their bounds, never enlarged, and never wider than the print head.
    void images_fitTheirBoundsAndThePaper_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QVariant>("widthMm");
        QTest::addColumn<PaperSize>("paper");
        QTest::addColumn<int>("printedWidth");
        QTest::newRow("800 dots at 40 mm") << 800 << 200 << QVariant(40.0) << PaperSize::mm80 << 320;
        QTest::newRow("smaller than bounds keeps size") << 100 << 50 << QVariant(40.0) << PaperSize::mm80 << 100;
        QTest::newRow("76 mm bound on 80 mm paper") << 800 << 100 << QVariant(76.0) << PaperSize::mm80 << 576;
        QTest::newRow("54 mm bound on 58 mm paper") << 800 << 100 << QVariant(54.0) << PaperSize::mm58 << 384;
        QTest::newRow("no width bound") << 1000 << 100 << QVariant() << PaperSize::mm72 << 512;
    }
    void images_fitTheirBoundsAndThePaper()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QVariant, widthMm);
        QFETCH(PaperSize, paper);
        QFETCH(int, printedWidth);
        Json img{{"type", "img"}, {"data", pictureBase64(width, height)}, {"align", "center"}};
        if (widthMm.isValid())
            img["widthMm"] = widthMm.toDouble();
        const kdstest::EscPosDocument doc = printed(Json::array({img}), TicketPrintMode::command, paper);
        QVERIFY2(doc.problems.isEmpty(), qPrintable(doc.problems.join(u"; "_s)));
        QCOMPARE(doc.lines.size(), 1);
        QCOMPARE(doc.lines[0].kind, kdstest::EscPosLine::Kind::columnImage);
        QCOMPARE(doc.lines[0].align, 1);
        QCOMPARE(doc.lines[0].image.width(), printedWidth);
        // The frame's corners are black: the picture arrived, not just its size.
        QCOMPARE(kdstest::inkColumns(doc.lines[0].image).first, 0);
    }

    void images_heightBoundAndFormatsFromContent()
    {
        Json img{{"type", "img"}, {"data", pictureBase64(200, 400, "JPG")}, {"heightMm", 10}};
        const kdstest::EscPosDocument doc = printed(Json::array({img}));
        QCOMPARE(doc.lines.size(), 1);
        QCOMPARE(doc.lines[0].image.width(), 40); // 80 dots high at most: half the width
        // Undecodable or missing pictures are skipped, the rest prints.
        const Json broken = Json::array(
            {Json{{"type", "img"}, {"data", "bm90IGFuIGltYWdl"}}, Json{{"type", "img"}}, textMap(u"after"_s)});
        QCOMPARE(printed(broken).texts(), QStringList{u"after"_s});
    }

    // With a picture cache each picture is decoded once per size it prints at: the tickets after the first
    // print the same bytes from the kept picture; a picture that cannot be read is not read again either; the
    // cache keeps the most recently used within its bound.
    void images_decodedOncePerSize_withACache()
    {
        EscPosImageCache pictures(3 * 300 * 300);
        const Json logo{{"type", "img"}, {"data", pictureBase64(200, 100)}, {"align", "center"}};
        const Json lines = Json::array({logo, textMap(u"菜"_s), logo});
        const QByteArray uncached = EscPosTicketBuilder::build(lines, TicketPrintMode::command).bytes;
        QCOMPARE(EscPosTicketBuilder::build(lines, TicketPrintMode::command, PaperSize::mm80, &pictures).bytes,
                 uncached);
        QCOMPARE(pictures.count(), 1);
        QCOMPARE(EscPosTicketBuilder::build(lines, TicketPrintMode::command, PaperSize::mm80, &pictures).bytes,
                 uncached);
        QCOMPARE(pictures.count(), 1);
        // Another printed size, another picture.
        Json narrow = logo;
        narrow["widthMm"] = 10;
        (void)EscPosTicketBuilder::build(Json::array({narrow}), TicketPrintMode::command, PaperSize::mm80, &pictures);
        QCOMPARE(pictures.count(), 2);
        (void)EscPosTicketBuilder::build(Json::array({Json{{"type", "img"}, {"data", "bm90IGFuIGltYWdl"}}}),
                                         TicketPrintMode::command, PaperSize::mm80, &pictures);
        QCOMPARE(pictures.count(), 3);
        // Past the bound the least recently used go.
        (void)EscPosTicketBuilder::build(Json::array({Json{{"type", "img"}, {"data", pictureBase64(520, 500)}}}),
                                         TicketPrintMode::command, PaperSize::mm80, &pictures);
        QVERIFY(pictures.count() < 4);
        QCOMPARE(EscPosTicketBuilder::build(lines, TicketPrintMode::command, PaperSize::mm80, &pictures).bytes,
                 uncached);
    }

    void controlLines_data()
    {
        QTest::addColumn<Json>("line");
        QTest::addColumn<int>("cuts");
        QTest::addColumn<QList<int>>("feeds");
        QTest::addColumn<QList<int>>("drawer");
        QTest::addColumn<int>("blankLines");
        QTest::newRow("cut") << Json{{"type", "cut"}} << 1 << QList<int>{} << QList<int>{} << 0;
        QTest::newRow("cut after 3 lines")
            << Json{{"type", "cut"}, {"linesBefore", 3}} << 1 << QList<int>{} << QList<int>{} << 3;
        QTest::newRow("cut after 300 held to 255")
            << Json{{"type", "cut"}, {"linesBefore", 300}} << 1 << QList<int>{} << QList<int>{} << 255;
        QTest::newRow("feed 0") << Json{{"type", "feed"}, {"lines", 0}} << 0 << QList<int>{} << QList<int>{} << 0;
        QTest::newRow("feed 2") << Json{{"type", "feed"}, {"lines", 2}} << 0 << QList<int>{2} << QList<int>{} << 0;
        QTest::newRow("feed 256 ignored")
            << Json{{"type", "feed"}, {"lines", 256}} << 0 << QList<int>{} << QList<int>{} << 0;
        QTest::newRow("cash pin 2") << Json{{"type", "cash"}} << 0 << QList<int>{} << QList<int>{0} << 0;
        QTest::newRow("cash pin 5") << Json{{"type", "cash"}, {"pin", 5}} << 0 << QList<int>{} << QList<int>{1} << 0;
    }
    void controlLines()
    {
        QFETCH(Json, line);
        QFETCH(int, cuts);
        QFETCH(QList<int>, feeds);
        QFETCH(QList<int>, drawer);
        QFETCH(int, blankLines);
        const kdstest::EscPosDocument doc = printed(Json::array({line}));
        QVERIFY2(doc.problems.isEmpty(), qPrintable(doc.problems.join(u"; "_s)));
        QCOMPARE(doc.cuts, cuts);
        QCOMPARE(doc.feeds, feeds);
        QCOMPARE(doc.drawerPins, drawer);
        QCOMPARE(doc.lines.size(), blankLines);
    }

    void rawLines_sendTheirBytesBehindFsDot()
    {
        const kdstest::EscPosDocument probe =
            printed(Json::array({Json{{"type", "raw"}, {"data", Json::array({29, 114, 1})}}}));
        QCOMPARE(probe.sensorQueries, QList<int>{1});
        QVERIFY(printed(Json::array({Json{{"type", "raw"}, {"data", Json::array()}}})).lines.isEmpty());
        QCOMPARE(
            EscPosTicketBuilder::build(Json::array({Json{{"type", "raw"}, {"data", "1d"}}}), TicketPrintMode::command)
                .bytes.size(),
            0);
        // Items that are no integers are dropped.
        QCOMPARE(EscPosTicketBuilder::build(
                     Json::array({Json{{"type", "raw"}, {"data", Json::array({16, "x", 4, 1.5, 1})}}}),
                     TicketPrintMode::command)
                     .bytes,
                 QByteArray("\x1C\x2E\x10\x04\x01", 5));
    }

    void lineWithoutType_isText_andEmptyListIsEmptyTicket()
    {
        QCOMPARE(printed(Json::array({Json{{"content", "x"}}})).texts(), QStringList{u"x"_s});
        QVERIFY(EscPosTicketBuilder::build(Json::array(), TicketPrintMode::raster).bytes.isEmpty());
    }

    void valuesOfTheWrongKind_failTheBuild_data()
    {
        QTest::addColumn<Json>("line");
        QTest::newRow("content number") << Json{{"type", "text"}, {"content", 5}};
        QTest::newRow("size text") << Json{{"type", "text"}, {"content", "a"}, {"size", "2"}};
        QTest::newRow("img data number") << Json{{"type", "img"}, {"data", 1}};
        QTest::newRow("img width text") << Json{{"type", "img"}, {"data", "x"}, {"widthMm", "40"}};
    }
    void valuesOfTheWrongKind_failTheBuild()
    {
        QFETCH(Json, line);
        QVERIFY_THROWS_EXCEPTION(merrow::TicketFormatError,
                                 EscPosTicketBuilder::build(Json::array({line}), TicketPrintMode::command));
    }
};
KDS_TEST_CLASS(EscPosBuilderTest)

#include "escpos_builder_test.moc"
