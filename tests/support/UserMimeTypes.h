#pragma once

#include <QString>
#include <QStringList>

// Types the user declares in a MIME package of their own (`$XDG_DATA_HOME/mime/packages`), made part of the
// database with update-mime-database, as a person adds them. The database is outside input: these are the
// shapes that once ran Quorvalen's walks without end. Install them before the process first asks the
// database anything, since Qt and GLib keep what they read.
class UserMimeTypes
{
public:
    UserMimeTypes() = delete;

    // Writes one package (`name`.xml) holding the `<mime-type>` elements and updates the user's database, in
    // `dataHome` (default: the test home's data folder).
    static void install(const QString& name, const QByteArray& mimeTypes, const QString& dataHome = {});

    // Types whose parents lead back to themselves, of every length, directly and through an alias, and a type
    // that is its own alias.
    static void installLoops();
    // A chain of `count` types, each the parent of the one before: "application/x-qv-chain-0" (with the glob
    // "*.qvchain") has "application/x-qv-chain-1" as its parent, and so on; the last one's parent is
    // "text/plain".
    static void installChain(int count, const QString& dataHome = {});

    // Two types that are each other's alias, both declared, as the crypto types' package makes
    // application/pkcs12 and application/x-pkcs12: `right` claims "*.qvtwo" at weight 75, `left` at
    // weight 50. Beside them, two more that are each other's alias, each with an extension of its own:
    // `ownLeft` claims "*.qvl" and `ownRight` "*.qvr". Then a chain of three names, each a type with an
    // extension of its own: `chainFirst` ("*.qva") is an alias of `chainMiddle` ("*.qvb"), which is an
    // alias of `chainLast` ("*.qvc"); and a ring of three such names, each an alias of the next and the last
    // of the first: `ringFirst` ("*.qvx"), `ringMiddle` ("*.qvy"), `ringLast` ("*.qvz").
    static const QString left;
    static const QString right;
    static const QString ownLeft;
    static const QString ownRight;
    static const QString chainFirst;
    static const QString chainMiddle;
    static const QString chainLast;
    static const QString ringFirst;
    static const QString ringMiddle;
    static const QString ringLast;
    static void installTwoNames();
};
