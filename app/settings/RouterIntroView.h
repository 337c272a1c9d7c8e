#pragma once

#include <QDialog>

class AppModel;
class QPushButton;

// The sheet that explains router mode and offers to turn it on. Return turns it on and closes the sheet;
// Escape ("Not Now") only closes it. Shown over the main window while the model asks for it; the presenter
// clears that flag when the sheet closes.
class RouterIntroView : public QDialog
{
    Q_OBJECT

public:
    static constexpr int sheetWidth = 500;

    explicit RouterIntroView(AppModel& model, QWidget* parent = nullptr);

    QPushButton* turnOnButton() const { return m_turnOn; }

private:
    AppModel& m_model;
    QPushButton* m_turnOn = nullptr;
};
