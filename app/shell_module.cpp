// The shell module's one entry point, which the process entry looks up once something must be shown.
#include "ShellMain.h"
#include "ShellStart.h"

extern "C" __attribute__((visibility("default"))) int quorvalen_shell_main(const ShellStart* start)
{
    if (!start || start->version != ShellStart::currentVersion)
        return 1;
    return ShellMain::run(*start);
}
