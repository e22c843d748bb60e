/*
 * Exercises the exchange between the display_scope table and the mirror texts in the
 * configuration, which list hidden targets by id. On load, mirrors from the settings are moved
 * into an empty table, and afterwards the mirror is rebuilt from the stored rows. On save, rows
 * are stamped and written first, and the mirror follows. Tests normally store a configuration,
 * start a holder and then load or save through the sync object, checking table and holder
 * separately. Failures and overtaken saves must leave the mirror as it was.
 */
#include "await.h"
#include "engine/config/display_scope_sync.h"
#include "merrow/database/database_error.h"
#include "shell_fakes/shell_fixture.h"
#include "test_registry.h"

#include <QTest>

using namespace kds;
using namespace merrow;
using namespace Qt::StringLiterals;
using kdstest::awaitTask;
using kdstest::failureOf;

class DisplayScopeSyncTest : public QObject
{
    Q_OBJECT

    KdsConfig withMirrors(std::optional<QString> category, std::optional<QString> table = std::nullopt)
    {
        // Mirrors that are not given become nullopt, meaning the settings hold no text for that
        // type.
        KdsConfig c = KdsConfig::initial();
        c.dwCategoryIsshowMap = std::move(category);
        c.dwTableIsshowMap = std::move(table);
        return c;
    }

    // Reads the table itself, so a test can tell stored rows apart from what the mirror claims.
    QList<DisplayScope> rowsOf(const QString &type) { return awaitTask(m_database->displayScopeDao().getByType(type)); }

    // One start of the program: the configuration holder, then its display-scope load as the container runs it.
    std::unique_ptr<KdsConfigNotifier> startLoaded()
    {
        // Settings have to be stored before this call, because the holder takes its first state
        // from them. Tests that need the file's mirror untouched by a load call m_config->start()
        // directly.
        auto holder = m_config->start();
        awaitTask(m_sync->load(*holder));
        return holder;
    }

private Q_SLOTS:
    void init()
    {
        // Built from the bottom up for each test: the database needs the adapter, and the sync
        // object is handed the database by reference.
        m_db = std::make_unique<kdstest::ShellDatabases>();
        m_database = std::make_unique<KdsDatabase>(m_db->adapter(DatabaseCategory::base), m_clock);
        m_sync = std::make_unique<DisplayScopeSync>(*m_database, m_clock);
        m_config = std::make_unique<kdstest::ShellConfig>(m_clock);
    }
    void cleanup()
    {
        // The sync object goes first because it was given a reference to the database, and the
        // database goes before the fixture that supplied its adapter.
        m_sync.reset();
        m_database.reset();
        m_config.reset();
        m_db.reset();
    }

    // The first start moves the hidden targets of the settings file into the table; from then on the
    // table is what the mirror is read from.
    void firstStart_movesOlderMirrorsIntoTheTable_andTheNextReadsThemBack()
    {
        // Both 1 and the text "1" mean hidden, while 0 does not, so 12 and 15 are moved and 20 is
        // not. That gives the two rows expected below.
        m_config->store(withMirrors(u"{\"12\":1,\"15\":\"1\",\"20\":0}"_s));
        auto first = startLoaded();
        // QTRY_COMPARE keeps processing events until the value matches or time runs out, so the
        // rows may arrive after the load has returned.
        QTRY_COMPARE(rowsOf(u"C"_s).size(), 2);
        const QList<DisplayScope> rows = rowsOf(u"C"_s);
        QCOMPARE(rows.at(0).targetId, u"12"_s);
        QCOMPARE(rows.at(1).targetId, u"15"_s);
        QVERIFY(!rows.at(0).isShow);
        QCOMPARE(rows.at(0).createdTime, u"2026-12-14 09:30:00"_s);
        QCOMPARE(rows.at(0).lastUpdateTime, rows.at(0).createdTime);
        // The mirror holds nothing but ids, so a moved row has no name.
        QVERIFY(rows.at(0).targetName == std::nullopt);
        first.reset();

        auto next = startLoaded();
        // The text is now generated from the rows, which is why 15 carries the number 1 instead of
        // the text "1" from the settings.
        QTRY_COMPARE(next->state().dwCategoryIsshowMap, u"{\"12\":1,\"15\":1}"_s);
        QCOMPARE(rowsOf(u"C"_s).size(), 2); // nothing moved twice
    }

    void typeWithOnlyShownRows_mirrorsNothing_andOtherTypesKeepTheirText()
    {
        // A stored category row already exists, so the table wins over the settings: 12 is shown
        // there, and the mirror goes from hiding it to an empty object. The table type has no
        // rows, keeps its text and is not moved either.
        awaitTask(m_database->saveDisplayScopes({DisplayScope{std::nullopt, u"C"_s, u"12"_s, {}, {}, true, {}, {}}}));
        m_config->store(withMirrors(u"{\"12\":1}"_s, u"{\"7\":1}"_s));
        auto holder = startLoaded();
        QTRY_COMPARE(holder->state().dwCategoryIsshowMap, u"{}"_s);
        QCOMPARE(holder->state().dwTableIsshowMap, u"{\"7\":1}"_s);
        QVERIFY(rowsOf(u"T"_s).isEmpty());
        // Reads the saved preferences to show that the new mirror was also persisted, not just
        // held in memory.
        const Json saved = JsonDecoder::parse(*m_config->preferences.getString(u"kds_config"_s)).value();
        QCOMPARE(saved.at("DW_CATEGORY_ISSHOW_MAP").get<QString>(), u"{}"_s);
    }

