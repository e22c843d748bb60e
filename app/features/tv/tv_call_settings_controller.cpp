#include "features/tv/tv_call_settings_controller.h"

#include "records/kds_voice_adaptive.h"
#include "engine/audio/kds_audio_service.h"
#include "features/tv/tv_board_rules.h"
#include "engine/boards/tv_call_settings_notifier.h"
#include "core/log/log.h"
#include "merrow/utils/clock.h"

#include <QPointer>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

enum class FieldKind { integer, real };

// The typed number fields and how each is read and held.
struct NumberField
{
    const char *name;
    FieldKind kind;
    double (*limit)(double);
};

double limitStay(double v) { return double(TvCallLimits::staySeconds(qint64(v))); }
double limitBlinkCount(double v) { return double(TvCallLimits::blinkCount(qint64(v))); }
double limitBlinkMs(double v) { return double(TvCallLimits::blinkMs(qint64(v))); }
double limitFont(double v) { return TvCallLimits::fontSize(v); }

const NumberField numberFields[] = {
    {"popupStaySeconds", FieldKind::integer, limitStay},
    {"popupBlinkCount", FieldKind::integer, limitBlinkCount},
    {"popupBlinkDurationMs", FieldKind::integer, limitBlinkMs},
    {"popupNumberFontSize", FieldKind::real, limitFont},
    {"popupTextFontSize", FieldKind::real, limitFont},
    {"calledListFontSize", FieldKind::real, limitFont},
};
const char *const textFields[] = {"queueEmptyText", "calledEmptyText", "callTemplate"};
const char *const colorFields[] = {"calledListBackgroundColor", "calledListTextColor", "popupNumberColor",
                                   "popupTextColor", "popupBackgroundColor", "popupIconColor"};

const NumberField *numberField(const QString &name)
{
    for (const NumberField &f : numberFields)
        if (name == QLatin1String(f.name))
            return &f;
    return nullptr;
}

template<typename Names>
bool isOneOf(const Names &names, const QString &name)
{
    for (const char *n : names)
        if (name == QLatin1String(n))
            return true;
    return false;
}

template<TvEnum E>
QStringList labelsOf()
{
    QStringList labels;
    for (const TvEnumValue<E> &v : tvEnumValues<E>())
        labels.append(v.label);
    return labels;
}

template<TvEnum E>
QString codeAt(int index)
{
    const auto &values = tvEnumValues<E>();
    return index >= 0 && index < values.size() ? values.at(index).code : QString();
}

// The enumeration of a member pointer of the record.
template<typename Member>
using EnumOf = std::remove_cvref_t<decltype(std::declval<TvCallSettings>().*std::declval<Member>())>;

// Calls fn with the record's member of the enumeration field named; nothing for any other name.
template<typename Fn>
void visitEnumField(const QString &field, Fn fn)
{
    if (field == u"layout"_s)
        fn(&TvCallSettings::layout);
    else if (field == u"queueAreaLayout"_s)
        fn(&TvCallSettings::queueAreaLayout);
    else if (field == u"queueOverflowMode"_s)
        fn(&TvCallSettings::queueOverflowMode);
    else if (field == u"popupEffect"_s)
        fn(&TvCallSettings::popupEffect);
    else if (field == u"popupLayout"_s)
        fn(&TvCallSettings::popupLayout);
    else if (field == u"popupSize"_s)
        fn(&TvCallSettings::popupSize);
}

double round2(double v)
{
    return std::round(v * 100.0) / 100.0;
}

// The chip of a template tag: its name and the tag shown in double braces.
struct TagChip
{
    const char *name;
    const char *tag;
    const char *tone;
};
const TagChip tagChips[] = {{"号码", "{queueNo}", "orange"}, {"队列", "{queueName}", "blue"}, {"人数", "{personNum}", "green"}};

} // namespace

// ---- colour picker -------------------------------------------------------------------------------------

const QList<quint32> &TvColorPickerController::swatchValues()
{
    static const QList<quint32> values(RowPalette::tvSwatches.begin(), RowPalette::tvSwatches.end());
    return values;
}

std::optional<quint32> TvColorPickerController::parseHex(const QString &text)
{
    QString digits = text.trimmed().remove(u'#').remove(u"0x"_s);
    if (digits.size() == 6)
        digits.prepend(u"FF"_s);
    if (digits.size() != 8)
        return std::nullopt;
    bool ok = false;
    const quint32 value = digits.toUInt(&ok, 16);
    return ok ? std::optional<quint32>(value) : std::nullopt;
}

