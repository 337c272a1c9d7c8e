#include "PaneParts.h"

#include "AppModel.h"
#include "ScopeChips.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QWidget>

namespace PaneParts {

void setTextBackground(QWidget& pane)
{
    pane.setAutoFillBackground(true);
    pane.setBackgroundRole(QPalette::Base);
}

QLabel* label(const QString& text, Appearance::TextStyle style, Appearance::Level level, QWidget* parent)
{
    auto* made = new QLabel(text, parent);
    made->setTextFormat(Qt::PlainText);
    made->setFont(Appearance::font(style));
    if (level != Appearance::Level::Primary) {
        QPalette palette = made->palette();
        palette.setColor(QPalette::WindowText, Appearance::foreground(level, palette));
        made->setPalette(palette);
    }
    return made;
}

void refreshChips(QWidget& holder, ScopeChips*& chips, QList<ScopeOption>& shown,
                  const QList<ScopeOption>& options, AppModel& model)
{
    if (options != shown || (chips == nullptr) != options.isEmpty()) {
        delete chips;
        chips = nullptr;
        shown = options;
        if (!options.isEmpty()) {
            QList<ScopeChips::Option> chipOptions;
            for (const ScopeOption& option : options)
                chipOptions.append({option.scope, option.title});
            AppModel* bound = &model;
            chips = new ScopeChips(
                chipOptions, model.rowScope(), [bound](RowScope scope) { bound->setRowScope(scope); },
                &holder);
            // Before the holder's stretch.
            if (auto* box = qobject_cast<QBoxLayout*>(holder.layout()))
                box->insertWidget(0, chips);
            chips->show();
        }
    } else if (chips) {
        chips->setScope(model.rowScope());
    }
    holder.setVisible(chips != nullptr);
}

PickerLook look(const RunnerPicker::Options& options)
{
    QStringList choices;
    for (const AppRef& app : options.choices)
        choices.append(app.bundleID + u'\n' + app.name);
    return {choices,
            options.selected ? std::optional(options.selected->bundleID) : std::nullopt,
            options.missingName,
            options.restoreDefault.has_value(),
            options.restoreDefault ? options.restoreDefault->name : std::nullopt,
            bool(options.onClear)};
}

QWidget* barPicker(const QString& caption, const RunnerPicker::Options& options)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("barPicker"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QLabel* text = label(caption, Appearance::TextStyle::Body, Appearance::Level::Secondary, row);
    layout->addWidget(text, 0, Qt::AlignVCenter);
    layout->addWidget(new RunnerPicker(options, row), 0, Qt::AlignVCenter);
    return row;
}

} // namespace PaneParts
