#include "AddTypesField.h"

#include "AppCopy.h"
#include "AppModel.h"
#include "Appearance.h"
#include "LinkButton.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The Add button's rule: spaces and tabs alone are no text.
bool isBlank(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == u' ' || c == u'\t'; });
}

} // namespace

AddTypesField::AddTypesField(AppModel& model, Target::Kind kind, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_kind(kind)
{
    setObjectName(QStringLiteral("AddTypesField"));
    setFixedWidth(fieldWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(8);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("types"));
    m_field->setPlaceholderText(kind == Target::Kind::UrlScheme ? AppCopy::Category::addSchemePlaceholder()
                                                                : AppCopy::Category::addPlaceholder());
    row->addWidget(m_field, 1);
    // Whoever gives the form the focus (its popover, as it opens) gives it to the field, so what is typed
    // at once is kept.
    setFocusProxy(m_field);
    m_add = new QPushButton(AppCopy::Category::add());
    m_add->setObjectName(QStringLiteral("add"));
    m_add->setAutoDefault(false);
    m_add->setEnabled(false);
    row->addWidget(m_add);
    layout->addLayout(row);

    m_completions = new QWidget;
    m_completions->setObjectName(QStringLiteral("completions"));
    m_completionRow = new QHBoxLayout(m_completions);
    m_completionRow->setContentsMargins(0, 0, 0, 0);
    m_completionRow->setSpacing(6);
    m_completions->hide();
    layout->addWidget(m_completions);

    // Return commits whatever is typed, blank or not: the model adds nothing for a blank text, and the field
    // still ends empty. Only the button keeps to the blank rule.
    connect(m_field, &QLineEdit::returnPressed, this, &AddTypesField::commit);
    connect(m_add, &QPushButton::clicked, this, &AddTypesField::commit);
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_add->setEnabled(!isBlank(text));
        refreshSuggestions();
    });
}

void AddTypesField::commit()
{
    const QString text = m_field->text();
    m_model.addTargets(text);
    m_field->clear();
}

void AddTypesField::accept(const Target& completion)
{
    QList<Target> pieces = Target::split(m_field->text(), m_kind);
    if (!pieces.isEmpty())
        pieces.removeLast();
    pieces.append(completion);
    QStringList keys;
    for (const Target& piece : std::as_const(pieces))
        keys.append(piece.key());
    m_model.addTargets(keys.join(QStringLiteral(", ")));
    m_field->clear();
}

void AddTypesField::refreshSuggestions()
{
    const QList<Target> found = m_model.suggestions(m_field->text());
    if (found == m_suggestions)
        return;
    m_suggestions = found;
    while (QLayoutItem* item = m_completionRow->takeAt(0)) {
        // The link being clicked may be the one asking: it goes once its click is over.
        if (QWidget* old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    const QFont callout = Appearance::font(Appearance::TextStyle::Callout);
    for (const Target& target : std::as_const(m_suggestions)) {
        auto* link = new LinkButton(target.display());
        link->setObjectName(QStringLiteral("completion"));
        link->setFont(callout);
        connect(link, &LinkButton::clicked, this, [this, target] { accept(target); });
        m_completionRow->addWidget(link);
        // Into a row already on screen a new link would only show on the next turn of the event loop.
        link->show();
    }
    m_completionRow->addStretch(1);
    m_completions->setVisible(!m_suggestions.isEmpty());
}
