#pragma once

#include "core/app_export.h"
#include "core/router/screen_tools.h"
#include "core/ui/dialog_service.h"
#include "engine/printing/print_template.h"
#include "engine/printing/print_template_renderer.h"
#include "features/templates/template_editor_controller.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>
#include <optional>

namespace merrow {
class Clock;
class PreferencesStore;
} // namespace merrow

namespace kds {

class KdsConfigNotifier;

// The one text field of the rename dialog.
class KDS_APP_EXPORT TemplateNameDialog : public DialogContentController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the template list")
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(int maxLength READ maxLength CONSTANT)

public:
    TemplateNameDialog(QString text, QString label, int maxLength, QObject *parent = nullptr);
    QString text() const { return m_text; }
    QString label() const { return m_label; }
    int maxLength() const { return m_maxLength; }
    Q_INVOKABLE void setText(const QString &text);

Q_SIGNALS:
    void textChanged();

private:
    QString m_text;
    QString m_label;
    int m_maxLength;
};

// The rendered template of the print-preview dialog.
class KDS_APP_EXPORT TemplatePreviewDialog : public DialogContentController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the template editor")
    Q_PROPERTY(QVariantList lines READ lines CONSTANT)
    Q_PROPERTY(int paperWidth READ paperWidth CONSTANT)

public:
    TemplatePreviewDialog(QVariantList lines, int paperWidth, QObject *parent = nullptr);
    QVariantList lines() const { return m_lines; }
    int paperWidth() const { return m_paperWidth; }
    Q_INVOKABLE void close() { Q_EMIT closeRequested(-1); }

private:
    QVariantList m_lines;
    int m_paperWidth;
};

// The template list: a tab per purpose (label, kitchen, production) with a card per template showing it
// rendered on sample data, add, rename, delete, restore all, and the editor, shown over the list while a
// template is open in it. Every change stores the whole template map in the configuration at once.
class KDS_APP_EXPORT TemplateListController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the router")
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString restoreTip READ restoreTip NOTIFY textsChanged)
    Q_PROPERTY(QString renameTip READ renameTip NOTIFY textsChanged)
    Q_PROPERTY(QString deleteTip READ deleteTip NOTIFY textsChanged)
    Q_PROPERTY(QStringList tabs READ tabs NOTIFY textsChanged)
    Q_PROPERTY(int currentTab READ currentTab NOTIFY changed)
    Q_PROPERTY(QString addText READ addText NOTIFY changed)
    // [{id, name, lines, paperWidth}] the templates of the current tab
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    // The open editor, nullptr while the list shows.
    Q_PROPERTY(kds::TemplateEditorController *editor READ editor NOTIFY editorChanged)
    // Storing what the editor saved; its 保存 is busy meanwhile.
    Q_PROPERTY(kds::ScreenAction *saveEdit READ saveEdit CONSTANT)

public:
    static const QStringList &purposes(); // label, kitchen, production

    TemplateListController(ScreenTools tools, KdsConfigNotifier &config, merrow::PreferencesStore &preferences,
                           merrow::Clock &clock, QObject *parent = nullptr);
    ~TemplateListController() override;

    // The sample order of a purpose's cards.
    static PrintDataContext sampleContext(const QString &purpose, const QDateTime &now);

    QString title() const;
    QString restoreTip() const;
    QString renameTip() const;
    QString deleteTip() const;
    QStringList tabs() const;
    int currentTab() const { return m_currentTab; }
    QString addText() const;
    QVariantList cards() const;
    TemplateEditorController *editor() const { return m_editor; }
    ScreenAction *saveEdit() const { return m_saveEdit; }
    const PrintTemplateMap &templates() const { return m_templates; }

    // Cards per row for a width: width / 320, 1..99.
    Q_INVOKABLE int columnsFor(qreal width) const;
    Q_INVOKABLE void selectTab(int index);
    Q_INVOKABLE void addTemplate();
    Q_INVOKABLE void openTemplate(const QString &id);
    Q_INVOKABLE void renameTemplate(const QString &id);
    Q_INVOKABLE void deleteTemplate(const QString &id);
    Q_INVOKABLE void restoreAll();

    [[nodiscard]] merrow::Task<void> runRename(QString purpose, QString id);
    [[nodiscard]] merrow::Task<void> runDelete(QString purpose, QString id);
    [[nodiscard]] merrow::Task<void> runRestoreAll();
    // Stores the whole map; false when it could not be stored: the refusal is told and logged with its
    // reason, and the list shows the stored templates again (they are what prints).
    [[nodiscard]] merrow::Task<bool> save();

Q_SIGNALS:
    void changed();
    void textsChanged();
    void editorChanged();

private:
    QString currentPurpose() const;
    QList<PrintTemplate> &listFor(const QString &purpose);
    void showStored();
    QString displayName(const QString &purpose) const;
    void openEditor(const QString &purpose, const PrintTemplate &tpl);
    void closeEditor();
    [[nodiscard]] merrow::Task<void> takeResult(QString purpose, PrintTemplate result);
    QString text(TextKey key) const;

    ScreenTools m_tools;
    KdsConfigNotifier &m_config;
    merrow::PreferencesStore &m_preferences;
    merrow::Clock &m_clock;
    PrintTemplateMap m_templates;
    // The stored text the map was read from when part of it could not be read; kept aside before the first
    // save writes over it.
    QString m_unreadableText;
    int m_currentTab = 0;
    QPointer<TemplateEditorController> m_editor;
    ScreenAction *m_saveEdit;
};

} // namespace kds
