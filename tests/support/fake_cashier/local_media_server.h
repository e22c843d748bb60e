#pragma once

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSize>
#include <QStringList>
#include <QTcpServer>

namespace kdstest {

// The restaurant's picture and video host on loopback: a small HTTP/1.1 server (GET and HEAD, byte
// ranges, one request per connection) that serves files made in memory, so tests and the demo show
// pictures and a video without anything binary in the repository.
class LocalMediaServer : public QObject
{
public:
    explicit LocalMediaServer(QObject *parent = nullptr);
    ~LocalMediaServer() override;

    // Port 0 picks a free port.
    bool listen(const QHostAddress &address = QHostAddress::LocalHost, quint16 port = 0);
    quint16 port() const { return m_server.serverPort(); }
    // "http://127.0.0.1:<port>" + path.
    QString url(const QString &path) const;

    // Serves body under path (starting with "/").
    void serve(const QString &path, QByteArray body, QByteArray contentType);
    // The demo set: /menu.png, /menu2.png, /advert1.png, /advert2.png and /menu.avi.
    void serveDemoSet();

    // Paths requested so far, in order.
    const QStringList &requested() const { return m_requested; }

    // A PNG of size filled with colour, with a caption in the middle.
    static QByteArray pngOf(QSize size, QColor colour, const QString &caption = QString());
    // A short uncompressed AVI: frames of size, one colour each, at fps frames per second.
    static QByteArray aviOf(QSize size, const QList<QColor> &frames, int fps);

private:
    struct File
    {
        QByteArray body;
        QByteArray contentType;
    };

    void onConnection();

    QTcpServer m_server;
    QHash<QString, File> m_files;
    QStringList m_requested;
};

} // namespace kdstest
