#include "LoginItem.h"

#include "JSONFile.h"
#include "RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringConverter>

namespace {

// A program path as one quoted argument of an Exec key: the desktop-entry rules escape ", `, $ and \ inside
// quotes and double a literal %, and the key file escapes each backslash once more and writes a line break,
// a tab or a carriage return as \n, \t or \r, so the value stays on its one line.
QString quotedExec(const QString& program)
{
    QString quoted;
    for (const QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c == u'%' ? QStringLiteral("%%") : QString(c);
    }
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    quoted.replace(u'\n', QStringLiteral("\\n"));
    quoted.replace(u'\t', QStringLiteral("\\t"));
    quoted.replace(u'\r', QStringLiteral("\\r"));
    return u'"' + quoted + u'"';
}

// What the desktop does at login: nothing unless the file reads as a desktop entry and is not hidden. The
// checks are the key-file rules the session's autostart reader applies: UTF-8 text, a "[Desktop Entry]"
// group first, and only comments, blank lines, group headers and key=value lines.
bool startsAtLogin(const QByteArray& bytes)
{
    // Stateless: bytes cut short inside a character are an error, not a character still to come.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return false;
    bool inEntryGroup = false;
    bool seenGroup = false;
    bool hidden = false;
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            if (!trimmed.endsWith(u']'))
                return false;
            const bool entryGroup = trimmed == u"[Desktop Entry]";
            if (!seenGroup && !entryGroup)
                return false;
            seenGroup = true;
            inEntryGroup = entryGroup;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!seenGroup || equals <= 0 || line.left(equals).trimmed().isEmpty())
            return false;
        if (inEntryGroup && line.left(equals).trimmed() == u"Hidden") {
            const QString value = line.mid(equals + 1).trimmed();
            hidden = value == u"true" || value == u"1";
        }
    }
    return seenGroup && !hidden;
}

} // namespace

LoginItem::LoginItem(const QString& folder, const QString& executable)
    : m_folder(folder)
    , m_executable(executable)
{}

QString LoginItem::standardFolder()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::home().filePath(QStringLiteral(".config"));
    return QDir(config).filePath(QStringLiteral("autostart"));
}

QString LoginItem::runningExecutable()
{
    return QCoreApplication::applicationFilePath();
}

QString LoginItem::entryPath() const
{
    return QDir(m_folder).filePath(fileName);
}

QByteArray LoginItem::entry() const
{
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Quorvalen\n"
                                        "Exec=%1\n"
                                        "NoDisplay=true\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(quotedExec(m_executable));
    return text.toUtf8();
}

bool LoginItem::isEnabled() const
{
    const auto bytes = RegularFile::readAll(entryPath());
    return bytes && startsAtLogin(*bytes);
}

std::expected<void, QString> LoginItem::set(bool enabled)
{
    const QString path = entryPath();
    if (!enabled) {
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            return {};
        QFile file(path);
        if (!file.remove())
            return std::unexpected(
                QStringLiteral("%1 could not be removed: %2").arg(path, file.errorString()));
        return {};
    }
    if (!QDir().mkpath(m_folder))
        return std::unexpected(QStringLiteral("%1 could not be made.").arg(m_folder));
    if (auto written = JSONFile::write(entry(), path); !written)
        return std::unexpected(
            QStringLiteral("%1 could not be written: %2").arg(path, written.error().description));
    return {};
}
