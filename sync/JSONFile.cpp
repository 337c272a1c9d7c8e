#include "JSONFile.h"

#include "RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <mutex>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcStorage, "app.sync.storage", QtWarningMsg)

namespace {

void writeString(QByteArray& out, const QString& text);

// UTF-8 cannot hold a lone surrogate (it would become "?"), so text holding one is written piece by piece
// with each lone surrogate as a JSON escape (backslash, "u", four hex digits): what is passed through comes
// back exactly as it was read.
void writeIllFormedString(QByteArray& out, const QString& text)
{
    QByteArray pieces;
    qsizetype from = 0;
    const auto flush = [&](qsizetype to) {
        QByteArray piece;
        writeString(piece, text.sliced(from, to - from));
        pieces += piece.sliced(1, piece.size() - 2);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (!c.isSurrogate())
            continue;
        flush(i);
        pieces += "\\u" + QByteArray::number(c.unicode(), 16).rightJustified(4, '0');
        from = i + 1;
    }
    flush(text.size());
    out += '"' + pieces + '"';
}

void writeString(QByteArray& out, const QString& text)
{
    if (!text.isValidUtf16()) {
        writeIllFormedString(out, text);
        return;
    }
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        switch (byte) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '/':
            out += "\\/";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (byte < 0x20) {
                out += "\\u00";
                out += QByteArray::number(byte, 16).rightJustified(2, '0');
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void writeNumber(QByteArray& out, double value)
{
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    double whole = 0;
    if (std::modf(value, &whole) == 0.0 && std::fabs(value) < 9007199254740992.0)
        out += QByteArray::number(static_cast<qint64>(value));
    else
        out += QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

void writeIndent(QByteArray& out, int depth)
{
    out += QByteArray(depth * 2, ' ');
}

void writeValue(QByteArray& out, const QJsonValue& value, int depth)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        out += "null";
        break;
    case QJsonValue::Bool:
        out += value.toBool() ? "true" : "false";
        break;
    case QJsonValue::Double:
        // A whole number read from a file is kept exactly, also past 2^53 where a double would round it.
        if (value.toVariant().typeId() == QMetaType::LongLong)
            out += QByteArray::number(value.toInteger());
        else
            writeNumber(out, value.toDouble());
        break;
    case QJsonValue::String:
        writeString(out, value.toString());
        break;
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        if (array.isEmpty()) {
            out += "[]";
            break;
        }
        out += "[\n";
        for (qsizetype i = 0; i < array.size(); ++i) {
            writeIndent(out, depth + 1);
            writeValue(out, array.at(i), depth + 1);
            out += i + 1 < array.size() ? ",\n" : "\n";
        }
        writeIndent(out, depth);
        out += ']';
        break;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        if (object.isEmpty()) {
            out += "{}";
            break;
        }
        // Plain code-point order, independent of how the object stores its keys.
        QStringList keys = object.keys();
        std::sort(keys.begin(), keys.end());
        out += "{\n";
        for (qsizetype i = 0; i < keys.size(); ++i) {
            writeIndent(out, depth + 1);
            writeString(out, keys.at(i));
            out += " : ";
            writeValue(out, object.value(keys.at(i)), depth + 1);
            out += i + 1 < keys.size() ? ",\n" : "\n";
        }
        writeIndent(out, depth);
        out += '}';
        break;
    }
    }
}

// Each refused file is named once per process: every store reads its file again and again.
void logTooLarge(const QString& path)
{
    static std::mutex mutex;
    static QSet<QString> told;
    const std::lock_guard lock(mutex);
    if (told.contains(path))
        return;
    told.insert(path);
    qCCritical(lcStorage,
               "Could not read %s: it is larger than %lld MB, more than any record Quorvalen keeps",
               qUtf8Printable(QFileInfo(path).fileName()), JSONFile::largestRecord >> 20);
}

} // namespace

QByteArray JSONFile::encode(const QJsonValue& value)
{
    QByteArray out;
    writeValue(out, value, 0);
    return out;
}

