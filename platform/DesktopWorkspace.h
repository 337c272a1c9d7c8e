#pragma once

#include "ports/Workspace.h"

#include <memory>

class BundleReading;
class HandlerDatabase;

// The workspace on a freedesktop desktop. Applications start through the handler database's launch (GIO
// expands the entry's Exec line into an argument vector; no shell ever sees a file name). Files are shown
// with the file manager's org.freedesktop.FileManager1.ShowItems on the session bus; where nothing answers
// there, the first file's folder opens in the folder's default application. Icons are what the bundle reader
// finds in the desktop entry.
class DesktopWorkspace final : public Workspace
{
public:
    DesktopWorkspace(std::shared_ptr<HandlerDatabase> handlers, std::shared_ptr<const BundleReading> bundles);

    std::expected<void, QString> open(const QList<QUrl>& urls, const QUrl& application) override;
    std::expected<void, QString> reveal(const QList<QUrl>& urls) override;
    std::expected<QString, QString> iconName(const QUrl& application) const override;

    // GIO reads every applications folder on the first entry it loads, whichever entry that is; this has it
    // done now, so that a launch soon after finds the folders read. Any thread may call it.
    static void prepareToOpen();
    // GIO announces every launch on the session bus, and asks for the bus first: the connection, or finding
    // that there is none, costs the first launch its setup of GDBus. Asked here ahead of the launch, on
    // another thread, the launch finds it done. A connection made here is kept for the process's life, so
    // the launch finds it open. Any thread may call it.
    static void connectSessionBus();

private:
    std::shared_ptr<HandlerDatabase> m_handlers;
    std::shared_ptr<const BundleReading> m_bundles;
};
