#pragma once

#include <QByteArray>

#include <atomic>
#include <thread>

// An X display on a local number of its own (":8NN", an abstract socket: no file is made) that fails the way
// a person's display fails. It either takes connections and never answers, as a stopped server does, or
// passes them on to a real display until the moment its server goes away: then every connection closes and
// nothing listens any more. The moments are counted in clients: a start's look at the display is the first,
// the window's own connection the second.
class FaultyDisplay
{
public:
    enum class Fault
    {
        // Connections are taken and never answered.
        neverAnswers,
        // Gone once the first client has its answer, before the second connects.
        goneBeforeTheSecondClient,
        // Gone as the second client connects: it is taken and closed unanswered.
        goneWhileTheSecondClientConnects,
        // Gone once the second client has its answer to connecting.
        goneOnceTheSecondClientConnected,
    };

    // `served`: the real display (":N") connections are passed on to, for the faults that serve at first.
    explicit FaultyDisplay(Fault fault, const QByteArray& served = {});
    ~FaultyDisplay();
    FaultyDisplay(const FaultyDisplay&) = delete;
    FaultyDisplay& operator=(const FaultyDisplay&) = delete;

    // ":N"; empty when no number was free.
    QByteArray name() const { return m_name; }
    // The connections taken so far.
    int clients() const { return m_clients.load(); }

private:
    void serve();

    const Fault m_fault;
    QByteArray m_served;
    QByteArray m_name;
    int m_listening = -1;
    std::atomic<int> m_clients{0};
    // Written to stop the thread.
    int m_stop[2] = {-1, -1};
    std::thread m_thread;
};
