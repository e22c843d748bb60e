/*
 * Passes both requests on to Qt's input method, and does nothing when there is no application
 * object or it is not a QGuiApplication.
 */
#include "features/board_kit/topbar/kds_input_panel.h"

#include <QGuiApplication>
#include <QInputMethod>

namespace kds {

KdsInputPanel::KdsInputPanel(QObject *parent)
    : QObject(parent)
{ }

void KdsInputPanel::show()
{
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        app->inputMethod()->show();
}

void KdsInputPanel::hide()
{
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        app->inputMethod()->hide();
}

} // namespace kds
