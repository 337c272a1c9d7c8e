#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <expected>
#include <functional>
#include <optional>
#include <utility>

// One mimeapps.list held as the bytes it was read from, with every group, key and value where GLib's key file
// reader (the parser GIO reads the list with) finds them: the same lines, the same trimming, the same rules
// for what cannot be read. An edit rewrites only the keys it changes; every other byte, comments and unknown
// groups and values in any encoding among them, is written back as it was.
class MimeAppsList
{
public:
    static inline const QString defaultApplications = QStringLiteral("Default Applications");
    static inline const QString addedAssociations = QStringLiteral("Added Associations");
    static inline const QString removedAssociations = QStringLiteral("Removed Associations");

    // Fails with a sentence naming `fileName` exactly when GLib's key file reader fails on the bytes too: the
    // desktop ignores such a list.
    static std::expected<MimeAppsList, QString> parse(const QByteArray& bytes, const QString& fileName);
    QByteArray text() const;
    // Hands the text to `sink` in as few pieces as it can; stops when `sink` returns false, and says whether
    // it got through.
    bool write(const std::function<bool(QByteArrayView)>& sink) const;

    // The list as the key file reader sees it. Group names in order of first appearance (a group written in
    // several sections is one group); every key line of a group in file order, repeats included; and the raw
    // value of a key's last line, cut at an embedded NUL as the reader cuts it. Each lookup costs the same
    // however long the list: the first one after a change indexes the keys, so one list is read from one
    // thread at a time.
    QList<QByteArray> groups() const;
    QList<QByteArray> keys(QByteArrayView group) const;
    std::optional<QByteArray> rawValue(QByteArrayView group, QByteArrayView key) const;
    // The key's value as the reader's string list: split at ";", escapes resolved; none when the key is
    // missing or its value cannot be read as a list (not UTF-8, an unknown escape).
    std::optional<QStringList> items(QByteArrayView group, QByteArrayView key) const;

    // The items of a key, or none.
    QStringList values(const QString& group, const QString& key) const;
    // Writes the key where it first appears (dropping its repeats) or adds it to its group; an empty list
    // removes every line of the key. Returns whether anything changed.
    bool setValues(const QString& group, const QString& key, const QStringList& values);

    // Makes the desktop file the type's default the way GIO writes it: alone in [Default Applications], added
    // to [Added Associations] when missing there, and no longer in [Removed Associations]. GIO reads every
    // alias of a type as the type itself, so keys named by `aliases` are folded into the type's key in each
    // of those groups (their items after the type's own, in file order) and removed, and nothing older can
    // win over the new default.
    bool setDefault(const QString& type, const QString& desktopFile, const QStringList& aliases = {});
    // Removes the type's default, and its aliases' defaults, from [Default Applications].
    bool removeDefault(const QString& type, const QStringList& aliases = {});
    // Takes the desktop file out of every key of [Default Applications] and [Added Associations], the other
    // items of each key kept in their order; a key left with no item goes.
    bool removeApplication(const QString& desktopFile);

    // Whether a MIME name, scheme or desktop id can be written as a key or item: no control character and
    // none of "[", "]", "=", ";".
    static bool isWritableName(const QString& name);
    // Whether a line of a list can be kept as text and put back as it was: no control character (C0, DEL,
    // C1) and no line or paragraph separator, which would end it as a line elsewhere.
    static bool isPlainLine(QStringView line);

