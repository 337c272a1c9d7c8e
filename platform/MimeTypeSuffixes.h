#pragma once

#include <QByteArray>
#include <QStringList>

#include <optional>

// The simple suffixes of a MIME type ("pdf" for "*.pdf") exactly as QMimeType::suffixes() gives them, read
// from the file of that type the shared MIME database keeps beside its cache
// (<folder>/<media>/<subtype>.xml). To answer, Qt parses that whole file, every translated comment in it; the
// index of the whole database asks for every type at once, so here only the globs are picked out.
namespace MimeTypeSuffixes {

// The suffixes of one type's file, in its order, each once; a <glob-deleteall/> drops the globs before it.
QStringList inFile(const QByteArray& file);

// The database's folders in precedence order, each opened once: every type's file is then looked up from
// its folder, not from the root again. A folder that cannot be opened holds no file. Several threads may
// ask at once.
class Folders
{
public:
    explicit Folders(const QStringList& paths);
    ~Folders();
    Folders(const Folders&) = delete;
    Folders& operator=(const Folders&) = delete;

    // The suffixes of `mimeName` from the first folder that holds its file; none when no folder does. Only
    // right where every folder has its cache: Qt reads a folder without one from its packages instead. The
    // files are read into `buffer`, whose room serves the next call again.
    std::optional<QStringList> of(const QString& mimeName, QByteArray& buffer) const;

private:
    QList<int> m_handles;
};

// The same for one type, opening the `folders` for it.
std::optional<QStringList> of(const QStringList& folders, const QString& mimeName, QByteArray& buffer);

} // namespace MimeTypeSuffixes
