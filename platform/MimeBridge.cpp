/*
 * Translates between the identifiers kept as keys and the MIME names the desktop uses, passing
 * through whatever has no special name. The TypeScript name is the one part that depends on the
 * system: current() picks it from the MIME database, and both directions of the translation then
 * read it. The rest is fixed tables, built on first use and shared by all bridges.
 */
#include "MimeBridge.h"

#include "TypeRef.h"

#include <QMimeDatabase>

MimeBridge::MimeBridge(QString typeScriptMime)
    : m_typeScriptMime(std::move(typeScriptMime))
{}

MimeBridge MimeBridge::current()
{
    const QMimeDatabase database;
    for (const QString& candidate : typeScriptCandidates()) {
        const QMimeType type = database.mimeTypeForName(candidate);
        // The database also answers to aliases, so the name kept is the one it gives the type,
        // which may differ from the candidate asked for.
        if (type.isValid())
            return MimeBridge(type.name());
    }
    // With an empty name, the TypeScript identifier maps to nothing and no MIME name maps to it.
    return MimeBridge();
}

QString MimeBridge::mimeName(const QString& identifier) const
{
    if (identifier == html)
        return QStringLiteral("text/html");
    // Two identifiers share one MIME name, so the way back is not exact: org.w3.xhtml becomes
    // application/xhtml+xml, which identifier() returns as public.xhtml.
    if (identifier == xhtml || identifier == w3Xhtml)
        return QStringLiteral("application/xhtml+xml");
    if (identifier == typeScript)
        return m_typeScriptMime;
    // Without this check, public.item would fall through and be returned as if it were a MIME
    // name.
    if (abstractTypes().contains(identifier))
        return {};
    return identifier;
}

QString MimeBridge::identifier(const QString& mimeName) const
{
    if (mimeName == QLatin1String("text/html"))
        return html;
    if (mimeName == QLatin1String("application/xhtml+xml"))
        return xhtml;
    // The emptiness test keeps an empty MIME name from matching an unset TypeScript name.
    if (!m_typeScriptMime.isEmpty() && mimeName == m_typeScriptMime)
        return typeScript;
    return mimeName;
}

QString MimeBridge::schemeType(const QString& scheme)
{
    // Schemes are case-insensitive; the desktop keeps them in lower case.
    return schemePrefix + scheme.toLower();
}

const QSet<QString>& MimeBridge::abstractTypes()
{
    static const QSet<QString> names{item, data, TypeRef::text, TypeRef::sourceCode};
    return names;
}

const QStringList& MimeBridge::typeScriptCandidates()
{
    // Order decides: where the database knows both the second and the fourth, current() settles on
    // the second.
    static const QStringList names{
        QStringLiteral("application/x-typescript"), QStringLiteral("text/x-typescript"),
        QStringLiteral("application/typescript"), QStringLiteral("text/typescript")};
    return names;
}

const QSet<QString>& MimeBridge::sourceCodeMimeTypes()
{
    static const QSet<QString> names = [] {
        QSet<QString> out{
            QStringLiteral("text/x-csrc"),
            QStringLiteral("text/x-chdr"),
            QStringLiteral("text/x-c++src"),
            QStringLiteral("text/x-c++hdr"),
            QStringLiteral("text/x-objcsrc"),
            QStringLiteral("text/x-objc++src"),
            QStringLiteral("text/x-python"),
            QStringLiteral("text/x-python3"),
            QStringLiteral("application/x-shellscript"),
            QStringLiteral("application/x-csh"),
            QStringLiteral("application/javascript"),
            QStringLiteral("application/ecmascript"),
            QStringLiteral("text/jsx"),
            QStringLiteral("text/x-java"),
            QStringLiteral("text/rust"),
            QStringLiteral("text/x-rust"),
            QStringLiteral("text/x-go"),
            QStringLiteral("text/x-csharp"),
            QStringLiteral("application/x-ruby"),
            QStringLiteral("application/x-perl"),
            QStringLiteral("application/x-php"),
            QStringLiteral("text/x-lua"),
            QStringLiteral("text/x-kotlin"),
            QStringLiteral("text/x-scala"),
            QStringLiteral("text/x-swift"),
            QStringLiteral("text/x-haskell"),
            QStringLiteral("text/x-ocaml"),
            QStringLiteral("text/x-dart"),
            QStringLiteral("text/x-elixir"),
            QStringLiteral("text/x-erlang"),
            QStringLiteral("text/x-groovy"),
            QStringLiteral("text/x-vala"),
            QStringLiteral("text/x-pascal"),
            QStringLiteral("text/x-fortran"),
            QStringLiteral("text/tcl"),
        };
        // Every candidate goes in, since this set is shared and cannot know which one a bridge
        // chose.
        for (const QString& name : typeScriptCandidates())
            out.insert(name);
        return out;
    }();
    return names;
}
