#pragma once

#include "IntegrityKey.h"
#include "Route.h"
#include "RouteStoring.h"

#include <QList>
#include <QMap>
#include <QString>

// The route table in "routes.json". Every stored route is signed with the integrity key; routes whose MAC
// does not verify are left out and listed as rejected, so an edit made outside Quorvalen cannot send files to
// another app unnoticed. Used on the GUI thread only.
//
// Linux has no bookmark service, so the routes made here carry no bookmark and there is nothing to cache per
// batch; a route read from the file keeps whatever bookmark it has.
class FileRouteStore final : public RouteStoring
{
public:
    // Reads the file at once. With a new key, routes stored before any key existed are signed and written
    // back.
    FileRouteStore(const QString& file, const IntegrityKey& key);

    QList<Route> all() const override;
    std::optional<Route> route(const QString& typeIdentifier) const override;
    void set(const AppRef& app, const QString& typeIdentifier) override;
    void remove(const QString& typeIdentifier) override;
    // Writes the table when it has changes the file does not hold yet. A write that fails leaves them
    // pending, so the next commit tries again.
    void commit() override;
    QList<Route> rejected() const override { return m_rejected; }

protected:
    QCoro::Task<> runBatch(std::function<QCoro::Task<>()> body) override;

private:
    void changed();

    const QString m_file;
    const IntegrityKey m_key;
    // Trusted routes by content type; a map so that equal tables write identical files.
    QMap<QString, Route> m_routes;
    QList<Route> m_rejected;
    int m_batchDepth = 0;
    bool m_hasUnsavedChanges = false;
};
