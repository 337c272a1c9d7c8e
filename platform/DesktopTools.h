#pragma once

#include <QByteArray>
#include <QString>

#include <expected>

// What registering something with the desktop takes: a file written atomically into one of its folders, and
// the tool that rebuilds that folder's index, without which the desktop does not see the file.
class DesktopTools
{
public:
    DesktopTools() = delete;

    // Fails with a sentence that names the file.
    static std::expected<void, QString> write(const QByteArray& bytes, const QString& path);
    // Runs the tool (update-desktop-database, update-mime-database) on the folder; fails with a sentence that
    // names the folder.
    static std::expected<void, QString> refresh(const QString& tool, const QString& folder);
};
