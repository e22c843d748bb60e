#include "await.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace kdstest::awaitdetail {

[[noreturn]] void failAwait(const QString &what, std::source_location where)
{
    QTest::qFail(qPrintable(what), where.file_name(), int(where.line()));
    throw AwaitTimeout{};
}

void wake(QEventLoop *loop)
{
    if (loop)
        loop->quit();
}

void runUntil(bool &done, QEventLoop *&loop, int limitMs, std::source_location where)
{
    QEventLoop waiting;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &waiting, &QEventLoop::quit);
    limit.start(limitMs);
    loop = &waiting;
    waiting.exec();
    loop = nullptr;
    if (!done)
        failAwait(QStringLiteral("the task did not finish within %1 ms").arg(limitMs), where);
}

} // namespace kdstest::awaitdetail

namespace kdstest {

void failOnError(std::exception_ptr error)
{
    QTest::qFail(qPrintable(u"unexpected failure: "_s + merrow::exceptionText(error)), __FILE__, __LINE__);
}

void driveUntil(const std::function<bool()> &done, const std::function<void()> &step, int maxSteps, int pauseMs,
                std::source_location where)
{
    for (int i = 0; i < maxSteps && !done(); ++i) {
        QTest::qWait(pauseMs);
        if (!done())
            step();
    }
    if (!done())
        awaitdetail::failAwait(QStringLiteral("the task did not finish within %1 steps").arg(maxSteps), where);
}

} // namespace kdstest
