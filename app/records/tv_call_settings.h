#pragma once

#include "core/app_export.h"
#include "merrow/utils/json.h"
#include "records/field_table.h"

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

template <typename E> struct TvEnumValue
{
    E value;
    QString name; // "horizontal"
    QString code; // what the stored JSON holds
    QString label; // shown, never stored
};

template <typename E> struct TvEnumTable; // specialised below for each enumeration: name, defaultValue, values()

template <typename E>
concept TvEnum = requires
{
    TvEnumTable<E>::values();
};

#define KDS_TV_ENUM_TABLE(E, DEFAULT)                                                                                  \
    template <> struct KDS_APP_EXPORT TvEnumTable<E>                                                                   \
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
template <TvEnum E> const QList<TvEnumValue<E>> &tvEnumValues()
{
    return TvEnumTable<E>::values();
}
template <TvEnum E> QString toCode(E value)
{
    return tvEnumValues<E>().at(int(value)).code;
}
template <TvEnum E> QString labelOf(E value)
{
    return tvEnumValues<E>().at(int(value)).label;
}
// "TvCallLayout.horizontal", ...
template <TvEnum E> QString textForm(E value)
{
    return QString::fromLatin1(TvEnumTable<E>::name) + u'.' + tvEnumValues<E>().at(int(value)).name;
}
// The value whose code equals the text exactly (case-sensitive); the enumeration's default otherwise.
template <TvEnum E> E tvEnumFromCode(const std::optional<QString> &code)
{
    if (code) {
        for (const TvEnumValue<E> &v : tvEnumValues<E>())
            if (v.code == *code)
                return v.value;
    }
    return TvEnumTable<E>::defaultValue;
}

// The limits every number of the settings is held to, when typed and when the board uses it: a zero or
// negative duration would make a popup that never shows or a timer that spins, and a font size out of range
// draws nothing or overflows the screen.
struct TvCallLimits
{
    static constexpr qint64 minStaySeconds = 1;
    static constexpr qint64 minBlinkMs = 50;
    static constexpr qint64 minBlinkCount = 0;
    static constexpr double minFontSize = 8;
    static constexpr double maxFontSize = 300;
    static constexpr qint64 minAudioCount = 1;
    static constexpr qint64 maxAudioCount = 5;

    static qint64 staySeconds(qint64 value) { return qMax(minStaySeconds, value); }
    static qint64 blinkMs(qint64 value) { return qMax(minBlinkMs, value); }
    static qint64 blinkCount(qint64 value) { return qMax(minBlinkCount, value); }
    static double fontSize(double value) { return qBound(minFontSize, value, maxFontSize); }
};

