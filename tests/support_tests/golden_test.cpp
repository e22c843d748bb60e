// The golden snapshot helper: what a view model's snapshot holds, and how a comparison fails, reports
// and is accepted.
#include "core/ui/keyed_list_model.h"
#include "golden/golden.h"
#include "test_registry.h"

#include <QColor>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

// Row type of the fixture's list model. The member pointer &Line::key is also given to the model
// as the row identity, so two rows with the same key would clash.
struct Line
{
    QString key;
    QString name;
    double qty = 0;
};

// A nested object whose owner property points back at the object that holds it. This gives the
// snapshot a cycle, fixture to part to fixture, which a walk that followed object pointers without
// a stop would never leave.
class Part : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QObject *owner READ owner CONSTANT)
public:
    // Keeps the pointer without making it the QObject parent: a Part is a value member of Fixture
    // and is destroyed with it.
    explicit Part(QObject *owner)
        : m_owner(owner)
    { }
    QString label() const { return u"桌 A12"_s; }
    QObject *owner() const { return m_owner; }

private:
    QObject *m_owner;
};

// A view model with a property of each kind a controller shows.
class Fixture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(int page READ page CONSTANT)
    Q_PROPERTY(double ratio READ ratio CONSTANT)
    Q_PROPERTY(bool canPageForward READ canPageForward CONSTANT)
    Q_PROPERTY(QColor border READ border CONSTANT)
    Q_PROPERTY(Stage stage READ stage CONSTANT)
    Q_PROPERTY(QStringList chips READ chips CONSTANT)
    Q_PROPERTY(QVariantList tabs READ tabs CONSTANT)
    Q_PROPERTY(QObject *part READ part CONSTANT)
    Q_PROPERTY(QObject *nothing READ nothing CONSTANT)
    Q_PROPERTY(QAbstractItemModel *lines READ lines CONSTANT)

public:
    // Registered with Q_ENUM, so the meta-object knows the names and a value can be shown as
    // making instead of 1.
    enum class Stage { queue, making };
    Q_ENUM(Stage)

    Fixture()
        : m_part(this)
        , m_lines({keyedRole("key", &Line::key), keyedRole("name", &Line::name), keyedRole("qty", &Line::qty)},
                  &Line::key)
    {
        // One whole and one fractional quantity, so that both number forms of the same role occur
        // in the rows.
        m_lines.setRows({{u"1"_s, u"宫保鸡丁"_s, 2}, {u"2"_s, u"米饭"_s, 1.5}});
    }
    QString title() const { return title_; }
    int page() const { return 2; }
    double ratio() const { return 2.726; }
    bool canPageForward() const { return false; }
    QColor border() const { return QColor(0xFF, 0x8C, 0x00); }
    Stage stage() const { return Stage::making; }
    QStringList chips() const { return {u"全部"_s, u"大厅"_s}; }
    QVariantList tabs() const { return {QVariantMap{{u"label"_s, u"按菜"_s}, {u"icon"_s, u"restaurant"_s}}}; }
    QObject *part() { return &m_part; }
    // The null case of an object property, next to part, which is set.
    QObject *nothing() const { return nullptr; }
    QAbstractItemModel *lines() { return &m_lines; }

    // Public so that a test can change it between two snapshots. The property is CONSTANT and
    // sends no change signal, so a new value shows up only where the getter is called again.
    QString title_ = u"出品"_s;

private:
    // Gets this while the fixture is still being constructed, which works because Part's
    // constructor does no more than store the pointer.
    Part m_part;
    KeyedListModel<Line> m_lines;
};

// A file that cannot be opened reads as an empty string, so a missing file makes the contains()
// checks fail instead of stopping the test some other way.
QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class GoldenTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void snapshot_matchesTheExpectedFile()
    {
        Fixture fixture;
        KDS_VERIFY_GOLDEN(u"fixture_view_model"_s, kdstest::snapshot(&fixture));
    }

    void mismatch_failsWithADiff_andWritesTheActualFile()
    {
        QTemporaryDir dir;
        // The expected folder does not exist yet: the temporary directory starts empty, and the
        // comparison has to create the folder before it can write there.
        const QString expected = dir.filePath(u"expected/view.json"_s);
        Fixture fixture;
        // This test turns the rewriting on and off itself.
        const QByteArray updating = qgetenv(kdstest::updateGoldenVariable);
        qunsetenv(kdstest::updateGoldenVariable);
        // Runs on each way out, also when a failed QVERIFY returns early. A null value means the
        // variable was not set before, so there is nothing to put back.
        const auto restore = qScopeGuard([&] {
            if (!updating.isNull())
                qputenv(kdstest::updateGoldenVariable, updating);
        });

        // No expected file yet: fails, and the output waits in the .actual file.
        kdstest::GoldenResult result = kdstest::compareWithGolden(expected, kdstest::snapshot(&fixture));
        QVERIFY(!result.matches);
        QVERIFY(result.message.contains(u"no expected snapshot"_s));
        const QString firstOutput = readAll(expected + u".actual"_s);
        QVERIFY(firstOutput.contains(u"\"title\": \"出品\""_s));

        // Accepting it writes the expected file; the same snapshot then matches and leaves no .actual.
        qputenv(kdstest::updateGoldenVariable, "1");
        result = kdstest::compareWithGolden(expected, kdstest::snapshot(&fixture));
        // Unset before the first check: a failed check returns at once, and the guard would not
        // remove a variable that was unset at the start.
        qunsetenv(kdstest::updateGoldenVariable);
        QVERIFY(result.matches);
        QCOMPARE(readAll(expected), firstOutput);
        QVERIFY(!QFile::exists(expected + u".actual"_s));
        // With rewriting off again this is a real comparison, not a second acceptance.
        QVERIFY(kdstest::compareWithGolden(expected, kdstest::snapshot(&fixture)).matches);

        // A changed value: the diff shows the old and the new line, the expected file stays.
        fixture.title_ = u"制作"_s;
        result = kdstest::compareWithGolden(expected, kdstest::snapshot(&fixture));
        QVERIFY(!result.matches);
        QVERIFY2(result.message.contains(u"-   \"title\": \"出品\","_s), qPrintable(result.message));
        QVERIFY2(result.message.contains(u"+   \"title\": \"制作\","_s), qPrintable(result.message));
        QVERIFY(!result.message.contains(u"canPageForward"_s)); // far from the change
        QVERIFY(readAll(expected + u".actual"_s).contains(u"\"title\": \"制作\""_s));
        // A failed comparison writes its output beside the expected file and leaves that file as
        // it was accepted.
        QCOMPARE(readAll(expected), firstOutput);
    }
};

// Classes with Q_OBJECT defined in a .cpp need its .moc included after them. Here that covers Part
// and Fixture as well as the test.
KDS_TEST_CLASS(GoldenTest)
#include "golden_test.moc"
