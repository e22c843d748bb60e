#include "app_entry.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    QQmlApplicationEngine engine;
    if (kds_app_start(&engine) != 0)
        return 1;
    return application.exec();
}
