// The demo's printer seeding tool as scripts/run.sh runs it: everything it makes goes into the display's
// folder it is given, and what it prints names that folder.
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class DemoPrinterProgramTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void baseDir_holdsTheDatabasesAndNothingIsMadeBesideTheTool()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        // The tool in a folder of its own, so that whatever it makes beside itself shows.
        const QString toolDir = home.filePath(u"tool"_s);
        QVERIFY(QDir().mkpath(toolDir));
        const QString tool = toolDir + u"/kds_demo_printer"_s;
        QVERIFY(QFile::copy(QStringLiteral(KDS_DEMO_PRINTER_PROGRAM), tool));
        const QString base = home.filePath(u"display"_s);

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            env.insert(QString::fromLatin1(name), home.filePath(u"user"_s));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(tool, {u"--base-dir"_s, base, u"--port"_s, u"9100"_s, u"--out-model"_s, u"S"_s});
        QVERIFY(program.waitForFinished(60000));
        const QString output = QString::fromUtf8(program.readAll());
        QVERIFY2(program.exitCode() == 0, qPrintable(output));

        QVERIFY2(!QFileInfo::exists(toolDir + u"/databases"_s), qPrintable(output));
        QVERIFY(QFileInfo::exists(base + u"/databases/pos_base.db"_s));
        QVERIFY2(output.contains(u"[MERROW] 数据库存放目录: "_s + base + u"/databases\n"_s), qPrintable(output));
        QVERIFY2(output.contains(u"kds_demo_printer: added printer 127.0.0.1:9100 in "_s + base), qPrintable(output));
        // No hint written for another toolkit's set-up calls.
        QVERIFY2(!output.contains(u"Merrow.init("_s), qPrintable(output));
    }
};

KDS_TEST_CLASS(DemoPrinterProgramTest)
#include "demo_printer_program_test.moc"
