#pragma once

#include "Alerts.h"

#include <QPointer>

class QMessageBox;

// The model's alerts as application-modal message boxes. The buttons keep their order; the first is the
// default, and closing the box (Escape, the window's close button) answers as the last button does, which is
// the one that changes nothing.
class MessageBoxAlerts final : public Alerts
{
public:
    int run(const Alert& alert) override;
    void replaceMessage(const QString& message) override;

    // The box `run` shows, built but not yet shown.
    static void build(QMessageBox& box, const Alert& alert);

private:
    // The box up now; an alert asked for while one is up nests, and the inner one is the one shown on top.
    QPointer<QMessageBox> m_shown;
};
