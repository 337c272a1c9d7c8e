#pragma once

#include "IntegrityKey.h"
#include "PlatformPorts.h"

#include <QList>
#include <QUrl>

#include <future>
#include <thread>

class FileTypesReadAhead;

// The cold reads between a forward's start and its launch, none of which needs another, each started on a
// thread of its own when this is made: the handler index (for Quorvalen's own entry and the plan), the
// integrity key (the keychain may take a round trip), the type of each file of the batch (with the MIME
// database's tables) and the applications folders as GIO sees them (for the launch). The index's thread
// starts first: everything after it waits for the index, and a thread takes a while to start running.
class ForwardReads
{
public:
    // The ports' content types become ones that answer for the batch's files from the read ahead.
    ForwardReads(PlatformPorts& ports, const QList<QUrl>& urls);

    void waitForIndex();
    // Waits for the key; asked once.
    IntegrityKey key();
    void waitForFileTypes();
    void waitForApplicationsFolders();

private:
    const PlatformPorts& m_ports;
    const QList<QUrl> m_urls;
    std::shared_ptr<FileTypesReadAhead> m_fileTypes;
    std::future<void> m_indexed;
    std::promise<IntegrityKey> m_keyPromise;
    std::future<IntegrityKey> m_key;
    // Ends (and is joined) before the promise it keeps goes.
    std::jthread m_keying;
    std::future<void> m_applicationsFolders;
    std::future<void> m_fileTyping;
};
