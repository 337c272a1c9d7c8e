#pragma once

#include <QString>

#include <optional>
#include <vector>

// Finds Quorvalen's resource bundle, the folder "Quorvalen_Quorvalen.bundle" that holds the text tables.
class BundleFinder
{
public:
    BundleFinder() = delete;

    static QString bundleName();

    // The folders to look in, in order: the installation's resources folder, the resources folder beside
    // this library (the build tree's, when running uninstalled), and the executable's own folder. The first
    // two are absent when they do not exist.
    static std::vector<std::optional<QString>> candidates();

    // The bundle in the first candidate that holds one; absent candidates are skipped.
    static std::optional<QString> locate(const std::vector<std::optional<QString>>& candidates);

    // As locate(), but Quorvalen cannot show a single text without the bundle: no bundle stops the process.
    static QString locateOrStop(const std::vector<std::optional<QString>>& candidates);
};
