/*
 * Turns the text of /proc and /sys files into numbers, addresses and lists. The caller passes the
 * whole text of a file; nothing here opens one or keeps state between calls, so the functions can
 * be called in any order. The parsers split the text into lines or fields, pass over what they do
 * not recognise and report a missing value as an empty optional, a default field or an empty list.
 */
#include "linux_sources.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace merrow::linuxparse {

namespace {
// Cuts at the first colon only, so a value with colons of its own stays whole. Without a colon the
// result is a null string, which a number conversion turns into 0.
QString valueAfterColon(const QString &line)
{
    const qsizetype colon = line.indexOf(u':');
    return colon < 0 ? QString() : line.mid(colon + 1).trimmed();
}
} // namespace

CpuInfoReadout parseCpuInfo(const QString &text)
{
    CpuInfoReadout r;
    QSet<QString> cores;
    // Kept from the "physical id" line until the "core id" line that follows it. Core 0 on two
    // sockets gives "0/0" and "1/0", so two cores; hyper-threads of one core repeat the same pair
    // and count once.
    QString physicalId;
    for (const QString &raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        const QString key = line.section(u':', 0, 0).trimmed();
        if (key == u"processor")
            ++r.logicalProcessors;
        else if (key == u"model name" && !r.modelName)
            r.modelName = valueAfterColon(line);
        else if (key == u"cpu MHz" && !r.mhz)
            r.mhz = qint64(valueAfterColon(line).toDouble());
        else if (key == u"physical id")
            physicalId = valueAfterColon(line);
        else if (key == u"core id")
            cores.insert(physicalId + u'/' + valueAfterColon(line));
    }
    // Without any core id line, each logical processor counts as a core.
    r.physicalCores = cores.isEmpty() ? r.logicalProcessors : int(cores.size());
    return r;
}

std::optional<double> parseLoadAverage(const QString &text)
{
    bool ok = false;
    const double v = text.section(u' ', 0, 0).toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

std::optional<qint64> parseMaxFreqKHz(const QString &text)
{
    bool ok = false;
    const qint64 khz = text.trimmed().toLongLong(&ok);
    // 3600000 kHz gives 3600; zero and negative readings count as unknown.
    return ok && khz > 0 ? std::optional<qint64>(khz / 1000) : std::nullopt;
}

std::optional<MemInfoReadout> parseMemInfo(const QString &text)
{
    MemInfoReadout m;
    std::optional<qint64> free;
    bool haveAvailable = false;
    for (const QString &line : text.split(u'\n')) {
        const QString key = line.section(u':', 0, 0).trimmed();
        const qint64 kib = valueAfterColon(line).section(u' ', 0, 0).toLongLong();
        if (key == u"MemTotal")
            m.totalBytes = kib * 1024;
        else if (key == u"MemAvailable") {
            m.availableBytes = kib * 1024;
            haveAvailable = true;
        } else if (key == u"MemFree")
            free = kib * 1024;
    }
    // MemFree stands in only when there was no MemAvailable line. The flag tells a reported 0 from
    // a missing line, and testing after the loop makes the order of the lines irrelevant.
    if (!haveAvailable && free)
        m.availableBytes = *free;
    if (m.totalBytes <= 0)
        return std::nullopt;
    return m;
}

std::optional<qint64> parseResidentBytes(const QString &text)
{
    for (const QString &line : text.split(u'\n'))
        if (line.startsWith(QStringLiteral("VmRSS:"))) {
            bool ok = false;
            // "VmRSS: 5120 kB" gives 5120, returned as 5242880 bytes.
            const qint64 kib = valueAfterColon(line).section(u' ', 0, 0).toLongLong(&ok);
            if (ok)
                return kib * 1024;
        }
    return std::nullopt;
}

QList<MountReadout> parseMounts(const QString &text)
{
    static const QSet<QString> pseudo = {
        QStringLiteral("proc"),        QStringLiteral("sysfs"),      QStringLiteral("devtmpfs"),
        QStringLiteral("devpts"),      QStringLiteral("tmpfs"),      QStringLiteral("cgroup"),
        QStringLiteral("cgroup2"),     QStringLiteral("securityfs"), QStringLiteral("pstore"),
        QStringLiteral("debugfs"),     QStringLiteral("tracefs"),    QStringLiteral("configfs"),
        QStringLiteral("fusectl"),     QStringLiteral("mqueue"),     QStringLiteral("hugetlbfs"),
        QStringLiteral("binfmt_misc"), QStringLiteral("autofs"),     QStringLiteral("bpf"),
        QStringLiteral("efivarfs"),    QStringLiteral("squashfs"),   QStringLiteral("nsfs"),
        QStringLiteral("rpc_pipefs"),  QStringLiteral("ramfs"),      QStringLiteral("fuse.gvfsd-fuse"),
        QStringLiteral("fuse.portal"), QStringLiteral("devfs")};
    QList<MountReadout> mounts;
    QSet<QString> seen;
    for (const QString &line : text.split(u'\n')) {
        const QStringList f = line.split(u' ', Qt::SkipEmptyParts);
        if (f.size() < 3)
            continue;
        // Octal escapes of blanks in mount points (\040).
        QString mountPoint = f[1];
        // Must follow the split: decoded earlier, "/mnt/My\040Disk" would break into two fields
        // and shift the type out of f[2].
        mountPoint.replace(QStringLiteral("\\040"), QStringLiteral(" "));
        // A skipped pseudo file system is not entered in seen, so a real one mounted at the same
        // point later in the text is still listed.
        if (pseudo.contains(f[2]) || seen.contains(mountPoint))
            continue;
        seen.insert(mountPoint);
        mounts.append({f[0], mountPoint, f[2]});
    }
    return mounts;
}

std::optional<QString> parseDefaultGateway(const QString &text)
{
    for (const QString &line : text.split(u'\n')) {
        const QStringList f = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        // Destination 00000000 marks a default route; this test also drops the heading row.
        if (f.size() < 3 || f[1] != u"00000000")
            continue;
        bool ok = false;
        const quint32 gw = f[2].toUInt(&ok, 16);
        // A default route without a gateway holds 0 here, so the search goes on to the next one.
        if (!ok || gw == 0)
            continue;
        // The lowest byte is the first octet: 0101A8C0 gives 192.168.1.1.
        return QStringLiteral("%1.%2.%3.%4").arg(gw & 0xff).arg((gw >> 8) & 0xff).arg((gw >> 16) & 0xff).arg(gw >> 24);
    }
    return std::nullopt;
}

std::optional<QDateTime> parseBootTime(const QString &text)
{
    for (const QString &line : text.split(u'\n'))
        if (line.startsWith(QStringLiteral("btime "))) {
            bool ok = false;
            const qint64 seconds = line.mid(6).trimmed().toLongLong(&ok);
            if (ok)
                return QDateTime::fromSecsSinceEpoch(seconds);
        }
    return std::nullopt;
}

QString mountPointOf(const QString &path, const QList<QString> &mountPoints)
{
    QString best;
    for (const QString &m : mountPoints) {
        // The added slash keeps "/home" from holding "/homework". The root needs its own test,
        // since "/" plus a slash would match only paths that begin with "//".
        const bool holds = m == u"/" || path == m || path.startsWith(m + u'/');
        if (holds && m.size() > best.size())
            best = m;
    }
    return best;
}

} // namespace merrow::linuxparse
