#pragma once

#include "HandOverFrame.h"
#include "ShellPorts.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <list>
#include <memory>

class QLocalSocket;
class QSocketNotifier;

// Serves the socket the running Quorvalen won at its election (InstanceElection): takes each later start's
// batch, acknowledges it, and hands it to the receiver once the start has confirmed that it leaves the batch
// to this process; a start that gave up waiting closes the connection instead, and its batch is dropped
// unopened. The receiver's verdict goes back to the start. Whatever peers do, the socket keeps being served:
// a frame over the limit or a malformed batch closes that one connection, a peer that sends nothing for a
// while is closed, no more than a few dozen connections are kept (the oldest gives way to a new one), and a
// process out of file descriptors pauses accepting instead of closing the socket.
class InstanceChannel : public QObject
{
    Q_OBJECT

public:
    // What the receiver did with a batch handed over: declined it (a process that is ending takes none), or
    // took it, finding that everything in it has somewhere to go, or that something cannot be opened.
    enum class Verdict
    {
        declined,
        opensEverything,
        cannotOpenSome
    };
    // Sends the receiver's verdict back, once; it may be called later, or after the channel has gone.
    using Answer = std::function<void(Verdict)>;
    // Gets each batch a start has confirmed, and answers it when it knows what it did with it.
    using Receiver = std::function<void(const OpenBatch&, Answer)>;

    static constexpr int maximumPeers = 64;
    // A peer that sends nothing for this long is closed.
    static constexpr std::chrono::milliseconds idleWait{5000};

    // Serves `listeningSocket` (a listening local socket, taken over); `socketPath`, when given, is removed
    // when listening stops.
    InstanceChannel(int listeningSocket, const QString& socketPath, QObject* parent = nullptr);
    ~InstanceChannel() override;

    void setReceiver(Receiver receiver) { m_receiver = std::move(receiver); }
    // Stops taking hand-overs; a process calls it as it decides to end. Connections not yet confirmed close
    // with the batch declined, so their senders wait for this process to end and then run themselves.
    void stopListening();
    bool isListening() const { return m_socket >= 0; }
    // Connections open now, for tests.
    int peerCount() const { return int(m_peers.size()); }

private:
    struct Peer
    {
        QPointer<QLocalSocket> socket;
        HandOverFrame::BatchReader reader;
        // The whole batch is read and acknowledged; the confirmation comes next.
        bool acknowledged = false;
        QTimer idle;
    };

    void accept();
    void read(Peer* peer);
    void confirmed(Peer* peer);
    // Closes the connection; an acknowledged batch is declined first.
    void drop(Peer* peer);
    std::unique_ptr<Peer> release(Peer* peer);

    int m_socket = -1;
    QString m_socketPath;
    QSocketNotifier* m_notifier = nullptr;
    // Accepting waits a moment after the process ran out of file descriptors.
    QTimer m_resume;
    std::list<std::unique_ptr<Peer>> m_peers;
    Receiver m_receiver;
};
