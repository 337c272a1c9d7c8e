#pragma once

#include "IntegrityKey.h"
#include "JSONFile.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

// Sealed copies of the guarded files' content as Quorvalen last wrote or accepted it. Reading a guarded file
// compares its bytes with the copy: a match is trusted, anything else was changed outside Quorvalen.
class IntegrityLedger
{
public:
    struct Verdict
    {
        enum class Kind
        {
            Trusted,
            // The file differs from an intact entry.
            Changed,
            // No intact entry vouches for any version of the file: the entry is missing, does not decode or
            // fails its seal (after a key change every entry does). Nothing recorded can be put back.
            Unverified
        };
        Kind kind = Kind::Trusted;
        // For a change: the content the intact entry holds; none when it recorded the file as absent.
        std::optional<QByteArray> previous;

        static Verdict trusted() { return {}; }
        static Verdict changed(std::optional<QByteArray> previous)
        {
            return {Kind::Changed, std::move(previous)};
        }
        static Verdict unverified() { return {Kind::Unverified, std::nullopt}; }
        bool isTrusted() const { return kind == Kind::Trusted; }
        bool operator==(const Verdict&) const = default;
    };

    // With a temporary key, entries are kept in memory for this run (shared by every copy of this ledger):
    // a later run could not verify a seal made with it.
    IntegrityLedger(const QString& directory, const IntegrityKey& key);

    const QString& directory() const { return m_directory; }
    const IntegrityKey& key() const { return m_key; }

    // May record: with a new key, a file that has no entry yet is adopted as it is.
    Verdict verdict(const QString& fileName, const std::optional<QByteArray>& content) const;
    SaveResult record(const QString& fileName, const std::optional<QByteArray>& content) const;

    // The parts an entry's seal covers: the file name, then 0x00 for no content or 0x01 and the content.
    static QList<QByteArray> entryParts(const QString& fileName, const std::optional<QByteArray>& content);

    bool operator==(const IntegrityLedger&) const = default;

private:
    struct MemoryEntries;

    QString m_directory;
    IntegrityKey m_key;
    std::shared_ptr<MemoryEntries> m_memory;
};
