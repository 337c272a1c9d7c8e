#pragma once

#include "JsonCoding.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QLoggingCategory>
#include <QString>

#include <expected>
#include <functional>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcStorage)

// Why a file could not be written; the description is the file system's own words.
struct FileError
{
    QString description;
    bool operator==(const FileError&) const = default;
};

// A save that did not happen: the file it was for, and why, in the file system's own words.
struct SaveError
{
    QString path;
    QString reason;
    bool operator==(const SaveError&) const = default;
};
using SaveResult = std::expected<void, SaveError>;

// The one place where values become files and files become values. Every file Quorvalen keeps goes through
// this encoder, this decoding rule and this atomic save, so all of them look and fail alike.
class JSONFile
{
public:
    JSONFile() = delete;

    // The canonical form: pretty printed with two-space indents, keys sorted at every depth, "/" escaped,
    // no trailing newline. Equal values always give identical bytes; snapshot signatures depend on that.
    static QByteArray encode(const QJsonValue& value);

    template<class T>
    static QByteArray encode(const T& value)
    {
        return encode(Json::encode(value));
    }

    // The JSON tree of some bytes, or none for missing, empty or malformed bytes.
    static std::optional<QJsonValue> parse(const std::optional<QByteArray>& bytes);

    template<class T>
    static std::optional<T> decode(const std::optional<QByteArray>& bytes)
    {
        const auto tree = parse(bytes);
        if (!tree)
            return std::nullopt;
        auto value = Json::decode<T>(*tree);
        if (!value)
            return std::nullopt;
        return std::move(*value);
    }

    // The largest record read. 100,000 routes with long application ids and paths take 30 MB, a snapshot of a
    // change of 100,000 types 40 MB; a file beyond this was not written by Quorvalen.
    static constexpr qint64 largestRecord = qint64(128) << 20;

    // The whole file, or none when it cannot be read (missing, no permission, a folder, a FIFO or other
    // file that is not a regular one) or is larger than any record, which is then not read at all.
    static std::optional<QByteArray> read(const QString& path);

    template<class T>
    static std::optional<T> load(const QString& path)
    {
        return decode<T>(read(path));
    }

    // Writes the bytes atomically: readers see the old file or the new one, never half of either. Creates no
    // folders.
    static std::expected<void, FileError> write(const QByteArray& bytes, const QString& path);

    template<class T>
    static std::expected<void, FileError> save(const T& value, const QString& path)
    {
        return write(encode(value), path);
    }

    // Saves and logs a failure as "Could not save <file name>: <description>".
    template<class T>
    static SaveResult saveLogged(const T& value, const QString& path)
    {
        return writeLogged(encode(value), path);
    }
    static SaveResult writeLogged(const QByteArray& bytes, const QString& path);
    // As writeLogged, and `mayReplace` is asked once the bytes are on disk, immediately before they take the
    // file's place: when it says no, the file is left as it is and the result is false.
    static std::expected<bool, SaveError> writeLoggedIf(const QByteArray& bytes, const QString& path,
                                                        const std::function<bool()>& mayReplace);
    // Logs a save that did not happen as "Could not save <file name>: <reason>".
    static void logNotSaved(const SaveError& error);

    // Before a save replaces a file: a file that exists but does not decode as T is moved aside in its folder
    // as "<name> (unreadable YYYY-MM-DD HHMMSS).json", so a save never destroys what a person could still
    // repair by hand. An error (logged) when it could not be moved: the save must not go ahead.
    template<class T>
    static SaveResult setAsideIfUnreadable(const QString& path)
    {
        const auto bytes = read(path);
        // A file that exists but cannot even be read (no permission) is no less at risk than a garbled one.
        if (bytes ? decode<T>(bytes).has_value() : !isFile(path))
            return {};
        return setAside(path);
    }
    // Saves like saveLogged, after setting aside a file there that does not read as T. Nothing is written
    // when that file could not be moved.
    template<class T>
    static SaveResult saveLoggedKeepingUnreadable(const T& value, const QString& path)
    {
        if (auto aside = setAsideIfUnreadable<T>(path); !aside)
            return aside;
        return saveLogged(value, path);
    }
    // Whether a file (not a folder) is at the path.
    static bool isFile(const QString& path);
    // Moves the file aside as "<name> (<why> YYYY-MM-DD HHMMSS).<extension>", numbered when taken; done when
    // it was moved or is gone. A file that could not be moved is logged as a save that could not happen.
    static SaveResult setAside(const QString& path, const QString& why = unreadable);
    // The free set-aside name for a file at a given time.
    static QString setAsideName(const QString& path, const QDateTime& when, const QString& why = unreadable);
    // Why a file is set aside: it does not decode, or what it holds fails its integrity check.
    static inline const QString unreadable = QStringLiteral("unreadable");
    static inline const QString unverified = QStringLiteral("unverified");

    // Whether a cloud folder still holds only a placeholder for the file. Linux has no cloud download status,
    // so only the ".<name>.icloud" placeholder counts; there is no download to start.
    static bool isAwaitingDownload(const QString& path);
};
