#pragma once

#include "core/app_export.h"
#include "core/theme/tonal_palette.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>

class QJSEngine;

namespace kds {

class SettingsNotifier;

// The one theme object of the screens (`Theme` in QML): the light colour scheme built from the chosen
// preset colour, the fixed shapes of cards, buttons and fields, and the named colours that screens fix
// for themselves. It follows the settings holder: choosing another preset recolours every binding.
//   Rectangle { color: Theme.primary; radius: Theme.cardRadius }
class KDS_APP_EXPORT AppTheme : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
    Q_PROPERTY(QString themeColorId READ themeColorId NOTIFY changed)
    Q_PROPERTY(QColor seed READ seed NOTIFY changed)
    Q_PROPERTY(QColor primary READ primary NOTIFY changed)
    Q_PROPERTY(QColor onPrimary READ onPrimary NOTIFY changed)
    Q_PROPERTY(QColor primaryContainer READ primaryContainer NOTIFY changed)
    Q_PROPERTY(QColor onPrimaryContainer READ onPrimaryContainer NOTIFY changed)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY changed)
    Q_PROPERTY(QColor secondaryContainer READ secondaryContainer NOTIFY changed)
    Q_PROPERTY(QColor surface READ surface NOTIFY changed)
    Q_PROPERTY(QColor onSurface READ onSurface NOTIFY changed)
    Q_PROPERTY(QColor surfaceVariant READ surfaceVariant NOTIFY changed)
    Q_PROPERTY(QColor onSurfaceVariant READ onSurfaceVariant NOTIFY changed)
    Q_PROPERTY(QColor outline READ outline NOTIFY changed)
    Q_PROPERTY(QColor error READ error NOTIFY changed)
    // Fixed by the theme, whatever the preset.
    Q_PROPERTY(QColor pageBackground READ pageBackground CONSTANT)
    Q_PROPERTY(int cardRadius MEMBER m_cardRadius CONSTANT)
    Q_PROPERTY(int cardElevation MEMBER m_cardElevation CONSTANT)
    Q_PROPERTY(int buttonRadius MEMBER m_buttonRadius CONSTANT)
    Q_PROPERTY(int fieldRadius MEMBER m_fieldRadius CONSTANT)
    Q_PROPERTY(int fieldPaddingH MEMBER m_fieldPaddingH CONSTANT)
    Q_PROPERTY(int fieldPaddingV MEMBER m_fieldPaddingV CONSTANT)
    // Theme changes are animated linearly over this time.
    Q_PROPERTY(int animationMs MEMBER m_animationMs CONSTANT)
    // The font family of the screens' icons (icons are written by their names: "kitchen", "settings").
    Q_PROPERTY(QString iconFont READ iconFont CONSTANT)
    // Named colours that screens use as they stand (not taken from the preset).
    Q_PROPERTY(QColor orange READ orange CONSTANT)
    Q_PROPERTY(QColor red READ red CONSTANT)
    Q_PROPERTY(QColor green READ green CONSTANT)
    Q_PROPERTY(QColor blue READ blue CONSTANT)
    Q_PROPERTY(QColor purple READ purple CONSTANT)
    Q_PROPERTY(QColor teal READ teal CONSTANT)
    Q_PROPERTY(QColor grey READ grey CONSTANT)
    Q_PROPERTY(QColor deepOrange READ deepOrange CONSTANT)
    // The boards' top bar: the dish-status chips, the current view tab, the queue and making stage tabs.
    Q_PROPERTY(QColor blueGrey READ blueGrey CONSTANT)
    Q_PROPERTY(QColor viewTab READ viewTab CONSTANT)
    Q_PROPERTY(QColor stageQueue READ stageQueue CONSTANT)
    Q_PROPERTY(QColor stageMaking READ stageMaking CONSTANT)
    // The dimming layers over a board: the loading mask, and the card of a lost link.
    Q_PROPERTY(QColor scrim READ scrim CONSTANT)
    Q_PROPERTY(QColor scrimStrong READ scrimStrong CONSTANT)
    // The on-screen keypad: its panel and its keys by role (digits, clear, all, backspace, close).
    Q_PROPERTY(QColor keypadPanel READ keypadPanel CONSTANT)
    Q_PROPERTY(QColor keypadDigit READ keypadDigit CONSTANT)
    Q_PROPERTY(QColor keypadClear READ keypadClear CONSTANT)
    Q_PROPERTY(QColor keypadAll READ keypadAll CONSTANT)
    Q_PROPERTY(QColor keypadAllInk READ keypadAllInk CONSTANT)
    Q_PROPERTY(QColor keypadBackspace READ keypadBackspace CONSTANT)
    Q_PROPERTY(QColor keypadBackspaceInk READ keypadBackspaceInk CONSTANT)
    Q_PROPERTY(QColor keypadEsc READ keypadEsc CONSTANT)
    Q_PROPERTY(QColor keypadEscInk READ keypadEscInk CONSTANT)
    Q_PROPERTY(QColor white READ white CONSTANT)
    // The page of the wall boards that face the guests.
    Q_PROPERTY(QColor black READ black CONSTANT)
    // The neutral tokens of the screens' own texts and surfaces, whatever the preset.
    Q_PROPERTY(QColor textPrimary READ textPrimary CONSTANT)
    Q_PROPERTY(QColor textStrong READ textStrong CONSTANT)
    Q_PROPERTY(QColor textBody READ textBody CONSTANT)
    Q_PROPERTY(QColor textMuted READ textMuted CONSTANT)
    Q_PROPERTY(QColor divider READ divider CONSTANT)
    Q_PROPERTY(QColor cardBackground READ cardBackground CONSTANT)
    Q_PROPERTY(QColor cardPressed READ cardPressed CONSTANT)
    Q_PROPERTY(QColor cardBackgroundDark READ cardBackgroundDark CONSTANT)
    Q_PROPERTY(QColor chipBackground READ chipBackground CONSTANT)
    // Laid over a flat control while it is pressed.
    Q_PROPERTY(QColor pressedOverlay READ pressedOverlay CONSTANT)
    Q_PROPERTY(QColor progressTrack READ progressTrack CONSTANT)
    Q_PROPERTY(QColor noticeBackground READ noticeBackground CONSTANT)
    // Nothing shown; a fade from clear white (a white ground's fade starts with it).
    Q_PROPERTY(QColor transparent READ transparent CONSTANT)
    Q_PROPERTY(QColor whiteFade READ whiteFade CONSTANT)
    // A field's hint on the primary bar, and the dark badge that captions a preview.
    Q_PROPERTY(QColor hintOnPrimary READ hintOnPrimary CONSTANT)
    Q_PROPERTY(QColor captionBadge READ captionBadge CONSTANT)
    // The pale grounds of a chosen card (orange) and of a sold-out one (red).
    Q_PROPERTY(QColor orangePale READ orangePale CONSTANT)
    Q_PROPERTY(QColor redPale READ redPale CONSTANT)
    // [{id, name, color}] in picker order.
    Q_PROPERTY(QVariantList presets READ presets CONSTANT)