QString TvColorPickerController::hexOf(quint32 argb)
{
    return u"%1"_s.arg(argb, 8, 16, QLatin1Char('0')).toUpper();
}

TvColorPickerController::TvColorPickerController(quint32 value, QString hexLabel, QObject *parent)
    : DialogContentController(parent)
    , m_value(value)
    , m_hexText(hexOf(value))
    , m_hexLabel(std::move(hexLabel))
{
}

QVariantList TvColorPickerController::swatches() const
{
    QVariantList list;
    for (quint32 v : swatchValues())
        list.append(argbColor(v));
    return list;
}

void TvColorPickerController::chooseSwatch(int index)
{
    if (index < 0 || index >= swatchValues().size())
        return;
    m_value = swatchValues().at(index);
    m_hexText = hexOf(m_value);
    Q_EMIT valueChanged();
    Q_EMIT hexTextChanged();
}

void TvColorPickerController::typeHex(const QString &text)
{
    m_hexText = text;
    if (const std::optional<quint32> value = parseHex(text)) {
        m_value = *value;
        Q_EMIT valueChanged();
    }
}

// ---- page -----------------------------------------------------------------------------------------------

TvCallSettingsController::TvCallSettingsController(ScreenTools tools, TvCallSettingsNotifier &settings,
                                                   KdsAudioService &audio, merrow::Clock &clock, LinkOpener openLink,
                                                   QObject *parent)
    : QObject(parent)
    , m_tools(tools)
    , m_settings(settings)
    , m_audio(audio)
    , m_clock(clock)
    , m_openLink(std::move(openLink))
{
    connect(&m_settings, &TvCallSettingsNotifier::changed, this, &TvCallSettingsController::changed);
    connect(&m_tools.texts, &KdsTexts::localeChanged, this, &TvCallSettingsController::labelsChanged);
    connect(&m_tools.texts, &KdsTexts::localeChanged, this, &TvCallSettingsController::changed);
    syncTypedTexts();
}

void TvCallSettingsController::start()
{
    merrow::runDetached(loadEngines(), m_tools.errors);
}

const TvCallSettings &TvCallSettingsController::record() const
{
    return m_settings.state();
}

QString TvCallSettingsController::text(TextKey key) const
{
    return m_tools.texts.current().text(key);
}

QVariantMap TvCallSettingsController::labels() const
{
    return {
        {u"title"_s, text(tk::tv_call_settings)},
        {u"save"_s, u"保存"_s},
        {u"restore"_s, text(tk::restore_default)},
        {u"layoutSection"_s, u"布局"_s},
        {u"queueSection"_s, u"排队区"_s},
        {u"popupSection"_s, u"叫号弹框"_s},
        {u"direction"_s, u"排列方向"_s},
        {u"showCalledList"_s, u"显示已叫号列表"_s},
        {u"calledModule"_s, u"已叫号模块"_s},
        {u"calledBackground"_s, u"模块背景色"_s},
        {u"calledText"_s, u"文字颜色"_s},
        {u"contentFontSize"_s, u"内容字号"_s},
        {u"emptyText"_s, u"无内容时文本"_s},
        {u"overflow"_s, u"超出屏幕时"_s},
        {u"enableVoice"_s, u"启用语音播报"_s},
        {u"soundCount"_s, text(tk::settings_sound_count)},
        {u"speechRate"_s, text(tk::speech_rate)},
        {u"slow"_s, u"慢"_s},
        {u"fast"_s, u"快"_s},
        {u"popupEffect"_s, u"弹框效果"_s},
        {u"staySeconds"_s, u"短时间停留(秒)"_s},
        {u"blinkCount"_s, u"闪烁次数"_s},
        {u"blinkMs"_s, u"闪烁单次时长(毫秒)"_s},
        {u"popupLayout"_s, u"弹框排版"_s},
        {u"popupSize"_s, u"弹框尺寸"_s},
        {u"popupSizeNote"_s, u"注：顶部横幅 / 全屏排版不受弹框尺寸影响"_s},
        {u"numberFontSize"_s, u"号码字体大小"_s},
        {u"textFontSize"_s, u"文案字体大小"_s},
        {u"numberColor"_s, u"号码颜色"_s},
        {u"textColor"_s, u"文案颜色"_s},
        {u"popupBackground"_s, u"框体背景色"_s},
        {u"iconColor"_s, u"图标颜色"_s},
        {u"engine"_s, text(tk::speech_engine)},
        {u"engineHint"_s, text(tk::use_system_default)},
        {u"refreshEngines"_s, u"刷新引擎列表"_s},
        {u"noChinese"_s, u"当前引擎不支持中文(zh-CN)播报，请切换其他引擎或安装中文语音包"_s},
        {u"engineHeading"_s, u"语音引擎"_s},
        {u"noEngine"_s, u"系统未检测到可用的 TTS 语音引擎，叫号播报将无法使用。"_s},
        {u"goInstall"_s, text(tk::go_install)},
        {u"template"_s, text(tk::broadcast_template)},
        {u"templateHint"_s, text(tk::broadcast_template_hint)},
        {u"preview"_s, text(tk::preview_listen)},
    };
}