// The 27 settings in the order of the stored object: X(codec, type, name, default, form). Colours are 32-bit
// ARGB integers (alpha in the top byte); "Real" values are written with a fraction. The form column says how
// the settings page edits the field (records/field_table.h); the page's texts are its own fixed words.
#define KDS_TV_CALL_SETTINGS_FIELDS(X)                                                                                 \
    X(TvCode, TvCallLayout, layout, TvCallLayout::horizontal, choiceForm(u"排列方向"_s, tvOptions<TvCallLayout>()))    \
    X(TvBool, bool, autoScrollWhenOverflow, true, std::nullopt)                                                        \
    X(TvBool, bool, showCalledList, true, switchForm(u"显示已叫号列表"_s))                                             \
    X(TvInt, qint64, calledListBackgroundColor, 0xFFEAF7FBLL, colourForm(u"模块背景色"_s))                             \
    X(TvInt, qint64, calledListTextColor, 0xFF1D93CALL, colourForm(u"文字颜色"_s))                                     \
    X(TvReal, double, calledListFontSize, 20.0, tvFontSizeForm(u"内容字号"_s))                                         \
    X(TvText, QString, calledEmptyText, u"暂无"_s, textForm(u"无内容时文本"_s))                                        \
    X(TvCode, TvQueueAreaLayout, queueAreaLayout, TvQueueAreaLayout::horizontal,                                       \
      choiceForm(u"排列方向"_s, tvOptions<TvQueueAreaLayout>()))                                                       \
    X(TvCode, TvQueueOverflowMode, queueOverflowMode, TvQueueOverflowMode::autoScroll,                                 \
      choiceForm(u"超出屏幕时"_s, tvOptions<TvQueueOverflowMode>()))                                                   \
    X(TvText, QString, queueEmptyText, u"暂无排队信息"_s, textForm(u"无内容时文本"_s))                                 \
    X(TvCode, TvCallPopupEffect, popupEffect, TvCallPopupEffect::shortStay,                                            \
      choiceForm(u"弹框效果"_s, tvOptions<TvCallPopupEffect>()))                                                       \
    X(TvInt, qint64, popupStaySeconds, 15,                                                                             \
      integerForm(u"短时间停留(秒)"_s, FieldRange::heldAtLeast(TvCallLimits::minStaySeconds)))                         \
    X(TvInt, qint64, popupBlinkCount, 3,                                                                               \
      integerForm(u"闪烁次数"_s, FieldRange::heldAtLeast(TvCallLimits::minBlinkCount)))                                \
    X(TvInt, qint64, popupBlinkDurationMs, 500,                                                                        \
      integerForm(u"闪烁单次时长(毫秒)"_s, FieldRange::heldAtLeast(TvCallLimits::minBlinkMs)))                         \
    X(TvCode, TvCallPopupLayout, popupLayout, TvCallPopupLayout::centerColumn,                                         \
      choiceForm(u"弹框排版"_s, tvOptions<TvCallPopupLayout>()))                                                       \
    X(TvCode, TvCallPopupSize, popupSize, TvCallPopupSize::medium,                                                     \
      choiceForm(u"弹框尺寸"_s, tvOptions<TvCallPopupSize>()))                                                         \
    X(TvReal, double, popupNumberFontSize, 72.0, tvFontSizeForm(u"号码字体大小"_s))                                    \
    X(TvReal, double, popupTextFontSize, 36.0, tvFontSizeForm(u"文案字体大小"_s))                                      \
    X(TvInt, qint64, popupNumberColor, 0xFFFF9800LL, colourForm(u"号码颜色"_s))                                        \
    X(TvInt, qint64, popupTextColor, 0xFFFFFFFFLL, colourForm(u"文案颜色"_s))                                          \
    X(TvInt, qint64, popupBackgroundColor, 0xDD000000LL, colourForm(u"框体背景色"_s))                                  \
    X(TvInt, qint64, popupIconColor, 0xFFFF9800LL, colourForm(u"图标颜色"_s))                                          \
    X(TvText, QString, callTemplate, u"请{queueNo}号顾客取餐"_s,                                                       \
      textForm(tk::broadcast_template).withHint(tk::broadcast_template_hint))                                          \
    X(TvText, QString, ttsEngine, u""_s, customForm(tk::speech_engine, tk::use_system_default))                        \
    X(TvBool, bool, enableVoice, true, switchForm(u"启用语音播报"_s))                                                  \
    X(TvReal, double, speechRate, 0.0, customForm(tk::speech_rate))                                                    \
    X(TvInt, qint64, audioCount, 1,                                                                                    \
      stepperForm(tk::settings_sound_count, TvCallLimits::minAudioCount, TvCallLimits::maxAudioCount))

// How the queue-calling board looks and speaks, kept on this device only (never sent to or merged from the
// cashier PC). The voice fields serve every mode but the kitchen's. Copy-with is a copy and assignment;
// autoScrollWhenOverflow is stored and carried but nothing edits it.
struct KDS_APP_EXPORT TvCallSettings
{
#define KDS_TV_DECLARE(codec, type, name, init, form) type name = init;
    KDS_TV_CALL_SETTINGS_FIELDS(KDS_TV_DECLARE)
#undef KDS_TV_DECLARE

    // The record with every default.
    static const TvCallSettings &defaults();
    // The table of the 27 fields: reader, writer, equality and the settings page's form.
    static const FieldTable<TvCallSettings> &fields();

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

    bool operator==(const TvCallSettings &other) const;
};

} // namespace kds
