/*
 * Drives the settings page of the queue-calling television: three forms, a colour picker dialog,
 * the speech rate, the speech engine and the call template. The page keeps no draft. An edit is
 * checked against the field table, goes to the settings notifier as a whole new record, and the
 * notifier's change signal then brings the form rows up to date. Work that waits for a dialog or
 * the audio service runs in detached coroutines, which hold a QPointer to the page and stop if it
 * has gone by the time they resume. The picker works alone on its own colour, and the page reads
 * the result only after the dialog is confirmed.
 */
#include "features/tv/tv_call_settings_controller.h"

#include "core/log/log.h"
#include "engine/audio/kds_audio_service.h"
#include "engine/boards/tv_call_settings_notifier.h"
#include "features/tv/tv_board_rules.h"
#include "merrow/platform/system_services.h"
#include "merrow/utils/clock.h"
#include "records/kds_voice_adaptive.h"

#include <QPointer>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

// Rounds to two decimals, so 0.4567 becomes 0.46. Rates taken from the slider and the outer
// presets pass through it, which keeps them in line with the two decimals shown in the labels.
double round2(double v)
{
    return std::round(v * 100.0) / 100.0;
}

// The chip of a template tag: its name and the tag shown in double braces.
struct TagChip
{
    const char *name;
    // Carries one pair of braces already, exactly as it is inserted into the template;
    // templateChips() adds the second pair for the caption only.
    const char *tag;
    const char *tone;
};
// The position in this table is the chip index that insertTag() receives, so reordering the
// entries reorders the chips and their meaning together.
const TagChip tagChips[] = {
    {"号码", "{queueNo}", "orange"}, {"队列", "{queueName}", "blue"}, {"人数", "{personNum}", "green"}};

} // namespace

// ---- colour picker -------------------------------------------------------------------------------------

const QList<quint32> &TvColorPickerController::swatchValues()
{
    // Built once and shared: swatches() and chooseSwatch() read the same list, so an index taken
    // from the view names the same colour in both.
    static const QList<quint32> values(RowPalette::tvSwatches.begin(), RowPalette::tvSwatches.end());
    return values;
}

// Reads ARGB or RGB hex text, ignoring outer spaces, # signs and 0x. Six digits mean an opaque
// colour: "#1E90FF" becomes "FF1E90FF". After that step any length other than eight is refused.
std::optional<quint32> TvColorPickerController::parseHex(const QString &text)
{
    QString digits = text.trimmed().remove(u'#').remove(u"0x"_s);
    if (digits.size() == 6)
        digits.prepend(u"FF"_s);
    if (digits.size() != 8)
        return std::nullopt;
    // The length check does not prove that the characters are hex digits; "GG112233" gets this far
    // and is turned down here.
    bool ok = false;
    const quint32 value = digits.toUInt(&ok, 16);
    return ok ? std::optional<quint32>(value) : std::nullopt;
}

QString TvColorPickerController::hexOf(quint32 argb)
{
    // Padding to eight digits keeps the leading zeros of a transparent colour: 0x00FF0000 gives
    // "00FF0000". Without it parseHex() could refuse the text or take it for an opaque colour.
    return u"%1"_s.arg(argb, 8, 16, QLatin1Char('0')).toUpper();
}

TvColorPickerController::TvColorPickerController(quint32 value, QString hexLabel, QObject *parent)
    : DialogContentController(parent)
    , m_value(value)
    , m_hexText(hexOf(value))
    , m_hexLabel(std::move(hexLabel))
{ }

QVariantList TvColorPickerController::swatches() const
{
    QVariantList list;
    for (quint32 v : swatchValues())
        list.append(argbColor(v));
    return list;
}

// Replaces both the colour and the text, so half-typed hex does not stay beside a swatch chosen
// later. An index outside the list changes nothing.
void TvColorPickerController::chooseSwatch(int index)
{
    if (index < 0 || index >= swatchValues().size())
        return;
    m_value = swatchValues().at(index);
    m_hexText = hexOf(m_value);
    Q_EMIT valueChanged();
    Q_EMIT hexTextChanged();
}

// Keeps the text as typed even while it is incomplete, but moves the colour only when the text
// parses. Confirming the dialog with unfinished text therefore returns the last valid colour.
// hexTextChanged is not emitted here, since the text came from the caller.
void TvColorPickerController::typeHex(const QString &text)
{
    m_hexText = text;
    if (const std::optional<quint32> value = parseHex(text)) {
        m_value = *value;
        Q_EMIT valueChanged();
    }
}

