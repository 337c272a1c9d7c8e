#pragma once

#include "Target.h"

#include <QList>
#include <QWidget>

class AppModel;
class QHBoxLayout;
class QLineEdit;
class QPushButton;

// The small form that adds extensions or URL schemes to the selected category: a field, an Add button and a
// row of completions for the piece being typed. Whatever is committed goes to the model as typed, which adds
// what parses; the field always ends empty and stays open for more. The field takes the focus given to the
// form. Hosted by the toolbar's add popover, which builds one for each opening.
class AddTypesField : public QWidget
{
    Q_OBJECT

public:
    static constexpr int fieldWidth = 340;

    AddTypesField(AppModel& model, Target::Kind kind, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    QPushButton* addButton() const { return m_add; }
    // The completion row for the current text.
    const QList<Target>& suggestions() const { return m_suggestions; }
    // Takes one completion: it replaces the partly typed last piece, and every finished piece goes along.
    void accept(const Target& completion);

private:
    void commit();
    void refreshSuggestions();

    AppModel& m_model;
    const Target::Kind m_kind;
    QLineEdit* m_field = nullptr;
    QPushButton* m_add = nullptr;
    QWidget* m_completions = nullptr;
    QHBoxLayout* m_completionRow = nullptr;
    QList<Target> m_suggestions;
};
