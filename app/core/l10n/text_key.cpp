/*
 * Looks up the generated key tables in both directions: index to name or argument count by plain
 * array access, name to index through a hash built on first use.
 */
#include "core/l10n/text_key.h"

#include "core/l10n/kds_text_keys.h"

#include <QHash>

namespace kds::tk {

QStringView keyName(int index)
{
    Q_ASSERT(index >= 0 && index < keyCount);
    return QStringView(detail::keyNames[index]);
}

int keyArity(int index)
{
    Q_ASSERT(index >= 0 && index < keyCount);
    return detail::keyArities[index];
}

int indexOf(QStringView name)
{
    // Built once, on the first call. The hash holds views and not copies, so the characters in
    // keyNames must outlive it.
    static const QHash<QStringView, int> indexes = [] {
        QHash<QStringView, int> map;
        map.reserve(keyCount);
        for (int i = 0; i < keyCount; ++i)
            map.insert(QStringView(detail::keyNames[i]), i);
        return map;
    }();
    return indexes.value(name, -1);
}

} // namespace kds::tk
