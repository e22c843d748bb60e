#pragma once

#include "core/app_export.h"

#include <QObject>
#include <QQmlEngine>
#include <QRectF>
#include <QSizeF>
#include <QVariant>
#include <optional>

namespace kds {

// Where the keypad prefers to open: below the field when there is room, else above (auto); to the right
// of the field when there is room, else as auto (right).
enum class KdsKeyboardPlacement { automatic, right };
// The side chosen for one opening.
enum class KbSide { below, above, right };

// What a field lets the keypad and the typed text hold.
struct KeypadRules
{
    std::optional<double> maxValue; // the largest number the text may hold
    bool allowDecimal = false; // one decimal point
    bool addressInput = false; // an address: "." may be typed as often as the address needs
};

// The keypad's rules, free of any screen: what a key makes of the text, what typed text becomes, which
// side the keypad opens on and how wide it may be.
namespace keypad {

inline constexpr double kKeyWidth = 88;
inline constexpr double kKeyHeight = 52;
// Free space needed beside the field for the keypad to open there.
inline constexpr double kRoomRight = 304;
inline constexpr double kRoomBelow = 308;
inline constexpr double kGap = 8; // between field and keypad

// The text after key k ("Clear", "All", "Backspace", ".", a digit) on text x; nothing when the key is
// ignored.
KDS_APP_EXPORT std::optional<QString> applyKey(const KeypadRules &rules, const QString &key, const QString &x);
// Typed or pasted text t as the field keeps it: one decimal point (1.2.3 → 1.23) and at most maxValue.
KDS_APP_EXPORT QString filterTyped(const KeypadRules &rules, const QString &t);
// The characters the field takes from a system keyboard: digits and "." (decimals, addresses), digits
// only (with a maximum), or anything (empty pattern).
KDS_APP_EXPORT QString inputPattern(const KeypadRules &rules);
// The side for a field at `field` (screen coordinates) on a screen of `screen`; below when unmeasured.
KDS_APP_EXPORT KbSide resolveSide(KdsKeyboardPlacement placement, const std::optional<QRectF> &field,
                                  const QSizeF &screen);
// The keypad's largest width on a screen this wide: screen − 24, clamped to 200 … 760.
KDS_APP_EXPORT double maxWidth(double screenWidth);

} // namespace keypad

// The keypad field's logic for QML: one per field, configured by the field's parameters.
//   KdsKeyboardLogic { id: logic; maxValue: root.maxValue; allowDecimal: root.allowDecimal }
class KDS_APP_EXPORT KdsKeyboardLogic : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // A number, or undefined for none.
    Q_PROPERTY(QVariant maxValue READ maxValue WRITE setMaxValue NOTIFY rulesChanged)
    Q_PROPERTY(bool allowDecimal READ allowDecimal WRITE setAllowDecimal NOTIFY rulesChanged)
    Q_PROPERTY(bool addressInput READ addressInput WRITE setAddressInput NOTIFY rulesChanged)
    // "auto" or "right".
    Q_PROPERTY(QString placement READ placement WRITE setPlacement NOTIFY rulesChanged)
    Q_PROPERTY(bool showAll READ showAll NOTIFY rulesChanged)
    Q_PROPERTY(QString inputPattern READ inputPattern NOTIFY rulesChanged)

public:
    explicit KdsKeyboardLogic(QObject *parent = nullptr);

    const KeypadRules &rules() const { return m_rules; }
    QVariant maxValue() const;
    void setMaxValue(const QVariant &value);
    bool allowDecimal() const { return m_rules.allowDecimal; }
    void setAllowDecimal(bool on);
    bool addressInput() const { return m_rules.addressInput; }
    void setAddressInput(bool on);
    QString placement() const;
    void setPlacement(const QString &placement);
    bool showAll() const { return m_rules.maxValue.has_value(); }
    QString inputPattern() const { return keypad::inputPattern(m_rules); }

    // The new text, or undefined when the key does nothing.
    Q_INVOKABLE QVariant keyResult(const QString &key, const QString &text) const;
    Q_INVOKABLE QString filterTyped(const QString &text) const;
    // "below", "above" or "right" for a field at x, y of size w × h (window coordinates); below when the
    // field has no size yet.
    Q_INVOKABLE QString sideFor(double x, double y, double w, double h, double screenWidth, double screenHeight) const;
    Q_INVOKABLE double maxWidthFor(double screenWidth) const { return keypad::maxWidth(screenWidth); }

Q_SIGNALS:
    void rulesChanged();

private:
    KeypadRules m_rules;
    KdsKeyboardPlacement m_placement = KdsKeyboardPlacement::right;
};

} // namespace kds
