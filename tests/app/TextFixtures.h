#pragma once

#include "BundleFinder.h"
#include "ResourceBundle.h"

#include <QDir>
#include <QFile>
#include <QLocale>

// Helpers shared by the text tests: resource bundles written on the spot, and the user's language for a
// scope.

// Writes (or rewrites) the table of one language into a resource bundle folder.
inline void writeTextTable(const QString& bundle, const QString& language, const QByteArray& content)
{
    const QString folder = QDir(bundle).filePath(language + QStringLiteral(".lproj"));
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(ResourceBundle::tableFileName()));
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write a fixture table");
    file.write(content);
}

// Makes "Quorvalen_Quorvalen.bundle" in `folder` with the given tables by language; returns its path.
inline QString writeTextBundle(const QString& folder, const QHash<QString, QByteArray>& tables)
{
    const QString bundle = QDir(folder).filePath(BundleFinder::bundleName());
    QDir().mkpath(bundle);
    for (auto it = tables.begin(); it != tables.end(); ++it)
        writeTextTable(bundle, it.key(), it.value());
    return bundle;
}

class LocaleScope
{
public:
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(m_previous); }
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;

private:
    QLocale m_previous = QLocale();
};
