#pragma once

#include <QString>
#include <QStringList>

// Notes which files of some folders any process opens while it lives (the kernel tells, so it sees other
// processes too, and nothing it watches is changed). Only the folders themselves are watched, not the
// folders inside them.
class OpenedFiles
{
public:
    // A folder that cannot be watched ends the test run.
    explicit OpenedFiles(const QStringList& folders);
    ~OpenedFiles();
    OpenedFiles(const OpenedFiles&) = delete;
    OpenedFiles& operator=(const OpenedFiles&) = delete;

    // Every file opened so far, as "<folder>/<name>" with the folder as given, once each, sorted.
    QStringList paths();

private:
    int m_fd = -1;
    QStringList m_folders;
    QList<int> m_watches;
    QStringList m_opened;
};
