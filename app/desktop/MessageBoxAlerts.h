#pragma once

#include "Alerts.h"

class QMessageBox;

// The model's alerts as application-modal message boxes. The buttons keep their order; the first is the
// default, and closing the box (Escape, the window's close button) answers as the last button does, which is
// the one that changes nothing.
class MessageBoxAlerts final : public Alerts
{
public:
    int run(const Alert& alert) override;

    // The box `run` shows, built but not yet shown.
    static void build(QMessageBox& box, const Alert& alert);
};
