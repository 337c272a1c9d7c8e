/*
 * Swaps in a Qt message handler for the life of a scope; it collects the critical lines in one
 * static list that the whole process shares.
 */
#pragma once

#include <QLoggingCategory>
#include <QStringList>

// Records every critical log line as "category: message" while it exists; other messages are dropped
// meanwhile.
class RecordedLog
{
public:
    RecordedLog()
    {
        lines().clear();
        m_previous = qInstallMessageHandler(&RecordedLog::record);
    }
    ~RecordedLog() { qInstallMessageHandler(m_previous); }
    RecordedLog(const RecordedLog&) = delete;
    RecordedLog& operator=(const RecordedLog&) = delete;

    // A message handler is a plain function with no object to reach, so the list is static: it
    // outlives the recorder, and the next one empties it.
    static QStringList& lines()
    {
        static QStringList recorded;
        return recorded;
    }

private:
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (type == QtCriticalMsg)
            lines().append(QLatin1String(context.category ? context.category : "") + QStringLiteral(": ") +
                           message);
    }

    QtMessageHandler m_previous = nullptr;
};
