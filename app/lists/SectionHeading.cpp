/*
 * Sorts a profile row under one heading, and gives each heading its identity key, shown title,
 * rank among sections and hash. Grouping code files a row under key(), then orders the sections by
 * orderClass() and, within a class, by title(). The kind and the payload must agree, because key()
 * and title() read the payload with std::get, which throws on a mismatch; the static makers in the
 * class keep the two in step.
 */
#include "SectionHeading.h"

#include "AppCopy.h"

SectionHeading SectionHeading::of(const ProfileRow& row)
{
    // The tests run in order of precedence: a browser-owned type goes under web links even when
    // its entry also asks or names an app.
    if (row.resolved && row.resolved->isBrowserOwned())
        return webLinks();
    if (!row.ask.isEmpty())
        return asks();
    // A held row never reaches the runner tests below, so without a route it is not set even if a
    // runner is recorded.
    if (row.isHeldByProxy)
        return row.routedTo ? app(*row.routedTo) : notSet();
    if (row.runner)
        return app(*row.runner);
    if (row.runnerName)
        return missing(*row.runnerName);
    return notSet();
}

QString SectionHeading::key() const
{
    switch (m_kind) {
    case Kind::App:
        // The prefixes keep the kinds apart: an app with identifier "x" gives "app:x", a missing
        // app named "x" gives "missing:x".
        return QStringLiteral("app:") + std::get<AppRef>(m_payload).bundleID;
    case Kind::Missing:
        return QStringLiteral("missing:") + std::get<QString>(m_payload);
    case Kind::Asks:
        return QStringLiteral("asks");
    case Kind::WebLinks:
        return QStringLiteral("webLinks");
    case Kind::NoApp:
        return QStringLiteral("noApp");
    case Kind::NotSet:
        return QStringLiteral("notSet");
    case Kind::Category:
        return QStringLiteral("category:") + std::get<FileGroup>(m_payload).id;
    case Kind::Unfiled:
        return QStringLiteral("unfiled");
    }
    Q_UNREACHABLE();
    return {};
}

QString SectionHeading::title() const
{
    switch (m_kind) {
    case Kind::App:
        return std::get<AppRef>(m_payload).name;
    case Kind::Missing:
        return std::get<QString>(m_payload);
    case Kind::Asks:
        return AppCopy::Sections::asks();
    case Kind::WebLinks:
        return AppCopy::Sections::webLinks();
    case Kind::NoApp:
        return AppCopy::Sections::noApp();
    case Kind::NotSet:
        return AppCopy::Sections::notSet();
    case Kind::Category:
        return std::get<FileGroup>(m_payload).name;
    case Kind::Unfiled:
        return AppCopy::Sections::unfiled();
    }
    Q_UNREACHABLE();
    return {};
}

int SectionHeading::orderClass() const
{
    switch (m_kind) {
    case Kind::App:
    case Kind::Category:
        return 0;
    case Kind::Missing:
        return 1;
    case Kind::Asks:
        return 2;
    case Kind::WebLinks:
        return 3;
    case Kind::NoApp:
    case Kind::NotSet:
    case Kind::Unfiled:
        return 4;
    }
    Q_UNREACHABLE();
    return 4;
}

size_t qHash(const SectionHeading& heading, size_t seed)
{
    // Headings without a payload, such as asks and web links, differ in their hash by the kind
    // alone.
    seed = qHashMulti(seed, static_cast<int>(heading.m_kind));
    if (const AppRef* app = heading.appRef())
        return qHash(*app, seed);
    if (const QString* name = heading.missingName())
        return qHash(*name, seed);
    if (const FileGroup* group = heading.group())
        return qHash(*group, seed);
    return seed;
}
