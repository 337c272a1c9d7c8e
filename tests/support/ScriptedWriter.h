#pragma once

#include "HandlerWriter.h"
#include "InMemoryRegistry.h"

#include <QCoroTimer>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <optional>

// A handler writer whose answers a test scripts per association (and, when it matters, per app). By default a
// write is taken: the registry then reports the app as the handler. A refused write leaves the registry
// alone; a kept write is accepted by the desktop while another app (or none) stays the handler, so the
// read-back fails; a write partly made changes one list and fails at another. Every write suspends for real
// and is logged as "<bundle id> -> <association key>".
class ScriptedWriter final : public HandlerWriter
{
public:
    explicit ScriptedWriter(std::shared_ptr<InMemoryRegistry> registry)
        : m_registry(std::move(registry))
    {}

    // Refuses writes of the association (of one app only, when `bundleID` is given) with the desktop's
    // message.
    void refuse(const Association& association,
                const QString& message = QStringLiteral("The desktop refused."), const QString& bundleID = {})
    {
        m_rules.prepend(Rule{association.key(), bundleID, Rule::Refuse, message, std::nullopt});
    }
    // Accepts writes of the association, yet `holder` (none when absent) stays its handler.
    void keep(const Association& association, const std::optional<AppRef>& holder,
              const QString& bundleID = {})
    {
        m_rules.prepend(Rule{association.key(), bundleID, Rule::Keep, {}, holder});
    }

    // Writes of the association change one list and fail at another with the message; `holder` (none when
    // absent) is the handler the desktop answers then.
    void partlyWrite(const Association& association, const QString& message,
                     const std::optional<AppRef>& holder, const QString& bundleID = {})
    {
        m_rules.prepend(Rule{association.key(), bundleID, Rule::Partly, message, holder});
    }

    // Takes writes of the association again, as by default.
    void forget(const Association& association)
    {
        m_rules.removeIf([&](const Rule& rule) { return rule.key == association.key(); });
    }

    QCoro::Task<HandlerResult> setDefaultApplicationForType(AppRef app, QString type) override
    {
        return write(std::move(app), Association::contentType(type));
    }
    QCoro::Task<HandlerResult> setDefaultApplicationForScheme(AppRef app, QString scheme) override
    {
        return write(std::move(app), Association::urlScheme(scheme));
    }
    // Logged as the app's bundle identifier in `removals`; nothing else changes.
    QCoro::Task<HandlerResult> removeApplication(AppRef app) override
    {
        removals.append(app.bundleID);
        co_return HandlerResult{};
    }
    // Logged in `writes` as "lists -> <association key>"; the lists put back leave the association with no
    // handler until confirmRestored() names the app they give it, unless the association's writes are refused
    // or `restoresFail` says so. `laterDefaults` are associations another program gave a default since;
    // `linesRefusedForGood` those whose recorded lines can never be put back; `linesOfAnotherDesktop` those
    // whose lines were recorded in a session of another desktop. The keys of the lines each undo was told
    // have not gone back yet are logged in `undoneLater`.
    QCoro::Task<RestoreResult> restoreUserLines(ListLines, Association association, QStringList changedTo,
                                                PreviousDefault previous, QList<ListLines> later) override
    {
        writes.append(QStringLiteral("lists -> ") + association.key());
        QStringList laterKeys;
        for (const ListLines& lines : std::as_const(later))
            laterKeys.append(lines.key);
        undoneLater.append(association.key() + QStringLiteral(" before ") + laterKeys.join(u' '));
        lastPrevious = previous;
        changedToOf.insert(association.key(), changedTo);
        if (restoresFail)
            co_return std::unexpected(
                HandlerError::workspace(QStringLiteral("The lists cannot be put back.")));
        for (const Rule& rule : std::as_const(m_rules))
            if (rule.key == association.key() && rule.kind == Rule::Refuse)
                co_return std::unexpected(HandlerError::workspace(rule.message));
        if (linesRefusedForGood.contains(association.key()))
            co_return std::unexpected(
                HandlerError::forGood(QStringLiteral("These lines are not the type's own.")));
        if (previous == PreviousDefault::WhereItStands && laterDefaults.contains(association.key()))
            co_return RestoredLines::LaterDefaultKept;
        if (linesOfAnotherDesktop.contains(association.key()))
            co_return RestoredLines::AsRecordedForAnotherDesktop;
        m_registry->setDefault(association, std::nullopt);
        co_return RestoredLines::AsRecorded;
    }
    // Logged in `writes` as "confirm -> <association key>".
    QCoro::Task<HandlerResult> confirmRestored(ListLines, Association association, AppRef app) override
    {
        writes.append(QStringLiteral("confirm -> ") + association.key());
        m_registry->setDefault(association, app);
        co_return HandlerResult{};
    }

    QStringList writes;
    QStringList removals;
    bool restoresFail = false;
    QStringList laterDefaults;
    QStringList linesRefusedForGood;
    QStringList linesOfAnotherDesktop;
    // The apps each association's undo was told its change could have written.
    QHash<QString, QStringList> changedToOf;
    PreviousDefault lastPrevious = PreviousDefault::WhereItStands;
    // "<association key> before <keys of the lines still to go back>", one per undo of lines, in order.
    QStringList undoneLater;

private:
    struct Rule
    {
        QString key;
        QString bundleID;
        enum Kind
        {
            Refuse,
            Keep,
            Partly
        } kind;
        QString message;
        std::optional<AppRef> holder;
    };

    QCoro::Task<HandlerResult> write(AppRef app, Association association)
    {
        writes.append(app.bundleID + QStringLiteral(" -> ") + association.key());
        QTimer turn;
        turn.setSingleShot(true);
        turn.start(0);
        co_await turn;

        for (const Rule& rule : std::as_const(m_rules)) {
            if (rule.key != association.key() || (!rule.bundleID.isEmpty() && rule.bundleID != app.bundleID))
                continue;
            if (rule.kind == Rule::Refuse)
                co_return std::unexpected(HandlerError::workspace(rule.message));
            m_registry->setDefault(association, rule.holder);
            if (rule.kind == Rule::Partly)
                co_return std::unexpected(HandlerError::partlyWritten(rule.message));
            co_return std::unexpected(HandlerError::notVerified(app.name, association.text()));
        }
        m_registry->setDefault(association, app);
        co_return HandlerResult{};
    }

    std::shared_ptr<InMemoryRegistry> m_registry;
    QList<Rule> m_rules;
};
