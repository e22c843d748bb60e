#pragma once

#include "fake_cashier.h"

#include <QStringList>

namespace kdstest {

class FakeQueues;
class LocalMediaServer;

// What the restaurant's cashier PC holds for the guest screens: the take-a-number queue the kiosk draws
// tickets from, the digital menus of the menu board and the kiosk's advertising pictures, the last two
// pointing at the restaurant's picture and video host.
class FakeRestaurantGuest
{
public:
    // Answers TAKEQUEUENUM with a ticket of the restaurant's queues (so the queue boards show it); pushes
    // the advertising setting to a kiosk as it connects.
    void install(FakeCashier &cashier, FakeQueues &queues);

    // Menus and pictures at this host (the demo set of LocalMediaServer); none without one.
    void setMediaServer(const LocalMediaServer *server) { m_media = server; }
    // The "pos_digital_menu" rows: the host's three menus (picture, carousel, video), or those set.
    Json digitalMenus() const;
    void setDigitalMenus(Json rows) { m_menus = std::move(rows); }
    // The kiosk's TV_AD_IMAG_LIST: the host's two advertising pictures, comma-separated.
    QString advertSetting() const;

    // The next requests of a number are refused with this message (empty: answered again).
    void refuseTakes(const QString &message) { m_refusal = message; }
    // The tickets handed out so far: {"queueNo", "personNum", "phone"}.
    const QList<Json> &tickets() const { return m_tickets; }

private:
    FakeReply takeNumber(const FakeFrame &request);

    FakeQueues *m_queues = nullptr;
    const LocalMediaServer *m_media = nullptr;
    std::optional<Json> m_menus;
    QString m_refusal;
    QList<Json> m_tickets;
};

} // namespace kdstest
