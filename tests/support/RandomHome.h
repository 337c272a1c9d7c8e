#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// A desktop made up from a seed, for comparing the handler index with GIO: applications across the user's
// data folder and two or three system ones (the same ids in several, subfolders, hidden entries, TryExec,
// programs that are missing, entries that do not parse), mimeinfo.cache files that are current, missing or
// stale, and mimeapps.list files in every place that counts (defaults naming present, missing and
// incapable applications; added and removed associations; alias keys; desktop-specific lists) over the
// system MIME database's types, their aliases and parents, and URL schemes. Also the odd shapes people's
// desktops have: text types that declare no parent, entries whose first group is another, folders named
// like entries, doubled slashes in the folder lists, programs that are links, desktop names that are no
// plain file names, MIME folders with plain files but no cache, and MIME caches whose alias and parent lists
// are out of order or name a type twice. Some homes change between rounds of questions, for the index to
// follow.
//
// A home is plain data (files by relative path, links, variables, questions), so a mismatch can be shrunk
// by taking parts away and written out as the files that show it.
struct RandomHome
{
    QMap<QString, QByteArray> files;       // relative path -> content
    QMap<QString, QByteArray> binaryFiles; // the same, written as they are (no "@" stands for anything)
    QStringList executables;               // relative paths of files that are programs
    QMap<QString, QString> links;          // relative path -> target ("@" stands for the home's root)
    QMap<QString, QString> variables;      // environment of the process that reads it ("@" as above)
    QStringList questions; // "default <type>", "all <type>", "id <desktop id>", "file <path>", "change <n>"

    // What changes before the questions after "change <n>" (n from 1): files written over in place, then
    // paths removed.
    struct Change
    {
        QMap<QString, QByteArray> files;
        QStringList removed;
    };
    QList<Change> changes;

    static RandomHome generate(quint64 seed);

    // Writes the home into an empty folder, with the files "environment", "questions" and "changes/" the
    // probe reads.
    void write(const QString& root) const;
    // Every file as text, for a report.
    QString describe() const;
};
