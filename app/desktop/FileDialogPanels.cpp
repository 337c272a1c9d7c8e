/*
 * Turns a panel request into a modal dialog and returns the chosen path, or no value when the user
 * cancels. Folder, open and save requests go straight to run, which sets up a dialog through
 * build, executes it and reads the selection. An application request shows an ApplicationPanel
 * first and gives it a callback that reaches the same run, with the widget passed in as the
 * dialog's parent.
 */
#include "FileDialogPanels.h"

#include "ApplicationPanel.h"

#include <QStandardPaths>

namespace {

// Locations come in order of priority, so the first that exists as a directory wins. The fixed
// path is returned without checking that it exists.
QString applicationsFolder()
{
    const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    for (const QString& folder : folders) {
        if (QFileInfo(folder).isDir())
            return folder;
    }
    return QStringLiteral("/usr/share/applications");
}

} // namespace

FileDialogPanels::FileDialogPanels(InstalledApplications installedApplications)
    : m_installedApplications(std::move(installedApplications))
{}

void FileDialogPanels::build(QFileDialog& dialog, Kind kind, const PanelRequest& request)
{
    // Qt's dialog has no line above its list: the explanation becomes the title.
    dialog.setWindowTitle(request.message.isEmpty() ? QStringLiteral("Quorvalen") : request.message);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (!request.prompt.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, request.prompt);
    QString directory = request.directory;
    switch (kind) {
    case Kind::application:
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters(request.nameFilters.isEmpty() ? QStringList{QStringLiteral("*.desktop")}
                                                            : request.nameFilters);
        if (directory.isEmpty())
            directory = applicationsFolder();
        break;
    case Kind::folder:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        // ReadOnly keeps the dialog from creating folders, so it is the inverse of the request's
        // permission.
        dialog.setOption(QFileDialog::ReadOnly, !request.canCreateFolders);
        break;
    case Kind::fileToOpen:
        dialog.setFileMode(QFileDialog::ExistingFile);
        // The catch-all goes last, so the request's own filters stay in front: "*.txt" becomes
        // "*.txt", "*". Without filters the dialog keeps its default.
        if (!request.nameFilters.isEmpty())
            dialog.setNameFilters(request.nameFilters + QStringList{QStringLiteral("*")});
        break;
    case Kind::fileToSave:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (!request.nameFilters.isEmpty())
            dialog.setNameFilters(request.nameFilters);
        break;
    }
    if (!directory.isEmpty())
        dialog.setDirectory(directory);
    // Comes after setDirectory, so that a bare name refers to that directory.
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
}

std::optional<QString> FileDialogPanels::run(Kind kind, const PanelRequest& request, QWidget* parent)
{
    QFileDialog dialog(parent);
    build(dialog, kind, request);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

std::optional<QString> FileDialogPanels::chooseApplication(const PanelRequest& request)
{
    // Calling an empty std::function throws, so a missing source counts as an empty list.
    const QList<AppRef> applications = m_installedApplications ? m_installedApplications() : QList<AppRef>();
    // The lambda holds its own copy of the request.
    ApplicationPanel panel(applications, request,
                           [request](QWidget& over) { return run(Kind::application, request, &over); });
    if (panel.exec() != QDialog::Accepted)
        return std::nullopt;
    return panel.chosenPath();
}

std::optional<QString> FileDialogPanels::chooseFolder(const PanelRequest& request)
{
    return run(Kind::folder, request);
}

std::optional<QString> FileDialogPanels::chooseFileToOpen(const PanelRequest& request)
{
    return run(Kind::fileToOpen, request);
}

std::optional<QString> FileDialogPanels::chooseFileToSave(const PanelRequest& request)
{
    return run(Kind::fileToSave, request);
}
