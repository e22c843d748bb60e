/*
 * Keeps the current trace id in a thread-local string that scopes swap in and out, and builds new
 * ids and log prefixes. The trampoline wraps one resumption of a traced coroutine in such a scope.
 */
#include "trace_context.h"

#include "merrow/utils/clock.h"

namespace merrow {

namespace {

QString &current()
{
    thread_local QString id;
    return id;
}

} // namespace

QString TraceContext::newId(const Clock &clock)
{
    static const char alphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    constexpr int alphabetSize = int(sizeof(alphabet)) - 1;
    QString id = QStringLiteral("P-") + QString::number(clock.nowMs()) + u'-';
    for (int i = 0; i < 6; ++i) {
        // The remainder is 0 to 999; 731, for example, gives index 731 % 36 = 11, the letter b.
        const qint64 micros = clock.nowMicros() % 1000;
        id += QLatin1Char(alphabet[micros % alphabetSize]);
    }
    return id;
}

QString TraceContext::currentId()
{
    return current();
}

QString TraceContext::decorate(const QString &message)
{
    const QString &id = current();
    if (id.isEmpty())
        return message;
    return u'[' + id + QStringLiteral("] ") + message;
}

TraceContext::Scope::Scope(QString id)
    : m_previous(std::exchange(current(), std::move(id)))
{ }

TraceContext::Scope::~Scope()
{
    // Scopes on one thread must end in reverse order of creation, or a stale id is put back.
    current() = std::move(m_previous);
}

namespace detail {

TraceTrampoline makeTraceTrampoline(std::coroutine_handle<> target, QString traceId)
{
    // resume() returns when the target suspends again or finishes, and only then does the scope
    // end.
    TraceContext::Scope scope(std::move(traceId));
    target.resume();
    co_return;
}

} // namespace detail

} // namespace merrow
