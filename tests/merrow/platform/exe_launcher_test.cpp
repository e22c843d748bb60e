/*
 * Drives the launcher with a fake process starter and a fake signature verifier and checks the
 * order of its attempts: a direct start, then the system's file opener, then elevation if the
 * verifier trusts the file. Each test builds its own fakes, sets which attempts fail, awaits the
 * launch, and then compares the result with the attempts the starter recorded. The folder, the
 * file and the log capture are members that init() prepares before a test runs.
 */
#include "await.h"
#include "log_capture.h"
#include "merrow/platform/exe_launcher.h"
#include "platform_fakes/fake_system.h"
#include "test_registry.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using merrow::ExeLaunchMethod;
using merrow::ExeLaunchResult;

class ExeLauncherTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString program;
    std::shared_ptr<kdstest::LogCapture> logs;

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, and skips the test if a check
    // in here fails.
    void init()
    {
        logs = kdstest::LogCapture::install();
        // Spaces, an ampersand, quotes and $(...) would be split or expanded if the path ever went
        // through a shell, so a launch that keeps the name whole shows it did not.
        program = dir.filePath(u"tool & \"x\" $(calc).exe"_s);
        QFile f(program);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file is closed when f goes out of scope, so it is complete on disk before the test
        // starts.
        f.write("MZ");
    }

    void missingFile_triesNothing()
    {
        kdstest::FakeProcessStarter starter;
        kdstest::FakeSignatureVerifier verifier;
        merrow::ExeLauncher launcher(starter, verifier);
        // The second argument is a label for the log: the line expected below begins with it.
        const ExeLaunchResult r = kdstest::awaitTask(launcher.launch(dir.filePath(u"gone.exe"_s), u"RemoteAssist"_s));
        QCOMPARE(r.success, false);
        QCOMPARE(r.method, ExeLaunchMethod::failed);
        QCOMPARE(r.error, std::optional<QString>(u"file not found"_s));
        QVERIFY(starter.directStarts.isEmpty() && starter.opened.isEmpty() && starter.elevated.isEmpty());
        QVERIFY(logs->contains(u"RemoteAssist 目标文件不存在: "_s + dir.filePath(u"gone.exe"_s)));
    }

    void directStart_isTriedFirstWithTheFileItselfAndItsFolder()
    {
        kdstest::FakeProcessStarter starter;
        kdstest::FakeSignatureVerifier verifier;
        merrow::ExeLauncher launcher(starter, verifier);
        const ExeLaunchResult r = kdstest::awaitTask(launcher.launch(program, u"UpdateInstaller"_s));
        QCOMPARE(r.method, ExeLaunchMethod::createProcess);
        QVERIFY(r.success);
        QCOMPARE(starter.directStarts.size(), 1);
        // The path is the program, never part of command text.
        QCOMPARE(starter.directStarts[0].program, program);
        // Splitting the name at its first space would leave the rest here as arguments.
        QCOMPARE(starter.directStarts[0].arguments, QStringList());
        QCOMPARE(starter.directStarts[0].workingDir, QFileInfo(program).absolutePath());
        QVERIFY(starter.opened.isEmpty());
        QVERIFY(logs->contains(u"UpdateInstaller CreateProcess 启动成功: "_s + program));
    }

    void fileOpener_isNextAndStopsThere()
    {
        kdstest::FakeProcessStarter starter;
        // Only the direct start is made to fail; the opener then succeeds, which must end the
        // chain before elevation.
        starter.failDirect = true;
        kdstest::FakeSignatureVerifier verifier;
        merrow::ExeLauncher launcher(starter, verifier);
        const ExeLaunchResult r = kdstest::awaitTask(launcher.launch(program, u"T"_s));
        QCOMPARE(r.method, ExeLaunchMethod::shellExecute);
        QCOMPARE(starter.opened, QList<QUrl>({QUrl::fromLocalFile(program)}));
        QVERIFY(starter.elevated.isEmpty());
        QVERIFY(logs->contains(u"T CreateProcess 启动失败: CreateProcess refused，尝试 ShellExecute"_s));
    }

    void elevation_onlyForAFileTheSystemTrusts_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<bool>("elevationWorks");
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("elevationAttempts");
        QTest::newRow("trusted") << true << true << int(ExeLaunchMethod::elevated) << 1;
        QTest::newRow("trusted, refused by the user") << true << false << int(ExeLaunchMethod::failed) << 1;
        // Elevation would work in this row, so the failure with no attempt can only come from the
        // verifier's answer.
        QTest::newRow("not trusted") << false << true << int(ExeLaunchMethod::failed) << 0;
    }
    void elevation_onlyForAFileTheSystemTrusts()
    {
        QFETCH(bool, trusted);
        QFETCH(bool, elevationWorks);
        QFETCH(int, method);
        QFETCH(int, elevationAttempts);
        kdstest::FakeProcessStarter starter;
        // Both earlier ways have to fail, or the launch would end before it reached the verifier.
        starter.failDirect = true;
        starter.failOpen = true;
        starter.failElevated = !elevationWorks;
        kdstest::FakeSignatureVerifier verifier;
        verifier.trusted = trusted;
        merrow::ExeLauncher launcher(starter, verifier);
        const ExeLaunchResult r = kdstest::awaitTask(launcher.launch(program, u"T"_s));
        QCOMPARE(int(r.method), method);
        QCOMPARE(r.success, method != int(ExeLaunchMethod::failed));
        QCOMPARE(int(starter.elevated.size()), elevationAttempts);
        // The file is checked exactly once in each row, also when the answer is no.
        QCOMPARE(verifier.checked, QStringList({program}));
        if (!r.success) {
            QVERIFY(r.error && !r.error->isEmpty());
            QVERIFY(logs->contains(u"T 所有启动方式均失败: "_s + program));
        }
    }

    void result_hasItsTextForm()
    {
        // The extra parentheses keep the macro from taking the commas inside the braces as
        // separators of its own arguments.
        QCOMPARE((ExeLaunchResult{true, ExeLaunchMethod::createProcess, std::nullopt}).toString(),
                 u"ExeLaunchResult(success=true, method=createProcess, error=null)"_s);
        QCOMPARE((ExeLaunchResult{false, ExeLaunchMethod::failed, u"file not found"_s}).toString(),
                 u"ExeLaunchResult(success=false, method=failed, error=file not found)"_s);
    }
};

KDS_TEST_CLASS(ExeLauncherTest)
#include "exe_launcher_test.moc"
