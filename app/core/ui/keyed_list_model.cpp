#include "core/ui/keyed_list_model.h"

namespace kds {

namespace {

// Flags, by value, the members of one longest increasing subsequence of distinct values (patience
// sorting, O(n log n)).
QList<bool> longestIncreasing(const QList<int> &values, int valueCount)
{
    QList<int> tails; // tails[k]: position of the smallest last value of an increasing run of length k + 1
    QList<int> previous(values.size(), -1);
    for (int i = 0; i < values.size(); ++i) {
        int lo = 0;
        int hi = int(tails.size());
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (values.at(tails.at(mid)) < values.at(i))
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo > 0)
            previous[i] = tails.at(lo - 1);
        if (lo == tails.size())
            tails.append(i);
        else
            tails[lo] = i;
    }
    QList<bool> member(valueCount, false);
    for (int i = tails.isEmpty() ? -1 : tails.last(); i >= 0; i = previous.at(i))
        member[values.at(i)] = true;
    return member;
}

} // namespace

KeyedListPlan planKeyedUpdate(const QList<QString> &oldKeys, const QList<QString> &newKeys)
{
    using Kind = KeyedListStep::Kind;
    const int oldCount = int(oldKeys.size());
    const int newCount = int(newKeys.size());
    KeyedListPlan plan;
    plan.kept.fill(false, newCount);

    merrow::TextHash<QList<int>> oldByKey;
    oldByKey.reserve(oldCount);
    for (int i = 0; i < oldCount; ++i)
        oldByKey[oldKeys.at(i)].append(i);
    merrow::TextHash<int> taken;
    QList<int> newOfOld(oldCount, -1);
    for (int j = 0; j < newCount; ++j) {
        const auto found = oldByKey.constFind(newKeys.at(j));
        if (found == oldByKey.constEnd())
            continue;
        int &used = taken[newKeys.at(j)];
        if (used < found->size()) {
            newOfOld[found->at(used++)] = j;
            plan.kept[j] = true;
        }
    }

    // Removals, last first, so that each step's rows are still where the old list had them.
    for (int i = oldCount - 1; i >= 0;) {
        if (newOfOld.at(i) >= 0) {
            --i;
            continue;
        }
        int first = i;
        while (first > 0 && newOfOld.at(first - 1) < 0)
            --first;
        plan.steps.append({Kind::remove, first, i - first + 1, 0});
        i = first - 1;
    }

    // The kept rows, by their new index, in their current order. The longest run already in the new
    // order stays; every other row moves to just after the row that precedes it in the new order,
    // taken in the new order, so each lands among rows that are already in place.
    QList<int> current;
    current.reserve(newCount);
    for (int i = 0; i < oldCount; ++i) {
        if (newOfOld.at(i) >= 0)
            current.append(newOfOld.at(i));
    }
    const QList<bool> stays = longestIncreasing(current, newCount);
    QList<int> order;
    order.reserve(current.size());
    for (int j = 0; j < newCount; ++j) {
        if (plan.kept.at(j))
            order.append(j);
    }
    int placedBefore = -1;
    for (int b = 0; b < order.size();) {
        const int j = order.at(b);
        if (stays.at(j)) {
            placedBefore = j;
            ++b;
            continue;
        }
        const int from = int(current.indexOf(j));
        // Neighbours that move together go in one step.
        int count = 1;
        while (b + count < order.size() && !stays.at(order.at(b + count)) && from + count < current.size()
               && current.at(from + count) == order.at(b + count))
            ++count;
        const int after = placedBefore < 0 ? -1 : int(current.indexOf(placedBefore));
        if (from != after + 1) {
            plan.steps.append({Kind::move, from, count, after + 1});
            const QList<int> block = current.mid(from, count);
            current.remove(from, count);
            const int at = from > after ? after + 1 : after + 1 - count;
            for (int k = 0; k < count; ++k)
                current.insert(at + k, block.at(k));
        }
        placedBefore = order.at(b + count - 1);
        b += count;
    }

    // Insertions, first first: everything before each one is already in its final place.
    for (int j = 0; j < newCount;) {
        if (plan.kept.at(j)) {
            ++j;
            continue;
        }
        const int first = j;
        while (j < newCount && !plan.kept.at(j))
            ++j;
        plan.steps.append({Kind::insert, first, j - first, first});
    }
    return plan;
}

} // namespace kds
