/*
 * Downloads one address to a file in the target folder and reports the outcome as a
 * DownloadResult. The address, the name and the old file are checked first, so a refused call
 * makes no request. After that the reply's signals drive the work: data is written as it arrives,
 * while one silence timer and a few local flags record why a transfer ended early. After a failed
 * transfer the partial file is removed.
 */
#include "download_service.h"

#include "merrow/network/network_call.h"
#include "merrow/platform/deadline.h"
#include "merrow/utils/clock.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace merrow {

DownloadService::DownloadService(Clock &clock, QString targetFolder)
    : m_clock(clock)
    , m_targetFolder(targetFolder.isEmpty() ? QDir::tempPath() : std::move(targetFolder))
    , m_manager(std::make_unique<QNetworkAccessManager>())
{
    // Each redirect is checked against the same rule as the first address.
    m_manager->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
}

// Defined here because the unique_ptr needs the complete QNetworkAccessManager type to delete it.
DownloadService::~DownloadService() = default;

merrow::Task<DownloadResult> DownloadService::download(QString fileName,
                                                       std::function<void(DownloadProgress)> onProgress, QString url)
{
    const QUrl address(url);
    if (!isSecureTransferUrl(address))
        co_return DownloadResult{QString(), false, QStringLiteral("只允许通过 https 下载: ") + url};
    // A separator or a dot name could lead the joined path out of the target folder, and an empty
    // name would give the folder itself.
    if (fileName.isEmpty() || fileName.contains(u'/') || fileName.contains(u'\\') || fileName == u".."
        || fileName == u".")
        co_return DownloadResult{QString(), false, QStringLiteral("无效的文件名: ") + fileName};

    const QString target = QDir(m_targetFolder).filePath(fileName);
    if (QFile::exists(target) && !QFile::remove(target))
        co_return DownloadResult{QString(), false, QStringLiteral("无法删除旧文件: ") + target};
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        co_return DownloadResult{QString(), false, file.errorString()};

    QNetworkReply *reply = m_manager->get(QNetworkRequest(address));
    Deadline finished(m_clock, 0);
    std::unique_ptr<ClockTimer> silence = m_clock.createTimer();
    silence->setSingleShot(true);
    bool timedOut = false;
    bool refusedRedirect = false;
    QString writeError;
    qint64 received = 0;

    QObject::connect(silence.get(), &ClockTimer::timeout, &finished, [&] {
        // Set before abort(), which can emit finished at once and leaves only a "cancelled" error
        // on the reply.
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::redirected, &finished, [&](const QUrl &next) {
        if (isSecureTransferUrl(next)) {
            Q_EMIT reply->redirectAllowed();
        } else {
            refusedRedirect = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &finished, [&] {
        // Each piece of data grants a fresh 600000 ms, so a long download goes on while data keeps
        // coming. Redirects do not restart the timer: the first 30000 ms cover everything up to
        // the first data.
        silence->start(receiveTimeoutMs);
        const QByteArray chunk = reply->readAll();
        if (file.write(chunk) != chunk.size() && writeError.isEmpty()) {
            writeError = file.errorString();
            reply->abort();
        }
        received += chunk.size();
        if (onProgress) {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            onProgress(DownloadProgress{received, length.isValid() ? length.toLongLong() : -1});
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &finished, &Deadline::finish);
    silence->start(connectTimeoutMs);
    co_await finished.wait();
    silence->stop();

    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    reply->deleteLater();
    file.close();
    // An HTTP error status such as 404 also counts as a network error, so a saved error page is
    // removed like a partial file.
    if (error == QNetworkReply::NoError && writeError.isEmpty() && !timedOut && !refusedRedirect)
        co_return DownloadResult{target, true, QString()};
    QFile::remove(target);
    QString message = writeError;
    if (timedOut)
        message = QStringLiteral("下载超时");
    else if (refusedRedirect)
        message = QStringLiteral("只允许通过 https 下载（重定向被拒绝）");
    else if (message.isEmpty())
        message = errorText.isEmpty() ? QStringLiteral("下载失败") : errorText;
    co_return DownloadResult{QString(), false, message};
}

} // namespace merrow