// ---- page -----------------------------------------------------------------------------------------------

namespace {

// The rows of the page that are not fields of the record.
const QString calledDivider = u"calledDivider"_s;
// These keys have no entry in the field table; rowsOf() has to catch them before it asks the table
// for a row.
const QString calledModule = u"calledModule"_s;
const QString popupSizeNote = u"popupSizeNote"_s;

// Whether a row shows for the record: the called-number panel's rows only with the panel on, the stay and
// blink durations only with the effects that use them.
bool tvRowShown(const QString &key, const TvCallSettings &s)
{
    // The showCalledList switch is left out of this list on purpose of use: if it were hidden
    // together with the panel's rows, the panel could not be turned on again from the page.
    static const QStringList calledRows = {
        calledDivider,           calledModule,        u"calledListBackgroundColor"_s, u"calledListTextColor"_s,
        u"calledListFontSize"_s, u"calledEmptyText"_s};
    if (calledRows.contains(key))
        return s.showCalledList;
    if (key == u"popupStaySeconds"_s)
        return s.popupEffect == TvCallPopupEffect::shortStay;
    // Both blinking effects use the count and the duration; they differ only in what follows the
    // blinking.
    if (key == u"popupBlinkCount"_s || key == u"popupBlinkDurationMs"_s)
        return s.popupEffect == TvCallPopupEffect::blinkThenStay
            || s.popupEffect == TvCallPopupEffect::blinkThenDisappear;
    return true;
}

} // namespace

// The order of the keys is the order in which rowsOf() builds the rows. Apart from the divider and
// the caption, each key is looked up in the record's field table.
const QStringList &TvCallSettingsController::layoutKeys()
{
    static const QStringList keys = {u"layout"_s,
                                     u"showCalledList"_s,
                                     calledDivider,
                                     calledModule,
                                     u"calledListBackgroundColor"_s,
                                     u"calledListTextColor"_s,
                                     u"calledListFontSize"_s,
                                     u"calledEmptyText"_s};
    return keys;
}

const QStringList &TvCallSettingsController::queueKeys()
{
    static const QStringList keys = {u"queueAreaLayout"_s, u"queueOverflowMode"_s, u"queueEmptyText"_s};
    return keys;
}

const QStringList &TvCallSettingsController::popupKeys()
{
    // The size note stands directly after the size row it explains. The engine and the template
    // are listed too, because templateText() and insertTag() work on the template's row in this
    // form.
    static const QStringList keys = {
        u"enableVoice"_s,      u"audioCount"_s,      u"speechRate"_s,           u"popupEffect"_s,
        u"popupStaySeconds"_s, u"popupBlinkCount"_s, u"popupBlinkDurationMs"_s, u"popupLayout"_s,
        u"popupSize"_s,        popupSizeNote,        u"popupNumberFontSize"_s,  u"popupTextFontSize"_s,
        u"popupNumberColor"_s, u"popupTextColor"_s,  u"popupBackgroundColor"_s, u"popupIconColor"_s,
        u"ttsEngine"_s,        u"callTemplate"_s};
    return keys;
}

TvCallSettingsController::TvCallSettingsController(ScreenTools tools, TvCallSettingsNotifier &settings,
                                                   KdsAudioService &audio, merrow::Clock &clock,
                                                   merrow::ProcessStarter &links, QObject *parent)
    : QObject(parent)
    , m_tools(tools)
    , m_settings(settings)
    , m_audio(audio)
    , m_clock(clock)
    , m_links(links)
    , m_fields(TvCallSettings::fields())
    , m_layoutForm(this)
    , m_queueForm(this)
    , m_popupForm(this)
{
    m_layoutForm.setTitle(u"布局"_s);
    m_queueForm.setTitle(u"排队区"_s);
    m_popupForm.setTitle(u"叫号弹框"_s);
    for (FormModel *form : {&m_layoutForm, &m_queueForm, &m_popupForm}) {
        // The form is captured along with the edit so that a validation error lands on the form
        // the edit came from.
        connect(form, &FormModel::edited, this,
                [this, form](const QString &key, const QVariant &value) { applyEdit(*form, key, value); });
        connect(form, &FormModel::activated, this, &TvCallSettingsController::pickColor);
    }
    // Runs for changes this page stores itself as well as for those made elsewhere, so storing a
    // record is enough to refresh the rows.
    connect(&m_settings, &TvCallSettingsNotifier::changed, this, [this] {
        showRecord(false);
        Q_EMIT changed();
    });
    // Row labels and hints are taken from the current language when a row is built, so the rows
    // have to be built again along with the page's own texts.
    connect(&m_tools.texts, &KdsTexts::localeChanged, this, [this] {
        showRecord(false);
        Q_EMIT textsChanged();
        Q_EMIT changed();
    });
    showRecord(true);
}

