/*
 * Picks a MIME type's suffixes out of its XML file with one forward scan over the bytes, without
 * an XML parser. A Folders object turns the database paths into directory handles; its of() tries
 * them in order, reads the type's file into the caller's buffer and passes it to inFile(), which
 * gathers glob patterns tag by tag and filters them at the end. The handles stay unchanged between
 * construction and destruction, so concurrent lookups need only a buffer each.
 */
#include "MimeTypeSuffixes.h"

#include "RegularFile.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The text of an attribute value with its character references resolved; the files are UTF-8.
QString unescaped(QByteArrayView value)
{
    if (!value.contains('&'))
        return QString::fromUtf8(value);
    QByteArray text;
    text.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        // An "&" with no ";" after it is copied as it stands, like an ordinary byte.
        const qsizetype end = value[i] == '&' ? value.indexOf(';', i) : -1;
        if (end < 0) {
            text.append(value[i]);
            continue;
        }
        const QByteArrayView name = value.sliced(i + 1, end - i - 1);
        static constexpr std::pair<const char*, char> named[] = {
            {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
        bool known = false;
        for (const auto& [entity, character] : named) {
            if (name == entity) {
                text.append(character);
                known = true;
            }
        }
        if (!known && name.startsWith('#')) {
            bool ok = false;
            // Hexadecimal and decimal forms meet here: "&#x2A;" and "&#42;" both give "*".
            const uint code =
                name.startsWith("#x") ? name.sliced(2).toUInt(&ok, 16) : name.sliced(1).toUInt(&ok);
            if (ok) {
                const char32_t character = code;
                text.append(QString::fromUcs4(&character, 1).toUtf8());
                known = true;
            }
        }
        // An unknown reference keeps its "&" and the scan goes on with the next byte, so "&foo;"
        // comes out unchanged.
        if (!known) {
            text.append(value[i]);
            continue;
        }
        // Resuming behind the ";" keeps resolved text from being resolved twice: "&amp;lt;" gives
        // "&lt;".
        i = end;
    }
    return QString::fromUtf8(text);
}

// The value of attribute `wanted` in the attribute text of a tag, if it has one.
std::optional<QString> attribute(QByteArrayView attributes, QByteArrayView wanted)
{
    qsizetype i = 0;
    while (i < attributes.size()) {
        // The "/" is skipped too, so the end of a self-closing tag is not taken for a name.
        while (i < attributes.size() && (QChar::isSpace(uchar(attributes[i])) || attributes[i] == '/'))
            ++i;
        const qsizetype nameStart = i;
        while (i < attributes.size() && attributes[i] != '=' && !QChar::isSpace(uchar(attributes[i])))
            ++i;
        const QByteArrayView name = attributes.sliced(nameStart, i - nameStart);
        while (i < attributes.size() && (QChar::isSpace(uchar(attributes[i])) || attributes[i] == '='))
            ++i;
        // Only quoted values are read; anything else, or the end of the text, ends the search.
        if (i >= attributes.size() || (attributes[i] != '"' && attributes[i] != '\''))
            return std::nullopt;
        const char quote = attributes[i];
        const qsizetype end = attributes.indexOf(quote, i + 1);
        if (end < 0)
            return std::nullopt;
        if (name == wanted)
            return unescaped(attributes.sliced(i + 1, end - i - 1));
        // Other attributes are stepped over with their values, so `wanted` inside a value never
        // matches.
        i = end + 1;
    }
    return std::nullopt;
}

// QMimeType::suffixes()'s rule: "*.ext" with no further wildcard.
bool isSimpleSuffix(const QString& pattern)
{
    // Searching from index 2 passes the leading "*": "*.tar.gz" is accepted, "*.so.*" is not, and
    // "*." is too short.
    return pattern.startsWith(QLatin1String("*.")) && pattern.size() > 2 && pattern.indexOf(u'*', 2) < 0 &&
           pattern.indexOf(u'?', 2) < 0;
}

} // namespace

QStringList MimeTypeSuffixes::inFile(const QByteArray& file)
{
    const QByteArrayView xml(file);
    QStringList patterns;
    qsizetype i = 0;
    while ((i = xml.indexOf('<', i)) >= 0) {
        // Comments go first: a glob inside one must not count, and an apostrophe there would open
        // a quoted value below.
        if (xml.sliced(i).startsWith("<!--")) {
            const qsizetype end = xml.indexOf("-->", i + 4);
            if (end < 0)
                break;
            i = end + 3;
            continue;
        }
        // The end of the tag, past any ">" inside a quoted value.
        qsizetype end = i + 1;
        char quote = 0;
        while (end < xml.size() && (quote || xml[end] != '>')) {
            if (quote && xml[end] == quote)
                quote = 0;
            else if (!quote && (xml[end] == '"' || xml[end] == '\''))
                quote = xml[end];
            ++end;
        }
        // A tag cut off by the end of the file stops the scan; the patterns found so far still
        // count.
        if (end >= xml.size())
            break;
        const QByteArrayView tag = xml.sliced(i + 1, end - i - 1);
        qsizetype nameEnd = 0;
        // Stopping at "/" lets "<glob-deleteall/>" match by name, and gives closing tags an empty
        // name that matches nothing.
        while (nameEnd < tag.size() && !QChar::isSpace(uchar(tag[nameEnd])) && tag[nameEnd] != '/')
            ++nameEnd;
        const QByteArrayView name = tag.first(nameEnd);
        if (name == "glob-deleteall") {
            patterns.clear();
        } else if (name == "glob") {
            if (const auto pattern = attribute(tag.sliced(nameEnd), "pattern");
                pattern && !pattern->isEmpty() && !patterns.contains(*pattern))
                patterns.append(*pattern);
        }
        i = end + 1;
    }
    QStringList suffixes;
    for (const QString& pattern : std::as_const(patterns)) {
        if (isSimpleSuffix(pattern))
            suffixes.append(pattern.mid(2));
    }
    return suffixes;
}

MimeTypeSuffixes::Folders::Folders(const QStringList& paths)
{
    // A failed open leaves a negative handle in the list, which of() and the destructor pass over.
    for (const QString& path : paths)
        m_handles.append(::open(QFile::encodeName(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

MimeTypeSuffixes::Folders::~Folders()
{
    for (const int handle : std::as_const(m_handles)) {
        if (handle >= 0)
            ::close(handle);
    }
}

std::optional<QStringList> MimeTypeSuffixes::Folders::of(const QString& mimeName, QByteArray& buffer) const
{
    // A type's name is "media/subtype": it names a file inside the folder, never one from the root.
    if (mimeName.startsWith(u'/'))
        return std::nullopt;
    // Files are named in lower case since shared-mime-info 1.3, as typed before it.
    QByteArrayList names{QFile::encodeName(mimeName.toLower() + QStringLiteral(".xml"))};
    if (const QByteArray typed = QFile::encodeName(mimeName + QStringLiteral(".xml")); typed != names.first())
        names.append(typed);
    for (const int handle : m_handles) {
        if (handle < 0)
            continue;
        // Both spellings are tried in one folder before the next, so folder precedence outranks
        // spelling. A file without simple globs still ends the search, with an empty list rather
        // than none.
        for (const QByteArray& name : std::as_const(names)) {
            if (RegularFile::readAll(handle, name, buffer))
                return inFile(buffer);
        }
    }
    return std::nullopt;
}

std::optional<QStringList> MimeTypeSuffixes::of(const QStringList& folders, const QString& mimeName,
                                                QByteArray& buffer)
{
    // The temporary Folders closes its handles once the answer is made.
    return Folders(folders).of(mimeName, buffer);
}
