#pragma once

#include "AppRef.h"

#include <QWidget>

#include <optional>

class OneLineLabel;
class QLabel;

// One application as its 16 px icon and its name on one line; without an application, the fallback text
// alone, with no room kept for an icon.
class AppLabel : public QWidget
{
    Q_OBJECT

public:
    AppLabel(const std::optional<AppRef>& app, const QString& fallback, QWidget* parent = nullptr);

    const std::optional<AppRef>& app() const { return m_app; }
    // The icon; none without an application.
    QLabel* icon() const { return m_icon; }
    OneLineLabel* name() const { return m_name; }

    static constexpr int iconSize = 16;
    static constexpr int spacing = 6;

private:
    std::optional<AppRef> m_app;
    QLabel* m_icon = nullptr;
    OneLineLabel* m_name;
};
