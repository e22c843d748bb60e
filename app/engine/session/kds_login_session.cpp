#include "engine/session/kds_login_session.h"

#include "engine/config/kds_config_notifier.h"
#include "engine/session/kds_connection_notifier.h"
#include "engine/state/kds_state_notifier.h"
#include "link/cashier_messages.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace kds {

KdsLoginSession::KdsLoginSession(KdsStateNotifier &state, KdsConfigNotifier &config, KdsConnectionNotifier &connection)
    : m_state(state)
    , m_config(config)
    , m_connection(connection)
{ }

void KdsLoginSession::storeReply(const LoginReply &reply, const QString &staffCode)
{
    // One publish for the whole reply; a part that does not read ends the batch with what came before it.
    KdsStateNotifier::Batch batch(m_state);
    if (reply.version)
        m_state.updatePcDeviceVersion(*reply.version);
    if (const std::optional<qint64> difference = reply.differenceTime.get())
        m_state.updateDifferenceTime(*difference);
    m_state.updateStaff(
        Staff{reply.staff.id, reply.staff.staffCode.value_or(staffCode), reply.staff.staffName.value_or(QString())});
    if (reply.cashier)
        m_state.updateCashier(*reply.cashier);
    if (reply.store)
        m_state.updateStore(*reply.store);
    if (reply.printers)
        m_state.updatePosPrinterList(reply.printers->get());
    // A storeParam that is not a map fails here, before the credentials are saved.
    if (reply.storeParams)
        (void)reply.storeParams->get();
}

merrow::Task<void> KdsLoginSession::applyLogin(LoginReply reply, LoginCredentials credentials)
{
    storeReply(reply, credentials.staffCode);
    KdsConfigNotifier &config = m_config;
    // The tasks are made before the waits: g++ 12 mishandles temporaries made inside a co_await.
    merrow::Task<KdsConfigResult> saving = config.edit([&credentials](KdsConfig &c) {
        c.savedStaffCode = credentials.staffCode;
        c.savedPassword = credentials.password;
        c.savedIp = credentials.address;
    });
    const KdsConfigResult saved = co_await std::move(saving);
    if (!saved)
        throw std::runtime_error(saved.error.toStdString());
    if (!reply.storeParams)
        co_return;
    // The pickup board's four captions, defaults for those the reply does not name.
    const PickupCaptions &sent = reply.storeParams->get().captions.get();
    merrow::Task<KdsConfigResult> writing = config.edit([&sent](KdsConfig &c) {
        c.kdsQueueQueuing = sent.queuing.value_or(u"排队"_s);
        c.kdsQueueMaking = sent.making.value_or(u"制作"_s);
        c.kdsQueueCalling = sent.calling.value_or(u"取餐"_s);
        c.kdsQueueNotity = sent.notice.value_or(u"请留意您的点餐取餐号码"_s);
    });
    const KdsConfigResult written = co_await std::move(writing);
    if (!written)
        throw std::runtime_error(written.error.toStdString());
}

void KdsLoginSession::completeLogin(const QString &address)
{
    m_state.setAuthenticated();
    m_connection.markConnected(address);
}

} // namespace kds
