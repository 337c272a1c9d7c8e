#pragma once

#include <QString>

#include <variant>

// Why a handler write failed: the app did not take over the type, or the desktop's (or the writer's) own
// message.
class HandlerError
{
public:
    struct NotVerified
    {
        QString app;
        QString type;
        bool operator==(const NotVerified&) const = default;
    };
    struct Workspace
    {
        QString message;
        // Trying again cannot help: what was asked for can never be written.
        bool forGood = false;
        // Some of the lists were changed before another could not be: the change is partly made.
        bool partlyWritten = false;
        bool operator==(const Workspace&) const = default;
    };

    static HandlerError notVerified(const QString& app, const QString& type)
    {
        return HandlerError(NotVerified{app, type});
    }
    static HandlerError workspace(const QString& message) { return HandlerError(Workspace{message}); }
    static HandlerError forGood(const QString& message) { return HandlerError(Workspace{message, true}); }
    static HandlerError partlyWritten(const QString& message)
    {
        return HandlerError(Workspace{message, false, true});
    }

    bool isNotVerified() const { return std::holds_alternative<NotVerified>(m_value); }
    bool isForGood() const
    {
        const auto* failed = std::get_if<Workspace>(&m_value);
        return failed && failed->forGood;
    }
    bool isPartlyWritten() const
    {
        const auto* failed = std::get_if<Workspace>(&m_value);
        return failed && failed->partlyWritten;
    }
    const std::variant<NotVerified, Workspace>& value() const { return m_value; }

    // "Viewer did not take over com.adobe.pdf", or the message unchanged.
    QString description() const;

    bool operator==(const HandlerError&) const = default;

private:
    explicit HandlerError(std::variant<NotVerified, Workspace> value)
        : m_value(std::move(value))
    {}
    std::variant<NotVerified, Workspace> m_value;
};
