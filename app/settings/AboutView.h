#pragma once

#include <QWidget>

#include <functional>

class AppModel;
class QLabel;

// The About panel's content: Quorvalen's icon, name, version and build, the maker's notice, four links (web
// site, support mail, terms, acknowledgements) and, when there are release notes, the What's New button.
// Values come from Quorvalen's own Info values, read again each time the view is shown.
class AboutView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int iconSize = 64;

    // `showsWhatsNew`: the host shows the button when there are release notes; `onWhatsNew` is what it does.
    AboutView(AppModel& model, bool showsWhatsNew, std::function<void()> onWhatsNew,
              QWidget* parent = nullptr);

    // The display name when the Info values hold it as text, else "Quorvalen".
    static QString name();
    // An Info value when it is text, else "?".
    static QString info(const QString& key);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    AppModel& m_model;
    QLabel* m_icon = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_version = nullptr;
};
