#pragma once

#include <QWidget>

#include <functional>

class ShellModel;

// Stand-in for the About panel's content until the real one is built: name, version and, when there are
// release notes, the What's New button.
class AboutView : public QWidget
{
    Q_OBJECT

public:
    AboutView(ShellModel& model, bool showsWhatsNew, std::function<void()> onWhatsNew,
              QWidget* parent = nullptr);

private:
    ShellModel& m_model;
};
