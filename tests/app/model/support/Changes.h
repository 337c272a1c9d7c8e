#pragma once

#include "AppModel.h"
#include "JSONFile.h"
#include "Locations.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>

#include <functional>

// What the tests of handler changes and document edits share: waiting for a change to end, the order of what
// observers were told, and the documents as their files hold them.
namespace Changes {

// Waits until the running handler change has stored its results.
inline bool waitForChange(const AppModel& model, int timeoutMs = 5000)
{
    return QTest::qWaitFor([&] { return !model.isApplying(); }, timeoutMs);
}

// Waits until the picture the change asked for is installed (after the change's own results).
inline bool waitForRefresh(AppModel& model, int timeoutMs = 5000)
{
    QSignalSpy installed(&model, &AppModel::cacheChanged);
    if (!waitForChange(model, timeoutMs))
        return false;
    return !installed.isEmpty() || installed.wait(timeoutMs);
}

// The names of the signals the model sent, in order; `probe` runs at each and may add its own notes.
class SignalOrder
{
public:
    explicit SignalOrder(AppModel& model)
    {
        add(model, &AppModel::choosersChanged, QStringLiteral("choosers"));
        add(model, &AppModel::rowsChanged, QStringLiteral("rows"));
        add(model, &AppModel::isApplyingChanged, QStringLiteral("isApplying"));
        add(model, &AppModel::resultsByTargetChanged, QStringLiteral("results"));
        add(model, &AppModel::currentTargetChanged, QStringLiteral("currentTarget"));
        add(model, &AppModel::recentChangesChanged, QStringLiteral("recentChanges"));
        add(model, &AppModel::messageChanged, QStringLiteral("message"));
        add(model, &AppModel::cacheChanged, QStringLiteral("cache"));
        add(model, &AppModel::groupsChanged, QStringLiteral("groups"));
        add(model, &AppModel::profilesChanged, QStringLiteral("profiles"));
        add(model, &AppModel::profileRowsChanged, QStringLiteral("profileRows"));
        add(model, &AppModel::selectionChanged, QStringLiteral("selection"));
        add(model, &AppModel::appGroupsChanged, QStringLiteral("appGroups"));
        add(model, &AppModel::editingChooserChanged, QStringLiteral("editingChooser"));
    }

    QStringList names;
    std::function<void(const QString&)> probe;

    // The names told, each once, in the order first told.
    QStringList firstOccurrences() const
    {
        QStringList unique;
        for (const QString& name : names)
            if (!unique.contains(name))
                unique.append(name);
        return unique;
    }
    // Only the names given, in the order told.
    QStringList only(const QStringList& wanted) const
    {
        QStringList kept;
        for (const QString& name : names)
            if (wanted.contains(name))
                kept.append(name);
        return kept;
    }

private:
    template<class Signal>
    void add(AppModel& model, Signal signal, const QString& name)
    {
        QObject::connect(&model, signal, &model, [this, name] {
            names.append(name);
            if (probe)
                probe(name);
        });
    }
};

// The keys of the targets a chooser file holds, in file order; empty when there is no file.
inline QStringList chooserKeysOnDisk(const QString& portable)
{
    QFile file(Locations(portable, portable).choosersFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList keys;
    for (const QJsonValue& chooser : QJsonDocument::fromJson(file.readAll()).array())
        keys.append(chooser.toObject().value(QStringLiteral("target")).toString());
    return keys;
}

// The names of apps, app groups or categories, in order.
template<class T>
QStringList names(const QList<T>& items)
{
    QStringList result;
    for (const T& item : items)
        result.append(item.name);
    return result;
}

// A profile entry in a line: "key=App" ("key=-" without an app), then "?A,B" for the apps it asks between and
// "#n" for its path rules.
inline QString describe(const ProfileEntry& entry)
{
    QString line = entry.target.key() + u'=' + (entry.runner ? entry.runner->name : QStringLiteral("-"));
    if (entry.ask())
        line += u'?' + names(*entry.ask()).join(u',');
    if (!entry.paths().isEmpty())
        line += QStringLiteral("#%1").arg(entry.paths().size());
    return line;
}

// The bytes of a file, or none when it does not exist.
inline std::optional<QByteArray> bytesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace Changes
