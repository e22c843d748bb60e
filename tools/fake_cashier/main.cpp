// A cashier PC for demos: answers LOGIN and LOADDATA with a small restaurant's data, pushes a new order
// now and then and calls a queue number now and then, so that the display can run without a real cashier
// PC. The restaurant's kitchen printer runs beside it on loopback and says on stdout what it printed.
#include "fake_cashier/fake_cashier.h"
#include "fake_cashier/fake_restaurant.h"
#include "fake_cashier/local_media_server.h"
#include "fake_cashier/mdns_responder.h"
#include "fake_printer/fake_network_printer.h"
#include "link/cashier_link.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    // A GUI application for the fonts of the demo pictures, without a window of its own.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"fake_cashier"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(u"A fake cashier PC for the kitchen display (demo and manual tests)."_s);
    parser.addHelpOption();
    const QCommandLineOption hostOption(u"host"_s, u"Address to listen on (default 127.0.0.1)."_s, u"address"_s,
                                        u"127.0.0.1"_s);
    const QCommandLineOption portOption(u"port"_s, u"Port (default: the link port, KDS_CASHIER_PORT or 10002)."_s,
                                        u"port"_s, QString::number(kds::cashierLinkPort()));
    const QCommandLineOption pushOption(u"push-every"_s, u"Seconds between new orders; 0 pushes none (default 30)."_s,
                                        u"seconds"_s, u"30"_s);
    const QCommandLineOption callOption(
        u"call-every"_s,
        u"Seconds between queue calls for the queue boards (a new ticket is taken each time); 0 calls none (default 20)."_s,
        u"seconds"_s, u"20"_s);
    const QCommandLineOption ordersOption(u"orders"_s, u"Open orders at start (default 3)."_s, u"count"_s, u"3"_s);
    const QCommandLineOption quietOption(u"no-discovery"_s, u"Do not answer the display's LAN search."_s);
    const QCommandLineOption printerOption(
        u"printer-port"_s,
        u"Port of the kitchen's network printer on loopback; 0 starts none (default: KDS_PRINTER_PORT or 9100)."_s,
        u"port"_s, qEnvironmentVariable("KDS_PRINTER_PORT", u"9100"_s));
    const QCommandLineOption frameOption(
        u"frame-size"_s,
        u"Largest frame a message goes out in, in bytes: a longer message is split into frames of this size, cut "
        "anywhere (inside a character too), as many WebSocket servers send; 0 sends each message in one frame "
        "(default 0)."_s,
        u"bytes"_s, u"0"_s);
    parser.addOptions(
        {hostOption, portOption, pushOption, callOption, ordersOption, quietOption, printerOption, frameOption});
    parser.process(app);

    merrow::Clock &clock = merrow::SystemClock::instance();
    kdstest::FakeCashier cashier(clock);
    kdstest::FakeRestaurant restaurant(clock, parser.value(ordersOption).toInt());
    restaurant.install(cashier);

    // The restaurant's pictures and video for the kiosk's adverts and the menu board, on a free port.
    kdstest::LocalMediaServer media;
    media.serveDemoSet();
    if (media.listen(QHostAddress::LocalHost, quint16(qEnvironmentVariableIntValue("KDS_MEDIA_PORT")))) {
        restaurant.guest.setMediaServer(&media);
        std::printf("fake_cashier: pictures and video on %s\n", qPrintable(media.url(u"/"_s)));
        std::fflush(stdout);
    } else {
        std::printf("fake_cashier: no picture host (port taken); the menu board and adverts stay empty\n");
    }

    // A port is a whole number from 0 (any free port) to 65535; anything else is refused, not wrapped.
    bool portOk = false;
    const uint portValue = parser.value(portOption).trimmed().toUInt(&portOk);
    if (!portOk || portValue > 65535) {
        std::fprintf(stderr, "fake_cashier: --port must be a number from 0 to 65535, got \"%s\"\n",
                     qPrintable(parser.value(portOption)));
        return 2;
    }
    const quint16 port = quint16(portValue);
    bool frameOk = false;
    const qulonglong frameSize = parser.value(frameOption).trimmed().toULongLong(&frameOk);
    if (!frameOk) {
        std::fprintf(stderr, "fake_cashier: --frame-size must be a number of bytes, got \"%s\"\n",
                     qPrintable(parser.value(frameOption)));
        return 2;
    }
    cashier.setFrameSize(frameSize);
    const QHostAddress host(parser.value(hostOption));
    if (host.isNull() || !cashier.listen(host, port)) {
        std::fprintf(stderr, "fake_cashier: cannot listen on %s:%u\n", qPrintable(parser.value(hostOption)), port);
        return 1;
    }
    std::printf("fake_cashier: listening on ws://%s:%u (staff code %s)\n", qPrintable(cashier.host()), cashier.port(),
                qPrintable(kdstest::FakeRestaurant::staffCode));
    std::fflush(stdout);

    // Answers the login screen's LAN search with this cashier's address, where multicast works.
    std::unique_ptr<kdstest::MdnsResponder> responder;
    if (!parser.isSet(quietOption)) {
        kdstest::MdnsResponder::Announcement announcement;
        announcement.addresses = {host.isEqual(QHostAddress::AnyIPv4) ? QHostAddress(QHostAddress::LocalHost) : host};
        announcement.port = cashier.port();
        responder = std::make_unique<kdstest::MdnsResponder>(announcement);
        if (responder->start()) {
            std::printf("fake_cashier: answering the LAN search as %s\n", qPrintable(announcement.instance));
        } else {
            std::printf("fake_cashier: cannot answer the LAN search here (no multicast DNS socket)\n");
            responder.reset();
        }
        std::fflush(stdout);
    }

    QObject::connect(&cashier, &kdstest::FakeCashier::clientConnected, &cashier, [&cashier]() {
        std::printf("fake_cashier: display connected (%s)\n", qPrintable(cashier.lastQuery()));
        std::fflush(stdout);
    });
    // Only the business type is printed: a LOGIN request carries the password.
    QObject::connect(&cashier, &kdstest::FakeCashier::frameReceived, &cashier, [](const kdstest::FakeFrame &f) {
        if (f.isHeartbeat() || f.bizType.isEmpty())
            return;
        std::printf("fake_cashier: %s\n", qPrintable(f.bizType));
        std::fflush(stdout);
    });

    // The kitchen printer: one line per ticket, its title and its lines as a printer would put them on paper.
    kdstest::FakeNetworkPrinter printer;
    const quint16 printerPort = quint16(parser.value(printerOption).toUInt());
    if (printerPort != 0) {
        if (!printer.listen(QHostAddress::LocalHost, printerPort)) {
            std::fprintf(stderr, "fake_cashier: the kitchen printer cannot listen on 127.0.0.1:%u\n", printerPort);
            return 1;
        }
        std::printf("fake_cashier: kitchen printer on 127.0.0.1:%u\n", printer.port());
        std::fflush(stdout);
        QObject::connect(&printer, &kdstest::FakeNetworkPrinter::ticketReceived, &printer,
                         [](const kdstest::EscPosDocument &ticket) {
                             std::printf("fake_printer: %s\n", qPrintable(kdstest::describeTicket(ticket)));
                             std::fflush(stdout);
                         });
    }

    // Each push goes only to the displays that take it (the mode each one connected with).
    std::unique_ptr<merrow::ClockTimer> pushTimer = clock.createTimer();
    const qint64 everyMs = parser.value(pushOption).toLongLong() * 1000;
    if (everyMs > 0) {
        QObject::connect(pushTimer.get(), &merrow::ClockTimer::timeout, &cashier, [&cashier, &restaurant]() {
            if (cashier.openConnectionCount() == 0)
                return;
            restaurant.pushNewOrder(cashier);
            std::printf("fake_cashier: pushed a new order\n");
            std::fflush(stdout);
        });
        pushTimer->start(everyMs);
    }

    // The queue boards: a guest takes a number and the next waiting one is called; the displays then reload
    // their queues.
    std::unique_ptr<merrow::ClockTimer> callTimer = clock.createTimer();
    const qint64 callEveryMs = parser.value(callOption).toLongLong() * 1000;
    if (callEveryMs > 0) {
        int guest = 0;
        QObject::connect(callTimer.get(), &merrow::ClockTimer::timeout, &cashier, [&cashier, &restaurant, &guest]() {
            if (cashier.openConnectionCount() == 0)
                return;
            if (restaurant.pushQueueCall(cashier, 1 + (++guest * 3) % 7)) {
                std::printf("fake_cashier: pushed a queue call\n");
                std::fflush(stdout);
            }
        });
        callTimer->start(callEveryMs);
    }

    // A pickup board is told of each order made ready, as the counter calls its number.
    std::unique_ptr<merrow::ClockTimer> pickupCallTimer = clock.createTimer();
    QObject::connect(pickupCallTimer.get(), &merrow::ClockTimer::timeout, &cashier, [&cashier, &restaurant]() {
        if (const std::optional<QString> number = restaurant.pushPickupCall(cashier)) {
            std::printf("fake_cashier: called pickup number %s\n", qPrintable(*number));
            std::fflush(stdout);
        }
    });
    pickupCallTimer->start(5000);
    return app.exec();
}
