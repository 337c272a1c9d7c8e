#pragma once

#include "Sync/SyncStart.h"

#include <QDialog>

class AppModel;

// The question asked when a newly chosen sync location already holds setup files: adopt them, replace them,
// or cancel the switch. A sheet of the window where the location was chosen, up while the model holds those
// files: it closes when the model no longer does, and every way of closing it leaves no sync change waiting.
// Adopt and Replace finish the waiting change; with none waiting they only close it.
class SyncAdoptionDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SyncAdoptionDialog(AppModel& model, QWidget* parent = nullptr);

    void done(int result) override;

private:
    void finish(Sync::SyncStart start);

    AppModel& m_model;
};