    void loadThatFails_leavesTheConfigurationAsTheFileHadIt()
    {
        // Dropping the table makes the load's database access fail; the hidden target from the
        // settings must survive that.
        awaitTask(m_db->adapter(DatabaseCategory::base)->execute("DROP TABLE display_scope"));
        m_config->store(withMirrors(u"{\"12\":1}"_s));
        auto holder = startLoaded();
        QCOMPARE(holder->state().dwCategoryIsshowMap, u"{\"12\":1}"_s);
    }

    void save_stampsRowsWritesThemAndThenTheMirror()
    {
        auto holder = m_config->start();
        awaitTask(m_database->saveDisplayScopes(
            {DisplayScope{std::nullopt, u"I"_s, u"spu-1"_s, u"红烧肉"_s, {}, true, u"2026-03-01 08:00:00"_s, {}}}));
        // Read back from the table so that it stands for an existing row, in contrast to the fresh
        // one, which has no id or times.
        DisplayScope stored = rowsOf(u"I"_s).first();
        stored.isShow = false;
        DisplayScope fresh{std::nullopt, u"I"_s, u"spu-2"_s, u"鱼香肉丝"_s, {}, false, {}, {}};
        // Moves the clock 60000 ms, from 09:30 to 09:31. The existing row keeps its creation time
        // and gets just a new update time, while the fresh row gets 09:31 for both.
        m_clock.advance(60000);

        const KdsConfigResult result =
            awaitTask(m_sync->saveDisplayScopes(*holder, {stored, fresh}, u"DW_SKU_ISSHOW_MAP"_s));
        QVERIFY(result.ok());
        const QList<DisplayScope> rows = rowsOf(u"I"_s);
        QCOMPARE(rows.at(0).createdTime, u"2026-03-01 08:00:00"_s);
        QCOMPARE(rows.at(0).lastUpdateTime, u"2026-12-14 09:31:00"_s);
        QCOMPARE(rows.at(1).createdTime, u"2026-12-14 09:31:00"_s);
        QCOMPARE(rows.at(1).lastUpdateTime, u"2026-12-14 09:31:00"_s);
        QCOMPARE(holder->state().dwSkuIsshowMap, u"{\"spu-1\":1,\"spu-2\":1}"_s);
    }

    void saveThatFailsInTheDatabase_leavesTheMirrorUnchanged()
    {
        // Target 3 exists in the settings alone and target 9 in the failing save alone, so a
        // mirror updated before the write would be noticed.
        m_config->store(withMirrors(u"{\"3\":1}"_s));
        auto holder = m_config->start();
        awaitTask(m_db->adapter(DatabaseCategory::base)->execute("DROP TABLE display_scope"));
        const QString error = failureOf(m_sync->saveDisplayScopes(
            *holder, {DisplayScope{std::nullopt, u"C"_s, u"9"_s, {}, {}, false, {}, {}}}, u"DW_CATEGORY_ISSHOW_MAP"_s));
        QVERIFY(error.contains(u"display_scope"_s));
        QCOMPARE(holder->state().dwCategoryIsshowMap, u"{\"3\":1}"_s);
    }

    // A save that a newer save of its key overtook before it wrote stores nothing; the newer one wins,
    // and the mirror covers every stored row of the type, listed on the saving screen or not.
    void overtakenSave_storesNothing_andTheMirrorCoversEveryStoredRow()
    {
        auto holder = m_config->start();
        awaitTask(m_database->saveDisplayScopes({DisplayScope{std::nullopt, u"C"_s, u"old"_s, {}, {}, false, {}, {}}}));
        // Taking a second turn for the same key makes the first one outdated, although neither
        // save has run yet.
        const quint64 first = m_sync->takeTurn(u"DW_CATEGORY_ISSHOW_MAP"_s);
        const quint64 second = m_sync->takeTurn(u"DW_CATEGORY_ISSHOW_MAP"_s);
        QVERIFY(m_sync->isLatest(u"DW_CATEGORY_ISSHOW_MAP"_s, second));
        QVERIFY(m_sync->isLatest(u"DW_TABLE_ISSHOW_MAP"_s, 0)); // turns are per key

        // The newer save runs first and stores 12 as shown. The older one then tries to hide it;
        // had it written, row 12 would be hidden and the mirror would contain 12 as well as old.
        awaitTask(m_sync->saveDisplayScopes(*holder,
                                            {DisplayScope{std::nullopt, u"C"_s, u"12"_s, {}, {}, true, {}, {}}},
                                            u"DW_CATEGORY_ISSHOW_MAP"_s, second));
        awaitTask(m_sync->saveDisplayScopes(*holder,
                                            {DisplayScope{std::nullopt, u"C"_s, u"12"_s, {}, {}, false, {}, {}}},
                                            u"DW_CATEGORY_ISSHOW_MAP"_s, first));
        QVERIFY(rowsOf(u"C"_s).at(1).isShow);
        QCOMPARE(holder->state().dwCategoryIsshowMap, u"{\"old\":1}"_s);
    }

private:
    // Not rebuilt in init, so an advance made in one test carries over to the slots run after it.
    // The 09:30 expectation relies on running before the test that moves the clock.
    kdstest::ManualClock m_clock;
    std::unique_ptr<kdstest::ShellDatabases> m_db;
    std::unique_ptr<KdsDatabase> m_database;
    std::unique_ptr<DisplayScopeSync> m_sync;
    std::unique_ptr<kdstest::ShellConfig> m_config;
};

KDS_TEST_CLASS(DisplayScopeSyncTest)
#include "display_scope_sync_test.moc"
