#pragma once

#include <QList>
#include <QString>

#include <optional>

// The release notes shipped with Quorvalen, in a small strict Markdown dialect:
//     ## 1.4.0 (2025-03-14)
//     ### Fix: Crash when opening an empty file
//     detail lines…
// Whatever does not fit is skipped; parsing never fails.
class Changelog
{
public:
    Changelog() = delete;

    enum class Kind
    {
        Fix,
        Improved,
        New
    };

    static QString rawValue(Kind kind);
    static std::optional<Kind> kindFromRawValue(const QString& raw);
    static QList<Kind> allKinds() { return {Kind::Fix, Kind::Improved, Kind::New}; }

    struct Change
    {
        Kind kind = Kind::Fix;
        QString title;
        // The detail lines joined with single spaces; empty when there are none.
        QString detail;
        bool operator==(const Change&) const = default;
    };

    struct Release
    {
        QString version;
        // The day as written (yyyy-mm-dd digits), not a date value: "2025-13-45" passes.
        QString date;
        QList<Change> changes;
        bool operator==(const Release&) const = default;
    };

    // The releases in file order; none for empty text or text without a valid release heading.
    static QList<Release> parse(const QString& text);
};
