/*
 * Gives kiosks their queue numbers and advertising pictures, and supplies the menu rows. Control
 * starts in install, which keeps a pointer to the queues and registers handlers that run later, on
 * the cashier's events. A number request then passes through takeNumber into the shared queues,
 * while pictures and menus are built from the media server's URLs. Neither the queues nor the
 * media server is owned here, so both must live as long as they are used.
 */
#include "fake_restaurant_guest.h"

#include "fake_restaurant_queue.h"
#include "local_media_server.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace kdstest {

void FakeRestaurantGuest::install(FakeCashier &cashier, FakeQueues &queues)
{
    m_queues = &queues;
    // This handler and the connection below capture this, and the connection ends only with the
    // cashier, so the guest must stay alive as long as the cashier can call them.
    cashier.setResponder(u"TAKEQUEUENUM"_s, [this](const FakeFrame &f) { return takeNumber(f); });
    // A kiosk gets its advertising pictures as the cashier's queue setting.
    QObject::connect(&cashier, &FakeCashier::clientConnected, &cashier, [this, &cashier] {
        if (!m_media || FakeCashier::modeOf(cashier.lastQuery()) != u"TN"_s)
            return;
        cashier.pushTo({u"TN"_s},
                       cashier.pushFrame(u"UPDATEQUEUESETTING"_s, Json{{"TV_AD_IMAG_LIST", advertSetting()}}));
    });
}

QString FakeRestaurantGuest::advertSetting() const
{
    if (!m_media)
        return {};
    return m_media->url(u"/advert1.png"_s) + u","_s + m_media->url(u"/advert2.png"_s);
}

Json FakeRestaurantGuest::digitalMenus() const
{
    // Rows that were set win even when they are an empty array or when there is no host.
    if (m_menus)
        return *m_menus;
    if (!m_media)
        return Json::array();
    return Json::array({
        Json{{"id", "M1"},
             {"menuName", "招牌菜单"},
             {"menuMode", "SP"},
             {"status", 1},
             {"isDelete", 0},
             {"urls", Json::array({m_media->url(u"/menu.png"_s)})}},
        Json{{"id", "M2"},
             {"menuName", "今日推荐"},
             {"menuMode", "MP"},
             {"status", 1},
             {"isDelete", 0},
             {"settings", "{\"time\": 4}"},
             {"urls", Json::array({m_media->url(u"/menu.png"_s), m_media->url(u"/menu2.png"_s)})}},
        Json{{"id", "M3"},
             {"menuName", "视频菜单"},
             {"menuMode", "VD"},
             {"status", 1},
             {"isDelete", 0},
             {"urls", Json::array({m_media->url(u"/menu.avi"_s)})}},
    });
}

FakeReply FakeRestaurantGuest::takeNumber(const FakeFrame &request)
{
    // Tested before the input, so it also hides errors in the request; it holds until an empty
    // message is set.
    if (!m_refusal.isEmpty())
        return FakeReply::refuse(m_refusal);
    const Json *persons = merrow::jsonFind(request.content, "personNum");
    const Json *phone = merrow::jsonFind(request.content, "phone");
    static const QRegularExpression mobile(u"^1[3-9]\\d{9}$"_s);
    // The count must be a JSON string: toInt turns "abc" into 0, which is refused like "0", and a
    // bare number 3 is refused too.
    if (!persons || !persons->is_string() || persons->get<QString>().toInt() < 1)
        return FakeReply::refuse(u"就餐人数不正确"_s);
    if (!phone || !phone->is_string() || !mobile.match(phone->get<QString>()).hasMatch())
        return FakeReply::refuse(u"手机号码不正确"_s);
    const QString personNum = persons->get<QString>();
    const QString queueId = m_queues->queueIdFor(personNum.toInt());
    const Json row = m_queues->takeNumber(queueId, personNum);
    // Only this record keeps the phone; the answer to the kiosk leaves it out.
    Json ticket{{"queueNo", row["queueNo"]}, {"personNum", *persons}, {"phone", *phone}};
    m_tickets.append(ticket);
    Json answer{{"queueNo", row["queueNo"]}, {"queueName", m_queues->queueName(queueId)}, {"personNum", *persons}};
    return FakeReply::ok(answer);
}

} // namespace kdstest
