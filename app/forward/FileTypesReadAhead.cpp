/*
 * Wraps a content type database and answers typeOfFile from a hash filled by readAhead, passing
 * the other questions straight on. The hash has no lock, so filling it must be over before another
 * thread asks.
 */
#include "FileTypesReadAhead.h"

FileTypesReadAhead::FileTypesReadAhead(std::shared_ptr<const ContentTypeDatabase> database)
    : m_database(std::move(database))
{}

void FileTypesReadAhead::readAhead(const QList<QUrl>& urls)
{
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        // A path that occurs twice in the batch is read once. A file without a type is stored too,
        // as an empty optional, so it is not looked up again.
        if (!m_files.contains(path))
            m_files.insert(path, m_database->typeOfFile(path));
    }
}

QList<TypeRef> FileTypesReadAhead::typesWithExtension(const QString& extension) const
{
    return m_database->typesWithExtension(extension);
}

std::optional<TypeRef> FileTypesReadAhead::typeWithIdentifier(const QString& identifier) const
{
    return m_database->typeWithIdentifier(identifier);
}

std::optional<TypeRef> FileTypesReadAhead::preferredTypeForExtension(const QString& extension) const
{
    return m_database->preferredTypeForExtension(extension);
}

std::optional<TypeRef> FileTypesReadAhead::typeOfFile(const QString& path) const
{
    // Paths are matched exactly as toLocalFile spelled them; one that was not read ahead falls
    // through to the database.
    if (const auto read = m_files.constFind(path); read != m_files.constEnd())
        return *read;
    return m_database->typeOfFile(path);
}

QStringList FileTypesReadAhead::ancestorsOfType(const QString& identifier) const
{
    return m_database->ancestorsOfType(identifier);
}

std::optional<quint64> FileTypesReadAhead::generation() const
{
    return m_database->generation();
}

void FileTypesReadAhead::load() const
{
    m_database->load();
}

bool FileTypesReadAhead::isLoaded() const
{
    return m_database->isLoaded();
}