bool TvCallSettingsController::staySecondsShown() const
{
    return record().popupEffect == TvCallPopupEffect::shortStay;
}

bool TvCallSettingsController::blinkFieldsShown() const
{
    const TvCallPopupEffect e = record().popupEffect;
    return e == TvCallPopupEffect::blinkThenStay || e == TvCallPopupEffect::blinkThenDisappear;
}

double TvCallSettingsController::defaultRate() const
{
    return KdsVoiceAdaptive::defaultRate();
}

double TvCallSettingsController::currentRate() const
{
    return record().speechRate > 0 ? record().speechRate : defaultRate();
}

QList<double> TvCallSettingsController::presetRates() const
{
    const double d = defaultRate();
    return {round2(qBound(0.1, 0.6 * d, 2.0)), d, round2(qBound(0.1, 1.6 * d, 2.0))};
}

QString TvCallSettingsController::rateHeading() const
{
    const double d = defaultRate();
    const double r = currentRate();
    const QString word = r < 0.8 * d ? u"慢速"_s : r > 1.3 * d ? u"快速"_s : u"标准"_s;
    return word + u"（"_s + QString::number(r, 'f', 2) + u"x）"_s;
}

double TvCallSettingsController::rateSliderValue() const
{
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
    for (int i = 0; i < 3; ++i)
        list.append(QVariantMap{{u"label"_s, names[i]}, {u"active"_s, std::abs(rates.at(i) - r) < 0.001}});
    return list;
}

int TvCallSettingsController::engineIndex() const
{
    return m_selectedEngine ? int(m_engineNames.indexOf(*m_selectedEngine)) : -1;
}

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
        const QString caption = QString::fromUtf8(chip.name) + u" {"_s + tag + u"}"_s;
        list.append(QVariantMap{{u"text"_s, caption},
                                {u"tag"_s, tag},
                                {u"tone"_s, QString::fromLatin1(chip.tone)}});
    }
    return list;
}

QStringList TvCallSettingsController::optionsOf(const QString &field) const
{
    QStringList labels;
    visitEnumField(field, [&labels](auto member) { labels = labelsOf<EnumOf<decltype(member)>>(); });
    return labels;
}

int TvCallSettingsController::optionIndex(const QString &field) const
{
    int index = -1;
    visitEnumField(field, [this, &index](auto member) { index = int(record().*member); });
    return index;
}

void TvCallSettingsController::chooseOption(const QString &field, int index)
{
    QString code;
    visitEnumField(field, [index, &code](auto member) { code = codeAt<EnumOf<decltype(member)>>(index); });
    if (!code.isEmpty())
        store(field, Json(code.toStdString()));
}

void TvCallSettingsController::setFlag(const QString &field, bool on)
{
    if (field == u"showCalledList"_s || field == u"enableVoice"_s)
        store(field, Json(on));
}

void TvCallSettingsController::typeNumber(const QString &field, const QString &typed)
{
    const NumberField *f = numberField(field);
    if (!f)
        return;
    const QString text = typed.trimmed();
    bool ok = false;
    if (f->kind == FieldKind::integer) {
        const qint64 value = text.toLongLong(&ok);
        if (ok)
            store(field, Json(qint64(f->limit(double(value)))));
    } else {
        const double value = text.toDouble(&ok);
        if (ok && std::isfinite(value))
            store(field, Json(f->limit(value)));
    }
}

void TvCallSettingsController::typeText(const QString &field, const QString &typed)
{
    if (isOneOf(textFields, field))
        store(field, Json(typed.toStdString()));
}

QColor TvCallSettingsController::colorOf(const QString &field) const
{
    if (!isOneOf(colorFields, field))
        return {};
    const Json map = record().toMap();
    const Json *value = merrow::jsonFind(map, field.toStdString().c_str());
    return value && value->is_number_integer() ? argbColor(value->get<qint64>()) : QColor();
}

