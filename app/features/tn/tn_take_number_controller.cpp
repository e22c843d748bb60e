/*
 * Collects a guest's person count and mobile number, checks them, and sends them to the cashier
 * for a queue number. Typed text and keypad presses edit the same two strings, so both ways of
 * input meet in one state that changed() reports. The send runs as a coroutine inside the m_take
 * action, whose busy state is what the screen sees as loading. Advertising pictures take a
 * separate path: a configuration change recomputes the list and signals only when it differs.
 */
#include "features/tn/tn_take_number_controller.h"

#include "core/log/log.h"
#include "core/utils/media_address.h"
#include "engine/config/kds_config_notifier.h"
#include "features/shared/drawer/app_drawer_controller.h"
#include "link/cashier_commands.h"
#include "merrow/core/exception_text.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace kds {

TnTakeNumberController::TnTakeNumberController(ScreenTools tools, KdsConfigNotifier &config, CashierCommands &cashier,
                                               AppDrawerController *drawer, QObject *parent)
    : QObject(parent)
    , m_tools(std::move(tools))
    , m_config(config)
    , m_cashier(cashier)
    , m_drawer(drawer)
{
    if (m_drawer)
        m_drawer->setParent(this);
    // OPENKEYBORD switched off hides the keypad at once; the pictures follow the setting.
    connect(&m_config, &KdsConfigNotifier::changed, this, &TnTakeNumberController::updateAdverts);
    // Fills the picture list once by hand, because the connection above runs only on a later
    // change.
    updateAdverts();
    followChanges(this, &TnTakeNumberController::textsChanged, m_shownTexts, m_tools.texts);
    followChanges(this, &TnTakeNumberController::changed, m_shown, m_config);
    // The busy flag lives in the action, not in this object, so its change has to be passed on for
    // loading to update. m_take is built from m_tools by its member initialiser, so m_tools must
    // stay declared before it.
    connect(m_take, &ScreenAction::busyChanged, this,
            [this] { signalIfChanged(this, &TnTakeNumberController::changed, m_shown); });
}

TnTakeNumberController::~TnTakeNumberController() = default;

QString TnTakeNumberController::title() const
{
    return m_tools.texts.current().text(tk::self_take_number);
}

void TnTakeNumberController::setPersons(const QString &text)
{
    if (text == m_persons)
        return;
    m_persons = text;
    signalIfChanged(this, &TnTakeNumberController::changed, m_shown);
}

void TnTakeNumberController::setPhone(const QString &text)
{
    if (text == m_phone)
        return;
    m_phone = text;
    signalIfChanged(this, &TnTakeNumberController::changed, m_shown);
}

bool TnTakeNumberController::keypadShown() const
{
    // Switching the setting off leaves m_keypadVisible as it was, so an open keypad comes back
    // when the setting is switched on again.
    return m_keypadVisible && m_config.state().openkeybord;
}

QVariantList TnTakeNumberController::keyRows()
{
    return {QStringList{u"1"_s, u"2"_s, u"3"_s}, QStringList{u"4"_s, u"5"_s, u"6"_s},
            QStringList{u"7"_s, u"8"_s, u"9"_s}, QStringList{u"00"_s, u"0"_s, u"."_s}};
}

QStringList TnTakeNumberController::advertParts(const std::optional<QString> &setting)
{
    QStringList parts;
    if (!setting)
        return parts;
    // Example: "a.png,, b.png" gives "a.png" and " b.png"; the blank middle part goes, the inner
    // space stays.
    for (const QString &part : setting->split(u','))
        if (!part.trimmed().isEmpty())
            parts.append(part);
    return parts;
}

void TnTakeNumberController::updateAdverts()
{
    QList<QUrl> urls = media::webAddresses(advertParts(m_config.state().tvAdImagList), u"[TN]"_s);
    // Any configuration change leads here, so without this test unrelated settings would also
    // signal new pictures.
    if (urls == m_adverts)
        return;
    m_adverts = std::move(urls);
    Q_EMIT advertsChanged();
}

QString TnTakeNumberController::personCount(const QString &text)
{
    // Three digits at most keep toInt() far from overflow while leading zeros still pass: "007"
    // becomes "7", and "00" and "100" match but fail the range below.
    static const QRegularExpression digits(u"^[0-9]{1,3}$"_s);
    const QString trimmed = text.trimmed();
    if (!digits.match(trimmed).hasMatch())
        return {};
    const int count = trimmed.toInt();
    return count >= 1 && count <= kMaxPersons ? QString::number(count) : QString();
}