// Detached because the speech service may still be starting up; the page is usable meanwhile, and
// the engine fields are filled in when loadEngines() finishes.
void TvCallSettingsController::start()
{
    merrow::runDetached(loadEngines(), m_tools.errors);
}

// Reads the notifier's state on each call, so a caller that has waited in a coroutine gets the
// newest record by calling it again.
const TvCallSettings &TvCallSettingsController::record() const
{
    return m_settings.state();
}

QString TvCallSettingsController::text(TextKey key) const
{
    return m_tools.texts.current().text(key);
}

// Returns null when no form has the key. No key appears in more than one of the three lists, so
// the search order does not matter.
FormModel *TvCallSettingsController::formOf(const QString &key)
{
    for (FormModel *form : {&m_layoutForm, &m_queueForm, &m_popupForm})
        if (form->row(key))
            return form;
    return nullptr;
}

QList<FormRow> TvCallSettingsController::rowsOf(const QStringList &keys) const
{
    const TvCallSettings &s = record();
    QList<FormRow> rows;
    for (const QString &key : keys) {
        FormRow row = key == calledDivider ? FormRow::fixed(key, FormKind::divider)
            : key == calledModule          ? FormRow::fixed(key, FormKind::caption, u"已叫号模块"_s)
            : key == popupSizeNote ? FormRow::fixed(key, FormKind::note, u"注：顶部横幅 / 全屏排版不受弹框尺寸影响"_s)
                                   : m_fields.row(s, key, m_tools.texts.current());
        // A hidden row is still built and only marked invisible, so the set of keys stays the same
        // whatever the record holds, and showRecord(false) can update the rows in place.
        row.visible = tvRowShown(key, s);
        rows.append(std::move(row));
    }
    return rows;
}

// Resets the forms when fill is true, at construction and after restoring defaults; otherwise it
// updates the existing rows, as after an edit or a language change.
void TvCallSettingsController::showRecord(bool fill)
{
    const auto show = [fill](FormModel &form, QList<FormRow> rows) {
        if (fill)
            form.reset(std::move(rows));
        else
            form.update(std::move(rows));
    };
    show(m_layoutForm, rowsOf(layoutKeys()));
    show(m_queueForm, rowsOf(queueKeys()));
    show(m_popupForm, rowsOf(popupKeys()));
}

// The error is set on every edit, so the row reflects the latest attempt. When the field table
// returns no record, nothing is stored and the previous settings stay in force.
void TvCallSettingsController::applyEdit(FormModel &form, const QString &key, const QVariant &value)
{
    const FieldEdit<TvCallSettings> edit = m_fields.apply(record(), key, value, m_tools.texts.current());
    form.setError(key, edit.error);
    if (edit.record)
        storeRecord(*edit.record);
}

// Takes the label from a freshly built row, so the page's headings use the same wording and
// language as the form.
QString TvCallSettingsController::fieldLabel(const char *key) const
{
    return m_fields.row(record(), QString::fromLatin1(key), m_tools.texts.current()).label;
}

