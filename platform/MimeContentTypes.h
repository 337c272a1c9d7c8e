#pragma once

#include "MimeBridge.h"
#include "ports/ContentTypeDatabase.h"

#include <QElapsedTimer>

#include <atomic>
#include <memory>
#include <mutex>

class MimeAncestors;
class QFileInfo;
class QMimeType;

// Content types from shared-mime-info through QMimeDatabase. Types for an extension come from one
// extension → types index per load of the database (every type with a "*.ext" glob, by glob weight), never
// from a walk over all types per question; until the index is built, a few extensions' types are read alone,
// as the index would list them. An extension that no type claims has the dynamic type
// "application/x-extension-<ext>", which the desktops use for it too.
class MimeContentTypes final : public ContentTypeDatabase
{
public:
    MimeContentTypes();
    ~MimeContentTypes() override;

    // The process's one instance, so every reader shares one index.
    static std::shared_ptr<const MimeContentTypes> shared();

    QList<TypeRef> typesWithExtension(const QString& extension) const override;
    std::optional<TypeRef> typeWithIdentifier(const QString& identifier) const override;
    std::optional<TypeRef> preferredTypeForExtension(const QString& extension) const override;
    std::optional<TypeRef> typeOfFile(const QString& path) const override;
    QStringList ancestorsOfType(const QString& identifier) const override;
    QHash<QString, QString> renamedTypes(const QStringList& storedNames) const override;
    // Loads now what typeOfFile() reads at its first question (the MIME database's own tables, not this
    // index), so a process that asks about a few files can have it done beside other work.
    static void prepareForFiles();
    // The types of one extension as typesWithExtension() lists them from the index, read from the folders'
    // globs2 files and the types they name, without the index; none where the folders cannot tell them alone
    // (a folder without its cache or its globs2).
    std::optional<QList<TypeRef>> typesWithExtensionAlone(const QString& extension) const;
    std::optional<quint64> generation() const override;
    void load() const override;
    bool isLoaded() const override;

    MimeBridge bridge() const;

    // The type the desktop reads by this name. Qt takes one step through the aliases for every name, also
    // where two names are each other's alias, and then answers with the other name; GLib keeps each of those
    // names a type of its own, with its own patterns and its own lines in the lists.
    static QMimeType mimeTypeNamed(const QString& name);
    // The type the desktop gives a file that Qt gives `type`: the name of the pattern or contents matched,
    // without Qt's step through the aliases.
    static QMimeType asTheDesktopNamesIt(const QMimeType& type);

    static inline const QString dynamicPrefix = QStringLiteral("application/x-extension-");
    // Letters, digits and "+-_." only: the extensions a dynamic type name (and a MIME package) can carry.
    static bool isValidDynamicExtension(const QString& extension);
    static TypeRef dynamicType(const QString& extension);

private:
    struct Index;
    std::shared_ptr<const Index> index() const;
    TypeRef typeRef(const Index& index, const QMimeType& type) const;
    // The type an identifier names, its entry made as `index` makes its entries.
    std::optional<TypeRef> identified(const Index& index, const QString& identifier) const;
    static TypeRef describe(const Index& index, const QMimeType& type, QStringList suffixes,
                            MimeAncestors& ancestors);

    // Whether some type of the database is its own ancestor, as Qt walks parents; asked of the database as it
    // is now and kept while it stays so, the folders looked at again as the index's are.
    bool parentsLoop() const;
    // The type QMimeDatabase gives the file, by name and contents.
    QMimeType mimeTypeOfFile(const QFileInfo& file) const;

    struct Loops;
    mutable std::mutex m_mutex;
    mutable std::shared_ptr<const Index> m_index;
    mutable std::shared_ptr<const Loops> m_loops;
    mutable QElapsedTimer m_lastLoopsCheck;
    mutable QElapsedTimer m_lastCheck;
    mutable quint64 m_builds = 0;
    mutable std::atomic<int> m_answeredAlone = 0;
};
