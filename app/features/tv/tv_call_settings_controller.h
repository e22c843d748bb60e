#pragma once

#include "core/app_export.h"
#include "core/router/screen_tools.h"
#include "core/theme/row_palette.h"
#include "core/ui/dialog_service.h"
#include "records/tv_call_settings.h"

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

namespace merrow {
class Clock;
}

namespace kds {

class KdsAudioService;
class TvCallSettingsNotifier;

// The colour picker of one colour field: twenty swatches and an ARGB hexadecimal field over one working
// value, which the caller stores when the dialog is confirmed.
class KDS_APP_EXPORT TvColorPickerController : public DialogContentController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the TV call settings page")
    Q_PROPERTY(QVariantList swatches READ swatches CONSTANT)
    Q_PROPERTY(QColor value READ value NOTIFY valueChanged)
    Q_PROPERTY(int selectedSwatch READ selectedSwatch NOTIFY valueChanged)
    // The hexadecimal field's text; replaced when a swatch is chosen, left as typed otherwise.
    Q_PROPERTY(QString hexText READ hexText NOTIFY hexTextChanged)
    Q_PROPERTY(QString hexLabel READ hexLabel CONSTANT)

public:
    static const QList<quint32> &swatchValues();
    // "FF9800" as FFFF9800, "#FFFF9800" and "0xFFFF9800" as written; nothing for anything else.
    static std::optional<quint32> parseHex(const QString &text);
    // Eight upper-case digits, no "#".
    static QString hexOf(quint32 argb);

    TvColorPickerController(quint32 value, QString hexLabel, QObject *parent = nullptr);

    QVariantList swatches() const;
    QColor value() const { return argbColor(m_value); }
    quint32 argb() const { return m_value; }
    int selectedSwatch() const { return int(swatchValues().indexOf(m_value)); }
    QString hexText() const { return m_hexText; }
    QString hexLabel() const { return m_hexLabel; }

    Q_INVOKABLE void chooseSwatch(int index);
    Q_INVOKABLE void typeHex(const QString &text);

Q_SIGNALS:
    void valueChanged();
    void hexTextChanged();

private:
    quint32 m_value;
    QString m_hexText;
    QString m_hexLabel;
};

// The TV call settings page: every setting of the queue-calling board, each stored as soon as it changes
// (so the board underneath follows at once), a save button that stores the record once more, a restore of
// the defaults after a confirmation, the speech rate with its presets, the speech engine and a spoken
// preview of the call template. Typed numbers are held to their limits when typed.
class KDS_APP_EXPORT TvCallSettingsController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the router")
    // Every fixed text and label of the page, by name.
    Q_PROPERTY(QVariantMap labels READ labels NOTIFY labelsChanged)
    // The typed fields' texts: filled at start and after a restore, never while typing.
    Q_PROPERTY(QVariantMap typedTexts READ typedTexts NOTIFY typedTextsChanged)
    Q_PROPERTY(bool showCalledList READ showCalledList NOTIFY changed)
    Q_PROPERTY(bool enableVoice READ enableVoice NOTIFY changed)
    Q_PROPERTY(bool staySecondsShown READ staySecondsShown NOTIFY changed)
    Q_PROPERTY(bool blinkFieldsShown READ blinkFieldsShown NOTIFY changed)
    Q_PROPERTY(int audioCount READ audioCount NOTIFY changed)
    Q_PROPERTY(bool canDecreaseCount READ canDecreaseCount NOTIFY changed)
    Q_PROPERTY(bool canIncreaseCount READ canIncreaseCount NOTIFY changed)
    Q_PROPERTY(QString rateHeading READ rateHeading NOTIFY changed)
    Q_PROPERTY(double rateSliderValue READ rateSliderValue NOTIFY changed)
    Q_PROPERTY(QString rateLabel READ rateLabel NOTIFY changed)
    // [{label, active}] slow, standard, fast
    Q_PROPERTY(QVariantList ratePresets READ ratePresets NOTIFY changed)
    Q_PROPERTY(bool enginesPresent READ enginesPresent NOTIFY changed)
    Q_PROPERTY(bool languageAvailable READ languageAvailable NOTIFY changed)
    Q_PROPERTY(bool speechReady READ speechReady NOTIFY changed)
    Q_PROPERTY(QStringList engineNames READ engineNames NOTIFY changed)
    Q_PROPERTY(int engineIndex READ engineIndex NOTIFY changed)
    Q_PROPERTY(QString previewNote READ previewNote NOTIFY changed)
    // [{text, tag, tone}] the template's insert chips
    Q_PROPERTY(QVariantList templateChips READ templateChips CONSTANT)

