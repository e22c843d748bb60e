/*
 * Opens a file dialog on demand and reports either the chosen file or why it could not be shown.
 * open() first loads every QML source in the list and creates the dialog from the first one only
 * if all are ready, so a load failure ends in failed(). The dialog is made once and reused; its
 * accepted() signal reaches picked() through onAccepted().
 */
#include "core/ui/file_picker.h"

#include "core/log/log.h"

#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

QList<QUrl> defaultSources()
{
    // Ours first: it loads the dialogs' module (and with it the resources of Qt's own dialog), then the QML
    // Qt draws the dialog with when the system offers no native one.
    return {QUrl(u"qrc:/qt/qml/Kds/core/ui/KdsFileDialog.qml"_s),
            QUrl(u"qrc:/qt-project.org/imports/QtQuick/Dialogs/quickimpl/qml/FileDialog.qml"_s)};
}

QList<QUrl> &dialogSources()
{
    // Shared by all pickers and filled on first use, so a replaced list affects each later open().
    static QList<QUrl> sources = defaultSources();
    return sources;
}

} // namespace

FilePicker::FilePicker(QObject *parent)
    : QObject(parent)
{ }

FilePicker::~FilePicker()
{
    // The QPointer is null if the dialog is already gone, and deleting null does nothing.
    delete m_dialog.data();
}

void FilePicker::setNameFilters(const QStringList &filters)
{
    if (filters == m_nameFilters)
        return;
    m_nameFilters = filters;
    Q_EMIT nameFiltersChanged();
}

void FilePicker::setDialogSourcesForTests(QList<QUrl> sources)
{
    dialogSources() = sources.isEmpty() ? defaultSources() : std::move(sources);
}

QString FilePicker::loadError(QQmlEngine &engine) const
{
    // Stops at the first source that is not ready; an empty result means all of them loaded.
    for (const QUrl &source : dialogSources()) {
        QQmlComponent component(&engine, source);
        if (!component.isReady())
            return source.toString() + u": "_s + component.errorString().trimmed();
    }
    return {};
}

bool FilePicker::open()
{
    // Null when this object does not belong to a QML engine, which is reported like a load
    // failure.
    QQmlEngine *engine = qmlEngine(this);
    QString error = engine ? loadError(*engine) : u"no QML engine"_s;
    if (error.isEmpty() && !m_dialog) {
        QQmlComponent component(engine, dialogSources().constFirst());
        QObject *dialog = component.createWithInitialProperties({{u"nameFilters"_s, m_nameFilters}});
        if (!dialog) {
            error = component.errorString().trimmed();
        } else {
            m_dialog = dialog;
            QQmlEngine::setObjectOwnership(dialog, QQmlEngine::CppOwnership);
            if (auto *item = qobject_cast<QQuickItem *>(parent()); item && item->window())
                dialog->setProperty("parentWindow", QVariant::fromValue(static_cast<QWindow *>(item->window())));
            connect(dialog, SIGNAL(accepted()), this, SLOT(onAccepted()));
        }
    }
    if (!error.isEmpty()) {
        Log::error(u"[UI] 文件选择框无法打开"_s, Json{{"error", error}});
        Q_EMIT failed(error);
        return false;
    }
    // The filters may have changed since the dialog was created, so they are passed on again at
    // each opening.
    m_dialog->setProperty("nameFilters", m_nameFilters);
    QMetaObject::invokeMethod(m_dialog, "open");
    return true;
}

void FilePicker::onAccepted()
{
    if (m_dialog)
        Q_EMIT picked(m_dialog->property("selectedFile").toUrl());
}

} // namespace kds
