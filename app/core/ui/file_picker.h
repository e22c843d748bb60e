#pragma once

#include "core/app_export.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QStringList>
#include <QUrl>

namespace kds {

// The system's file dialog for a screen, made only when it is opened. On a system without a native dialog Qt
// draws its own from QML that needs modules of its own; where one of them is missing, Qt 6.4 ends the
// program when the dialog opens. Here the dialog's QML is loaded first, and a dialog that cannot load is
// logged and reported through failed() while the screen and its unsaved edits stay as they are.
class KDS_APP_EXPORT FilePicker : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // "Images (*.png *.jpg)", as FileDialog takes them.
    Q_PROPERTY(QStringList nameFilters READ nameFilters WRITE setNameFilters NOTIFY nameFiltersChanged)

public:
    explicit FilePicker(QObject *parent = nullptr);
    ~FilePicker() override;

    QStringList nameFilters() const { return m_nameFilters; }
    void setNameFilters(const QStringList &filters);

    // The dialog once made (tests close it).
    QObject *dialog() const { return m_dialog; }
    // Shows the dialog; false (and failed() said why) when it cannot be made.
    Q_INVOKABLE bool open();

    // The QML that draws the dialog (ours, then Qt's own non-native one), for tests that replace it.
    static void setDialogSourcesForTests(QList<QUrl> sources);

Q_SIGNALS:
    void picked(const QUrl &file);
    void failed(const QString &error);
    void nameFiltersChanged();

private Q_SLOTS:
    void onAccepted();

private:
    QString loadError(QQmlEngine &engine) const;

    QStringList m_nameFilters;
    QPointer<QObject> m_dialog;
};

} // namespace kds
