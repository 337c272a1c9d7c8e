#pragma once

#include "TypeResolving.h"

#include <QHash>
#include <QStringList>

#include <atomic>

// A type database given as tables, for tests that need no MIME database. Fill it before use; reads are then
// safe from any thread. Counts the extension and file questions it is asked.
class InMemoryTypes final : public TypeResolving
{
public:
    // Declares a type with its extensions, in order; an extension lists its types in the order they were
    // added.
    TypeRef add(const QString& identifier, const QStringList& extensions, bool declared = true,
                const QSet<QString>& supertypes = {})
    {
        const TypeRef type{identifier, declared, supertypes, extensions};
        m_types.insert(identifier, type);
        for (const QString& extension : extensions)
            m_byExtension[extension].append(type);
        return type;
    }
    // Declares a type that inherits from others, given nearest first as the database lists them; it conforms
    // to each of them.
    TypeRef addSubtype(const QString& identifier, const QStringList& extensions, const QStringList& ancestors)
    {
        m_ancestors.insert(identifier, ancestors);
        return add(identifier, extensions, true, QSet<QString>(ancestors.cbegin(), ancestors.cend()));
    }
    // The desktop's own preference for an extension.
    void prefer(const QString& extension, const QString& identifier)
    {
        m_preferred.insert(extension, identifier);
    }
    // What the desktop reports for an existing file, by its local path.
    void setFileType(const QString& path, const QString& identifier) { m_byFile.insert(path, identifier); }

    QList<TypeRef> typesForExtension(const QString& extension) const override
    {
        ++extensionQueries;
        return m_byExtension.value(extension);
    }
    std::optional<TypeRef> type(const QString& identifier) const override { return find(identifier); }
    std::optional<TypeRef> preferredTypeForExtension(const QString& extension) const override
    {
        return find(m_preferred.value(extension));
    }
    std::optional<TypeRef> contentType(const QUrl& file) const override
    {
        ++fileQueries;
        return find(m_byFile.value(file.toLocalFile()));
    }

    QStringList ancestors(const QString& identifier) const override { return m_ancestors.value(identifier); }

    std::optional<quint64> generation() const override
    {
        return answersGeneration ? std::optional(answersGeneration.load()) : std::nullopt;
    }
    bool isLoaded() const override { return loaded; }
    void load() const override { loaded = true; }

    // Whether the types are there before a first load; a read that finds them missing loads them itself.
    mutable std::atomic_bool loaded{true};
    mutable std::atomic_int extensionQueries{0};
    mutable std::atomic_int fileQueries{0};
    // What generation() tells: 0 for none, as a database that cannot tell when its answers change.
    std::atomic<quint64> answersGeneration{0};

private:
    std::optional<TypeRef> find(const QString& identifier) const
    {
        const auto it = m_types.constFind(identifier);
        if (it == m_types.constEnd())
            return std::nullopt;
        return *it;
    }

    QHash<QString, TypeRef> m_types;
    QHash<QString, QList<TypeRef>> m_byExtension;
    QHash<QString, QString> m_preferred;
    QHash<QString, QString> m_byFile;
    QHash<QString, QStringList> m_ancestors;
};
