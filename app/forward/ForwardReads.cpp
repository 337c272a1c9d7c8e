#include "ForwardReads.h"

#include "AssocEnvironment.h"
#include "DesktopWorkspace.h"
#include "FileTypesReadAhead.h"
#include "MimeContentTypes.h"
#include "OwnBundle.h"
#include "OwnDesktopEntry.h"
#include "PlistReader.h"

ForwardReads::ForwardReads(PlatformPorts& ports, const QList<QUrl>& urls)
    : m_ports(ports)
    , m_urls(urls)
    , m_fileTypes(std::make_shared<FileTypesReadAhead>(ports.contentTypes))
{
    ports.contentTypes = m_fileTypes;
    m_indexed = std::async(std::launch::async, [this] {
        (void)m_ports.handlers->applicationLocation(OwnDesktopEntry::bundleID);
    });
    // The key's name and place come from the bundle: its thread reads the bundle itself. Nothing else reads
    // the bundle before the key is in.
    m_key = m_keyPromise.get_future();
    m_keying = std::jthread([this] {
        try {
            OwnBundle::install(PlistReader());
            m_keyPromise.set_value(AssocEnvironment::liveKey(m_ports));
        } catch (...) {
            m_keyPromise.set_exception(std::current_exception());
        }
        // With the key in, the thread sets up what the launch asks for first.
        DesktopWorkspace::connectSessionBus();
    });
    m_applicationsFolders = std::async(std::launch::async, DesktopWorkspace::prepareToOpen);
    m_fileTyping = std::async(std::launch::async, [this] {
        MimeContentTypes::prepareForFiles();
        m_fileTypes->readAhead(m_urls);
    });
}

void ForwardReads::waitForIndex()
{
    m_indexed.wait();
}

IntegrityKey ForwardReads::key()
{
    return m_key.get();
}

void ForwardReads::waitForFileTypes()
{
    m_fileTyping.wait();
}

void ForwardReads::waitForApplicationsFolders()
{
    m_applicationsFolders.wait();
}
