/*
 * Settles on one content type for an extension and keeps the database's other candidates as
 * alternates. Text is normalized first, then the database gives its candidates and its own
 * preference, and preferredType chooses among them by fixed rules. Results a caller wants to reuse
 * are held under a mutex, stamped with the database's generation, and shared by copies of the
 * resolver.
 */
#include "UTIResolver.h"

#include "Text.h"

#include <QSet>

#include <algorithm>

namespace {

// The pointer leads into the list passed in, so it is good only while that list lives unchanged.
// The first match in list order wins.
const TypeRef* firstWithIdentifier(const QList<TypeRef>& types, const QString& identifier)
{
    const auto it = std::ranges::find_if(types, [&](const TypeRef& t) { return t.identifier == identifier; });
    return it == types.end() ? nullptr : &*it;
}

const TypeRef* firstConforming(const QList<TypeRef>& types, const QString& identifier)
{
    const auto it = std::ranges::find_if(types, [&](const TypeRef& t) { return t.conforms(identifier); });
    return it == types.end() ? nullptr : &*it;
}

} // namespace

UTIResolver::UTIResolver(std::shared_ptr<const TypeResolving> types)
    : m_types(std::move(types))
{}

const QHash<QString, QString>& UTIResolver::overrides()
{
    // Built once; a function-local static is initialised safely when several threads arrive together.
    static const QHash<QString, QString> table{
        {QStringLiteral("ts"), QStringLiteral("com.microsoft.typescript")},
        {QStringLiteral("tsx"), QStringLiteral("com.microsoft.typescript")},
    };
    return table;
}

// Each direction needs its own row: lookups go from key to value only, and the companions of a
// companion are not followed.
const QHash<QString, QStringList>& UTIResolver::companions()
{
    static const QHash<QString, QStringList> table{
        {QStringLiteral("html"), {QStringLiteral("htm")}},
        {QStringLiteral("htm"), {QStringLiteral("html")}},
    };
    return table;
}

// " *.TS " becomes "*.ts", then "ts". Inner dots stay, so ".tar.gz" gives "tar.gz".
QString UTIResolver::normalize(const QString& text)
{
    const QString lowered = Text::trimmedOf(text, [](QChar c) { return c == u' ' || c == u'\t'; }).toLower();
    return Text::trimmedOf(lowered, [](QChar c) { return c == u'.' || c == u'*'; });
}

std::optional<ResolvedTarget> UTIResolver::resolve(const QString& text) const
{
    const QString extension = normalize(text);
    const QList<TypeRef> candidates = m_types->typesForExtension(extension);
    const std::optional<TypeRef> machine = m_types->preferredTypeForExtension(extension);
    const std::optional<TypeRef> chosen = preferredType(extension, candidates, machine);
    if (!chosen)
        return std::nullopt;
    QList<TypeRef> alternates;
    for (const TypeRef& candidate : candidates) {
        // Whole values are compared, not identifiers. This drops the chosen type because
        // preferredType returns it as it stands among the candidates, never the database's
        // separate answer.
        if (candidate != *chosen)
            alternates.append(candidate);
    }
    return ResolvedTarget::ext(extension, *chosen, alternates);
}

UTIResolver::Resolutions UTIResolver::keptResolutions() const
{
    const std::optional<quint64> now = m_types->generation();
    if (!now)
        return {};
    std::lock_guard lock(m_kept->mutex);
    // An empty result still carries the current generation, so a caller can fill it and hand it
    // back. Should the types change meanwhile, the old stamp no longer matches and the next read
    // starts empty.
    if (m_kept->resolutions.generation != now)
        return {now, {}};
    return m_kept->resolutions;
}

void UTIResolver::keepResolutions(Resolutions resolutions) const
{
    if (!resolutions.generation)
        return;
    std::lock_guard lock(m_kept->mutex);
    // Replaces everything kept before rather than merging, so entries missing from the new set are
    // gone.
    m_kept->resolutions = std::move(resolutions);
}

std::optional<ResolvedTarget> UTIResolver::resolve(const Target& target) const
{
    if (target.isScheme())
        return ResolvedTarget::scheme(target.text());
    return resolve(target.text());
}

