#pragma once

#include "AppRef.h"
#include "Panels.h"

#include <QFileDialog>

#include <functional>

// The model's four panels as modal dialogs. An application is picked from the installed applications in the
// application panel, or, through its "Browse…" button, as a desktop entry file from elsewhere; the other
// panels are file dialogs.
class FileDialogPanels final : public Panels
{
public:
    // The applications the application panel lists, asked each time it opens.
    using InstalledApplications = std::function<QList<AppRef>()>;

    explicit FileDialogPanels(InstalledApplications installedApplications = {});

    enum class Kind
    {
        application,
        folder,
        fileToOpen,
        fileToSave
    };

    std::optional<QString> chooseApplication(const PanelRequest& request) override;
    std::optional<QString> chooseFolder(const PanelRequest& request) override;
    std::optional<QString> chooseFileToOpen(const PanelRequest& request) override;
    std::optional<QString> chooseFileToSave(const PanelRequest& request) override;

    // The dialog a panel of `kind` shows, built but not yet shown.
    static void build(QFileDialog& dialog, Kind kind, const PanelRequest& request);

private:
    static std::optional<QString> run(Kind kind, const PanelRequest& request, QWidget* parent = nullptr);

    InstalledApplications m_installedApplications;
};
