#pragma once

#include "Panels.h"

#include <QFileDialog>

// The model's four panels as modal file dialogs. An application is a desktop entry, picked from the user's
// and the system's applications folders.
class FileDialogPanels final : public Panels
{
public:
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
    static std::optional<QString> run(Kind kind, const PanelRequest& request);
};
