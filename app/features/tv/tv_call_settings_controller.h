#pragma once

#include "core/app_export.h"
#include "core/router/screen_tools.h"
#include "core/theme/row_palette.h"
#include "core/ui/dialog_service.h"
#include "core/ui/form_model.h"
#include "records/field_form.h"
#include "records/tv_call_settings.h"

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QUrl>
#include <QVariantList>
#include <functional>

namespace merrow {
class Clock;
class ProcessStarter;
} // namespace merrow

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

// The TV call settings page: three forms over the record's field table (layout, queue area, call popup),
// each row stored as soon as it changes (so the board underneath follows at once), plus the page's own
// actions: the colour picker, the speech rate with its presets, the speech engine, the call template's
// chips and spoken preview, a save button that stores the record once more and a restore of the defaults
// after a confirmation. Typed numbers are held to their limits (TvCallLimits) when typed.
class KDS_APP_EXPORT TvCallSettingsController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the router")
    Q_PROPERTY(kds::FormModel *layoutForm READ layoutForm CONSTANT)
    Q_PROPERTY(kds::FormModel *queueForm READ queueForm CONSTANT)
    Q_PROPERTY(kds::FormModel *popupForm READ popupForm CONSTANT)
    // The page's own texts (the forms' rows carry their labels).
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString saveText READ saveText CONSTANT)
    Q_PROPERTY(QString restoreText READ restoreText NOTIFY textsChanged)
    Q_PROPERTY(QString rateTitle READ rateTitle NOTIFY textsChanged)
    Q_PROPERTY(QString slowText READ slowText CONSTANT)
    Q_PROPERTY(QString fastText READ fastText CONSTANT)
    Q_PROPERTY(QString engineLabel READ engineLabel NOTIFY textsChanged)
    Q_PROPERTY(QString engineHint READ engineHint NOTIFY textsChanged)
    Q_PROPERTY(QString refreshEnginesText READ refreshEnginesText CONSTANT)
    Q_PROPERTY(QString noChineseText READ noChineseText CONSTANT)
    Q_PROPERTY(QString engineHeading READ engineHeading CONSTANT)
    Q_PROPERTY(QString noEngineText READ noEngineText CONSTANT)
    Q_PROPERTY(QString goInstallText READ goInstallText NOTIFY textsChanged)
    Q_PROPERTY(QString templateLabel READ templateLabel NOTIFY textsChanged)
    Q_PROPERTY(QString templateHint READ templateHint NOTIFY textsChanged)
    Q_PROPERTY(QString previewText READ previewText NOTIFY textsChanged)
    // The template field's text: what was typed, replaced only at start, after a restore and by a chip.
    Q_PROPERTY(QString templateText READ templateText NOTIFY changed)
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

    static inline const QUrl storeAppLink = QUrl(QStringLiteral("market://details?id=com.example.tts"));
    static inline const QUrl storeWebLink = QUrl(QStringLiteral("https://apps.example.com/details?id=com.example.tts"));

    // The rows of each form, by key: the record's fields, and the few rows of the page that are not fields.
    static const QStringList &layoutKeys();
    static const QStringList &queueKeys();
    static const QStringList &popupKeys();

    TvCallSettingsController(ScreenTools tools, TvCallSettingsNotifier &settings, KdsAudioService &audio,
                             merrow::Clock &clock, merrow::ProcessStarter &links, QObject *parent = nullptr);

    // Starts the engine load (not awaited).
    void start();

    FormModel *layoutForm() { return &m_layoutForm; }
    FormModel *queueForm() { return &m_queueForm; }
    FormModel *popupForm() { return &m_popupForm; }
    // The form that shows a key; nullptr for none.
    FormModel *formOf(const QString &key);

    QString title() const;
    QString saveText() const;
    QString restoreText() const;
    QString rateTitle() const;
    QString slowText() const;
    QString fastText() const;
    QString engineLabel() const;
    QString engineHint() const;
    QString refreshEnginesText() const;
    QString noChineseText() const;
    QString engineHeading() const;
    QString noEngineText() const;
    QString goInstallText() const;
    QString templateLabel() const;
    QString templateHint() const;
    QString previewText() const;
    QString templateText() const;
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

    Q_INVOKABLE void setRate(double sliderValue);
    Q_INVOKABLE void choosePreset(int index);
    Q_INVOKABLE void chooseEngine(int index);
    Q_INVOKABLE void refreshEngines();
    Q_INVOKABLE void showInstallGuide();
    // Opens the colour picker of a colour field (a tap on its swatch).
    Q_INVOKABLE void pickColor(const QString &field);
    // Inserts a chip's tag over the selection (appended when there is none, start < 0), stores the template
    // and returns where the cursor goes.
    Q_INVOKABLE int insertTag(int chipIndex, int selectionStart, int selectionEnd);
    Q_INVOKABLE void preview();
    Q_INVOKABLE void save();
    Q_INVOKABLE void restoreDefaults();

    const TvCallSettings &record() const;

Q_SIGNALS:
    void changed();
    void textsChanged();

private:
    // An edit from one of the forms: through the field's table into the record, or the refusal shown.
    void applyEdit(FormModel &form, const QString &key, const QVariant &value);
    void storeRecord(TvCallSettings next);
    // The forms' rows from the record; fill also replaces what the edit boxes show (start, restore).
    void showRecord(bool fill);
    QList<FormRow> rowsOf(const QStringList &keys) const;
    void syncEngineState();
    [[nodiscard]] merrow::Task<void> loadEngines();
    [[nodiscard]] merrow::Task<void> runChooseEngine(QString name);
    [[nodiscard]] merrow::Task<void> runRefresh();
    [[nodiscard]] merrow::Task<void> runPickColor(QString field);
    [[nodiscard]] merrow::Task<void> runInstallGuide();
    [[nodiscard]] merrow::Task<void> runPreviewNotReady();
    [[nodiscard]] merrow::Task<void> runRestore();
    [[nodiscard]] merrow::Task<void> runSave();
    double defaultRate() const;
    double currentRate() const;
    QList<double> presetRates() const;
    QString text(TextKey key) const;
    QString fieldLabel(const char *key) const;

    ScreenTools m_tools;
    // 保存: its notice is its outcome; the screen settles after it.
    ScreenAction *m_save = newScreenAction(m_tools, this);
    TvCallSettingsNotifier &m_settings;
    KdsAudioService &m_audio;
    merrow::Clock &m_clock;
    merrow::ProcessStarter &m_links; // opens the install guide's store links
    const RecordForm<TvCallSettings> m_fields;
    FormModel m_layoutForm;
    FormModel m_queueForm;
    FormModel m_popupForm;
    QStringList m_engineNames;
    std::optional<QString> m_selectedEngine;
    bool m_enginesPresent = false;
    bool m_languageAvailable = false;
    bool m_speechReady = false;
};

} // namespace kds
