#pragma once

#include "core/app_export.h"

#include <QString>

namespace kds {

// How a form row shows and edits its value; FormView picks one delegate per kind. The QML name of each kind
// is formKindName's.
enum class FormKind {
    toggle, // "switch": value bool
    text, // "text": value and text the typed text
    integer, // "integer": value qint64, text what the edit box shows
    real, // "real": value double, text what the edit box shows
    choice, // "choice": value the index of the chosen option
    colour, // "colour": value a QColor, text "#AARRGGBB"
    stepper, // "stepper": value qint64 stepped by one between minimum and maximum
    segmented, // "segmented": value the index of the chosen option, one button per option
    action, // "action": a full-width button labelled with the label; a tap activates the row
    caption, // "caption": a heading inside a section (label only)
    note, // "note": a small grey remark (label only)
    divider, // "divider": a thin line
    custom, // "custom": drawn by the page's own component for the key
    address, // "address": like text, typed on the address keypad (digits and dots) as well
};

KDS_APP_EXPORT QString formKindName(FormKind kind);

} // namespace kds