QString TvCallSettingsController::title() const
{
    return text(tk::tv_call_settings);
}
QString TvCallSettingsController::saveText() const
{
    return u"保存"_s;
}
QString TvCallSettingsController::restoreText() const
{
    return text(tk::restore_default);
}
QString TvCallSettingsController::rateTitle() const
{
    return fieldLabel("speechRate");
}
QString TvCallSettingsController::slowText() const
{
    return u"慢"_s;
}
QString TvCallSettingsController::fastText() const
{
    return u"快"_s;
}
QString TvCallSettingsController::engineLabel() const
{
    return fieldLabel("ttsEngine");
}
QString TvCallSettingsController::engineHint() const
{
    return m_fields.row(record(), u"ttsEngine"_s, m_tools.texts.current()).hint;
}
QString TvCallSettingsController::refreshEnginesText() const
{
    return u"刷新引擎列表"_s;
}
QString TvCallSettingsController::noChineseText() const
{
    return u"当前引擎不支持中文(zh-CN)播报，请切换其他引擎或安装中文语音包"_s;
}
QString TvCallSettingsController::engineHeading() const
{
    return u"语音引擎"_s;
}
QString TvCallSettingsController::noEngineText() const
{
    return u"系统未检测到可用的 TTS 语音引擎，叫号播报将无法使用。"_s;
}
QString TvCallSettingsController::goInstallText() const
{
    return text(tk::go_install);
}
QString TvCallSettingsController::templateLabel() const
{
    return fieldLabel("callTemplate");
}
QString TvCallSettingsController::templateHint() const
{
    return m_fields.row(record(), u"callTemplate"_s, m_tools.texts.current()).hint;
}
QString TvCallSettingsController::previewText() const
{
    return text(tk::preview_listen);
}

// Reads the form's row and not the record, which is why insertTag() also writes its result into
// that row. Empty if the row is not there.
QString TvCallSettingsController::templateText() const
{
    const FormRow *row = m_popupForm.row(u"callTemplate"_s);
    return row ? row->text : QString();
}

double TvCallSettingsController::defaultRate() const
{
    return KdsVoiceAdaptive::defaultRate();
}

double TvCallSettingsController::currentRate() const
{
    // A stored rate of zero or less stands for "not chosen" and falls back to the default of the
    // voice.
    return record().speechRate > 0 ? record().speechRate : defaultRate();
}

QList<double> TvCallSettingsController::presetRates() const
{
    const double d = defaultRate();
    // Slow, standard and fast. With a default of 0.5 they are 0.3, 0.5 and 0.8; with 1.5 the fast
    // one would be 2.4 and is held at 2.0. The middle value stays unrounded so that it equals the
    // default exactly.
    return {round2(qBound(0.1, 0.6 * d, 2.0)), d, round2(qBound(0.1, 1.6 * d, 2.0))};
}

QString TvCallSettingsController::rateHeading() const
{
    const double d = defaultRate();
    const double r = currentRate();
    // The word is relative to the default, not to a fixed speed. With a default of 0.5, rates
    // below 0.4 read as slow and rates above 0.65 as fast; 0.4 itself still counts as standard.
    const QString word = r < 0.8 * d ? u"慢速"_s : r > 1.3 * d ? u"快速"_s : u"标准"_s;
    return word + u"（"_s + QString::number(r, 'f', 2) + u"x）"_s;
}

double TvCallSettingsController::rateSliderValue() const
{
    // Only the slider's position is limited to its range; rateLabel() and rateHeading() show the
    // rate as it is.
    return qBound(0.1, currentRate(), 2.0);
}

QString TvCallSettingsController::rateLabel() const
{
    return QString::number(currentRate(), 'f', 2) + u"x"_s;
}

QVariantList TvCallSettingsController::ratePresets() const
{
    static const QString names[] = {u"慢速"_s, u"标准"_s, u"快速"_s};
    const QList<double> rates = presetRates();
    const double r = currentRate();
    QVariantList list;
    // Compares with a tolerance because the rates are computed doubles. 0.001 is well under the
    // 0.01 step of a rounded rate, so a neighbouring slider value does not light up a preset.
    for (int i = 0; i < 3; ++i)
        list.append(QVariantMap{{u"label"_s, names[i]}, {u"active"_s, std::abs(rates.at(i) - r) < 0.001}});
    return list;
}

int TvCallSettingsController::engineIndex() const
{
    // Gives -1 both when no engine is selected and when the selected one is missing from the list.
    return m_selectedEngine ? int(m_engineNames.indexOf(*m_selectedEngine)) : -1;
}

// An empty note means that speech is ready. Otherwise it tells an engine without Chinese speech
// apart from having no engine at all.
QString TvCallSettingsController::previewNote() const
{
    if (m_speechReady)
        return {};
    return m_enginesPresent ? u"所选引擎不支持中文播报"_s : u"未检测到 TTS 引擎，请先安装"_s;
}

