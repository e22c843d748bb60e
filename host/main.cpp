#include "app_entry.h"
#include "merrow/crash/crash_guarded_application.h"

#include <QQmlApplicationEngine>

int main(int argc, char *argv[])
{
    // An exception escaping an event handler reaches the crash handler instead of ending the program.
    merrow::CrashGuardedGuiApplication application(argc, argv);
    QQmlApplicationEngine engine;
    if (kds_app_start(&engine) != 0)
        return 1;
    return application.exec();
}
