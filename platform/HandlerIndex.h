#pragma once

#include "AssociationList.h"
#include "DeclaredMimeTypes.h"
#include "DesktopEntryCache.h"
#include "FileStamp.h"
#include "FolderWatch.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// Default applications and candidate lists for MIME types (and "x-scheme-handler/<scheme>"), answered the
// way GIO answers them, from one read of the desktop: the desktop entries of the data folders, every
// mimeapps.list in its order of precedence, and every mimeinfo.cache. Before each answer it looks whether
// anything it read has changed (a queue of the kernel's change notes says whether to look, the stamps of
// the files and folders say what) and reads again only what did. Lists and entries are read with GLib's own
// key-file parser; aliases and parent types from the MIME database's own declarations.
//
// What it cannot read (a folder it may not list, a list it may not open) makes it answer "unanswered", so
// the caller asks GIO: it is never less right than GIO. Safe from any thread.
class HandlerIndex
{
public:
    // The folders the desktop reads, in precedence order, and the desktops whose own lists count.
    struct Folders
    {
        QList<QByteArray> configDirs; // the user's config folder first
        QList<QByteArray> dataDirs;   // the user's data folder first
        QList<QByteArray> desktops;   // lower-cased names from XDG_CURRENT_DESKTOP, in order

        // As GLib sees them in this process.
        static Folders fromEnvironment();
        friend bool operator==(const Folders&, const Folders&) = default;
    };

    struct Unanswered
    {};
    template<class T>
    using Answer = std::expected<T, Unanswered>;

    // How the index learns that it should look at its stamps: from the kernel's change notes, or by looking
    // before every answer (slower; what it falls back to where the kernel cannot watch).
    enum class ChangeNotes
    {
        kernel,
        none
    };

    explicit HandlerIndex(Folders folders = Folders::fromEnvironment(),
                          std::shared_ptr<DesktopEntryCache> entries = DesktopEntryCache::shared(),
                          ChangeNotes notes = ChangeNotes::kernel);
    ~HandlerIndex();
    HandlerIndex(const HandlerIndex&) = delete;
    HandlerIndex& operator=(const HandlerIndex&) = delete;

    // The desktop entry file of the default application, as g_app_info_get_default_for_type(type, FALSE).
    Answer<std::optional<QByteArray>> defaultFor(const QString& mimeType);
    // The default GIO would answer if no list named the application with the desktop id
    // ("org.example.App.desktop"): what the system's and the desktop's lists, and the user's other lines,
    // make of the type without it.
    Answer<std::optional<QByteArray>> defaultWithout(const QString& mimeType, const QByteArray& desktopId);
    // The desktop entry files of every application for the type, as g_app_info_get_all_for_type.
    Answer<QList<QByteArray>> allFor(const QString& mimeType);
    // The file of the installed, not hidden application with the desktop id ("org.example.App.desktop").
    Answer<std::optional<QByteArray>> installedEntry(const QByteArray& desktopId);
    // Whether the desktop entry file at the path is an installed, not hidden application.
    Answer<bool> isInstalledEntry(const QByteArray& path);

    // A number that changes whenever what isInstalledEntry() answers for a file the index has named may have
    // changed; none while the index cannot answer.
    std::optional<quint64> entriesGeneration();

    // Looks at the desktop now; then, while the value returned is held, this thread's questions take the
    // index as it is without looking for changes (one look per read of many answers, not one per answer):
    // they lag behind the desktop at most until it lets go. Our own writes still show at once.
    std::shared_ptr<void> holdStill();

    // Our own editor has just written: look at every stamp now rather than at the next change note.
    void noteWrite();

    // How often everything was read again, and how many answers were worked out rather than remembered;
    // for tests and benchmarks.
    qsizetype rebuilds() const;
    qsizetype answersWorkedOut() const;

private:
    struct Seen;
    struct ListFile;
    struct Listing;
    struct Tweaks;
    struct Folder;
    struct Loaded;

    void ensureCurrent();
    // Forgets what the predicate finds stale; whether anything was.
    bool forgetStale(const std::function<bool(const QByteArray&, const Seen&)>& stale);
    void rebuild();
    void noteKeys(const AssociationList& list);
    void forgetAnswers();
    // Reads the folder's entries and lists; takes the tweaks of `before`, the folder as last read, when
    // nothing they came from changed.
    void readFolder(Folder& folder, Folder* before);
    void list(const QByteArray& folder, const QByteArray& prefix, QHash<QByteArray, QByteArray>& apps,
              QSet<QPair<quint64, quint64>>& path);
    const ListFile& listFile(const QByteArray& path, const char* addedGroup);
    QString unaliased(const QString& mimeType);
    const QStringList& typesFor(const QString& mimeType);

    // Adds the folder's associations of the type to `hits`, past those seen or blocked, and blocks its
    // removals; stops at the first hit `enough` is content with, and says whether it did.
    template<class Enough>
    bool lookUp(const QString& type, qsizetype folder, QList<QByteArray>& hits, QSet<QByteArray>& seen,
                QSet<QByteArray>& blocked, Enough&& enough) const;
    bool isMasked(qsizetype folder, const QByteArray& id) const;
    const Loaded* load(const QByteArray& id);
    const Loaded& loadFile(const QByteArray& path);
    bool findsProgram(const QString& program);
    // GIO's resolution of the default, passing over the application with the desktop id `setAside` (none:
    // nothing passed over); the caller holds m_mutex and has brought the index up to date.
    std::optional<QByteArray> workOutDefault(const QString& mimeType, const QByteArray& setAside);

    const Folders m_folders;
    const std::shared_ptr<DesktopEntryCache> m_entries;

    mutable std::mutex m_mutex;
    FolderWatch m_watch;
    bool m_built = false;
    bool m_forced = false;
    bool m_unreadable = false;
    qsizetype m_rebuilds = 0;
    qsizetype m_answersWorkedOut = 0;
    quint64 m_entriesGeneration = 0; // moves on whenever an entry's load is forgotten
    quint64 m_namesGeneration = 0;   // moves on whenever the MIME database is read again
    quint64 m_listsRead = 0;

    QList<Folder> m_order; // config folders, then the applications folders of the data folders
    QHash<QByteArray, ListFile> m_lists;
    QHash<QByteArray, Listing> m_listings;
    QSet<QByteArray> m_visited; // listings and lists reached by the last read
    QHash<QByteArray, Seen> m_programStamps;
    QHash<QByteArray, Seen> m_mimeStamps;
    QHash<QByteArray, QList<qsizetype>>
        m_foldersWithId;                // desktop id -> the data folders that have it, in order
    QHash<QByteArray, Loaded> m_loaded; // desktop entry file -> how it loads
    QHash<QString, bool> m_programs;
    QHash<QString, QString> m_unaliased;
    QHash<QString, QStringList> m_types;
    DeclaredMimeTypes m_mimeTypes;
    // Types named by a list read again since the answers were worked out; only answers that look at one of
    // them are worked out again, unless anything else changed (m_answersStale). A type named only for its
    // defaults changes no type's applications, only defaults.
    QSet<QString> m_changedKeys;
    QSet<QString> m_changedDefaultKeys;
    bool m_answersStale = true;
    QHash<QString, std::optional<QByteArray>> m_defaults;
    QHash<QString, QList<QByteArray>> m_all;
};