    // The groups a default is written to: [Default Applications], [Added Associations] and [Removed
    // Associations].
    static QStringList handlerGroups();
    // One line of a type in a handler group, as it stands.
    struct TypeLine
    {
        // Its place among all the list's lines, blank lines and comments included, from 0.
        qsizetype at = 0;
        QString group;
        // The whole line, without its line break.
        QByteArray text;
        bool operator==(const TypeLine&) const = default;
    };
    // The lines of the type and its aliases in the handler groups, in file order.
    QList<TypeLine> typeLines(const QString& type, const QStringList& aliases = {}) const;
    qsizetype lineCount() const { return m_lines.size(); }
    // The items GIO reads for the type (and its aliases) from one group: each key's last line, keys in order
    // of their first line.
    QStringList typeItems(const QString& group, const QString& type, const QStringList& aliases = {}) const;
    // Makes those the type's items in the group, in place: the first line of the type or an alias becomes the
    // type's line, the others go; no items removes them all. Returns whether anything changed.
    bool setTypeItems(const QString& group, const QString& type, const QStringList& aliases,
                      const QStringList& items);
    // The handler groups the list has, in file order.
    QStringList presentHandlerGroups() const;
    // Other types one change wrote together with the type, whose own lines go back later: the names they go
    // by (aliases among them) and the places of their lines when the same earlier look found them. Until
    // then, what the change wrote for them stands, and the places of the type's lines are counted without
    // it.
    struct LaterTypes
    {
        QStringList keys;
        QList<qsizetype> at;
        bool operator==(const LaterTypes&) const = default;
    };
    // Puts the type's lines back the way an earlier look found them, when the list had `groupsBefore` of the
    // handler groups, `lineCountBefore` lines, and `before` of the type. Every line of the type now in a
    // handler group goes, and so does each handler group added since that is left without a key, with the
    // blank line it was set apart by; then each line of `before` goes back to its place, or to the end of its
    // group where the list changed around it. Returns whether anything changed.
    bool restoreTypeLines(const QString& type, const QStringList& aliases, const QStringList& groupsBefore,
                          qsizetype lineCountBefore, const QList<TypeLine>& before,
                          const LaterTypes& later = {});
    // The same for the handler groups alone, the type's lines staying as they are: each handler group added
    // since that is left without a key goes, with the blank line it was set apart by while the list has more
    // lines than `otherLinesBefore` (the lines then that were not the type's) and the type's lines now.
    bool dropGroupsAddedSince(const QString& type, const QStringList& aliases,
                              const QStringList& groupsBefore, qsizetype otherLinesBefore,
                              const LaterTypes& later = {});

private:
    enum class Kind : quint8
    {
        Other,
        Group,
        Key
    };
    struct Line
    {
        qint32 begin = 0; // in m_bytes, or in m_added for a line this list wrote
        qint32 size = 0;  // the line as the reader sees it: without its line break and a "\r" before it
        qint32 keyBegin = 0;
        qint32 keyEnd = 0;
        qint32 group = -1; // index into m_groups; -1 before the first group
        Kind kind = Kind::Other;
        bool written = false;   // the bytes are in m_added
        bool crlf = false;      // a "\r" stood before the line break
        bool terminated = true; // a line break follows (only the last line may lack one)
    };
    using Keys = QList<QByteArray>;
    struct Index
    {
        // Every key line, by group, in file order within each group: group g's lines are keyLines from
        // groupStarts[g] up to groupStarts[g + 1].
        QList<qsizetype> keyLines;
        QList<qsizetype> groupStarts;
        QHash<std::pair<qint32, QByteArray>, qsizetype> lastLine; // each key's last line, by group and key
    };

    QByteArrayView bytesOf(const Line& line) const;
    QByteArrayView keyOf(const Line& line) const;
    QByteArrayView valueOf(const Line& line) const;
    qint32 groupIndex(QByteArrayView name) const;
    const Index& index() const;
    const Line* lastLineOf(qint32 group, QByteArrayView key) const;
    // The items GIO gathers for a type from its group: every key among `keys` in order of first appearance,
    // each with its last line's items; empty and repeated items left out.
    QStringList gathered(qint32 group, const Keys& keys) const;
    bool hasKey(qint32 group, const Keys& keys, bool aliasesOnly) const;
    // One pass: the first line of any of `keys` in the group becomes the line of keys.first() holding
    // `items`, every other line of them goes; no items removes them all.
    bool fold(const QString& group, const Keys& keys, const QStringList& items);
    Line makeKeyLine(qint32 group, const QByteArray& key, const QStringList& items, bool crlf);
    void insertKeyLine(const QString& group, const QByteArray& key, const QStringList& items);
    // Writes the list out again without the handler groups added since that are left without a key; with
    // `putBack`, the lines of `keys` are taken out first and those put back in their places. `expected`: how
    // many lines the list had, but for those put back.
    bool rewriteTypeLines(const QList<QByteArray>& keys, const QStringList& groupsBefore, qsizetype expected,
                          const QList<TypeLine>* putBack, const LaterTypes& later);
    void terminateLastLine();

    QByteArray m_bytes;
    QByteArray m_added;
    QList<Line> m_lines;
    QList<QByteArray> m_groups;
    QHash<QByteArray, qint32> m_groupIndex;
    mutable std::optional<Index> m_index; // dropped by every change to the lines
};
