#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A folder of text tables: one "<language>.lproj" folder per language, each holding the table file, or (for a
// language folder opened on its own) the table file at the top. Every text Quorvalen shows is read from one
// such bundle, module(), in the user's language.
class ResourceBundle
{
public:
    static QString tableFileName();

    // The bundle at a folder; none when the folder does not exist.
    static std::optional<ResourceBundle> open(const QString& path);

    // Quorvalen's resource bundle, found on first use (see BundleFinder) and kept for the whole run. No
    // bundle stops the process.
    static const ResourceBundle& module();
    // The English folder of module() opened as a bundle of its own, or null when there is none.
    static const ResourceBundle* english();

    QString path() const { return m_path; }

    // The path of "<name>.<type>" inside the bundle, when it exists.
    std::optional<QString> pathForResource(const QString& name, const QString& type) const;

    // The languages the bundle carries (the names of its ".lproj" folders), as they were when it was opened.
    QStringList localizations() const { return m_localizations; }

    // The language whose table is read for the user's languages (QLocale().uiLanguages(), in order): each
    // tag with its region ("pt-BR"), then its language alone ("pt"); then English. None when the bundle
    // carries none of these; its own top-level table is read then.
    std::optional<QString> preferredLocalization() const;

    // The text of a key in the user's language; the key itself when the table has no text for it.
    QString localizedString(const QString& key) const;

private:
    ResourceBundle(QString path, QStringList localizations)
        : m_path(std::move(path))
        , m_localizations(std::move(localizations))
    {}

    QString m_path;
    QStringList m_localizations;
};
