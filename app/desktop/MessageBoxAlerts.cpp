#include "MessageBoxAlerts.h"

#include "AppCopy.h"

#include <algorithm>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

void MessageBoxAlerts::build(QMessageBox& box, const Alert& alert)
{
    box.setIcon(alert.style == Alert::Style::Warning ? QMessageBox::Warning : QMessageBox::Information);
    box.setWindowTitle(QStringLiteral("Quorvalen"));
    // Messages carry the names of files, apps and profiles: whatever they hold shows as typed, never as
    // markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(alert.message);
    box.setInformativeText(alert.informativeText);
    for (QLabel* label : box.findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    // A chooser's panel floats over every window; an alert asked for while one is up would open under it,
    // out of sight, though it takes the keys. It stands in the panel's layer instead, on top as the newest.
    const QWidgetList windows = QApplication::topLevelWidgets();
    if (std::ranges::any_of(windows, [](const QWidget* window) {
            return window->isVisible() && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        }))
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    const QStringList titles = alert.buttons.isEmpty() ? QStringList{AppCopy::Common::ok()} : alert.buttons;
    for (qsizetype i = 0; i < titles.size(); ++i) {
        QPushButton* button = box.addButton(titles[i], QMessageBox::ActionRole);
        button->setProperty("quorvalenAnswer", firstButton + static_cast<int>(i));
        if (i == 0)
            box.setDefaultButton(button);
        if (i == titles.size() - 1)
            box.setEscapeButton(button);
    }
}

int MessageBoxAlerts::run(const Alert& alert)
{
    QMessageBox box;
    build(box, alert);
    const QPointer<QMessageBox> outer = m_shown;
    m_shown = &box;
    box.exec();
    m_shown = outer;
    QAbstractButton* clicked = box.clickedButton() ? box.clickedButton() : box.escapeButton();
    return clicked ? clicked->property("quorvalenAnswer").toInt() : firstButton;
}

void MessageBoxAlerts::replaceMessage(const QString& message)
{
    if (QMessageBox* box = m_shown.data())
        box->setText(message);
}
