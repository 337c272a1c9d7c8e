#pragma once

#include "AppRef.h"
#include "ApplyResult.h"
#include "JSONFile.h"
#include "Route.h"
#include "RouteStoring.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// The routes of one change, saved before the desktop depends on them: a change killed at any moment leaves
// no type that Quorvalen holds without its route. The routes a change plans are saved in one write before its
// first write to the desktop; a route it did not plan is saved on its own, before the write that needs it.
// Once a save has failed, no route of the change is saved again. Lives for one change, on the GUI thread.
class RouteSaver
{
public:
    // A type's route to an app, or none for a route that goes.
    struct Change
    {
        QString type;
        std::optional<AppRef> app;
    };

    explicit RouteSaver(std::shared_ptr<RouteStoring> routes);

    QCoro::Task<> saveAhead(QList<Change> changes);
    // The sentence for the step when it could not be saved.
    QCoro::Task<std::optional<QString>> saveNow(Change change);

    // The type's route is saved and names the app.
    bool isSaved(const QString& type, const AppRef& app) const;
    // The type's route as it was before the change, until the type's first step has run: a step and the
    // undo record go by what the user had, not by what was saved ahead of them.
    std::optional<Route> routeBefore(const QString& type) const;
    void stepped(const QString& type);

    // Why the routes could not be saved; none while they can.
    const std::optional<SaveError>& failure() const { return m_failure; }
    // The sentence for a type left as it was because its route could not be saved; none while routes can be.
    std::optional<QString> leftAsItWas() const;

    // The type keeps the route it was given although its step fails: a write that failed partway may have
    // made Quorvalen its handler in some list.
    void keep(const QString& type);

    // The types the change gave a route, none of whose steps succeeded, get back the route they had. The
    // batch around the change saves them; should that fail, such a type keeps a route while another app holds
    // it, which sends nothing anywhere.
    void putBackFailures(const QList<ApplyResult>& results);

private:
    void stage(const Change& change);

    std::shared_ptr<RouteStoring> m_routes;
    std::optional<SaveError> m_failure;
    // The types given a saved route, with the route each had before.
    QHash<QString, std::optional<Route>> m_before;
    // Types saved ahead whose first step has not run yet, with the route each had before.
    QHash<QString, std::optional<Route>> m_aheadOfItsStep;
};
