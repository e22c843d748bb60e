// Time of one update of a board's card model of 300 cards (12 roles), by kind of update: what every push
// and every 10 s refresh costs before the views redraw.
#include "core/ui/keyed_list_model.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <random>

using namespace kds;

namespace {

// One row of the model. The key tells cards apart between two updates, and each field is exposed
// as a role by roles().
struct Card
{
    QString key;
    QString title;
    QString table;
    QString time;
    QString channel;
    QStringList lines;
    int level = 0;
    int border = 1;
    double pendingOut = 0;
    double pendingMake = 0;
    bool showOut = true;
    bool showRetreat = true;
};

QList<KeyedRole<Card>> roles()
{
    return {keyedRole("key", &Card::key),
            keyedRole("title", &Card::title),
            keyedRole("table", &Card::table),
            keyedRole("time", &Card::time),
            keyedRole("channel", &Card::channel),
            keyedRole("lines", &Card::lines),
            keyedRole("level", &Card::level),
            keyedRole("border", &Card::border),
            keyedRole("pendingOut", &Card::pendingOut),
            keyedRole("pendingMake", &Card::pendingMake),
            keyedRole("showOut", &Card::showOut),
            keyedRole("showRetreat", &Card::showRetreat)};
}

// Keys are numbered from 0 and so unique within a board, while times repeat after 60 cards: card
// 75 shows 09:15.
QList<Card> board(int count)
{
    QList<Card> cards;
    for (int i = 0; i < count; ++i) {
        Card c;
        c.key = QStringLiteral("SO-20261214-%1").arg(i);
        c.title = QStringLiteral("A%1(桌)").arg(i);
        c.table = QStringLiteral("A%1").arg(i);
        c.time = QStringLiteral("09:%1").arg(i % 60, 2, 10, QLatin1Char('0'));
        c.channel = QStringLiteral("WX");
        c.lines = {QStringLiteral("宫保鸡丁 x1"), QStringLiteral("米饭 x2"), QStringLiteral("酸辣汤 x1")};
        c.pendingOut = 4;
        cards.append(c);
    }
    return cards;
}

// Prints the mean time of setRows() over 2,000 updates for one kind of change. Each round starts
// from the result of the one before, so changes add up instead of being applied to the first board
// again.
template <typename Change> void measure(const char *what, Change change)
{
    constexpr int rounds = 2000;
    KeyedListModel<Card> model(roles(), &Card::key);
    QList<Card> current = board(300);
    model.setRows(current);
    // The fixed seed gives each kind of update the same random sequence in each run, which keeps
    // figures comparable.
    std::mt19937 random(7);
    qint64 total = 0;
    QElapsedTimer timer;
    for (int i = 0; i < rounds; ++i) {
        // The copy shares its data with current until change writes to it. Both the copying and
        // the change happen before the timer starts, so only the model's own work is counted.
        QList<Card> next = current;
        change(next, random, i);
        timer.start();
        model.setRows(next);
        total += timer.nsecsElapsed();
        current = std::move(next);
    }
    // Dividing by 1e3 turns nanoseconds into microseconds: a total of 100,000,000 ns over 2,000
    // rounds prints as 50.0.
    std::printf("%-52s %8.1f µs per update\n", what, total / 1e3 / rounds);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    measure("300 cards, nothing changed (a refresh)", [](QList<Card> &, std::mt19937 &, int) {});
    // Flipping the lowest bit moves the level between 0 and 1, so the picked card differs from its
    // previous state in each round.
    measure("300 cards, one card's level changes",
            [](QList<Card> &c, std::mt19937 &r, int) { c[qsizetype(r() % c.size())].level ^= 1; });
    measure("300 cards, one new order, one sent out (a push)", [](QList<Card> &c, std::mt19937 &r, int i) {
        // One card leaves and one is added, so the board stays at 300. The new card copies the
        // first one, and the round number in its key keeps it from clashing with a card already
        // there.
        c.removeAt(qsizetype(r() % c.size()));
        Card fresh = c.first();
        fresh.key = QStringLiteral("NEW-%1").arg(i);
        c.append(fresh);
    });
    measure("300 cards, three cards move", [](QList<Card> &c, std::mt19937 &r, int) {
        for (int k = 0; k < 3; ++k)
            c.move(qsizetype(r() % c.size()), qsizetype(r() % c.size()));
    });
    measure("300 cards, shuffled (worst case)",
            [](QList<Card> &c, std::mt19937 &r, int) { std::shuffle(c.begin(), c.end(), r); });
    return 0;
}
