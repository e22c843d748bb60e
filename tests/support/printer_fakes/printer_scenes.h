#pragma once

#include "records/printer.h"
#include "shell_fakes/shell_stage.h"

namespace kdstest {

class FakeNetworkPrinter;

// An enabled kitchen printer on a printer of this process.
kds::Printer networkPrinter(const QString &id, const QString &name, const FakeNetworkPrinter &at);

// The printer screens in their main states, in Simplified Chinese and in English: the management page with
// local and server printers, the edit page (add, and a Bluetooth printer's edit), the raw console, the test
// print's countdown, a search's pick list, the print-failure dialog and the cashier PC's two printer forms.
const QList<ShellScene> &printerScenes();

} // namespace kdstest
