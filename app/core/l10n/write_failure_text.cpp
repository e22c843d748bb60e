/*
 * Maps the kind of a failed write to one sentence in the language of the given texts.
 */
#include "core/l10n/write_failure_text.h"

#include "core/l10n/kds_localizations.h"

namespace kds {

QString writeFailureReason(const KdsLocalizations &texts, merrow::WriteFailure failure)
{
    switch (failure) {
    case merrow::WriteFailure::diskFull:
        return texts.text(tk::store_write_disk_full);
    case merrow::WriteFailure::readOnly:
        return texts.text(tk::store_write_read_only);
    case merrow::WriteFailure::io:
        return texts.text(tk::store_write_io_error);
    // Leaves the switch for the general text below, which also serves a value outside the enum, so
    // the result is a catalogue text on every path.
    case merrow::WriteFailure::other:
        break;
    }
    return texts.text(tk::store_write_other);
}

} // namespace kds
