#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class AppModel;
class QWidget;

// The main window's sheets, each shown while its value in the model says so: the new-profile sheet, the
// chooser sheet, What's New, the quick jump and the router introduction. One is up at a time, the first due
// in that order; when it closes the next due one opens. Each is a window-modal dialog over the owner, built
// afresh every time it opens. Closing a sheet from the window (its buttons, Escape) writes its value back;
// a value the model clears closes its sheet. The chooser sheet belongs to its type: another type's chooser
// builds a new sheet, a new value for the same type keeps the one up.
class MainWindowSheets : public QObject
{
    Q_OBJECT

public:
    // In the order in which they are offered.
    enum class Sheet
    {
        NewProfile,
        Chooser,
        WhatsNew,
        Jump,
        RouterIntro
    };

    MainWindowSheets(AppModel& model, QWidget* owner);
    ~MainWindowSheets() override;

    // The sheet up now, and its dialog.
    std::optional<Sheet> shown() const { return m_shown; }
    QDialog* dialog() const { return m_dialog; }

    // The first sheet the model asks for, if any.
    static std::optional<Sheet> due(const AppModel& model);
    static bool isDue(const AppModel& model, Sheet sheet);

private:
    // Looks again on the next turn of the event loop, once however many values changed in this one.
    void schedule();
    void refresh();
    void open(Sheet sheet);
    // Closes the sheet up without writing its value back (the model closed it).
    void dismiss();
    void finished();
    QDialog* make(Sheet sheet);
    void writeBack(Sheet sheet);

    AppModel& m_model;
    QPointer<QWidget> m_owner;
    QPointer<QDialog> m_dialog;
    std::optional<Sheet> m_shown;
    // The type of the chooser sheet up now.
    QString m_chooserKey;
    bool m_scheduled = false;
    bool m_dismissing = false;
};
