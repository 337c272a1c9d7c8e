#pragma once

#include <QString>
#include <QStringList>

// A modal alert the model asks the user. Without buttons of its own the alert shows one OK button.
struct Alert
{
    enum class Style
    {
        Warning,
        Informational
    };

    Style style = Style::Warning;
    QString message;
    QString informativeText;
    // Button titles in order: the first answers firstButton and is the default, the second secondButton.
    QStringList buttons;

    bool operator==(const Alert&) const = default;
};

// How the model shows its alerts: application-modal, on the GUI thread, returning when the user has answered.
// A nested event loop may run meanwhile, in which tasks of the model can finish.
class Alerts
{
public:
    static constexpr int firstButton = 1000;
    static constexpr int secondButton = 1001;

    virtual ~Alerts() = default;

    // Returns the answer: firstButton + the position of the button pressed (an alert without buttons of its
    // own answers firstButton for its OK).
    virtual int run(const Alert& alert) = 0;

    // A decision between two buttons; true when the first was chosen.
    bool decide(const Alert& alert) { return run(alert) == firstButton; }
    // Information with one OK button; the answer carries nothing.
    void inform(const Alert& alert) { run(alert); }
    // Puts a new message into the alert being shown, keeping its buttons; nothing when no alert is up.
    virtual void replaceMessage(const QString& message) { Q_UNUSED(message) }

protected:
    Alerts() = default;
    Alerts(const Alerts&) = default;
    Alerts& operator=(const Alerts&) = default;
};