QVariantList TvCallSettingsController::templateChips() const
{
    QVariantList list;
    for (const TagChip &chip : tagChips) {
        const QString tag = QString::fromUtf8(chip.tag);
        // The first chip is captioned "号码 {{queueNo}}", while the tag passed along with it stays
        // "{queueNo}".
        const QString caption = QString::fromUtf8(chip.name) + u" {"_s + tag + u"}"_s;
        list.append(QVariantMap{{u"text"_s, caption}, {u"tag"_s, tag}, {u"tone"_s, QString::fromLatin1(chip.tone)}});
    }
    return list;
}

void TvCallSettingsController::pickColor(const QString &field)
{
    // All three forms send activations here, for rows of any kind, so the kind is checked before a
    // dialog is opened.
    const FormRow *row = m_layoutForm.row(field) ? m_layoutForm.row(field) : m_popupForm.row(field);
    if (row && row->kind == FormKind::colour)
        merrow::runDetached(runPickColor(field), m_tools.errors);
}

// The key is taken by value because the coroutine outlives the signal call that supplied it.
merrow::Task<void> TvCallSettingsController::runPickColor(QString field)
{
    QPointer<TvCallSettingsController> self(this);
    FormModel *form = formOf(field);
    const FormRow *row = form ? form->row(field) : nullptr;
    if (!row)
        co_return;
    // The picker starts from the full ARGB value, so the alpha of the current colour is kept
    // unless the user changes it.
    auto picker =
        makeDialogController<TvColorPickerController>(row->value.value<QColor>().rgba(), text(tk::argb_hex_label));
    DialogOptions options;
    options.kind = u"TvColorPicker"_s;
    // Titled with the field's label.
    options.title = row->label;
    options.component = qmlModuleSource(u"features/tv/TvColorPicker.qml"_s);
    options.controller = picker;
    options.buttons = {{text(tk::cancel), DialogButtonStyle::grey}, {text(tk::confirm), DialogButtonStyle::text}};
    const std::optional<int> answer = co_await m_tools.dialogs.open(std::move(options));
    // Button 1 is confirm. Cancel gives 0 and an empty answer also differs from 1, so both leave
    // the colour unchanged.
    if (!self || answer != 1)
        co_return;
    // The form is looked up afresh: the row pointer from before the wait may no longer be valid
    // once the rows have been rebuilt.
    if (FormModel *shown = self->formOf(field))
        self->applyEdit(*shown, field, QColor::fromRgba(picker->argb()));
}

void TvCallSettingsController::setRate(double sliderValue)
{
    TvCallSettings next = record();
    next.speechRate = round2(sliderValue);
    storeRecord(std::move(next));
}

// Computes the presets again in the same order as ratePresets(), so the index of a shown preset
// picks its rate.
void TvCallSettingsController::choosePreset(int index)
{
    const QList<double> rates = presetRates();
    if (index < 0 || index >= rates.size())
        return;
    TvCallSettings next = record();
    next.speechRate = rates.at(index);
    storeRecord(std::move(next));
}

// A refused update is handed to the screen's error handler and not returned, so callers carry on
// either way.
void TvCallSettingsController::storeRecord(TvCallSettings next)
{
    const TvCallSettingsResult result = m_settings.update(std::move(next));
    if (!result)
        m_tools.errors(std::make_exception_ptr(std::runtime_error(result.error.toStdString())));
}

void TvCallSettingsController::syncEngineState()
{
    QStringList names;
    // Repeated names are dropped and the first position is kept. chooseEngine() and engineIndex()
    // both count in this shortened list, not in the one from the audio service.
    for (const QString &name : m_audio.availableEngines())
        if (!names.contains(name))
            names.append(name);
    m_engineNames = names;
    m_selectedEngine = m_audio.selectedEngine();
    m_enginesPresent = m_audio.hasEngine();
    m_languageAvailable = m_audio.languageAvailable();
    m_speechReady = m_audio.isTtsReady();
    // Emitted once, after all five fields are copied, so a listener does not see the new engine
    // list with the old readiness.
    Q_EMIT changed();
}

