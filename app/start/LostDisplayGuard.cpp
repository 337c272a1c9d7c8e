/*
 * Stands in front of Qt's previous message handler while a guard watches. Ordinary messages are
 * copied into a list and replayed when watching ends; a fatal one either ends the process at once
 * or follows that replay. A message handler is a plain function without an object, so the state is
 * file-wide and a second guard would overwrite the first one's.
 */
#include "LostDisplayGuard.h"

#include "DisplayReach.h"

#include <QList>
#include <QMutex>
#include <QString>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace {

// A message as Qt gave it, with copies of what its context points at.
struct HeldMessage
{
    QtMsgType type;
    QByteArray file;
    int line;
    QByteArray function;
    QByteArray category;
    QString text;
};

QMutex heldMutex;
QList<HeldMessage> held;
QtMessageHandler previousHandler = nullptr;
QByteArray ownSocketPath;

void passOn(const HeldMessage& message)
{
    // A byte array made from a null pointer is itself null, so a missing file or function goes on
    // as null, not as "".
    const QMessageLogContext context(message.file.isNull() ? nullptr : message.file.constData(), message.line,
                                     message.function.isNull() ? nullptr : message.function.constData(),
                                     message.category.isNull() ? nullptr : message.category.constData());
    previousHandler(message.type, context, message.text);
}

void passOnHeld()
{
    QList<HeldMessage> messages;
    {
        // Only the swap needs the mutex: the previous handler runs without it, so a thread that
        // logs meanwhile can still add its message.
        const QMutexLocker lock(&heldMutex);
        messages.swap(held);
    }
    for (const HeldMessage& message : std::as_const(messages))
        passOn(message);
}

void holdOrEnd(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        if (!DisplayReach::canShowWindows()) {
            std::fputs(DisplayReach::unreachableMessage().constData(), stderr);
            // _Exit runs no destructors and need not flush stdio, so both are seen to by hand.
            if (!ownSocketPath.isEmpty())
                ::unlink(ownSocketPath.constData());
            std::fflush(nullptr);
            std::_Exit(1);
        }
        // Any other fatal is what it is, told after what came before it.
        passOnHeld();
        previousHandler(type, context, text);
        return;
    }
    const QMutexLocker lock(&heldMutex);
    held.append({type, QByteArray(context.file), context.line, QByteArray(context.function),
                 QByteArray(context.category), text});
}

} // namespace

LostDisplayGuard::LostDisplayGuard(QByteArray socketPath)
{
    ownSocketPath = std::move(socketPath);
    previousHandler = qInstallMessageHandler(holdOrEnd);
}

LostDisplayGuard::~LostDisplayGuard()
{
    connected();
}

void LostDisplayGuard::connected()
{
    if (!m_watching)
        return;
    m_watching = false;
    qInstallMessageHandler(previousHandler);
    passOnHeld();
}
