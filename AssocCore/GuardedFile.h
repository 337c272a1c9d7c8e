#pragma once

#include "IntegrityLedger.h"
#include "JSONFile.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <optional>

// A JSON file read and written through the integrity ledger. Readers never see an outside change before the
// user has accepted it. Without a ledger the file is plain and never reports a change.
class GuardedFile
{
public:
    GuardedFile(const QString& path, std::optional<IntegrityLedger> ledger)
        : m_path(path)
        , m_ledger(std::move(ledger))
    {}

    const QString& path() const { return m_path; }
    const std::optional<IntegrityLedger>& ledger() const { return m_ledger; }
    // The name the ledger keeps the file's entry under.
    QString name() const { return QFileInfo(m_path).fileName(); }

    // The trusted bytes: the file's own when they match the record, else the recorded ones (or none).
    std::optional<QByteArray> read() const;

    // Saves the value and records what was saved; a failed save (logged) leaves the ledger alone. A record
    // that could not be saved fails the write too: the next start would take the file for an outside change.
    template<class T>
    SaveResult write(const T& value) const
    {
        return writeBytes(JSONFile::encode(value));
    }
    SaveResult writeBytes(const QByteArray& bytes) const;
    // Writes like write, after setting aside a file there that does not read as T; nothing is written when
    // that file could not be moved.
    template<class T>
    SaveResult writeKeepingUnreadable(const T& value) const
    {
        if (auto aside = JSONFile::setAsideIfUnreadable<T>(m_path); !aside)
            return aside;
        return write(value);
    }

    bool hasOutsideChange() const;
    // Keeps the outside version.
    void accept() const;
    // Puts the recorded content back (or removes a file recorded as absent). Without an intact record the
    // file is kept as it is and recorded, as accept() does: nothing is ever removed that cannot be put back.
    void discard() const;

    bool operator==(const GuardedFile&) const = default;

private:
    QString m_path;
    std::optional<IntegrityLedger> m_ledger;
};
