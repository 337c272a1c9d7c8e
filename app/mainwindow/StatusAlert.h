#pragma once

#include <QObject>

class AppModel;

// The main window's alert of the model's status message, titled "Quorvalen" with one OK button, asked
// through the model's alert seam. It opens on the turn after a message is kept, stays until answered, and a
// message kept while it is up replaces its text; answering clears the message, so the next one opens it
// again.
class StatusAlert : public QObject
{
    Q_OBJECT

public:
    explicit StatusAlert(AppModel& model, QObject* parent = nullptr);

    bool isUp() const { return m_isUp; }

private:
    void messageChanged();
    void present();

    AppModel& m_model;
    bool m_isUp = false;
    bool m_scheduled = false;
};
