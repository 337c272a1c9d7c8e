#pragma once

#include "Association.h"
#include "ListLines.h"
#include "NotWritten.h"
#include "RestoredLines.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <expected>
#include <memory>
#include <optional>

// Why lines could not be put back: the desktop's own sentence. `forGood` when they never can be, because the
// record names what is not the type's own or what no list here may hold.
struct LinesNotRestored
{
    QString sentence;
    bool forGood = false;
};

inline LinesNotRestored notRestoredHere(const ListLines& lines)
{
    return {QStringLiteral("The lists naming %1 cannot be put back here.").arg(lines.key), true};
}

// The desktop's database of default handlers, as the registry and the writer use it. Applications are named
// by the location of their bundle (a desktop entry's file URL on Linux). Reads are safe from any thread; the
// writes and the launch block and are called off the GUI thread.
class HandlerDatabase
{
public:
    virtual ~HandlerDatabase() = default;

    // The desktop's own name for a content type identifier; none when it knows no such type.
    virtual std::optional<QString> systemType(const QString& identifier) const = 0;

    virtual std::optional<QUrl> defaultApplicationForType(const QString& systemType) const = 0;
    // In the desktop's order.
    virtual QList<QUrl> applicationsForType(const QString& systemType) const = 0;
    // The default the desktop would answer for the type if no list named the application at the location:
    // the system's or the desktop's own default, or the user's other lines. None when no other application
    // would be, or where the desktop cannot tell.
    virtual std::optional<QUrl> defaultApplicationForTypeWithout(const QString& systemType,
                                                                 const QUrl& location) const
    {
        (void)systemType;
        (void)location;
        return std::nullopt;
    }
    virtual std::optional<QUrl> defaultApplicationForURL(const QUrl& url) const = 0;
    virtual QList<QUrl> applicationsForURL(const QUrl& url) const = 0;
    virtual std::optional<QUrl> applicationLocation(const QString& bundleID) const = 0;

    // The bundle identifier of the application at a location; none when nothing installed is there.
    virtual std::optional<QString> bundleIdentifier(const QUrl& location) const = 0;
    // Whether anything, file or folder, exists at the path.
    virtual bool exists(const QString& path) const = 0;
    // A number that stays the same for as long as bundleIdentifier() answers as before for every location
    // this database has named; none when the database cannot tell, and every location must be asked again.
    virtual std::optional<quint64> applicationsGeneration() const { return std::nullopt; }
    // See HandlerRegistry::holdStill().
    virtual std::shared_ptr<void> holdStill() const { return {}; }

    // Makes the application at the location the default; fails with the desktop's own sentence, which says
    // when some of the lists were changed all the same. Returns once the desktop reports the new state, or
    // after a short bound when it does not follow.
    virtual std::expected<void, NotWritten> setDefaultApplicationForType(const QUrl& location,
                                                                         const QString& systemType) = 0;
    virtual std::expected<void, NotWritten> setDefaultApplicationForScheme(const QUrl& location,
                                                                           const QString& scheme) = 0;
    // Takes the application at the location out of the user's own handler settings: no default of the user's
    // names it and no association of the user's lists it as added. Fails as a write of a default does.
    virtual std::expected<void, NotWritten> removeApplication(const QUrl& location) = 0;

    // The lines of the user's own lists that name the type, or the URL's scheme, as a change about to be made
    // finds them; none where this desktop keeps no such lists or they cannot be read.
    virtual std::optional<ListLines> userLinesForType(const QString& systemType) const
    {
        (void)systemType;
        return std::nullopt;
    }
    virtual std::optional<ListLines> userLinesForURL(const QUrl& url) const
    {
        (void)url;
        return std::nullopt;
    }
    // The content types and schemes whose default, in the user's own lists, names the application at the
    // location, each once; none where this desktop keeps no such lists. Another app listed before it may
    // still be the default the desktop answers.
    virtual QList<Association> userDefaultsNaming(const QUrl& location) const
    {
        (void)location;
        return {};
    }
    // Undoes one change to those lines: what the change put in comes out and what it took out goes back,
    // while what other programs wrote since stays; the default it replaced comes back only where the user's
    // list still names one of `changedTo`, the desktop ids the change could have written (none: the lines go
    // back exactly as recorded). The lines must be the type's, or the URL scheme's, own. `undoneLater`: the
    // lines the same change recorded for its other types and schemes, whose own lines have not gone back yet:
    // what the change wrote for them still stands. Does not wait for the desktop to follow.
    virtual std::expected<LinesRestored, LinesNotRestored>
    restoreUserLinesForType(const ListLines& lines, const QString& systemType, const QStringList& changedTo,
                            PreviousDefault previous = PreviousDefault::WhereItStands,
                            const QList<ListLines>& undoneLater = {})
    {
        (void)systemType;
        (void)changedTo;
        (void)previous;
        (void)undoneLater;
        return std::unexpected(notRestoredHere(lines));
    }
    virtual std::expected<LinesRestored, LinesNotRestored>
    restoreUserLinesForURL(const ListLines& lines, const QUrl& url, const QStringList& changedTo,
                           PreviousDefault previous = PreviousDefault::WhereItStands,
                           const QList<ListLines>& undoneLater = {})
    {
        (void)url;
        (void)changedTo;
        (void)previous;
        (void)undoneLater;
        return std::unexpected(notRestoredHere(lines));
    }
    // Waits, like a write, for the desktop to report the application at the location as the default of the
    // lines' type; returns after a short bound when it does not.
    virtual void awaitDefault(const ListLines& lines, const QUrl& location) const
    {
        (void)lines;
        (void)location;
    }

    // Starts the application at the location with the files or links; never through a shell.
    virtual std::expected<void, QString> open(const QList<QUrl>& urls, const QUrl& location) = 0;

protected:
    HandlerDatabase() = default;
    HandlerDatabase(const HandlerDatabase&) = default;
    HandlerDatabase& operator=(const HandlerDatabase&) = default;
};
