#pragma once

#include <QDialog>

class AppModel;
class QLineEdit;
class QPushButton;

// The sheet that names a profile made from chosen file types. Shown while the model holds a new profile's
// name; it keeps only the typed name, and making or dropping the profile is the model's work. Return in the
// name field and the Create button are one path (the dialog's default button), so one Return confirms once;
// a blank name never confirms. Escape, like Cancel, forgets the profile to be.
class NewProfileSheet : public QDialog
{
    Q_OBJECT

public:
    static constexpr int sheetWidth = 380;

    explicit NewProfileSheet(AppModel& model, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return m_name; }
    QPushButton* createButton() const { return m_create; }

public Q_SLOTS:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void create();
    // Closes the sheet once the model no longer holds a name: confirmed, cancelled, or cleared elsewhere.
    void followModel();

    AppModel& m_model;
    QLineEdit* m_name = nullptr;
    QPushButton* m_create = nullptr;
    bool m_confirmed = false;
};