QString TvCallSettingsController::colorText(const QString &field) const
{
    return u"#"_s + TvColorPickerController::hexOf(colorOf(field).rgba());
}

bool TvCallSettingsController::colorIsDark(const QString &field) const
{
    const QColor c = colorOf(field);
    // The relative luminance of the colour, as the toolkit's brightness estimate takes it.
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const double luminance = 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    return (luminance + 0.05) * (luminance + 0.05) <= 0.15;
}

void TvCallSettingsController::pickColor(const QString &field)
{
    if (isOneOf(colorFields, field))
        merrow::runDetached(runPickColor(field), m_tools.errors);
}

QCoro::Task<void> TvCallSettingsController::runPickColor(QString field)
{
    QPointer<TvCallSettingsController> self(this);
    static const QHash<QString, QString> titles = {
        {u"calledListBackgroundColor"_s, u"模块背景色"_s}, {u"calledListTextColor"_s, u"文字颜色"_s},
        {u"popupNumberColor"_s, u"号码颜色"_s},            {u"popupTextColor"_s, u"文案颜色"_s},
        {u"popupBackgroundColor"_s, u"框体背景色"_s},      {u"popupIconColor"_s, u"图标颜色"_s}};
    auto picker = makeDialogController<TvColorPickerController>(colorOf(field).rgba(), text(tk::argb_hex_label));
    DialogOptions options;
    options.kind = u"TvColorPicker"_s;
    options.title = titles.value(field);
    options.component = qmlModuleSource(u"features/tv/TvColorPicker.qml"_s);
    options.controller = picker;
    options.buttons = {{text(tk::cancel), DialogButtonStyle::grey}, {text(tk::confirm), DialogButtonStyle::text}};
    const std::optional<int> answer = co_await m_tools.dialogs.open(std::move(options));
    if (!self || answer != 1)
        co_return;
    self->store(field, Json(qint64(picker->argb())));
}

void TvCallSettingsController::stepAudioCount(int delta)
{
    const qint64 next = record().audioCount + delta;
    if (next < 1 || next > 5)
        return;
    store(u"audioCount"_s, Json(next));
}

void TvCallSettingsController::setRate(double sliderValue)
{
    store(u"speechRate"_s, Json(round2(sliderValue)));
}

void TvCallSettingsController::choosePreset(int index)
{
    const QList<double> rates = presetRates();
    if (index >= 0 && index < rates.size())
        store(u"speechRate"_s, Json(rates.at(index)));
}

void TvCallSettingsController::store(const QString &field, Json value)
{
    Json map = record().toMap();
    map[field.toStdString()] = std::move(value);
    storeRecord(TvCallSettings::fromMap(map));
}

void TvCallSettingsController::storeRecord(TvCallSettings next)
{
    const TvCallSettingsResult result = m_settings.update(std::move(next));
    if (!result)
        m_tools.errors(std::make_exception_ptr(std::runtime_error(result.error.toStdString())));
}

void TvCallSettingsController::syncTypedTexts()
{
    const TvCallSettings &s = record();
    m_typed = {
        {u"popupStaySeconds"_s, QString::number(s.popupStaySeconds)},
        {u"popupBlinkCount"_s, QString::number(s.popupBlinkCount)},
        {u"popupBlinkDurationMs"_s, QString::number(s.popupBlinkDurationMs)},
        // Sizes show their whole part (72.5 shows 72).
        {u"popupNumberFontSize"_s, QString::number(qint64(s.popupNumberFontSize))},
        {u"popupTextFontSize"_s, QString::number(qint64(s.popupTextFontSize))},
        {u"calledListFontSize"_s, QString::number(qint64(s.calledListFontSize))},
        {u"queueEmptyText"_s, s.queueEmptyText},
        {u"calledEmptyText"_s, s.calledEmptyText},
        {u"callTemplate"_s, s.callTemplate},
    };
    Q_EMIT typedTextsChanged();
}

void TvCallSettingsController::syncEngineState()
{
    QStringList names;
    for (const QString &name : m_audio.availableEngines())
        if (!names.contains(name))
            names.append(name);
    m_engineNames = names;
    m_selectedEngine = m_audio.selectedEngine();
    m_enginesPresent = m_audio.hasEngine();
    m_languageAvailable = m_audio.languageAvailable();
    m_speechReady = m_audio.isTtsReady();
    Q_EMIT changed();
}

