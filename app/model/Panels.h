#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What one file panel shows. Fields a kind of panel has no use for stay empty.
struct PanelRequest
{
    // The title of the confirming button.
    QString prompt;
    // A line of explanation above the list.
    QString message;
    // Where the panel starts; empty for the panel's own choice.
    QString directory;
    // A save panel's proposed file name.
    QString fileName;
    // Name filters offered first ("*.desktop"); the user may still pick any file where the kind allows it.
    QStringList nameFilters;
    // A folder panel may make a new folder.
    bool canCreateFolders = false;

    bool operator==(const PanelRequest&) const = default;
};

// The four modal panels of the model. Each returns the local path picked, or none when the user cancelled.
class Panels
{
public:
    virtual ~Panels() = default;

    // One application: a desktop entry.
    virtual std::optional<QString> chooseApplication(const PanelRequest& request) = 0;
    // One existing folder.
    virtual std::optional<QString> chooseFolder(const PanelRequest& request) = 0;
    // One existing file, not a folder.
    virtual std::optional<QString> chooseFileToOpen(const PanelRequest& request) = 0;
    // A file name to write, the file itself may exist.
    virtual std::optional<QString> chooseFileToSave(const PanelRequest& request) = 0;

protected:
    Panels() = default;
    Panels(const Panels&) = default;
    Panels& operator=(const Panels&) = default;
};
