#pragma once

namespace kds::host {

// The program the user starts. In order: attaches to a console (Windows); when it replaces a
// restarting instance ("--restart-after-pid=<pid>"), waits for that one to end; takes the
// single-instance guard, and when another instance holds it, asks that one to bring its window to the
// front and ends with 0 (without a window or an engine of its own); otherwise prepares COM (Windows),
// makes the application object with the program's version, answers later starts, starts the
// application code on the UI engine and runs the event loop. Returns the exit code.
int run(int argc, char *argv[]);

} // namespace kds::host