QCoro::Task<void> TvCallSettingsController::loadEngines()
{
    QPointer<TvCallSettingsController> self(this);
    KdsAudioService &audio = m_audio;
    merrow::Clock &clock = m_clock;
    try {
        int waits = 0;
        while (!audio.isInitFinished() && waits < engineWaitSteps) {
            co_await clock.sleep(engineWaitMs);
            ++waits;
            if (!self)
                co_return;
        }
        if (!audio.isInitFinished()) {
            Log::warning(u"[TV设置] TTS 初始化超时"_s);
            if (self) {
                self->m_enginesPresent = false;
                Q_EMIT self->changed();
            }
            co_return;
        }
        const QString engine = self->record().ttsEngine;
        if (!engine.isEmpty())
            co_await audio.selectEngine(engine);
        else
            co_await audio.refreshEngineInfo();
        if (self)
            self->syncEngineState();
    } catch (const std::exception &e) {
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

QCoro::Task<void> TvCallSettingsController::runChooseEngine(QString name)
{
    QPointer<TvCallSettingsController> self(this);
    co_await m_audio.selectEngine(name);
    if (!self)
        co_return;
    TvCallSettings next = self->record();
    next.ttsEngine = name;
    self->storeRecord(std::move(next));
    self->syncEngineState();
}

void TvCallSettingsController::refreshEngines()
{
    merrow::runDetached(runRefresh(), m_tools.errors);
}

QCoro::Task<void> TvCallSettingsController::runRefresh()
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

QCoro::Task<void> TvCallSettingsController::runInstallGuide()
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
        if (!self->m_openLink(storeAppLink))
            self->m_openLink(storeWebLink);
    } catch (const std::exception &) {
        Notice notice;
        notice.text = self->text(tk::cannot_open_store);
        self->m_tools.dialogs.showNotice(notice);
    }
}

int TvCallSettingsController::insertTag(int chipIndex, int selectionStart, int selectionEnd)
{
    if (chipIndex < 0 || chipIndex >= int(std::size(tagChips)))
        return -1;
    const QString tag = QString::fromUtf8(tagChips[chipIndex].tag);
    QString current = record().callTemplate;
    int at = int(current.size());
    if (selectionStart >= 0 && selectionStart <= current.size()) {
        const int end = qBound(selectionStart, selectionEnd, int(current.size()));
        current.remove(selectionStart, end - selectionStart);
        at = selectionStart;
    }
    current.insert(at, tag);
    store(u"callTemplate"_s, Json(current.toStdString()));
    m_typed[u"callTemplate"_s] = current;
    Q_EMIT typedTextsChanged();
    return at + int(tag.size());
}

void TvCallSettingsController::preview()
{
    if (m_audio.isTtsReady()) {
        m_audio.previewCall(record().callTemplate);
        return;
    }
    merrow::runDetached(runPreviewNotReady(), m_tools.errors);
}

QCoro::Task<void> TvCallSettingsController::runPreviewNotReady()
{
    QPointer<TvCallSettingsController> self(this);
    const bool listed = m_audio.hasEngine();
    DialogOptions options;
    options.kind = u"TvEngineNotReady"_s;
    options.title = text(tk::engine_not_ready);
    options.text = listed ? u"当前 TTS 引擎不支持中文播报（zh-CN 不可用）。请在「语音引擎」中切换其他引擎，或安装含中文语音包的引擎。"_s
                          : u"当前设备未检测到 TTS 语音引擎，请先安装可用的语音引擎后再试听。"_s;
    options.buttons = {{text(tk::got_it), DialogButtonStyle::text}};
    if (!listed)
        options.buttons.append({text(tk::go_install), DialogButtonStyle::text});
    const std::optional<int> answer = co_await m_tools.dialogs.open(std::move(options));
    if (self && answer == 1)
        co_await self->runInstallGuide();
}

void TvCallSettingsController::save()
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
}

void TvCallSettingsController::restoreDefaults()
{
    merrow::runDetached(runRestore(), m_tools.errors);
}

QCoro::Task<void> TvCallSettingsController::runRestore()
{
    QPointer<TvCallSettingsController> self(this);
    const QString title = text(tk::restore_default);
    const bool confirmed = co_await m_tools.dialogs.confirm(title, text(tk::tv_call_settings_restore_confirm), text(tk::cancel),
                                                            text(tk::confirm), DialogButtonStyle::danger);
    if (!self || !confirmed)
        co_return;
    const TvCallSettingsResult result = self->m_settings.reset();
    self->syncTypedTexts();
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