merrow::Task<void> TvCallSettingsController::loadEngines()
{
    QPointer<TvCallSettingsController> self(this);
    KdsAudioService &audio = m_audio;
    merrow::Clock &clock = m_clock;
    try {
        int waits = 0;
        // Polls until the speech service has finished starting, for at most engineWaitSteps pauses
        // of engineWaitMs each. The page may be closed during any pause, hence the check after
        // each one.
        while (!audio.isInitFinished() && waits < engineWaitSteps) {
            co_await clock.sleep(engineWaitMs);
            ++waits;
            if (!self)
                co_return;
        }
        // The loop ends on success and on timeout alike, so the state is asked once more to tell
        // them apart.
        if (!audio.isInitFinished()) {
            Log::warning(u"[TV设置] TTS 初始化超时"_s);
            if (self) {
                self->m_enginesPresent = false;
                Q_EMIT self->changed();
            }
            co_return;
        }
        const QString engine = self->record().ttsEngine;
        // A saved engine is selected again on opening the page; with none saved, only the
        // information about the current engine is refreshed.
        if (!engine.isEmpty())
            co_await audio.selectEngine(engine);
        else
            co_await audio.refreshEngineInfo();
        if (self)
            self->syncEngineState();
    } catch (const std::exception &e) {
        // Standard exceptions stop here and do not reach the error handler passed in start(); the
        // page just shows that no engine is present.
        Log::warning(u"[TV设置] TTS 引擎加载失败"_s, Json{{"error", e.what()}});
        if (self) {
            self->m_enginesPresent = false;
            Q_EMIT self->changed();
        }
    }
}

void TvCallSettingsController::chooseEngine(int index)
{
    if (index >= 0 && index < m_engineNames.size())
        merrow::runDetached(runChooseEngine(m_engineNames.at(index)), m_tools.errors);
}

// Selects the engine first and stores its name afterwards, so if the selection throws, the saved
// engine is unchanged and the error goes to the screen's handler. The name is a copy, since the
// engine list can be replaced during the wait.
merrow::Task<void> TvCallSettingsController::runChooseEngine(QString name)
{
    QPointer<TvCallSettingsController> self(this);
    co_await m_audio.selectEngine(name);
    if (!self)
        co_return;
    // Read after the wait, so settings edited while the engine was loading are not overwritten
    // with older values.
    TvCallSettings next = self->record();
    next.ttsEngine = name;
    self->storeRecord(std::move(next));
    self->syncEngineState();
}

void TvCallSettingsController::refreshEngines()
{
    merrow::runDetached(runRefresh(), m_tools.errors);
}

merrow::Task<void> TvCallSettingsController::runRefresh()
{
    QPointer<TvCallSettingsController> self(this);
    co_await m_audio.refreshEngineInfo();
    if (self)
        self->syncEngineState();
}

void TvCallSettingsController::showInstallGuide()
{
    merrow::runDetached(runInstallGuide(), m_tools.errors);
}

merrow::Task<void> TvCallSettingsController::runInstallGuide()
{
    QPointer<TvCallSettingsController> self(this);
    DialogOptions options;
    options.kind = u"TvInstallGuide"_s;
    options.title = text(tk::install_tts_engine);
    options.scrollable = true;
    options.text = u"系统中没有可用于中文播报的文字转语音（TTS）引擎。推荐安装一款提供离线中文语音的语音引擎应用。\n"
                   u"1. 点击下方按钮前往应用市场安装；\n"
                   u"2. 若无法打开，请在应用市场搜索“文字转语音引擎 / TTS”手动安装；\n"
                   u"3. 或在系统的无障碍设置中为文字转语音输出启用或下载中文语音。\n"
                   u"安装完成后，请返回本页点击右侧的刷新按钮加载新引擎，或重新启动应用。"_s;
    options.buttons = {{text(tk::later), DialogButtonStyle::grey}, {text(tk::go_to_store), DialogButtonStyle::text}};
    const std::optional<int> answer = co_await m_tools.dialogs.open(std::move(options));
    if (!self || answer != 1)
        co_return;
    try {
        // The web address is tried only when the system reports that it could not open the store
        // app's link. An exception from either attempt leads to the notice instead.
        if (!self->m_links.openWithSystemHandler(storeAppLink))
            self->m_links.openWithSystemHandler(storeWebLink);
    } catch (const std::exception &) {
        Notice notice;
        notice.text = self->text(tk::cannot_open_store);
        self->m_tools.dialogs.showNotice(notice);
    }
}