public:
    // Without settings it keeps the default preset.
    explicit AppTheme(SettingsNotifier *settings, QObject *parent = nullptr);

    // Makes `theme` the `Theme` singleton of the engine's QML (it stays owned by the caller).
    static void install(QQmlEngine *engine, AppTheme *theme);
    // Called by the QML engine: the installed object, or a default one of its own.
    static AppTheme *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);
    // Makes the icon font known to the application (once; needs a GUI application).
    static void registerIconFont();

    QString themeColorId() const { return m_themeColorId; }
    QColor seed() const { return QColor::fromRgba(m_seed); }
    QColor primary() const { return m_scheme.primary; }
    QColor onPrimary() const { return m_scheme.onPrimary; }
    QColor primaryContainer() const { return m_scheme.primaryContainer; }
    QColor onPrimaryContainer() const { return m_scheme.onPrimaryContainer; }
    QColor secondary() const { return m_scheme.secondary; }
    QColor secondaryContainer() const { return m_scheme.secondaryContainer; }
    QColor surface() const { return m_scheme.surface; }
    QColor onSurface() const { return m_scheme.onSurface; }
    QColor surfaceVariant() const { return m_scheme.surfaceVariant; }
    QColor onSurfaceVariant() const { return m_scheme.onSurfaceVariant; }
    QColor outline() const { return m_scheme.outline; }
    QColor error() const { return m_scheme.error; }
    static QColor pageBackground() { return QColor(0xF5, 0xF5, 0xF5); }
    static QString iconFont();
    static QColor orange() { return QColor(0xFF, 0x98, 0x00); }
    static QColor red() { return QColor(0xF4, 0x43, 0x36); }
    static QColor green() { return QColor(0x4C, 0xAF, 0x50); }
    static QColor blue() { return QColor(0x21, 0x96, 0xF3); }
    static QColor purple() { return QColor(0x9C, 0x27, 0xB0); }
    static QColor teal() { return QColor(0x00, 0x96, 0x88); }
    static QColor grey() { return QColor(0x9E, 0x9E, 0x9E); }
    static QColor deepOrange() { return QColor(0xFF, 0x57, 0x22); }
    static QColor blueGrey() { return QColor(0x60, 0x7D, 0x8B); }
    static QColor viewTab() { return QColor(0x15, 0x65, 0xC0); }
    static QColor stageQueue() { return QColor(0x2E, 0x7D, 0x32); }
    static QColor stageMaking() { return QColor(0xEF, 0x6C, 0x00); }
    static QColor scrim() { return QColor(0, 0, 0, 97); } // 38 %
    static QColor scrimStrong() { return QColor(0, 0, 0, 138); } // 54 %
    static QColor keypadPanel() { return QColor(0xEE, 0xEE, 0xEE); }
    static QColor keypadDigit() { return QColor(0xFF, 0xFF, 0xFF); }
    static QColor keypadClear() { return QColor(0xE0, 0xE0, 0xE0); }
    static QColor keypadAll() { return QColor(0xE8, 0xF5, 0xE9); }
    static QColor keypadAllInk() { return QColor(0x2E, 0x7D, 0x32); }
    static QColor keypadBackspace() { return QColor(0xFF, 0xF3, 0xE0); }
    static QColor keypadBackspaceInk() { return QColor(0xE6, 0x51, 0x00); }
    static QColor keypadEsc() { return QColor(0xFF, 0xEB, 0xEE); }
    static QColor keypadEscInk() { return QColor(0xC6, 0x28, 0x28); }
    static QColor white() { return QColor(0xFF, 0xFF, 0xFF); }
    static QColor black() { return QColor(0x00, 0x00, 0x00); }
    static QColor textPrimary() { return QColor(0x21, 0x21, 0x21); }
    static QColor textStrong() { return QColor(0x42, 0x42, 0x42); }
    static QColor textBody() { return QColor(0x61, 0x61, 0x61); }
    static QColor textMuted() { return QColor(0x75, 0x75, 0x75); }
    static QColor divider() { return QColor(0xE0, 0xE0, 0xE0); }
    static QColor cardBackground() { return white(); }
    static QColor cardPressed() { return QColor(0xFA, 0xFA, 0xFA); }
    static QColor cardBackgroundDark() { return QColor(0x1E, 0x1E, 0x1E); }
    static QColor chipBackground() { return QColor(0xEE, 0xEE, 0xEE); }
    static QColor pressedOverlay() { return QColor(0, 0, 0, 0x14); }
    static QColor progressTrack() { return QColor(0xFF, 0xE0, 0xB2); }
    static QColor noticeBackground() { return QColor(0x32, 0x32, 0x32); }
    static QVariantList presets();
    static QColor transparent() { return QColor(Qt::transparent); }
    static QColor whiteFade() { return QColor(0xFF, 0xFF, 0xFF, 0); }
    static QColor hintOnPrimary() { return QColor::fromRgbF(1, 1, 1, 0.6f); }
    static QColor captionBadge() { return QColor::fromRgbF(0, 0, 0, 0.7f); }
    static QColor orangePale() { return orange().lighter(180); }
    static QColor redPale() { return red().lighter(180); }

    // A filled control while it is pressed, and a key of the on-screen keyboards.
    Q_INVOKABLE static QColor pressed(const QColor &fill) { return fill.darker(110); }
    Q_INVOKABLE static QColor pressedKey(const QColor &fill) { return fill.darker(108); }
    // The pale ground of a chip, badge or icon drawn in a tone (12 %), lighter (10 %), fainter still (8 %,
    // a highlighted line), stronger (15 %) and chosen (20 %); and the edge of a tinted chip (60 %).
    Q_INVOKABLE static QColor tint(const QColor &tone) { return toneAt(tone, 0.12f); }
    Q_INVOKABLE static QColor tintLight(const QColor &tone) { return toneAt(tone, 0.1f); }
    Q_INVOKABLE static QColor tintFaint(const QColor &tone) { return toneAt(tone, 0.08f); }
    Q_INVOKABLE static QColor tintStrong(const QColor &tone) { return toneAt(tone, 0.15f); }
    Q_INVOKABLE static QColor tintChosen(const QColor &tone) { return toneAt(tone, 0.2f); }
    Q_INVOKABLE static QColor tintEdge(const QColor &tone) { return toneAt(tone, 0.6f); }

Q_SIGNALS:
    void changed();

private:
    void follow();
    static QColor toneAt(QColor tone, float alpha)
    {
        tone.setAlphaF(alpha);
        return tone;
    }

    QPointer<SettingsNotifier> m_settings;
    QString m_themeColorId;
    QRgb m_seed = 0;
    LightColorScheme m_scheme;
    int m_cardRadius = 12;
    int m_cardElevation = 1;
    int m_buttonRadius = 8;
    int m_fieldRadius = 8;
    int m_fieldPaddingH = 16;
    int m_fieldPaddingV = 12;
    int m_animationMs = 200;
};

} // namespace kds
