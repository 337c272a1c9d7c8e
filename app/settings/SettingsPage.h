#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

// One page of the settings window: its sections stacked from the top, 520 wide, at its natural height.
class SettingsPage : public QWidget
{
    Q_OBJECT

public:
    static constexpr int pageWidth = 520;
    static constexpr int inset = 20;
    static constexpr int spacing = 18;

    explicit SettingsPage(QWidget* parent = nullptr);

    // Adds a section (or anything else) below the ones added before.
    void addSection(QWidget* section);
};

// A titled group of settings: the title above a card that holds the controls.
class SettingsSection : public QWidget
{
    Q_OBJECT

public:
    // Without a title the section shows no heading and keeps no room for one.
    explicit SettingsSection(const QString& title = {}, QWidget* parent = nullptr);

    // The controls go here, stacked from the top.
    QVBoxLayout* content() const { return m_content; }
    // None for a section without a title.
    QLabel* titleLabel() const { return m_title; }

private:
    QLabel* m_title = nullptr;
    QVBoxLayout* m_content = nullptr;
};

// The explanation under a control: caption type in the secondary colour, wrapped over as many lines as it
// needs, as wide as its column. Returns the label.
QLabel* settingDetail(QLabel* label);
// A new explanation label showing `text` as plain text.
QLabel* settingDetail(const QString& text, QWidget* parent = nullptr);

// Secondary-coloured plain text (status beside a button).
QLabel* secondaryText(const QString& text, QWidget* parent = nullptr);

// A button whose action cannot be undone: its title in red.
QPushButton* destructiveButton(const QString& text, QWidget* parent = nullptr);
