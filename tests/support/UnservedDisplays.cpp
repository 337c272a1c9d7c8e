/*
 * Finds X display names without a server by looking for what a running one leaves: a socket or
 * lock file under /tmp for a local display, an accepted loopback connection for a forwarded one.
 * Nothing is reserved, so an answer describes the moment of the look.
 */
#include "UnservedDisplays.h"

#include <QFileInfo>
#include <QString>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

QByteArray UnservedDisplays::local()
{
    for (int number = 900; number < 1000; ++number) {
        if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)) &&
            !QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            return ':' + QByteArray::number(number);
    }
    return ":999";
}

QByteArray UnservedDisplays::overTheNetwork()
{
    // SSH forwards displays from number 10 on, each on port 6000 plus its number.
    for (int number = 10; number < 100; ++number) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(6000 + number));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool listening =
            ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
        ::close(fd);
        // A refused connection means that nothing listens: when port 6010 refuses, the answer is
        // "localhost:10.0".
        if (!listening)
            return "localhost:" + QByteArray::number(number) + ".0";
    }
    qFatal("every X display port of this machine is taken");
}
