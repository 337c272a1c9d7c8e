#pragma once

#include "AppRef.h"
#include "FileGroup.h"
#include "ProfileRow.h"

#include <QString>

#include <variant>

// The heading of one section of a type list: the app that opens its types (or, on a profile page, an app the
// profile names that is not installed), the category that holds them, or one of the fixed headings.
class SectionHeading
{
public:
    // In declaration order; the order feeds the hash.
    enum class Kind
    {
        App,
        Missing,
        Asks,
        WebLinks,
        NoApp,
        NotSet,
        Category,
        Unfiled
    };

    static SectionHeading app(const AppRef& app) { return SectionHeading(Kind::App, app); }
    // An app a profile entry names that is not installed, by its recorded name.
    static SectionHeading missing(const QString& name) { return SectionHeading(Kind::Missing, name); }
    static SectionHeading asks() { return SectionHeading(Kind::Asks); }
    static SectionHeading webLinks() { return SectionHeading(Kind::WebLinks); }
    static SectionHeading noApp() { return SectionHeading(Kind::NoApp); }
    static SectionHeading notSet() { return SectionHeading(Kind::NotSet); }
    static SectionHeading category(const FileGroup& group) { return SectionHeading(Kind::Category, group); }
    static SectionHeading unfiled() { return SectionHeading(Kind::Unfiled); }

    // The heading a profile entry's row falls under: web links, asks, the route's app (or not set) when the
    // entry names Quorvalen, its installed app, its missing app, or not set.
    static SectionHeading of(const ProfileRow& row);

    Kind kind() const { return m_kind; }
    // The payload of an app heading, a missing app's name, a category heading's group.
    const AppRef* appRef() const { return std::get_if<AppRef>(&m_payload); }
    const QString* missingName() const { return std::get_if<QString>(&m_payload); }
    const FileGroup* group() const { return std::get_if<FileGroup>(&m_payload); }

    // The section's identity: rows whose headings share a key share a section, even when the headings
    // differ (two apps with one identifier and different names).
    QString key() const;
    // What the section header shows; also the sort key within an order class.
    QString title() const;
    // Sections sort by this first: apps and categories, missing apps, asks, web links, the rest.
    int orderClass() const;

    // Same kind and equal payloads, every field compared.
    bool operator==(const SectionHeading&) const = default;

private:
    using Payload = std::variant<std::monostate, AppRef, QString, FileGroup>;

    explicit SectionHeading(Kind kind, Payload payload = {})
        : m_kind(kind)
        , m_payload(std::move(payload))
    {}

    Kind m_kind;
    Payload m_payload;

    friend size_t qHash(const SectionHeading& heading, size_t seed);
};

size_t qHash(const SectionHeading& heading, size_t seed = 0);
