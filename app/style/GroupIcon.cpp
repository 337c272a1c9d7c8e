/*
 * Chooses a symbol and a colour for a file group. The symbol is found by trying the id table, then
 * the ordered keyword list, then the group's kind. The colour runs through a chain: the name is
 * normalised and hashed, the hash is reduced to a palette index, and the named colour there is
 * resolved against a QPalette. The tables are function-local statics, built on first use and then
 * shared by reference.
 */
#include "GroupIcon.h"

#include "FileGroup.h"
#include "Text.h"

namespace GroupIcon {

namespace {

bool isTrimmed(QChar c)
{
    // The separator category also covers the no-break space; line breaks are control characters
    // and stay.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

} // namespace

const QList<Appearance::NamedColor>& palette()
{
    using enum Appearance::NamedColor;
    // Both the order and the length decide which colour a name gets: adding, removing or moving an
    // entry recolours existing categories.
    static const QList<Appearance::NamedColor> colors{Blue,   Orange, Pink,  Purple, Teal, Green,
                                                      Indigo, Red,    Brown, Mint,   Cyan};
    return colors;
}

const QHash<QString, QString>& byID()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("plain-text"), QStringLiteral("doc.plaintext")},
        {QStringLiteral("code"), QStringLiteral("chevron.left.forwardslash.chevron.right")},
        {QStringLiteral("documents"), QStringLiteral("doc.richtext")},
        {QStringLiteral("spreadsheets"), QStringLiteral("tablecells")},
        {QStringLiteral("presentations"), QStringLiteral("rectangle.on.rectangle")},
        {QStringLiteral("images"), QStringLiteral("photo")},
        {QStringLiteral("audio"), QStringLiteral("music.note")},
        {QStringLiteral("video"), QStringLiteral("film")},
        {QStringLiteral("archives"), QStringLiteral("archivebox")},
        {QStringLiteral("applications"), QStringLiteral("app")},
        {QStringLiteral("fonts"), QStringLiteral("textformat")},
        {QStringLiteral("data"), QStringLiteral("curlybraces")},
        {QStringLiteral("disk-images"), QStringLiteral("opticaldiscdrive")},
        {QStringLiteral("cad"), QStringLiteral("ruler")},
        {QStringLiteral("ebooks"), QStringLiteral("book")},
        {QStringLiteral("design"), QStringLiteral("paintbrush.pointed")},
        {QStringLiteral("diagrams"), QStringLiteral("point.3.connected.trianglepath.dotted")},
        {QStringLiteral("other"), QStringLiteral("doc")},
        {QStringLiteral("web-handlers"), QStringLiteral("globe")},
        {QStringLiteral("other-handlers"), QStringLiteral("link")},
    };
    return table;
}

const QList<std::pair<QString, QString>>& byKeyword()
{
    static const QString code = QStringLiteral("chevron.left.forwardslash.chevron.right");
    static const QString slides = QStringLiteral("rectangle.on.rectangle");
    static const QString photo = QStringLiteral("photo");
    static const QString music = QStringLiteral("music.note");
    static const QString film = QStringLiteral("film");
    // The order settles names that hold several keywords. "Disk images" gets the disc drive
    // because "disk" stands before "image", and "Audiobooks" gets the music note because "audio"
    // stands before "book". Put a new keyword ahead of those it must beat.
    static const QList<std::pair<QString, QString>> table{
        {QStringLiteral("disk"), QStringLiteral("opticaldiscdrive")},
        {QStringLiteral("text"), QStringLiteral("doc.plaintext")},
        {QStringLiteral("code"), code},
        {QStringLiteral("script"), code},
        {QStringLiteral("document"), QStringLiteral("doc.richtext")},
        {QStringLiteral("spreadsheet"), QStringLiteral("tablecells")},
        {QStringLiteral("presentation"), slides},
        {QStringLiteral("slide"), slides},
        {QStringLiteral("image"), photo},
        {QStringLiteral("photo"), photo},
        {QStringLiteral("picture"), photo},
        {QStringLiteral("audio"), music},
        {QStringLiteral("music"), music},
        {QStringLiteral("sound"), music},
        {QStringLiteral("video"), film},
        {QStringLiteral("movie"), film},
        {QStringLiteral("film"), film},
        {QStringLiteral("archive"), QStringLiteral("archivebox")},
        {QStringLiteral("app"), QStringLiteral("app")},
        {QStringLiteral("font"), QStringLiteral("textformat")},
        {QStringLiteral("data"), QStringLiteral("curlybraces")},
        {QStringLiteral("book"), QStringLiteral("book")},
        {QStringLiteral("design"), QStringLiteral("paintbrush.pointed")},
        {QStringLiteral("diagram"), QStringLiteral("point.3.connected.trianglepath.dotted")},
    };
    return table;
}

QString symbol(const FileGroup& group)
{
    // The id must match exactly, including case, and a match wins whatever the group is called.
    if (const auto found = byID().constFind(group.id); found != byID().constEnd())
        return *found;
    const QString lowered = group.name.toLower();
    for (const auto& [keyword, symbolName] : byKeyword()) {
        // Matches anywhere in the name, even inside a word: "Database" contains "data". Keywords
        // must be lower case, since they are compared with the lowered name.
        if (lowered.contains(keyword))
            return symbolName;
    }
    return group.kind == Target::Kind::UrlScheme ? QStringLiteral("link") : QStringLiteral("square.grid.2x2");
}

// Trimming and lowering come first, so " Photos" and "photos" hash alike. A name with nothing left
// after trimming skips the loop and returns the starting value, which still gives a valid index.
quint64 nameHash(const QString& name)
{
    quint64 hash = 14695981039346656037ULL;
    for (const char byte : Text::trimmedOf(name, isTrimmed).toLower().toUtf8()) {
        // The cast through quint8 matters where char is signed: byte 0xC3 would otherwise extend
        // to a huge value and give another hash on such platforms.
        hash ^= quint64(quint8(byte));
        // Unsigned overflow wraps modulo 2^64, which the algorithm relies on.
        hash *= 1099511628211ULL;
    }
    return hash;
}

int colorIndex(const QString& name)
{
    // The remainder is taken in unsigned 64-bit arithmetic before narrowing, so the index is from
    // 0 to 10 and can't be negative. An empty name gives 10, the last colour.
    return int(nameHash(name) % quint64(palette().size()));
}

Appearance::NamedColor color(const QString& name)
{
    return palette().at(colorIndex(name));
}

QColor tint(const QString& name, const QPalette& colors)
{
    return Appearance::color(color(name), colors);
}

} // namespace GroupIcon