QList<ResolvedTarget> UTIResolver::resolve(const QList<Target>& targets) const
{
    QList<ResolvedTarget> out;
    for (const Target& target : targets) {
        if (auto resolved = resolve(target))
            out.append(std::move(*resolved));
    }
    return out;
}

QList<TypeRef> UTIResolver::typesFor(const QString& extension) const
{
    return m_types->typesForExtension(normalize(extension));
}

std::optional<TypeRef> UTIResolver::type(const QString& identifier) const
{
    return m_types->type(identifier);
}

std::optional<TypeRef> UTIResolver::contentType(const QUrl& file) const
{
    if (auto reported = m_types->contentType(file))
        return reported;
    if (auto resolved = resolve(pathExtension(file)))
        return resolved->type;
    return std::nullopt;
}

QString UTIResolver::pathExtension(const QUrl& file)
{
    // Plain text work: the router asks this for every file of a batch, and the name is all that counts.
    const QString path = file.path();
    const QStringView name = QStringView(path).mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    // The index counts within the name: -1 means no dot and 0 a leading one, both giving no
    // extension. "a.tar.gz" gives "gz", and "name." gives an empty text.
    return dot > 0 ? name.mid(dot + 1).toString() : QString();
}

// Each companion comes right after the extension that brought it, and repeats are dropped: "htm",
// "css", "html" becomes "htm", "html", "css".
QStringList UTIResolver::withCompanions(const QStringList& extensions)
{
    QStringList out;
    QSet<QString> seen;
    const auto add = [&](const QString& extension) {
        if (!seen.contains(extension)) {
            seen.insert(extension);
            out.append(extension);
        }
    };
    for (const QString& extension : extensions) {
        add(extension);
        for (const QString& companion : companions().value(extension))
            add(companion);
    }
    return out;
}

QList<Target> UTIResolver::withCompanions(const QList<Target>& targets)
{
    QList<Target> out;
    QSet<Target> seen;
    const auto add = [&](const Target& target) {
        if (!seen.contains(target)) {
            seen.insert(target);
            out.append(target);
        }
    };
    for (const Target& target : targets) {
        add(target);
        // A scheme may be spelled like an extension, but companions belong to extensions only.
        if (target.isScheme())
            continue;
        for (const QString& companion : companions().value(target.text()))
            add(Target::ext(companion));
    }
    return out;
}

QStringList UTIResolver::split(const QString& text)
{
    QStringList out;
    QString piece;
    const auto flush = [&] {
        const QString lowered = piece.toLower();
        if (!lowered.isEmpty())
            out.append(lowered);
        piece.clear();
    };
    for (const QChar c : text) {
        if (c == u',' || c == u' ' || c == u'.')
            flush();
        else
            piece.append(c);
    }
    // The last piece has no separator after it and would be lost without this. Empty pieces are
    // dropped, so "TS, .tsx" gives "ts" and "tsx".
    flush();
    return out;
}

std::optional<TypeRef> UTIResolver::preferredType(const QString& ext, const QList<TypeRef>& candidates,
                                                  const std::optional<TypeRef>& machine)
{
    // An override counts only when the database offers that type among the candidates; otherwise
    // the rules below decide. The keys are lowercase without a dot, so the extension must arrive
    // normalized.
    if (const auto row = overrides().constFind(ext); row != overrides().constEnd()) {
        if (const TypeRef* chosen = firstWithIdentifier(candidates, *row))
            return *chosen;
    }
    if (machine && machine->isDeclared) {
        if (const TypeRef* chosen = firstWithIdentifier(candidates, machine->identifier))
            return *chosen;
    }
    QList<TypeRef> declared;
    std::ranges::copy_if(candidates, std::back_inserter(declared),
                         [](const TypeRef& t) { return t.isDeclared; });
    // With nothing but dynamic types, the first one serves; no candidates at all is the only way
    // to get none.
    if (declared.isEmpty())
        return candidates.isEmpty() ? std::nullopt : std::optional<TypeRef>(candidates.first());
    // All declared types are tried for source code before any is tried for text, so a source type
    // listed second beats a plain text type listed first.
    if (const TypeRef* chosen = firstConforming(declared, TypeRef::sourceCode))
        return *chosen;
    if (const TypeRef* chosen = firstConforming(declared, TypeRef::text))
        return *chosen;
    return declared.first();
}
