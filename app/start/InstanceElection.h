#pragma once

#include "OpenBatch.h"

#include <QString>

#include <chrono>

// Decides, at the start of a process, whether it hands its batch to the Quorvalen that runs already or is
// that Quorvalen itself. The running one holds a lock file for as long as it lives and listens on a
// user-only local socket; both are named after the bundle identifier in the user's runtime folder. The lock
// is the kernel's (flock): it goes with its holder's process, so a live Quorvalen always keeps its socket,
// and only the socket a dead one left behind is ever replaced.
//
// A later start connects and sends its frames, then waits for the acknowledgement within the patience, and
// confirms it: only then does the running one open the batch, so exactly one process opens each file. A
// running Quorvalen that is stopped or too busy to read within the patience (the kernel takes the connection
// all the same) leaves the batch to this start, which closes the connection and runs alone: the batch it
// gave up on is dropped by the other one when it gets to it. The verdict that follows the confirmation tells
// the start whether the running one found something it cannot open, so that it ends as a start that forwards
// the batch itself would. A start whose batch is not taken (the other process was ending) tries again until
// the holder has gone and the lock is free. A holder that neither answers nor ends within the patience leaves
// the batch with this start, which has no socket then; the holder's stays where it is.
//
// Plain system calls only: the election runs before any application object exists.
class InstanceElection
{
public:
    enum class Outcome
    {
        handedOver,
        // Handed over, and the running process found something in the batch that it cannot open.
        handedOverNotAllOpened,
        listening,
        // Another Quorvalen runs (it holds the lock, or listens where no lock can be had) and took nothing
        // within the patience: it is stopped, frozen or ending. The batch stays with this start.
        unanswered,
        // Neither handed over nor listening, and nobody else runs: no socket could be made.
        alone
    };

    enum class HandOver
    {
        acknowledged,
        // Taken, with the verdict that something in it cannot be opened (told there).
        acknowledgedNotAllOpened,
        // Connected, but the other side closed without taking the batch, or declined it.
        declined,
        // Connected, but no acknowledgement came in time: the batch stays with this start, and the other
        // side drops it when it gets to it.
        unanswered,
        // Nobody to connect to.
        unreachable
    };

    // `folder` is the user's runtime folder; the socket and the lock file are named after `name` in it.
    InstanceElection(const QString& folder, const QString& name);
    // Gives up the lock (and the listening socket, unless it was taken).
    ~InstanceElection();
    // The same, now: for a process that ends without taking itself apart.
    void leave();
    InstanceElection(const InstanceElection&) = delete;
    InstanceElection& operator=(const InstanceElection&) = delete;

    // The user's runtime folder ($XDG_RUNTIME_DIR, or Qt's private fallback).
    static QString runtimeFolder();

    // Hands `batch` (empty: "show yourself") to the running process, or becomes the one listening.
    Outcome elect(const OpenBatch& batch);
    // Hands `batch` over without electing, waiting for the acknowledgement until `deadline` (by default,
    // the patience from now).
    HandOver handOver(const OpenBatch& batch, std::chrono::steady_clock::time_point deadline) const;
    HandOver handOver(const OpenBatch& batch) const;

    // The socket this process listens on after winning the election, for the channel that serves it; -1
    // once taken, or when there is none.
    int takeListeningSocket();
    // The socket file this process made and removes when it stops listening; empty when it made none.
    QString ownSocketPath() const { return m_ownsSocketPath ? m_socketPath : QString(); }

    QString socketPath() const { return m_socketPath; }
    QString lockPath() const { return m_lockPath; }

    // The process at the other end of a connected local socket runs as this process's user.
    static bool isSameUser(int socket);

    // How long a holder that neither takes a batch nor ends is waited for, the acknowledgement included.
    void setPatience(std::chrono::milliseconds patience) { m_patience = patience; }
    static constexpr std::chrono::milliseconds defaultPatience{10000};
    // How long the verdict is waited for after the confirmation: the running one sends it once it has
    // started the apps that need no question. Past it, the batch counts as handed over with nothing found.
    static constexpr std::chrono::milliseconds verdictWait{5000};

private:
    Outcome electWithoutLock(const OpenBatch& batch);
    bool listen(bool replacing);

    QString m_socketPath;
    QString m_lockPath;
    int m_lock = -1;
    int m_listening = -1;
    bool m_ownsSocketPath = false;
    std::chrono::milliseconds m_patience = defaultPatience;
};