// Puts a tag in place of the selection and returns the cursor position just behind it, or -1 for
// an unknown chip. Chip 0 on "AB CD" with selection 3 to 5 gives "AB {queueNo}" and returns 3 + 9
// = 12.
int TvCallSettingsController::insertTag(int chipIndex, int selectionStart, int selectionEnd)
{
    if (chipIndex < 0 || chipIndex >= int(std::size(tagChips)))
        return -1;
    const QString tag = QString::fromUtf8(tagChips[chipIndex].tag);
    QString current = record().callTemplate;
    int at = int(current.size());
    // A start that is negative or past the end leaves the tag appended to the template. An end
    // before the start is raised to the start, so nothing is removed.
    if (selectionStart >= 0 && selectionStart <= current.size()) {
        const int end = qBound(selectionStart, selectionEnd, int(current.size()));
        current.remove(selectionStart, end - selectionStart);
        at = selectionStart;
    }
    current.insert(at, tag);
    TvCallSettings next = record();
    next.callTemplate = current;
    storeRecord(std::move(next));
    // Sets the row's text directly, because the returned cursor position is only right for exactly
    // this string.
    m_popupForm.setText(u"callTemplate"_s, current);
    Q_EMIT changed();
    return at + int(tag.size());
}

// Speaks the stored template when speech is ready; otherwise a dialog explains what is missing.
void TvCallSettingsController::preview()
{
    if (m_audio.isTtsReady()) {
        m_audio.previewCall(record().callTemplate);
        return;
    }
    merrow::runDetached(runPreviewNotReady(), m_tools.errors);
}

merrow::Task<void> TvCallSettingsController::runPreviewNotReady()
{
    QPointer<TvCallSettingsController> self(this);
    const bool listed = m_audio.hasEngine();
    DialogOptions options;
    options.kind = u"TvEngineNotReady"_s;
    options.title = text(tk::engine_not_ready);
    options.text = listed
        ? u"当前 TTS 引擎不支持中文播报（zh-CN 不可用）。请在「语音引擎」中切换其他引擎，或安装含中文语音包的引擎。"_s
        : u"当前设备未检测到 TTS 语音引擎，请先安装可用的语音引擎后再试听。"_s;
    options.buttons = {{text(tk::got_it), DialogButtonStyle::text}};
    // The install button is added only when no engine is present, so answer 1 below can come only
    // from that button.
    if (!listed)
        options.buttons.append({text(tk::go_install), DialogButtonStyle::text});
    const std::optional<int> answer = co_await m_tools.dialogs.open(std::move(options));
    if (self && answer == 1)
        co_await self->runInstallGuide();
}

void TvCallSettingsController::save()
{
    m_save->run([this] { return runSave(); });
}

// Edits are stored as they are made, so this passes the current record through update() once more
// and reports the outcome. It has no co_await, so the page cannot go away midway and no QPointer
// is needed.
merrow::Task<void> TvCallSettingsController::runSave()
{
    const TvCallSettingsResult result = m_settings.update(record());
    Notice notice;
    if (result) {
        notice.text = text(tk::save_success);
    } else {
        notice.text = m_tools.texts.current().format(tk::save_failed, result.error);
        notice.tone = NoticeTone::error;
    }
    m_tools.dialogs.showNotice(notice);
    co_return;
}

void TvCallSettingsController::restoreDefaults()
{
    merrow::runDetached(runRestore(), m_tools.errors);
}

merrow::Task<void> TvCallSettingsController::runRestore()
{
    QPointer<TvCallSettingsController> self(this);
    const QString title = text(tk::restore_default);
    const bool confirmed =
        co_await m_tools.dialogs.confirm(title, text(tk::tv_call_settings_restore_confirm), text(tk::cancel),
                                         text(tk::confirm), DialogButtonStyle::danger);
    if (!self || !confirmed)
        co_return;
    const TvCallSettingsResult result = self->m_settings.reset();
    // Fills the forms afresh whether or not the reset succeeded, so they show what the notifier
    // holds now.
    self->showRecord(true);
    Q_EMIT self->changed();
    Notice notice;
    if (result) {
        notice.text = self->text(tk::restore_default_success);
    } else {
        notice.text = self->m_tools.texts.current().format(tk::restore_failed, result.error);
        notice.tone = NoticeTone::error;
    }
    self->m_tools.dialogs.showNotice(notice);
}

} // namespace kds