public:
    static constexpr int engineWaitSteps = 50;
    static constexpr qint64 engineWaitMs = 100;

    // Opens an outside link and says whether it did.
    using LinkOpener = std::function<bool(const QUrl &)>;
    static inline const QUrl storeAppLink = QUrl(QStringLiteral("market://details?id=com.example.tts"));
    static inline const QUrl storeWebLink = QUrl(QStringLiteral("https://apps.example.com/details?id=com.example.tts"));

    TvCallSettingsController(ScreenTools tools, TvCallSettingsNotifier &settings, KdsAudioService &audio,
                             merrow::Clock &clock, LinkOpener openLink, QObject *parent = nullptr);

    // Starts the engine load (not awaited).
    void start();

    QVariantMap labels() const;
    QVariantMap typedTexts() const { return m_typed; }
    bool showCalledList() const { return record().showCalledList; }
    bool enableVoice() const { return record().enableVoice; }
    bool staySecondsShown() const;
    bool blinkFieldsShown() const;
    int audioCount() const { return int(record().audioCount); }
    bool canDecreaseCount() const { return record().audioCount > 1; }
    bool canIncreaseCount() const { return record().audioCount < 5; }
    QString rateHeading() const;
    double rateSliderValue() const;
    QString rateLabel() const;
    QVariantList ratePresets() const;
    bool enginesPresent() const { return m_enginesPresent; }
    bool languageAvailable() const { return m_languageAvailable; }
    bool speechReady() const { return m_speechReady; }
    QStringList engineNames() const { return m_engineNames; }
    int engineIndex() const;
    QString previewNote() const;
    QVariantList templateChips() const;

    // The drop-down of an enumeration field ("layout", "popupEffect", ...): its labels in order and the
    // index of the stored value.
    Q_INVOKABLE QStringList optionsOf(const QString &field) const;
    Q_INVOKABLE int optionIndex(const QString &field) const;
    Q_INVOKABLE void chooseOption(const QString &field, int index);
    Q_INVOKABLE void setFlag(const QString &field, bool on);
    // A typed number: stored (held to its limits) when the text reads as one, ignored otherwise.
    Q_INVOKABLE void typeNumber(const QString &field, const QString &text);
    // A typed text field, stored as typed (empty included).
    Q_INVOKABLE void typeText(const QString &field, const QString &text);
    Q_INVOKABLE QColor colorOf(const QString &field) const;
    // "#" and eight upper-case digits.
    Q_INVOKABLE QString colorText(const QString &field) const;
    // Whether the swatch's caption is drawn white (on a dark colour).
    Q_INVOKABLE bool colorIsDark(const QString &field) const;
    Q_INVOKABLE void pickColor(const QString &field);
    Q_INVOKABLE void stepAudioCount(int delta);
    Q_INVOKABLE void setRate(double sliderValue);
    Q_INVOKABLE void choosePreset(int index);
    Q_INVOKABLE void chooseEngine(int index);
    Q_INVOKABLE void refreshEngines();
    Q_INVOKABLE void showInstallGuide();
    // Inserts a chip's tag over the selection (appended when there is none, start < 0), stores the template
    // and returns where the cursor goes.
    Q_INVOKABLE int insertTag(int chipIndex, int selectionStart, int selectionEnd);
    Q_INVOKABLE void preview();
    Q_INVOKABLE void save();
    Q_INVOKABLE void restoreDefaults();

    const TvCallSettings &record() const;

Q_SIGNALS:
    void changed();
    void labelsChanged();
    void typedTextsChanged();

private:
    // Writes one field through the holder (not awaited: the holder reports its own failures).
    void store(const QString &field, Json value);
    void storeRecord(TvCallSettings next);
    void syncTypedTexts();
    void syncEngineState();
    [[nodiscard]] QCoro::Task<void> loadEngines();
    [[nodiscard]] QCoro::Task<void> runChooseEngine(QString name);
    [[nodiscard]] QCoro::Task<void> runRefresh();
    [[nodiscard]] QCoro::Task<void> runPickColor(QString field);
    [[nodiscard]] QCoro::Task<void> runInstallGuide();
    [[nodiscard]] QCoro::Task<void> runPreviewNotReady();
    [[nodiscard]] QCoro::Task<void> runRestore();
    double defaultRate() const;
    double currentRate() const;
    QList<double> presetRates() const;
    QString text(TextKey key) const;

    ScreenTools m_tools;
    TvCallSettingsNotifier &m_settings;
    KdsAudioService &m_audio;
    merrow::Clock &m_clock;
    LinkOpener m_openLink;
    QVariantMap m_typed;
    QStringList m_engineNames;
    std::optional<QString> m_selectedEngine;
    bool m_enginesPresent = false;
    bool m_languageAvailable = false;
    bool m_speechReady = false;
};

} // namespace kds
