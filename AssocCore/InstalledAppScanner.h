#pragma once

#include "TypeDiscovery.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <QHash>

#include <memory>
#include <mutex>

class BundleReading;
class CancellationToken;

// Finds the installed applications under a few folders and gathers the extensions and URL schemes they
// declare. A bundle is a desktop entry or an ".app" folder; what it declares comes from its Info values.
// Cancelling the detached work it runs in ends the scan early with what was gathered so far.
class InstalledAppScanner final : public TypeDiscovery
{
public:
    InstalledAppScanner(QStringList searchPaths, int maxDepth, std::shared_ptr<const BundleReading> reader);

    // The "applications" folders of $XDG_DATA_HOME and then of each $XDG_DATA_DIRS entry, read once per
    // process.
    static const QStringList& defaultSearchPaths();
    static constexpr int defaultMaxDepth = 3;

    const QStringList& searchPaths() const { return m_searchPaths; }
    int maxDepth() const { return m_maxDepth; }

    DiscoveredTypes discover() const override;
    // Every bundle found, in the order found (see appBundles).
    QStringList installedBundles() const;

private:
    // Bundles in the order found. Among desktop entries of one id only the first counts: it masks the
    // others, whether or not it can be read.
    QStringList appBundles(const CancellationToken& token) const;
    static DiscoveredTypes gathered(const QList<std::pair<QSet<QString>, QSet<QString>>>& declared);
    static QSet<QString> declaredExtensions(const QVariantMap& info);
    static QSet<QString> declaredSchemes(const QVariantMap& info);
    static QSet<QString> normalized(const QString& extension);

    QStringList m_searchPaths;
    int m_maxDepth;
    std::shared_ptr<const BundleReading> m_reader;

    // What each bundle's Info values declare, kept while its Info values are the same. Copies share it: what
    // is kept depends on the Info values alone.
    struct Declared
    {
        QVariantMap info;
        QSet<QString> extensions;
        QSet<QString> schemes;
        quint64 serial = 0; // one for every Info value worked out, never used again
    };
    struct Memo
    {
        std::mutex mutex;
        QHash<QString, Declared> declared;
        quint64 serials = 0;
        // The last whole scan, and the Declared values it was gathered from, in order.
        QList<quint64> scanned;
        DiscoveredTypes found;
    };
    std::shared_ptr<Memo> m_memo = std::make_shared<Memo>();
};
