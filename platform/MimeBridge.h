#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// Content type identifiers are MIME names, except the few type identifiers Quorvalen's own logic names,
// which stand for their MIME types. The identifiers are keys in stored files, so this bridge is frozen:
// changing it means migrating stored keys.
class MimeBridge
{
public:
    // `typeScriptMime` is the database's TypeScript type, empty when it has none.
    explicit MimeBridge(QString typeScriptMime = {});
    // The bridge for the system's MIME database as it is now.
    static MimeBridge current();

    // The MIME name an identifier stands for; empty for abstract types and for a TypeScript identifier the
    // database cannot back.
    QString mimeName(const QString& identifier) const;
    QString identifier(const QString& mimeName) const;
    const QString& typeScriptMime() const { return m_typeScriptMime; }

    // The MIME name the desktop keeps a URL scheme's handlers under.
    static QString schemeType(const QString& scheme);
    static inline const QString schemePrefix = QStringLiteral("x-scheme-handler/");

    // Names of abstract types that other types conform to; never content types of their own.
    static const QSet<QString>& abstractTypes();
    // The MIME types (and their descendants) that conform to public.source-code.
    static const QSet<QString>& sourceCodeMimeTypes();
    // Names a database may give its TypeScript type, in the order tried.
    static const QStringList& typeScriptCandidates();

    static inline const QString item = QStringLiteral("public.item");
    static inline const QString data = QStringLiteral("public.data");
    static inline const QString html = QStringLiteral("public.html");
    static inline const QString xhtml = QStringLiteral("public.xhtml");
    static inline const QString w3Xhtml = QStringLiteral("org.w3.xhtml");
    static inline const QString typeScript = QStringLiteral("com.microsoft.typescript");

private:
    QString m_typeScriptMime;
};
