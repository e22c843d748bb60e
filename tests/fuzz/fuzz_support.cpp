/*
 * Sets up the process once, with a silent console and one application object, however often it is
 * asked.
 */
#include "fuzz_support.h"

#include "merrow/log/console.h"

#include <QCoreApplication>

namespace kdsfuzz {

void setUp()
{
    // QCoreApplication keeps references to argc and argv, so both must outlive this call.
    static int argc = 1;
    static char name[] = "kds_fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *application = nullptr;
    if (application)
        return;
    merrow::setConsoleSink([](const QString &) {});
    application = new QCoreApplication(argc, argv);
}

} // namespace kdsfuzz

// libFuzzer calls this once before the first input.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    kdsfuzz::setUp();
    return 0;
}
