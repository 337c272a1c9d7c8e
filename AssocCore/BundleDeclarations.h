#pragma once

#include <QStringList>

struct BundleInfo;
class UTIResolver;

// The content types one bundle declares it can open.
class BundleDeclarations
{
public:
    BundleDeclarations() = delete;

    // Declared content types in first-seen order, each once; a document type's extensions add every
    // candidate type of each extension at their place. A list holding anything but texts counts as missing.
    static QStringList types(const BundleInfo& bundle, const UTIResolver& resolver);
};
