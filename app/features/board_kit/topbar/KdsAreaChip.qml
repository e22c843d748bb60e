import QtQuick
import Kds

// One chip of the boards' area bar, with its count when above 0. The count is written as the quantities
// are everywhere: whole numbers without decimals, fractions in their shortest form (the script's own
// number text is that form).
KdsChip {
    id: chip
    property real count: 0

    countText: chip.count > 0 ? String(chip.count) : ""
    selectedFill: Theme.orange
}