std::optional<QJsonValue> JSONFile::parse(const std::optional<QByteArray>& bytes)
{
    if (!bytes || bytes->isEmpty())
        return std::nullopt;
    QJsonParseError error{};
    // Wrapping in an array lets a file hold any JSON value at its top, as the record decoders allow.
    const QByteArray wrapped = '[' + *bytes + ']';
    const QJsonDocument document = QJsonDocument::fromJson(wrapped, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        return std::nullopt;
    return document.array().at(0);
}

std::optional<QByteArray> JSONFile::read(const QString& path)
{
    // A larger file is not read at all: reading it whole cost several times its size in memory, and seconds.
    // It reads as a file that does not decode, and is named once in the log.
    auto bytes = RegularFile::readAll(path, largestRecord);
    if (!bytes) {
        if (bytes.error() == RegularFile::Failure::tooLarge)
            logTooLarge(path);
        return std::nullopt;
    }
    return std::move(*bytes);
}

namespace {

// Writes the bytes atomically, unless `mayReplace`, asked once they are on disk, says no: then false.
std::expected<bool, FileError> writeIf(const QByteArray& bytes, const QString& path,
                                       const std::function<bool()>& mayReplace)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return std::unexpected(FileError{file.errorString()});
    // The bytes reach the disk before the file takes the old one's place: a write that fails at the flush
    // (a full disk) must not leave an empty file there.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString description = file.errorString();
        file.cancelWriting();
        return std::unexpected(FileError{description});
    }
    if (mayReplace) {
        // On disk first, so that nothing slow comes between the last look and the rename.
        if (::fsync(file.handle()) != 0) {
            const int error = errno;
            file.cancelWriting();
            return std::unexpected(FileError{qt_error_string(error)});
        }
        if (!mayReplace()) {
            file.cancelWriting();
            return false;
        }
    }
    if (!file.commit())
        return std::unexpected(FileError{file.errorString()});
    return true;
}

} // namespace

std::expected<void, FileError> JSONFile::write(const QByteArray& bytes, const QString& path)
{
    const auto written = writeIf(bytes, path, {});
    if (!written)
        return std::unexpected(written.error());
    return {};
}

SaveResult JSONFile::writeLogged(const QByteArray& bytes, const QString& path)
{
    const auto written = write(bytes, path);
    if (written)
        return {};
    const SaveError error{path, written.error().description};
    logNotSaved(error);
    return std::unexpected(error);
}

std::expected<bool, SaveError> JSONFile::writeLoggedIf(const QByteArray& bytes, const QString& path,
                                                       const std::function<bool()>& mayReplace)
{
    const auto written = writeIf(bytes, path, mayReplace);
    if (written)
        return *written;
    const SaveError error{path, written.error().description};
    logNotSaved(error);
    return std::unexpected(error);
}

void JSONFile::logNotSaved(const SaveError& error)
{
    qCCritical(lcStorage, "Could not save %s: %s", qUtf8Printable(QFileInfo(error.path).fileName()),
               qUtf8Printable(error.reason));
}

bool JSONFile::isAwaitingDownload(const QString& path)
{
    const QFileInfo info(path);
    const QString placeholder = info.dir().filePath(u'.' + info.fileName() + QStringLiteral(".icloud"));
    return QFileInfo::exists(placeholder);
}

QString JSONFile::setAsideName(const QString& path, const QDateTime& when, const QString& why)
{
    const QFileInfo info(path);
    const QString stamp = when.toString(QStringLiteral("yyyy-MM-dd HHmmss"));
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    // A second file set aside in the same second gets " 2", " 3", … so none replaces another.
    for (int n = 1;; ++n) {
        const QString counter = n == 1 ? QString() : u' ' + QString::number(n);
        const QString candidate =
            info.dir().filePath(base + QStringLiteral(" (") + why + u' ' + stamp + counter + u')' + suffix);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

bool JSONFile::isFile(const QString& path)
{
    return QFileInfo(path).isFile();
}

SaveResult JSONFile::setAside(const QString& path, const QString& why)
{
    if (!QFileInfo::exists(path))
        return {};
    QFile file(path);
    if (file.rename(setAsideName(path, QDateTime::currentDateTime(), why)))
        return {};
    const SaveError error{
        path, QStringLiteral("the %1 file could not be moved aside (%2)").arg(why, file.errorString())};
    logNotSaved(error);
    return std::unexpected(error);
}
