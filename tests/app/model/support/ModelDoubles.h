#pragma once

#include "Alerts.h"
#include "DesktopActions.h"
#include "LoginItemService.h"
#include "Panels.h"

#include <QList>
#include <QString>

#include <optional>

// The seams of the model as doubles whose next answers a test sets and whose calls it reads back.

// Answers alerts from a queue (the first button when the queue is empty) and keeps every alert shown.
class ScriptedAlerts final : public Alerts
{
public:
    QList<int> answers;
    QList<Alert> shown;

    int run(const Alert& alert) override
    {
        shown.append(alert);
        return answers.isEmpty() ? firstButton : answers.takeFirst();
    }
};

// Answers each kind of panel from its own queue (cancelled when empty) and keeps every request.
class ScriptedPanels final : public Panels
{
public:
    enum class Kind
    {
        Application,
        Folder,
        FileToOpen,
        FileToSave
    };

    QList<std::optional<QString>> applications, folders, filesToOpen, filesToSave;
    QList<std::pair<Kind, PanelRequest>> requests;

    std::optional<QString> chooseApplication(const PanelRequest& request) override
    {
        return answer(Kind::Application, request, applications);
    }
    std::optional<QString> chooseFolder(const PanelRequest& request) override
    {
        return answer(Kind::Folder, request, folders);
    }
    std::optional<QString> chooseFileToOpen(const PanelRequest& request) override
    {
        return answer(Kind::FileToOpen, request, filesToOpen);
    }
    std::optional<QString> chooseFileToSave(const PanelRequest& request) override
    {
        return answer(Kind::FileToSave, request, filesToSave);
    }

private:
    std::optional<QString> answer(Kind kind, const PanelRequest& request,
                                  QList<std::optional<QString>>& queue)
    {
        requests.append({kind, request});
        return queue.isEmpty() ? std::nullopt : queue.takeFirst();
    }
};

// Launch at login held in a flag. With `failure` set, a change fails with that sentence and the flag becomes
// `stateAfterFailure`, as a desktop that half-did the change would report it.
class FakeLoginItem final : public LoginItemService
{
public:
    bool enabled = false;
    std::optional<QString> failure;
    bool stateAfterFailure = false;
    QList<bool> calls;
    mutable int reads = 0;

    bool isEnabled() const override
    {
        ++reads;
        return enabled;
    }
    std::expected<void, QString> set(bool on) override
    {
        calls.append(on);
        if (failure) {
            enabled = stateAfterFailure;
            return std::unexpected(*failure);
        }
        enabled = on;
        return {};
    }
};

// Counts what the model asked of the desktop session.
class RecordingDesktopActions final : public DesktopActions
{
public:
    int settingsOpened = 0;
    int terminations = 0;

    void openDefaultApplicationsSettings() override { ++settingsOpened; }
    void terminate() override { ++terminations; }
};