bool TnTakeNumberController::isMobileNumber(const QString &text)
{
    // Surrounding blanks are not removed here, so " 13800000000" fails; runTakeNumber() trims
    // first.
    static const QRegularExpression mobile(u"^1[3-9][0-9]{9}$"_s);
    return mobile.match(text).hasMatch();
}

void TnTakeNumberController::tapField(const QString &key)
{
    // The field becomes active even when the keypad is not allowed.
    m_activeField = key;
    if (m_config.state().openkeybord)
        m_keypadVisible = true;
    signalIfChanged(this, &TnTakeNumberController::changed, m_shown);
}

void TnTakeNumberController::pressKey(const QString &key)
{
    if (key == closeKey) {
        m_keypadVisible = false;
        signalIfChanged(this, &TnTakeNumberController::changed, m_shown);
        return;
    }
    // Anything but personsKey, including no field tapped yet, edits the phone number.
    QString &target = m_activeField == personsKey ? m_persons : m_phone;
    if (key == backspaceKey) {
        if (target.isEmpty())
            return;
        target.chop(1);
    } else {
        // Keys are appended unchecked, so "." or "00" can stand in a field until runTakeNumber()
        // judges the text.
        target += key;
    }
    signalIfChanged(this, &TnTakeNumberController::changed, m_shown);
}

void TnTakeNumberController::setError(const QString &text)
{
    m_errorText = text;
    signalIfChanged(this, &TnTakeNumberController::changed, m_shown);
}

void TnTakeNumberController::takeNumber()
{
    m_take->run([this] { return runTakeNumber(); });
}

merrow::Task<void> TnTakeNumberController::runTakeNumber()
{
    // This reference serves only the checks before the wait; after it the texts are fetched again,
    // since the language may have changed.
    const KdsLocalizations &texts = m_tools.texts.current();
    const QString personsText = m_persons.trimmed();
    const QString phone = m_phone.trimmed();
    // The checks stop before anything is sent.
    QString failed;
    // The cashier gets a whole number of persons it can seat, never "00" or ".".
    const QString persons = personCount(personsText);
    // The first failing check decides the message. For "00" the text is not empty but
    // personCount() returns nothing, so the guest sees the range message.
    if (personsText.isEmpty())
        failed = texts.text(tk::enter_people_count);
    else if (persons.isEmpty())
        failed = texts.text(tk::people_count_range);
    else if (phone.isEmpty())
        failed = u"请输入正确的电话号码"_s;
    else if (!isMobileNumber(phone))
        failed = u"请输入正确的手机号码"_s;
    if (!failed.isEmpty()) {
        setError(failed);
        co_return;
    }
    m_errorText.clear();
    m_successText.clear();
    signalIfChanged(this, &TnTakeNumberController::changed, m_shown);
    // The screen may be closed while the cashier answers. The coroutine's own copies of persons
    // and phone also keep later typing out of this request.
    QPointer<TnTakeNumberController> self(this);
    CashierCommands &cashier = m_cashier;
    // The phone number stays out of the log.
    Log::info(u"[TN] 取号请求"_s, Json{{"personNum", persons}});
    std::optional<KdsWsMessage> reply;
    QString failure;
    try {
        reply = co_await cashier.takeNumber(persons, phone);
    } catch (...) {
        // Only a local is written here, because no member may be touched before the check of self
        // below.
        failure = merrow::exceptionText(std::current_exception());
    }
    if (!self)
        co_return;
    // No reply means the call threw. Only success empties the fields for the next guest; after a
    // failure the input stays for another try.
    if (!reply) {
        m_errorText = u"取号失败: "_s + failure;
    } else if (reply->success) {
        m_successText = u"取号成功，请排队等待"_s;
        m_persons.clear();
        m_phone.clear();
    } else {
        const QString msg = reply->msg.value_or(QString());
        m_errorText = msg.isEmpty() ? m_tools.texts.current().text(tk::take_number_failed_retry) : msg;
    }
    Log::info(u"[TN] 取号结果"_s, Json{{"success", reply && reply->success}});
    signalIfChanged(this, &TnTakeNumberController::changed, m_shown);
}

} // namespace kds
