#pragma once

#include "core/app_export.h"
#include "core/router/screen_tools.h"
#include "core/ui/dialog_service.h"
#include "core/ui/keyed_list_model.h"
#include "records/print_job.h"

#include <QObject>
#include <QQmlEngine>
#include <QSet>
#include <QVariantList>
#include <memory>
#include <optional>

namespace kds {

class KdsConfigNotifier;
class KdsDatabase;
class KdsPrintService;
class PrintJobListNotifier;

// The number field of the retention dialog: what was typed, read as days when the dialog is saved.
class KDS_APP_EXPORT PrintJobRetentionDialog : public DialogContentController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the print-job list")
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(QString description READ description CONSTANT)
    Q_PROPERTY(QString unit READ unit CONSTANT)
    Q_PROPERTY(QString hint READ hint CONSTANT)

public:
    PrintJobRetentionDialog(QString text, QString description, QString unit, QString hint, QObject *parent = nullptr);

    // A text that is no integer gives 30; the number is held to 1..365.
    static int daysOf(const QString &text);

    QString text() const { return m_text; }
    QString description() const { return m_description; }
    QString unit() const { return m_unit; }
    QString hint() const { return m_hint; }
    Q_INVOKABLE void setText(const QString &text);

Q_SIGNALS:
    void textChanged();

private:
    QString m_text;
    QString m_description;
    QString m_unit;
    QString m_hint;
};

// One job card as the list shows it.
struct PrintJobCardView
{
    QString key; // the job id
    QString docType;
    QString reprintedText; // empty when never reprinted
    QString statusText;
    QString statusTone; // "success", "failed", "printing"
    bool canReprint = false;
    QVariantList rows; // [{icon, label, value, error}]
    bool hasDetail = false;
    QString detailHeader; // "打印明细（n 行）", or "（无明细）" without lines
    QString detailText; // the lines, one per line break
    bool expanded = false;

    bool operator==(const PrintJobCardView &) const = default;
};

// The print-job list: the jobs of the in-memory list (loaded from the table once when it is empty),
// newest first, with the three filter chips, a card per job with its reprint button and detail lines,
// the retention dialog and clear all.
class KDS_APP_EXPORT PrintJobListController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the router")
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString settingsTip READ settingsTip NOTIFY textsChanged)
    Q_PROPERTY(QString clearText READ clearText NOTIFY textsChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY textsChanged)
    Q_PROPERTY(QString reprintText READ reprintText NOTIFY textsChanged)
    // [{label, selected}] all, success (n), failed (n)
    Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)
    Q_PROPERTY(bool empty READ isEmpty NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel *cards READ cards CONSTANT)

public:
    struct Deps
    {
        ScreenTools tools;
        PrintJobListNotifier &jobs;
        KdsPrintService &printing;
        KdsDatabase &database;
        KdsConfigNotifier &config;
    };

    explicit PrintJobListController(Deps deps, QObject *parent = nullptr);

    // Loads the stored jobs when the in-memory list is empty (not awaited).
    void start();
    [[nodiscard]] merrow::Task<void> loadFromDb();

    QString title() const;
    QString settingsTip() const;
    QString clearText() const;
    QString emptyText() const;
    QString reprintText() const;
    QVariantList chips() const;
    bool isEmpty() const { return m_cards->rowCount() == 0; }
    QAbstractItemModel *cards() const { return m_cards.get(); }
    const QList<PrintJobCardView> &cardRows() const { return m_cards->rows(); }
    std::optional<PrintJobStatus> filter() const { return m_filter; }

    // 0 all, 1 success, 2 failed.
    Q_INVOKABLE void selectChip(int index);
    Q_INVOKABLE void toggleDetails(const QString &jobId);
    Q_INVOKABLE void reprint(const QString &jobId);
    Q_INVOKABLE void openRetention();
    Q_INVOKABLE void confirmClear();

    [[nodiscard]] merrow::Task<bool> runReprint(PrintJob job);
    [[nodiscard]] merrow::Task<void> runRetention();
    [[nodiscard]] merrow::Task<void> runClear();

Q_SIGNALS:
    void changed();
    void textsChanged();

private:
    void rebuild();
    PrintJobCardView cardOf(const PrintJob &job) const;
    QString text(TextKey key) const;

    Deps m_deps;
    // One reprint at a time.
    ScreenAction *m_reprint = newScreenAction(m_deps.tools, this);
    std::optional<PrintJobStatus> m_filter;
    QSet<QString> m_expanded;
    std::unique_ptr<KeyedListModel<PrintJobCardView>> m_cards;
};

} // namespace kds
