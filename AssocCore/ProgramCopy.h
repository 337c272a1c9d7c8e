#pragma once

#include <QString>

// Where the running program came from, which says who removes it once Quorvalen has removed its own traces:
// the package manager for a Debian package, the user for a copy `make install` made (by the files it copied
// under its prefix) or for one run from the folder it was built in.
struct ProgramCopy
{
    enum class Kind
    {
        Packaged,
        Installed,
        Built,
    };

    Kind kind = Kind::Built;
    // The install prefix, or the build folder; empty for a package.
    QString folder;

    // The copy whose program is `executable` (a canonical path). Installed when Quorvalen's installed
    // resources lie beside it, as the resources are found; packaged when, besides, a file list of dpkg in
    // `packageLists` for a package named after the program names it; built otherwise, in the nearest folder
    // above the program that holds a CMake cache (else the program's own folder).
    static ProgramCopy of(const QString& executable, const QString& packageLists);
    // The running program's, looked up once, over dpkg's own lists.
    static const ProgramCopy& running();

    bool operator==(const ProgramCopy&) const = default;
};
