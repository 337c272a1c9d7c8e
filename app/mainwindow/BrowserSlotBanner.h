#pragma once

#include <QWidget>

class AppModel;
class QLabel;

// The notice above the detail page while the web routing names an app for web links or HTML files and
// Quorvalen does not hold the browser slot: what is not forwarded, and a button to the Web links settings.
class BrowserSlotBanner : public QWidget
{
    Q_OBJECT

public:
    explicit BrowserSlotBanner(AppModel& model, QWidget* parent = nullptr);

    // Whether the banner is due for the model's state now.
    static bool isDue(const AppModel& model);

private:
    void refresh();

    AppModel& m_model;
    QLabel* m_notice;
};
