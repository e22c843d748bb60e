#pragma once

#include "core/app_export.h"
#include "merrow/core/awaitables.h"
#include "merrow/updater/app_updater.h"

#include <QObject>
#include <QQmlEngine>

namespace kds {

class KdsTexts;

// The login screen's side of the forced update: asks the updater once whether a newer release exists and,
// when one does, raises a gate that cannot be closed; its one action downloads the release and starts its
// installer (which the updater checks first: https only, a signature the system trusts). Failures show
// an error over the gate, which stays, so the user can try again.
class KDS_APP_EXPORT KdsUpdateGate : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the login screen")
    Q_PROPERTY(QString versionLabel READ versionLabel NOTIFY changed)
    Q_PROPERTY(bool checking READ checking NOTIFY changed)
    // The update dialog has opened; it stays until the application ends.
    Q_PROPERTY(bool dialogOpen READ dialogOpen NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString currentVersionText READ currentVersionText NOTIFY changed)
    Q_PROPERTY(QString latestVersionText READ latestVersionText NOTIFY changed)
    Q_PROPERTY(bool hasReleaseNotes READ hasReleaseNotes NOTIFY changed)
    Q_PROPERTY(QString releaseNotesTitle READ releaseNotesTitle NOTIFY changed)
    Q_PROPERTY(QString releaseNotes READ releaseNotes NOTIFY changed)
    Q_PROPERTY(QString requiredText READ requiredText NOTIFY changed)
    Q_PROPERTY(QString updateNowText READ updateNowText NOTIFY changed)
    // The download dialog.
    Q_PROPERTY(bool downloading READ downloading NOTIFY changed)
    Q_PROPERTY(QString downloadTitle READ downloadTitle NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString percentText READ percentText NOTIFY changed)
    Q_PROPERTY(QString autoInstallText READ autoInstallText NOTIFY changed)
    // The error dialog over the gate; empty when none shows.
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString errorTitle READ errorTitle NOTIFY changed)
    Q_PROPERTY(QString confirmText READ confirmText NOTIFY changed)
    // A short notice (no download address); empty when none.
    Q_PROPERTY(QString notice READ notice NOTIFY changed)

public:
    KdsUpdateGate(merrow::AppUpdater &updater, KdsTexts &texts, merrow::ErrorSink errors, QObject *parent = nullptr);

    // The login screen's start: the version label, then the check.
    void start();
    [[nodiscard]] merrow::Task<void> initVersionInfo();
    [[nodiscard]] merrow::Task<void> checkVersionUpdate();

    QString versionLabel() const { return m_versionLabel; }
    bool checking() const { return m_checking; }
    bool dialogOpen() const { return m_dialogOpen; }
    const merrow::AppUpdateResult &update() const { return m_update; }
    QString title() const;
    QString currentVersionText() const;
    QString latestVersionText() const;
    bool hasReleaseNotes() const { return !m_update.verDesc.value_or(QString()).isEmpty(); }
    QString releaseNotesTitle() const;
    QString releaseNotes() const { return m_update.verDesc.value_or(QString()); }
    QString requiredText() const;
    QString updateNowText() const;
    bool downloading() const { return m_downloading; }
    QString downloadTitle() const;
    double progress() const { return m_progress; }
    QString percentText() const;
    QString autoInstallText() const;
    QString errorText() const { return m_error; }
    QString errorTitle() const;
    QString confirmText() const;
    QString notice() const { return m_notice; }

    // The update dialog's one action.
    Q_INVOKABLE void updateNow();
    // Closes the error dialog (its button or a tap outside); the update dialog is still there.
    Q_INVOKABLE void closeError();
    Q_INVOKABLE void clearNotice();

    // The download's progress as a fraction: received / total, 0 while the total is unknown.
    static double fractionOf(qint64 received, qint64 total);

    [[nodiscard]] merrow::Task<void> downloadAndInstall();

Q_SIGNALS:
    void changed();

private:
    void set(auto &field, auto value);

    merrow::AppUpdater &m_updater;
    KdsTexts &m_texts;
    merrow::ErrorSink m_errors;
    QString m_versionLabel;
    bool m_checking = false;
    bool m_dialogOpen = false;
    merrow::AppUpdateResult m_update;
    bool m_downloading = false;
    double m_progress = 0;
    QString m_error;
    QString m_notice;
};

} // namespace kds
