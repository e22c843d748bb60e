/*
 * Hands the command line to kds::host::run and returns its exit code.
 */
#include "host.h"

int main(int argc, char *argv[])
{
    return kds::host::run(argc, argv);
}
