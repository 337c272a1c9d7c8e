/*
 * Answers questions about content types by passing them to the content-type database, which also
 * does the loading; no answer is cached here. Two questions are narrowed on the way: a preferred
 * type must be data, and only local files are looked up.
 */
#include "LaunchServicesTypes.h"

#include "ports/ContentTypeDatabase.h"

LaunchServicesTypes::LaunchServicesTypes(std::shared_ptr<const ContentTypeDatabase> database)
    : m_database(std::move(database))
{}

QList<TypeRef> LaunchServicesTypes::typesForExtension(const QString& extension) const
{
    return m_database->typesWithExtension(extension);
}

std::optional<TypeRef> LaunchServicesTypes::type(const QString& identifier) const
{
    return m_database->typeWithIdentifier(identifier);
}

std::optional<TypeRef> LaunchServicesTypes::preferredTypeForExtension(const QString& extension) const
{
    auto preferred = m_database->preferredTypeForExtension(extension);
    // A preferred type that is not data gives the same empty answer as having none, so callers
    // cannot tell the two apart.
    if (!preferred || !preferred->conforms(data))
        return std::nullopt;
    return preferred;
}

std::optional<quint64> LaunchServicesTypes::generation() const
{
    return m_database->generation();
}

void LaunchServicesTypes::load() const
{
    m_database->load();
}

bool LaunchServicesTypes::isLoaded() const
{
    return m_database->isLoaded();
}

std::optional<TypeRef> LaunchServicesTypes::contentType(const QUrl& file) const
{
    if (!file.isLocalFile())
        return std::nullopt;
    return m_database->typeOfFile(file.toLocalFile());
}

QStringList LaunchServicesTypes::ancestors(const QString& identifier) const
{
    return m_database->ancestorsOfType(identifier);
}
