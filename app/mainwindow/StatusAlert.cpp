/*
 * Shows the model's status message in one modal alert at a time: a change either replaces the text
 * of the alert already up or queues present(), and m_scheduled folds several changes in one turn
 * into a single call.
 */
#include "StatusAlert.h"

#include "AppCopy.h"
#include "AppModel.h"

#include <QPointer>
#include <QTimer>

StatusAlert::StatusAlert(AppModel& model, QObject* parent)
    : QObject(parent)
    , m_model(model)
{
    connect(&model, &AppModel::messageChanged, this, &StatusAlert::messageChanged);
    // A message kept before this object existed has already sent its signal, so the state is read
    // once here.
    messageChanged();
}

void StatusAlert::messageChanged()
{
    const std::optional<QString>& message = m_model.message();
    if (!message)
        return;
    if (m_isUp) {
        m_model.alerts().replaceMessage(*message);
        return;
    }
    // Never inside the change that set the message: the alert waits in an event loop of its own.
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        present();
    });
}

void StatusAlert::present()
{
    // The message may have been cleared between scheduling and this turn.
    if (m_isUp || !m_model.message())
        return;
    // inform() returns only once the user has answered, and the event loop it runs may destroy
    // this object; members are touched afterwards only while the guard still holds.
    const QPointer<StatusAlert> self(this);
    m_isUp = true;
    m_model.alerts().inform(
        Alert{Alert::Style::Informational, *m_model.message(), {}, {AppCopy::Common::ok()}});
    if (!self)
        return;
    m_isUp = false;
    m_model.setMessage(std::nullopt);
}
