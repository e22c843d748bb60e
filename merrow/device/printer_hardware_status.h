#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace merrow {

// A printer's decoded hardware state. When supported is false the five flags carry nothing and the
// message says why the state could not be read.
struct PrinterHardwareStatus
{
    qint64 raw = -1; // the status byte as received, -1 when there is none
    bool coverOpen = false;
    bool paperOut = false;
    bool offline = false;
    bool overTemp = false;
    bool cutter = false;
    bool supported = false;
    std::optional<QString> message;

    static PrinterHardwareStatus unsupported(std::optional<QString> message = std::nullopt);

    // Any of the five fault flags is set (only meaningful when supported).
    bool hasFault() const { return coverOpen || paperOut || offline || overTemp || cutter; }
    // The set faults as "开盖、缺纸、离线、过热、切刀异常" (in that order), "正常" when none; for an
    // unsupported status its message, or "不支持状态查询".
    QString summary() const;
    // "PrinterHardwareStatus(raw: 0x12, supported: true, summary: 正常)" for logs and result texts.
    QString toString() const;

    bool operator==(const PrinterHardwareStatus &) const = default;
};

// Which status the printer is asked for; carried only, the connector always asks the same way.
enum class PrinterStatusQueryType { transmission, receive, offline, error };

// A bit map that turns one real-time status byte into a PrinterHardwareStatus. Brands set different
// bits for the same fault, so the map comes from an INI text ("generic" plus "[brand:x]" sections).
struct PrinterHardwareStatusConfig
{
    PrinterStatusQueryType queryType = PrinterStatusQueryType::transmission;
    int coverOpenBit = -1; // negative: not decoded
    QList<int> paperOutBits; // any one set means paper out
    int offlineBit = 3; // negative: not decoded
    // An INI's offline_bit is read inverted (clear = offline), as the table format defines. The built-in
    // map reads the byte the socket query asks for (DLE EOT 1), whose bit 3 is set while offline, so a
    // healthy printer's 0x12 reads online.
    bool offlineBitInverted = false;
    int cutterErrorBit = -1;
    int overTempBit = -1;

    // The map used when no INI text is available.
    static const PrinterHardwareStatusConfig &defaults();

    // Never fails: unknown keys and sections are ignored, unreadable values keep their defaults.
    static struct PrinterStatusIni parseIni(const QString &text);
    // The brand's section when the text has one (case-insensitive), else the generic configuration.
    static PrinterHardwareStatusConfig resolve(const QString &iniText, const std::optional<QString> &brand);

    // Decodes one status byte. Throws std::invalid_argument for a negative paper-out bit.
    PrinterHardwareStatus apply(qint64 raw) const;

    // A bit value: "none" / "-1" -> -1, decimal or 0x hexadecimal, anything else the fallback.
    static int parseBit(const QString &value, int fallback);
    // Comma-separated integers; pieces that are not integers are dropped.
    static QList<int> parseBits(const QString &value);

    bool operator==(const PrinterHardwareStatusConfig &) const = default;
};

// A status table: the generic map and one map per brand section.
struct PrinterStatusIni
{
    PrinterHardwareStatusConfig generic;
    QMap<QString, PrinterHardwareStatusConfig> brands; // keyed by lower-case brand
};

} // namespace merrow
