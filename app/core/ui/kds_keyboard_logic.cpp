/*
 * Decides what a keypad key or typed text does to a field's content and where the keypad opens.
 * The functions in the keypad namespace hold no state and work from the rules they are given; the
 * QObject keeps one set of rules and a placement, and converts arguments and results for QML. Its
 * setters emit the shared rulesChanged() only on a real change, so bindings to any of its
 * properties are then evaluated again.
 */
#include "core/ui/kds_keyboard_logic.h"

#include "merrow/utils/format_quantity.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace kds {

namespace keypad {

namespace {

std::optional<double> numberOf(const QString &text)
{
    static const QRegularExpression pattern(u"^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"_s);
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    return text.toDouble();
}

} // namespace

// No value means the key is ignored, whereas an empty string is a real result, as after "Clear".
std::optional<QString> applyKey(const KeypadRules &rules, const QString &key, const QString &x)
{
    if (key == u"Clear")
        return QString();
    if (key == u"All") {
        if (!rules.maxValue)
            return std::nullopt;
        return merrow::formatQuantity(*rules.maxValue);
    }
    if (key == u"Backspace")
        return x.isEmpty() ? x : x.chopped(1);
    if (key == u".") {
        // An address needs its three dots on a device without a keyboard.
        if (rules.addressInput)
            return x + u'.';
        if (!rules.allowDecimal || x.contains(u'.'))
            return std::nullopt;
        return x.isEmpty() ? u"0."_s : x + u'.';
    }
    if (key.size() != 1 || !key.at(0).isDigit())
        return std::nullopt;
    // The maximum is tested on the text as it would become: with 100, "10" and "0" give 100 and
    // pass, "10" and "5" give 105 and are ignored.
    const QString next = x + key;
    if (rules.maxValue) {
        const std::optional<double> n = numberOf(next);
        if (!n || *n > *rules.maxValue)
            return std::nullopt;
    }
    return next;
}

QString filterTyped(const KeypadRules &rules, const QString &typed)
{
    QString t = typed;
    if (rules.allowDecimal) {
        // The first point stays and later ones go: "1..5.2" becomes "1.52". This comes before the
        // maximum is checked, because text with two points is not a number and would escape the
        // limit.
        const qsizetype first = t.indexOf(u'.');
        if (first >= 0 && t.indexOf(u'.', first + 1) >= 0) {
            QString rest = t.mid(first + 1);
            rest.remove(u'.');
            t = t.left(first + 1) + rest;
        }
    }
    if (rules.maxValue) {
        const std::optional<double> n = numberOf(t);
        // Text that is not a number, including empty text, is left as it is.
        if (n && *n > *rules.maxValue)
            t = merrow::formatQuantity(*rules.maxValue);
    }
    return t;
}

QString inputPattern(const KeypadRules &rules)
{
    if (rules.allowDecimal || rules.addressInput)
        return u"[0-9.]*"_s;
    if (rules.maxValue)
        return u"[0-9]*"_s;
    return QString();
}

KbSide resolveSide(KdsKeyboardPlacement placement, const std::optional<QRectF> &field, const QSizeF &screen)
{
    if (!field || field->isEmpty())
        return KbSide::below;
    // On a screen 1024 wide, a field ending at 720 leaves exactly 304 and the keypad opens to the
    // right; one ending at 721 falls through to the vertical choice.
    if (placement == KdsKeyboardPlacement::right && screen.width() - (field->left() + field->width()) >= kRoomRight)
        return KbSide::right;
    if (screen.height() - (field->top() + field->height()) >= kRoomBelow)
        return KbSide::below;
    // The last resort, taken without measuring the room above.
    return KbSide::above;
}

double maxWidth(double screenWidth)
{
    // A width of 400 gives 376, 1000 is held at 760, and 150 is raised to 200, wider than the
    // screen itself.
    return qBound(200.0, screenWidth - 24, 760.0);
}

} // namespace keypad

KdsKeyboardLogic::KdsKeyboardLogic(QObject *parent)
    : QObject(parent)
{ }

QVariant KdsKeyboardLogic::maxValue() const
{
    return m_rules.maxValue ? QVariant(*m_rules.maxValue) : QVariant();
}

void KdsKeyboardLogic::setMaxValue(const QVariant &value)
{
    bool ok = false;
    const double v = value.toDouble(&ok);
    // Undefined, null and values that don't convert to a number all remove the maximum; 0 is kept
    // as a real limit.
    const std::optional<double> next =
        value.isValid() && !value.isNull() && ok ? std::optional<double>(v) : std::nullopt;
    if (next == m_rules.maxValue)
        return;
    m_rules.maxValue = next;
    Q_EMIT rulesChanged();
}

void KdsKeyboardLogic::setAllowDecimal(bool on)
{
    if (on == m_rules.allowDecimal)
        return;
    m_rules.allowDecimal = on;
    Q_EMIT rulesChanged();
}

void KdsKeyboardLogic::setAddressInput(bool on)
{
    if (on == m_rules.addressInput)
        return;
    m_rules.addressInput = on;
    Q_EMIT rulesChanged();
}

QString KdsKeyboardLogic::placement() const
{
    return m_placement == KdsKeyboardPlacement::right ? u"right"_s : u"auto"_s;
}

void KdsKeyboardLogic::setPlacement(const QString &placement)
{
    // Any word other than "auto" selects right.
    const KdsKeyboardPlacement next =
        placement == u"auto" ? KdsKeyboardPlacement::automatic : KdsKeyboardPlacement::right;
    if (next == m_placement)
        return;
    m_placement = next;
    Q_EMIT rulesChanged();
}

QVariant KdsKeyboardLogic::keyResult(const QString &key, const QString &text) const
{
    const std::optional<QString> next = keypad::applyKey(m_rules, key, text);
    // An invalid QVariant reaches QML as undefined, which keeps an ignored key apart from a key
    // that empties the text.
    return next ? QVariant(*next) : QVariant();
}

QString KdsKeyboardLogic::filterTyped(const QString &text) const
{
    return keypad::filterTyped(m_rules, text);
}

QString KdsKeyboardLogic::sideFor(double x, double y, double w, double h, double screenWidth, double screenHeight) const
{
    const std::optional<QRectF> field = w > 0 && h > 0 ? std::optional<QRectF>(QRectF(x, y, w, h)) : std::nullopt;
    switch (keypad::resolveSide(m_placement, field, QSizeF(screenWidth, screenHeight))) {
    case KbSide::right:
        return u"right"_s;
    case KbSide::above:
        return u"above"_s;
    case KbSide::below:
        break;
    }
    return u"below"_s;
}

} // namespace kds
