#pragma once

#include "ProfileRow.h"
#include "Sectioning.h"
#include "TargetRow.h"
#include "TestApps.h"
#include "TypeListRow.h"

#include <QString>
#include <QStringList>

// Rows as the model builds them, made in a line, and sections written as compact text for listings.
namespace ListFixtures {

inline AppRef app(const QString& name)
{
    return TestApps::app(name);
}

inline QList<AppRef> apps(const QStringList& names)
{
    QList<AppRef> made;
    for (const QString& name : names)
        made.append(TestApps::app(name));
    return made;
}

inline TypeRef declaredType(const QString& identifier, const QStringList& extensions = {})
{
    return TypeRef{identifier, true, {}, extensions};
}

inline TypeRef dynamicType(const QString& extension)
{
    return TypeRef{QStringLiteral("application/x-extension-") + extension, false, {}, {extension}};
}

// An extension row of a content type; `sharedWith` is the type's other extensions.
inline TargetRow extRow(const QString& extension, const std::optional<TypeRef>& type,
                        const QStringList& sharedWith = {})
{
    TargetRow row(Target::ext(extension));
    row.resolved = ResolvedTarget{Target::ext(extension), type, {}};
    row.sharedWith = sharedWith;
    return row;
}

inline TargetRow schemeRow(const QString& scheme)
{
    TargetRow row(Target::scheme(scheme));
    row.resolved = ResolvedTarget::scheme(scheme);
    return row;
}

// An extension without any content type here.
inline TargetRow unresolvedRow(const QString& extension)
{
    return TargetRow(Target::ext(extension));
}

inline TargetRow openedBy(TargetRow row, const QString& appName)
{
    row.handler = app(appName);
    return row;
}

inline ProfileRow entryRow(const QString& extension, const std::optional<TypeRef>& type,
                           const QStringList& sharedWith = {})
{
    ProfileRow row(Target::ext(extension));
    row.resolved = ResolvedTarget{Target::ext(extension), type, {}};
    row.sharedWith = sharedWith;
    return row;
}

inline ProfileRow entrySchemeRow(const QString& scheme)
{
    ProfileRow row(Target::scheme(scheme));
    row.resolved = ResolvedTarget::scheme(scheme);
    return row;
}

inline ProfileRow recording(ProfileRow row, const QString& appName, bool installed = true)
{
    row.runnerName = appName;
    if (installed)
        row.runner = app(appName);
    return row;
}

inline Runner runner(const QString& name)
{
    return Runner(app(name));
}

// One line per section, "key | title", then one indented line per item, its rows' keys joined by " + ".
template<class Row>
QString dump(const Sectioning::Sections<Row>& sections)
{
    QStringList lines;
    for (const auto& section : sections) {
        lines.append(section.id() + QStringLiteral(" | ") + section.heading.title());
        for (const Merged<Row>& item : section.items) {
            QStringList keys;
            for (const Row& row : item.rows)
                keys.append(row.target.key());
            lines.append(QStringLiteral("  ") + keys.join(QStringLiteral(" + ")));
        }
    }
    return lines.join(u'\n');
}

} // namespace ListFixtures
