// The keyed list model: the signals of each kind of update, and long runs of random updates under the
// model tester, where every update must leave exactly the new list and keep each row's persistent index.
#include "core/ui/keyed_list_model.h"
#include "test_registry.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTest>
#include <random>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

// Three members are given to the model as roles; the fourth is left out on purpose, to see what an
// update does with data that no role shows.
struct Card
{
    QString key;
    QString title;
    int level = 0;
    QString hidden; // not a role: kept up to date without a signal
};

using CardModel = KeyedListModel<Card>;

// The last argument tells the model which member identifies a row, so a card with the same key in
// two lists is one row that was kept, moved or changed. The "urgent" role has no member behind it:
// it is computed from the level and turns true at 2.
std::unique_ptr<CardModel> makeModel()
{
    return std::make_unique<CardModel>(
        QList<KeyedRole<Card>>{keyedRole("key", &Card::key), keyedRole("title", &Card::title),
                               keyedRole("level", &Card::level),
                               keyedRole<Card>("urgent", [](const Card &c) { return c.level >= 2; })},
        &Card::key);
}

// "abc" → cards a, b, c titled by their key; "b=x" in place of a letter gives b the title x; "b^2" level 2.
QList<Card> cards(const QString &layout)
{
    QList<Card> list;
    // The parts are separated by spaces and empty ones are skipped, so an empty layout gives an
    // empty list.
    for (const QString &part : layout.split(u' ', Qt::SkipEmptyParts)) {
        Card card;
        // The key is the first character and nothing more: "b=x" has the key b and the title x,
        // and "b^3" has the key b and the level 3.
        card.key = part.left(1);
        card.title = card.key;
        // The title takes the rest of the part after the "=", so a part should carry one mark at a
        // time.
        if (part.contains(u'='))
            card.title = part.mid(part.indexOf(u'=') + 1);
        if (part.contains(u'^'))
            card.level = part.mid(part.indexOf(u'^') + 1).toInt();
        list.append(card);
    }
    return list;
}

// Every structural and data signal of a model, as short texts.
class SignalLog : public QObject
{
public:
    // The connections use the log as their context object, so they end when the log is destroyed,
    // even if the model lives longer.
    explicit SignalLog(CardModel &model)
    {
        connect(&model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int first, int last) {
            lines.append(u"remove %1-%2"_s.arg(first).arg(last));
        });
        connect(&model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
            lines.append(u"insert %1-%2"_s.arg(first).arg(last));
        });
        // The destination follows Qt's rule for moves: it is the row before which the block lands,
        // counted before the move. Sending row 0 to the end of five rows is therefore "to 5", not
        // "to 4".
        connect(&model, &QAbstractItemModel::rowsMoved, this,
                [this](const QModelIndex &, int first, int last, const QModelIndex &, int to) {
                    lines.append(u"move %1-%2 to %3"_s.arg(first).arg(last).arg(to));
                });
        // Role numbers are turned back into names and joined in the order the model sent them, so
        // the expected texts depend on that order too.
        connect(&model, &QAbstractItemModel::dataChanged, this,
                [this, &model](const QModelIndex &from, const QModelIndex &to, const QList<int> &roles) {
                    QStringList names;
                    for (int role : roles)
                        names.append(QString::fromUtf8(model.roleNames().value(role)));
                    lines.append(u"change %1-%2 %3"_s.arg(from.row()).arg(to.row()).arg(names.join(u',')));
                });
        // Resets and layout changes are logged so that tests can prove their absence; either would
        // cost a view its per-row animations and state.
        connect(&model, &QAbstractItemModel::modelReset, this, [this] { lines.append(u"reset"_s); });
        connect(&model, &QAbstractItemModel::layoutChanged, this, [this] { lines.append(u"layout"_s); });
    }
    QStringList lines;
};

// Reads the keys through the model's own data(), as a view would, and not from the stored rows.
QString keysOf(const CardModel &model)
{
    QString keys;
    for (int row = 0; row < model.rowCount(); ++row)
        keys += model.data(model.index(row), model.roleOf("key")).toString();
    return keys;
}

} // namespace

class KeyedListModelTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The row numbers in the expected signals refer to the list as it stands when that signal is
    // sent, with the earlier signals already applied.
    void update_emitsTheLeastSignals_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("nothing changed") << u"a b c"_s << u"a b c"_s << QStringList{};
        QTest::newRow("from empty") << u""_s << u"a b c"_s << QStringList{u"insert 0-2"_s};
        QTest::newRow("to empty") << u"a b c"_s << u""_s << QStringList{u"remove 0-2"_s};
        QTest::newRow("appended") << u"a b c"_s << u"a b c d"_s << QStringList{u"insert 3-3"_s};
        // The x goes in first, so y and z are numbered in the list that already holds it: x a b,
        // then rows 3 and 4.
        QTest::newRow("inserted in two places")
            << u"a b c"_s << u"x a b y z c"_s << QStringList{u"insert 0-0"_s, u"insert 3-4"_s};
        // Removing from the end keeps the numbers of the earlier rows valid: e goes from "a b c d
        // e" after d, and taking out row 3 leaves b still at row 1.
        QTest::newRow("removed, last first")
            << u"a b c d e"_s << u"a c e"_s << QStringList{u"remove 3-3"_s, u"remove 1-1"_s};
        QTest::newRow("replaced in place") << u"a b c"_s << u"a x c"_s << QStringList{u"remove 1-1"_s, u"insert 1-1"_s};
        QTest::newRow("first to the end") << u"a b c d e"_s << u"b c d e a"_s << QStringList{u"move 0-0 to 5"_s};
        QTest::newRow("last to the front") << u"a b c d e"_s << u"e a b c d"_s << QStringList{u"move 4-4 to 0"_s};
        // One move is enough for a swap: a is put before row 2, which gives b a c.
        QTest::newRow("neighbours swapped") << u"a b c"_s << u"b a c"_s << QStringList{u"move 0-0 to 2"_s};
        QTest::newRow("a block moves as one") << u"a b c d e"_s << u"c d e a b"_s << QStringList{u"move 0-1 to 5"_s};
        // Three moves for four cards, as one of them can stay. The steps are a b c d, a b d c, a d
        // c b and d c b a.
        QTest::newRow("reversed") << u"a b c d"_s << u"d c b a"_s
                                  << QStringList{u"move 2-2 to 4"_s, u"move 1-1 to 4"_s, u"move 0-0 to 4"_s};
        QTest::newRow("one role of one row") << u"a b c"_s << u"a b=x c"_s << QStringList{u"change 1-1 title"_s};
        // The level goes from 0 to 3 and crosses the limit of 2, so the computed role changes as
        // well, and both are sent in one signal.
        QTest::newRow("a role and the role computed from it")
            << u"a b c"_s << u"a b^3 c"_s << QStringList{u"change 1-1 level,urgent"_s};
        // Adjacent rows whose changed roles are the same share one signal with a range.
        QTest::newRow("neighbours changed alike")
            << u"a b c d"_s << u"a b=x c=y d"_s << QStringList{u"change 1-2 title"_s};
        // Neighbours whose roles differ get a signal each. The level 1 stays below the limit of 2,
        // so "urgent" does not appear for c.
        QTest::newRow("neighbours changed apart")
            << u"a b c d"_s << u"a b=x c^1 d"_s << QStringList{u"change 1-1 title"_s, u"change 2-2 level"_s};
        // Changes are sent after the moves, so the row is the card's final one: a has already
        // arrived at row 2.
        QTest::newRow("moved and changed")
            << u"a b c"_s << u"b c a=x"_s << QStringList{u"move 0-0 to 3"_s, u"change 2-2 title"_s};
        // Shows the fixed order of removals, moves, insertions and changes. From a b c d e the
        // steps give a b d e, b d e, e b d and x e b d; then row 1, which is e, gets its new
        // title.
        QTest::newRow("everything at once") << u"a b c d e"_s << u"x e=y b d"_s
                                            << QStringList{u"remove 2-2"_s, u"remove 0-0"_s, u"move 2-2 to 0"_s,
                                                           u"insert 0-0"_s, u"change 1-1 title"_s};
        // Repeated keys are matched by occurrence: the first a stays the first, and it is the
        // second one, at row 1, that moves behind b.
        QTest::newRow("a repeated key keeps its place") << u"a a b"_s << u"a b a"_s << QStringList{u"move 1-1 to 3"_s};
    }
    void update_emitsTheLeastSignals()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QStringList, expected);
        auto model = makeModel();
        model->setRows(cards(before));
        QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The log is attached after the first fill, so it records the second update alone.
        SignalLog log(*model);
        model->setRows(cards(after));
        QCOMPARE(log.lines, expected);
        QString keys;
        for (const Card &card : cards(after))
            keys += card.key;
        QCOMPARE(keysOf(*model), keys);
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row);
            // Data is compared as well as keys, because the signals could be right while a kept
            // row still held its old contents.
            QCOMPARE(model->data(index, model->roleOf("title")), QVariant(cards(after).at(row).title));
            QCOMPARE(model->data(index, model->roleOf("level")), QVariant(cards(after).at(row).level));
        }
    }

    void dataOutsideTheRoles_isKeptWithoutASignal()
    {
        auto model = makeModel();
        QList<Card> list = cards(u"a b"_s);
        model->setRows(list);
        SignalLog log(*model);
        // Changes the test's own copy of the list; the model learns of it from the next setRows().
        list[1].hidden = u"note"_s;
        model->setRows(list);
        QVERIFY(log.lines.isEmpty());
        // The new card was stored although its roles had not changed. Skipping the write along
        // with the signal would leave code that reads rows() with old data.
        QCOMPARE(model->rows().at(1).hidden, u"note"_s);
    }

    // The sweep a board's model goes through in a day, on a few hundred cards: every update leaves
    // exactly the new list, each kept card's persistent index follows it, and nothing resets.
    void randomUpdates_leaveTheNewList_andKeepEachRow()
    {
        auto model = makeModel();
        QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        SignalLog log(*model);
        // A fixed seed makes the generator give the same numbers on each run, so a failing round
        // can be repeated.
        std::mt19937 random(20261214);
        int nextKey = 0;
        // The counter never goes back, so a removed key does not return. The check below relies on
        // this: once a card has gone, its persistent index must be invalid.
        const auto fresh = [&] {
            Card card;
            card.key = u"k%1"_s.arg(nextKey++);
            card.title = card.key;
            return card;
        };

        QList<Card> list;
        // Persistent indexes are taken on the old rows together with their keys, then the model is
        // given the new list. Each kept key must be found at the row its index now points to, and
        // the index of a removed card must have become invalid.
        const auto check = [&](const char *step) {
            QList<QPersistentModelIndex> persistent;
            QStringList persistentKeys;
            for (int row = 0; row < model->rowCount(); ++row) {
                persistent.append(QPersistentModelIndex(model->index(row)));
                persistentKeys.append(model->rows().at(row).key);
            }
            QSet<QString> kept;
            for (const Card &card : list)
                kept.insert(card.key);
            model->setRows(list);
            // A failed comparison returns from this lambda and not from the test, which is why the
            // loop below asks for the test's state after each round.
            QCOMPARE(model->rowCount(), list.size());
            for (int row = 0; row < list.size(); ++row) {
                const QModelIndex index = model->index(row);
                QVERIFY2(model->data(index, model->roleOf("key")).toString() == list.at(row).key, step);
                QVERIFY2(model->data(index, model->roleOf("title")).toString() == list.at(row).title, step);
            }
            for (int i = 0; i < persistent.size(); ++i) {
                if (kept.contains(persistentKeys.at(i))) {
                    QVERIFY2(persistent.at(i).isValid(), step);
                    // Being valid is not enough: an index that stayed on its old row number would
                    // be valid too, but would point to another card.
                    QVERIFY2(model->rows().at(persistent.at(i).row()).key == persistentKeys.at(i), step);
                } else {
                    QVERIFY2(!persistent.at(i).isValid(), step);
                }
            }
        };

        check("empty");
        for (int i = 0; i < 300; ++i)
            list.append(fresh());
        check("three hundred");
        // Forty rounds run each of the four kinds of update ten times. A cycle adds 12 cards and
        // removes 10, so the list grows from 300 to 320.
        for (int round = 0; round < 40; ++round) {
            switch (round % 4) {
            case 0:
                std::shuffle(list.begin(), list.end(), random);
                break;
            case 1:
                // The divisor is the size plus one, so that a card can also land behind the last
                // one.
                for (int i = 0; i < 12; ++i)
                    list.insert(qsizetype(random() % (list.size() + 1)), fresh());
                break;
            case 2:
                // The test for an empty list keeps the remainder below from dividing by zero.
                for (int i = 0; i < 10 && !list.isEmpty(); ++i)
                    list.removeAt(qsizetype(random() % list.size()));
                break;
            case 3:
                // The same card may be drawn twice; its title then gets two stars. The levels run
                // from 0 to 4, so the computed "urgent" role changes in both directions.
                for (int i = 0; i < 15; ++i) {
                    Card &card = list[qsizetype(random() % list.size())];
                    card.title += u'*';
                    card.level = int(random() % 5);
                }
                // A few cards move a little, as a priority change does.
                for (int i = 0; i < 5; ++i) {
                    // Moves follow the edits within the same round, so one update has to report
                    // rows that both moved and changed.
                    const qsizetype from = qsizetype(random() % list.size());
                    list.move(from, qsizetype(random() % list.size()));
                }
                break;
            }
            check("round");
            if (QTest::currentTestFailed())
                return;
        }
        // Removes the remaining cards in one update, after which none of their persistent indexes
        // may stay valid.
        list.clear();
        check("empty again");
        // The log has run since the model was empty, so this covers the first fill and the final
        // clearing as well as the random rounds.
        QVERIFY(!log.lines.contains(u"reset"_s));
        QVERIFY(!log.lines.contains(u"layout"_s));
    }

    // A small-step update costs a step per change, however long the list is.
    void smallUpdateOfALongList_movesOnlyWhatMoved()
    {
        auto model = makeModel();
        QList<Card> list;
        for (int i = 0; i < 400; ++i)
            list.append(Card{u"k%1"_s.arg(i), u"t"_s, 0, {}});
        model->setRows(list);
        SignalLog log(*model);
        // Two cards travel far, one down from 10 to 300 and one up from 350 to 5. The cards in
        // between shift by one place, but in relation to each other they have not moved and must
        // not be reported.
        list.move(10, 300);
        list.move(350, 5);
        // From 0 to 1 stays below the limit for "urgent", so this is one change of one role.
        list[200].level = 1;
        model->setRows(list);
        // Two moves and one change for a list of 400. A model that moved the shifted neighbours
        // instead would log hundreds of lines.
        QCOMPARE(log.lines.size(), 3);
        QCOMPARE(log.lines.filter(u"move"_s).size(), 2);
    }
};

KDS_TEST_CLASS(KeyedListModelTest)
#include "keyed_list_model_test.moc"
