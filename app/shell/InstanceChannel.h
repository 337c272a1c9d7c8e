#pragma once

#include "ShellPorts.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

class QLocalServer;
class QLocalSocket;

// Keeps one Quorvalen per user. Every process listens on a user-only local socket named after the bundle
// identifier; a later start hands its batch (or, with none, a request to show itself) to the one listening,
// waits for the acknowledgement and ends. Who listens is decided under a lock file, so two starts at the same
// moment cannot both miss each other. A start whose hand-over goes unacknowledged (the other process was
// ending) runs itself and takes the socket over.
class InstanceChannel : public QObject
{
    Q_OBJECT

public:
    // Takes a batch handed over; answers whether it was taken (a process that is ending takes none).
    using Receiver = std::function<bool(const OpenBatch&)>;

    enum class Election
    {
        handedOver,
        listening,
        // Neither handed over nor listening (the socket could not be made): the process runs alone.
        alone
    };

    // `folder` is the user's runtime folder; the socket and the lock file are named after `name` in it.
    InstanceChannel(const QString& folder, const QString& name, QObject* parent = nullptr);
    ~InstanceChannel() override;

    // The user's runtime folder ($XDG_RUNTIME_DIR, or Qt's private fallback).
    static QString runtimeFolder();

    // Hands `batch` to the running process, or becomes the one listening. Blocks for at most a few seconds.
    Election elect(const OpenBatch& batch);
    // Hands `batch` over without electing; true when the other process acknowledged it.
    bool handOver(const OpenBatch& batch, std::chrono::milliseconds timeout = std::chrono::seconds(5));

    void setReceiver(Receiver receiver) { m_receiver = std::move(receiver); }
    // Stops taking hand-overs; a process calls it as it decides to end. Connections not yet answered close
    // unacknowledged, so their senders run themselves.
    void stopListening();
    bool isListening() const;

    QString socketPath() const { return m_socketPath; }
    QString lockPath() const { return m_lockPath; }

private:
    bool listen();
    void accept();
    void read(QLocalSocket* socket);

    QString m_socketPath;
    QString m_lockPath;
    QLocalServer* m_server = nullptr;
    Receiver m_receiver;
};
