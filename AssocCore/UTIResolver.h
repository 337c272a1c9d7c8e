#pragma once

#include "ResolvedTarget.h"
#include "Target.h"
#include "TypeResolving.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <mutex>
#include <optional>

// Decides which content type Quorvalen treats as an extension's type, and which of the desktop's other
// candidates stay alternates. Safe to share between threads; copies share what they keep.
class UTIResolver
{
public:
    // What texts resolved to (none: no type at all), while the types answered as at `generation`.
    struct Resolutions
    {
        std::optional<quint64> generation;
        QHash<QString, std::optional<ResolvedTarget>> byText;
    };

    explicit UTIResolver(std::shared_ptr<const TypeResolving> types);

    const TypeResolving& types() const { return *m_types; }
    std::shared_ptr<const TypeResolving> typesShared() const { return m_types; }

    // Extensions whose type Quorvalen names itself, whatever the desktop prefers.
    static const QHash<QString, QString>& overrides();
    // Extensions that go together: whatever is done to one is done to the other.
    static const QHash<QString, QStringList>& companions();

    // Spaces and tabs trimmed, lowercased, then "." and "*" trimmed from both ends.
    static QString normalize(const QString& text);

    // None only when the desktop has no candidate type at all.
    std::optional<ResolvedTarget> resolve(const QString& extension) const;
    // A scheme resolves to itself without asking the desktop anything.
    std::optional<ResolvedTarget> resolve(const Target& target) const;
    QList<ResolvedTarget> resolve(const QList<Target>& targets) const;
    // The resolutions last kept, for a read that comes back to the same texts: empty when the types may
    // have changed since, or cannot tell.
    Resolutions keptResolutions() const;
    void keepResolutions(Resolutions resolutions) const;

    QList<TypeRef> typesFor(const QString& extension) const;
    std::optional<TypeRef> type(const QString& identifier) const;
    // The desktop's answer for the file, else the type its extension resolves to.
    std::optional<TypeRef> contentType(const QUrl& file) const;
    // The text after the last "." of the file name, case kept; a leading dot alone (".profile") names no
    // extension.
    static QString pathExtension(const QUrl& file);

    static QStringList withCompanions(const QStringList& extensions);
    static QList<Target> withCompanions(const QList<Target>& targets);
    // Typed text cut at ",", " " and "." into lowercased pieces.
    static QStringList split(const QString& text);

    static std::optional<TypeRef> preferredType(const QString& ext, const QList<TypeRef>& candidates,
                                                const std::optional<TypeRef>& machine);

private:
    struct Kept
    {
        std::mutex mutex;
        Resolutions resolutions;
    };

    std::shared_ptr<const TypeResolving> m_types;
    std::shared_ptr<Kept> m_kept = std::make_shared<Kept>();
};
