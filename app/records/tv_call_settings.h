#pragma once

#include "core/app_export.h"
#include "merrow/utils/json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kds {

using namespace Qt::StringLiterals;

// The enumerations of the queue-calling board's settings. Each value has a stored code and a label for the
// settings page's drop-downs; the board picks behaviour by position, so the order is fixed.
enum class TvCallLayout { horizontal, vertical };
enum class TvQueueAreaLayout { horizontal, vertical };
enum class TvQueueOverflowMode { autoScroll, fitScreen };
enum class TvCallPopupEffect { none, shortStay, stayUntilNext, blinkThenStay, blinkThenDisappear };
enum class TvCallPopupLayout { centerColumn, centerRow, topBanner, fullScreen };
enum class TvCallPopupSize { small, medium, large };

template<typename E>
struct TvEnumValue
{
    E value;
    QString name;  // "horizontal"
    QString code;  // what the stored JSON holds
    QString label; // shown, never stored
};

template<typename E>
struct TvEnumTable; // specialised below for each enumeration: name, defaultValue, values()

template<typename E>
concept TvEnum = requires { TvEnumTable<E>::values(); };

#define KDS_TV_ENUM_TABLE(E, DEFAULT)                                                                                  \
    template<>                                                                                                         \
    struct KDS_APP_EXPORT TvEnumTable<E>                                                                               \
    {                                                                                                                  \
        static constexpr const char *name = #E;                                                                        \
        static constexpr E defaultValue = DEFAULT;                                                                     \
        static const QList<TvEnumValue<E>> &values();                                                                  \
    };
KDS_TV_ENUM_TABLE(TvCallLayout, TvCallLayout::horizontal)
KDS_TV_ENUM_TABLE(TvQueueAreaLayout, TvQueueAreaLayout::horizontal)
KDS_TV_ENUM_TABLE(TvQueueOverflowMode, TvQueueOverflowMode::autoScroll)
KDS_TV_ENUM_TABLE(TvCallPopupEffect, TvCallPopupEffect::shortStay)
KDS_TV_ENUM_TABLE(TvCallPopupLayout, TvCallPopupLayout::centerColumn)
KDS_TV_ENUM_TABLE(TvCallPopupSize, TvCallPopupSize::medium)
#undef KDS_TV_ENUM_TABLE

// Every value in order, with its name, code and label.
template<TvEnum E>
const QList<TvEnumValue<E>> &tvEnumValues()
{
    return TvEnumTable<E>::values();
}
template<TvEnum E>
QString toCode(E value)
{
    return tvEnumValues<E>().at(int(value)).code;
}
template<TvEnum E>
QString labelOf(E value)
{
    return tvEnumValues<E>().at(int(value)).label;
}
// "TvCallLayout.horizontal", ...
template<TvEnum E>
QString textForm(E value)
{
    return QString::fromLatin1(TvEnumTable<E>::name) + u'.' + tvEnumValues<E>().at(int(value)).name;
}
// The value whose code equals the text exactly (case-sensitive); the enumeration's default otherwise.
template<TvEnum E>
E tvEnumFromCode(const std::optional<QString> &code)
{
    if (code) {
        for (const TvEnumValue<E> &v : tvEnumValues<E>())
            if (v.code == *code)
                return v.value;
    }
    return TvEnumTable<E>::defaultValue;
}

// The 27 settings in the order of the stored object: X(kind, type, name, default). Colours are 32-bit ARGB
// integers (alpha in the top byte); "Real" values are written with a fraction.
#define KDS_TV_CALL_SETTINGS_FIELDS(X)                                                                                 \
    X(Enum, TvCallLayout, layout, TvCallLayout::horizontal)                                                            \
    X(Bool, bool, autoScrollWhenOverflow, true)                                                                        \
    X(Bool, bool, showCalledList, true)                                                                                \
    X(Int, qint64, calledListBackgroundColor, 0xFFEAF7FBLL)                                                            \
    X(Int, qint64, calledListTextColor, 0xFF1D93CALL)                                                                  \
    X(Real, double, calledListFontSize, 20.0)                                                                          \
    X(Text, QString, calledEmptyText, u"暂无"_s)                                                                       \
    X(Enum, TvQueueAreaLayout, queueAreaLayout, TvQueueAreaLayout::horizontal)                                         \
    X(Enum, TvQueueOverflowMode, queueOverflowMode, TvQueueOverflowMode::autoScroll)                                   \
    X(Text, QString, queueEmptyText, u"暂无排队信息"_s)                                                                \
    X(Enum, TvCallPopupEffect, popupEffect, TvCallPopupEffect::shortStay)                                              \
    X(Int, qint64, popupStaySeconds, 15)                                                                               \
    X(Int, qint64, popupBlinkCount, 3)                                                                                 \
    X(Int, qint64, popupBlinkDurationMs, 500)                                                                          \
    X(Enum, TvCallPopupLayout, popupLayout, TvCallPopupLayout::centerColumn)                                           \
    X(Enum, TvCallPopupSize, popupSize, TvCallPopupSize::medium)                                                       \
    X(Real, double, popupNumberFontSize, 72.0)                                                                         \
    X(Real, double, popupTextFontSize, 36.0)                                                                           \
    X(Int, qint64, popupNumberColor, 0xFFFF9800LL)                                                                     \
    X(Int, qint64, popupTextColor, 0xFFFFFFFFLL)                                                                       \
    X(Int, qint64, popupBackgroundColor, 0xDD000000LL)                                                                 \
    X(Int, qint64, popupIconColor, 0xFFFF9800LL)                                                                       \
    X(Text, QString, callTemplate, u"请{queueNo}号顾客取餐"_s)                                                         \
    X(Text, QString, ttsEngine, u""_s)                                                                                 \
    X(Bool, bool, enableVoice, true)                                                                                   \
    X(Real, double, speechRate, 0.0)                                                                                   \
    X(Int, qint64, audioCount, 1)

// How the queue-calling board looks and speaks, kept on this device only (never sent to or merged from the
// cashier PC). The voice fields serve every mode but the kitchen's. Copy-with is a copy and assignment;
// autoScrollWhenOverflow is stored and carried but nothing edits it.
struct KDS_APP_EXPORT TvCallSettings
{
#define KDS_TV_DECLARE(kind, type, name, init) type name = init;
    KDS_TV_CALL_SETTINGS_FIELDS(KDS_TV_DECLARE)
#undef KDS_TV_DECLARE

    // The record with every default.
    static const TvCallSettings &defaults();

    // Reads the map key by key: a missing key or null gives that field's default, and so does a value of the
    // wrong type (an integer field rejects 15.0; a real field accepts 24), whose key is added to badKeys;
    // every other field is kept. Enumerations go through their codes; unknown keys are ignored; nothing is
    // clamped.
    static TvCallSettings fromMap(const Json &map, QStringList *badKeys = nullptr);
    // Decodes the JSON text; throws std::invalid_argument when it is not JSON or not an object.
    static TvCallSettings fromJson(const QString &text, QStringList *badKeys = nullptr);
    // The 27 keys in order: enumerations as codes, colours and counts as integers, sizes and rate as reals.
    Json toMap() const;
    QString toJson() const;

    bool operator==(const TvCallSettings &) const = default;
};

} // namespace kds
