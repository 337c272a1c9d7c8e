#pragma once

#include "ports/ContentTypeDatabase.h"

#include <QHash>
#include <QList>
#include <QUrl>

#include <memory>

// The content types for one forward. The type of each file of the batch is read ahead, on the thread that
// loads the database's tables, so the plan finds it read; every other question goes to the database.
class FileTypesReadAhead final : public ContentTypeDatabase
{
public:
    explicit FileTypesReadAhead(std::shared_ptr<const ContentTypeDatabase> database);

    // Reads the type of each local file. Called once, on any thread, before any question is asked: whoever
    // asks waits for it to return first.
    void readAhead(const QList<QUrl>& urls);

    QList<TypeRef> typesWithExtension(const QString& extension) const override;
    std::optional<TypeRef> typeWithIdentifier(const QString& identifier) const override;
    std::optional<TypeRef> preferredTypeForExtension(const QString& extension) const override;
    std::optional<TypeRef> typeOfFile(const QString& path) const override;
    QStringList ancestorsOfType(const QString& identifier) const override;
    std::optional<quint64> generation() const override;
    void load() const override;
    bool isLoaded() const override;

private:
    std::shared_ptr<const ContentTypeDatabase> m_database;
    QHash<QString, std::optional<TypeRef>> m_files;
};
