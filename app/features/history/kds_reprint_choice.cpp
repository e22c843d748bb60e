/*
 * Keeps the purposes picked for a reprint and turns them into check rows for the dialog. Labels
 * are looked up once at construction in row order, so rows() and toggle() rely on one index
 * meaning the same purpose throughout.
 */
#include "features/history/kds_reprint_choice.h"

#include "core/l10n/kds_localizations.h"

#include <array>

using namespace Qt::StringLiterals;

namespace kds {

namespace {
constexpr std::array<KdsPrintType, 2> kReprintRows{KdsPrintType::label, KdsPrintType::production};
}

KdsReprintChoiceController::KdsReprintChoiceController(const KdsLocalizations &texts, QList<KdsPrintType> start)
    : m_choice(std::move(start))
{
    for (const KdsPrintType type : kReprintRows)
        m_labels.append(KdsPrintTypeL10n::displayNameOf(type, texts));
}

QVariantList KdsReprintChoiceController::rows() const
{
    QVariantList out;
    for (std::size_t i = 0; i < kReprintRows.size(); ++i)
        out.append(
            QVariantMap{{u"label"_s, m_labels.at(qsizetype(i))}, {u"ticked"_s, m_choice.contains(kReprintRows.at(i))}});
    return out;
}

void KdsReprintChoiceController::toggle(int row)
{
    if (row < 0 || row >= int(kReprintRows.size()))
        return;
    const KdsPrintType type = kReprintRows.at(std::size_t(row));
    // removeAll also drops duplicates the starting list may hold, so one toggle is enough to
    // untick the row.
    if (m_choice.contains(type))
        m_choice.removeAll(type);
    else
        m_choice.append(type);
    Q_EMIT changed();
}

} // namespace kds
