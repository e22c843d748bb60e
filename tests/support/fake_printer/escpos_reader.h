#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

namespace kdstest {

// One printed line as a thermal printer would put it on paper.
struct EscPosLine
{
    enum class Kind { text, columnImage, rasterImage };
    Kind kind = Kind::text;
    QString text; // text lines, decoded from GBK
    int align = 0; // 0 left, 1 centre, 2 right
    int widthMag = 1; // GS ! magnification
    int heightMag = 1;
    bool bold = false;
    bool kanjiMode = false; // FS & was in force
    QImage image; // image lines: black dots are black pixels (Format_Mono-like, as ARGB32)

    bool isImage() const { return kind != Kind::text; }
};

// What a byte stream makes a printer do, read by an ESC/POS reader of its own (GBK through iconv), so
// that tests check the printed result rather than the bytes the builder meant to write.
struct EscPosDocument
{
    QList<EscPosLine> lines;
    int resets = 0; // ESC @
    int cuts = 0; // GS V
    QList<int> feeds; // ESC d n
    int beeps = 0; // ESC B
    QList<int> drawerPins; // ESC p (0 or 1)
    QList<int> statusQueries; // DLE EOT n
    QList<int> sensorQueries; // GS r n
    // Bytes the reader could not place: unknown commands, control bytes inside text, truncated data.
    QStringList problems;

    QStringList texts() const;
    // The first text line (the ticket's title), "" when none.
    QString title() const;
    bool printsSomething() const { return !lines.isEmpty() || cuts > 0 || !feeds.isEmpty(); }
};

EscPosDocument readEscPos(const QByteArray &bytes);
// GBK (CP936) to text with glibc's iconv; undecodable bytes become U+FFFD.
QString decodeGbk(const QByteArray &bytes);

// The horizontal extent of the black dots of an image: first and last column with ink, -1 when blank.
std::pair<int, int> inkColumns(const QImage &image);

} // namespace kdstest
