#include "core/ui/dialog_service.h"

using namespace Qt::StringLiterals;

namespace kds {

namespace {
QString styleName(DialogButtonStyle style)
{
    switch (style) {
    case DialogButtonStyle::text:
        return u"text"_s;
    case DialogButtonStyle::grey:
        return u"grey"_s;
    case DialogButtonStyle::danger:
        return u"danger"_s;
    case DialogButtonStyle::filledOrange:
        return u"filledOrange"_s;
    }
    return u"text"_s;
}
} // namespace

DialogRequest::DialogRequest(DialogSpec spec, QObject *parent)
    : QObject(parent)
    , m_spec(std::move(spec))
{
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
}

QVariantList DialogRequest::buttonList() const
{
    QVariantList list;
    for (const DialogButton &button : m_spec.buttons)
        list.append(QVariantMap{{u"text"_s, button.text}, {u"style"_s, styleName(button.style)}});
    return list;
}

QStringList DialogRequest::buttonTexts() const
{
    QStringList texts;
    for (const DialogButton &button : m_spec.buttons)
        texts.append(button.text);
    return texts;
}

void DialogRequest::answer(int index)
{
    if (index < 0 || index >= m_spec.buttons.size())
        return;
    finish(index);
}

void DialogRequest::dismiss()
{
    if (m_spec.dismissible)
        finish(-1);
}

void DialogRequest::finish(int index)
{
    if (m_finished)
        return;
    m_finished = true;
    m_result = index;
    Q_EMIT finished(index);
    const QList<Waiter> waiters = std::exchange(m_waiters, {});
    for (const Waiter &waiter : waiters) {
        *waiter.slot = index;
        waiter.handle.resume();
    }
}

DialogService::DialogService(QObject *parent)
    : QObject(parent)
{
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
}

// Dialogs still open when the service goes (only at the end of the process) never answer: resuming their
// callers then could reach objects that are already gone.
DialogService::~DialogService() = default;

QCoro::Task<std::optional<int>> DialogService::open(DialogSpec spec)
{
    auto *request = new DialogRequest(std::move(spec), this);
    connect(request, &DialogRequest::finished, this, [this, request] { onFinished(request); });
    m_open.append(request);
    const QString kind = request->kind();
    Q_EMIT openDialogsChanged();
    Q_EMIT dialogOpened(kind);
    const int index = co_await request->closed();
    if (index < 0)
        co_return std::nullopt;
    co_return index;
}

void DialogService::onFinished(DialogRequest *request)
{
    m_open.removeAll(request);
    // Deleted later: the host may still be closing its popup, and the awaiting coroutine reads nothing
    // from the request after it resumed.
    request->deleteLater();
    Q_EMIT openDialogsChanged();
    Q_EMIT dialogClosed(request->kind());
}

QList<QObject *> DialogService::openDialogs() const
{
    QList<QObject *> list;
    for (const QPointer<DialogRequest> &request : m_open) {
        if (request)
            list.append(request.data());
    }
    return list;
}

DialogRequest *DialogService::current() const
{
    for (auto it = m_open.crbegin(); it != m_open.crend(); ++it) {
        if (*it)
            return it->data();
    }
    return nullptr;
}

} // namespace kds
