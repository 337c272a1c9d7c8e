#pragma once

#include "AppUse.h"
#include "FileGroup.h"
#include "Profile.h"
#include "SidebarSelection.h"

#include <QAbstractItemModel>
#include <QList>
#include <QString>

#include <optional>

class AppModel;

// The sidebar's lines as a two-level tree: the home line at the top, then one heading per section with its
// lines below it. Headings and the "no profiles" line can be neither selected nor entered with the keys;
// every other line carries the selection it makes. Profile lines take dropped file types. The lines follow
// the application model: a change of the profiles, categories, apps in use or mode rebuilds them.
class SidebarModel final : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum class LineKind
    {
        Home,
        Heading,
        NoProfiles,
        Profile,
        AllTypes,
        Category,
        App
    };

    enum Role
    {
        // LineKind, as an int.
        LineKindRole = Qt::UserRole + 1,
        // The selection text of the line ("profile:…", "group:…", "allTypes"); none for headings.
        SelectionRole,
        // True on the profile line a compatible drag is over.
        DropTargetRole
    };

    explicit SidebarModel(AppModel& model, QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Drops: the file-type payload only, on a profile line only.
    QStringList mimeTypes() const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    // Adds the payload's parsable keys to the profile; refused when none parses.
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

    LineKind kind(const QModelIndex& index) const;
    // The selection a line makes; none for headings and the "no profiles" line.
    std::optional<SidebarSelection> selection(const QModelIndex& index) const;
    // The line that makes the selection; invalid when no line shown makes it (a category in apps mode).
    QModelIndex indexOf(const SidebarSelection& selection) const;
    // The profile or category behind a line, as the model held it when the lines were built.
    std::optional<Profile> profile(const QModelIndex& index) const;
    std::optional<FileGroup> category(const QModelIndex& index) const;

    // The id of the profile whose line draws the drop highlight; none for no line.
    const std::optional<QString>& dropTarget() const { return m_dropTarget; }
    void setDropTarget(const std::optional<QString>& profileID);

    // The apps in use by name, Finder-like, equal names in the model's order.
    static QList<AppUse> appsByName(QList<AppUse> apps);

private:
    struct Line
    {
        LineKind kind;
        QString title;
        std::optional<SidebarSelection> selection;
        std::optional<Profile> profile;
        std::optional<FileGroup> group;
        std::optional<AppUse> app;
    };
    struct Section
    {
        Line head;
        QList<Line> lines;
    };

    void rebuild();
    const Line* line(const QModelIndex& index) const;
    QVariant decoration(const Line& line) const;

    AppModel& m_model;
    QList<Section> m_sections;
    std::optional<QString> m_dropTarget;
};
