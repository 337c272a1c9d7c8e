#pragma once

#include <QString>

// Where Quorvalen's resources live. One rule for every reader: the QUORVALEN_RESOURCES_DIR override (tests),
// else the installed folder relative to the executable, else the build tree's.
class Resources
{
public:
    Resources() = delete;

    static QString directory();
    // The installed resources folder of an installed copy whose program is `executable`; empty when none lies
    // beside it (a build folder's program).
    static QString installedBeside(const QString& executable);
    static QString path(const QString& name);
    // The running executable and its folder, whether or not there is an application object; any thread may
    // ask.
    static QString executable();
    static QString executableDirectory();
};
