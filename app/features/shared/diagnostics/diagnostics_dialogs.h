#pragma once

#include "core/app_export.h"
#include "core/ui/dialog_service.h"
#include "engine/ops/diagnostics_upload_service.h"

#include <QPointer>
#include <QVariantList>
#include <optional>

namespace merrow {
class PreferencesStore;
class WindowUtils;
} // namespace merrow

namespace kds {

class KdsLocalizations;
class KdsTexts;

// The choice of the upload dialog: how many days of logs, and whether the databases go along.
class KDS_APP_EXPORT UploadChoiceController : public DialogContentController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the diagnostics dialogs")
    Q_PROPERTY(QString heading READ heading CONSTANT)
    // [{text, selected}] for 1, 3, 7 and 30 days.
    Q_PROPERTY(QVariantList choices READ choices NOTIFY changed)
    Q_PROPERTY(bool includeDb READ includeDb NOTIFY changed)
    Q_PROPERTY(QString databaseText READ databaseText CONSTANT)
    Q_PROPERTY(QString crashNote READ crashNote CONSTANT)

public:
    static inline const QList<int> dayChoices = {1, 3, 7, 30};

    explicit UploadChoiceController(const KdsLocalizations &texts);

    QString heading() const { return QStringLiteral("日志时间范围"); }
    QVariantList choices() const;
    bool includeDb() const { return m_includeDb; }
    QString databaseText() const { return m_databaseText; }
    QString crashNote() const { return QStringLiteral("崩溃日志将随运行日志一并上传"); }
    int days() const { return dayChoices.at(m_selected); }

    Q_INVOKABLE void select(int index);
    Q_INVOKABLE void setIncludeDb(bool on);

Q_SIGNALS:
    void changed();

private:
    QStringList m_texts;
    QString m_databaseText;
    int m_selected = 0;
    bool m_includeDb = true;
};

// The progress of one upload run: a row per job, the failure hint, and the way out of the dialog.
class KDS_APP_EXPORT UploadProgressController : public DialogContentController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the diagnostics dialogs")
    // [{text, sign}] with sign "done", "failed", "empty" or "busy", in job order.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(QString failureHint READ failureHint CONSTANT)
    // The button of the dialog: cancel while the jobs run, confirm once the run failed.
    Q_PROPERTY(QString closeText READ closeText NOTIFY changed)

public:
    enum class Job { logs, database, crash };
    enum class Sign { busy, done, failed, empty };

    UploadProgressController(const KdsLocalizations &texts, bool includeDb);

    static QString label(Job job);
    // The row's text for a status of the job's engine.
    static QString statusText(const QString &label, const merrow::UploadStatus &status);
    // The row's sign follows the status's phase, not the words of its text.
    static Sign signOf(const merrow::UploadStatus &status);
    // "1023 B", "1.5 KB", "2 M"
    static QString formatSize(qint64 bytes);

    void setStatus(Job job, const merrow::UploadStatus &status);
    void setFailed();
    QVariantList rows() const;
    bool failed() const { return m_failed; }
    QString failureHint() const { return QStringLiteral("有上传失败，请点击\"确认\"关闭查看详情"); }
    QString closeText() const { return m_failed ? m_confirmText : m_cancelText; }
    // The user left the dialog: jobs not yet started are skipped.
    bool isCancelled() const { return m_cancelled; }
    QString text(Job job) const;
    Sign sign(Job job) const;

    Q_INVOKABLE void close();

Q_SIGNALS:
    void changed();

private:
    struct Row
    {
        Job job;
        QString text;
        Sign sign = Sign::busy;
    };
    Row *rowOf(Job job);
    const Row *rowOf(Job job) const;

    QList<Row> m_rows;
    bool m_failed = false;
    bool m_cancelled = false;
    QString m_cancelText;
    QString m_confirmText;
};

// The diagnostics upload and clear-cache dialogs that the settings screen, the operations assistant and the
// crash details open. Every step after a dialog checks that the screen that asked is still there.
class KDS_APP_EXPORT DiagnosticsDialogs
{
public:
    DiagnosticsDialogs(DialogService &dialogs, KdsTexts &texts, DiagnosticsUploadService &uploads,
                       merrow::PreferencesStore &preferences, merrow::WindowUtils &windowUtils);

    // Asks what to upload, then uploads it with its progress dialog.
    [[nodiscard]] merrow::Task<void> handleUploadLogWithDialog(QPointer<QObject> context);
    [[nodiscard]] merrow::Task<void> uploadDiagnosticsAndShow(QPointer<QObject> context, int days, bool includeDb);
    // Asks, clears every stored preference, then restarts the application.
    [[nodiscard]] merrow::Task<void> handleClearCacheWithDialog(QPointer<QObject> context);

    // The choice dialog's options over its controller.
    DialogOptions choiceOptions(std::shared_ptr<UploadChoiceController> choice) const;

private:
    static bool isNoFile(const UploadResult &result);
    static void dumpUploadResult(const QString &tag, const UploadResult &result);
    const KdsLocalizations &texts() const;

    DialogService &m_dialogs;
    KdsTexts &m_texts;
    DiagnosticsUploadService &m_uploads;
    merrow::PreferencesStore &m_preferences;
    merrow::WindowUtils &m_windowUtils;
};

} // namespace kds
