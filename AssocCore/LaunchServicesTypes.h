#pragma once

#include "TypeResolving.h"

#include <memory>

class ContentTypeDatabase;

// The type questions asked of the desktop's content-type database, each answer as a TypeRef.
class LaunchServicesTypes final : public TypeResolving
{
public:
    explicit LaunchServicesTypes(std::shared_ptr<const ContentTypeDatabase> database);

    QList<TypeRef> typesForExtension(const QString& extension) const override;
    std::optional<TypeRef> type(const QString& identifier) const override;
    // Only a type that is data (not a folder or other item) counts as preferred.
    std::optional<TypeRef> preferredTypeForExtension(const QString& extension) const override;
    std::optional<TypeRef> contentType(const QUrl& file) const override;
    QStringList ancestors(const QString& identifier) const override;
    std::optional<quint64> generation() const override;
    void load() const override;
    bool isLoaded() const override;

    static inline const QString data = QStringLiteral("public.data");

private:
    std::shared_ptr<const ContentTypeDatabase> m_database;
};
