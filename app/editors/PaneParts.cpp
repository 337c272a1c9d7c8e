/*
 * Builds the widgets that panes share and works out when an existing one can stay. The caller
 * keeps the current chips, their options and the picker's look, and passes them back in, so
 * nothing is remembered here between calls. Chips are compared by their options, pickers by the
 * value look() makes from theirs.
 */
#include "PaneParts.h"

#include "AppModel.h"
#include "ScopeChips.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QWidget>

#include <algorithm>

namespace PaneParts {

void setTextBackground(QWidget& pane)
{
    // A plain child widget doesn't fill its own background, so the role alone would have no
    // visible effect.
    pane.setAutoFillBackground(true);
    pane.setBackgroundRole(QPalette::Base);
}

QLabel* label(const QString& text, Appearance::TextStyle style, Appearance::Level level, QWidget* parent)
{
    auto* made = new QLabel(text, parent);
    // Otherwise QLabel guesses the format, and a name such as "<b>x</b>" would be drawn as markup.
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
    // The second test catches chips that don't fit the options even when these are unchanged: none
    // made for a filled list, or some left for an empty one. With both empty and no chips, nothing
    // is rebuilt.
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
        // Same options: the widget stays and only its chosen scope follows the model.
        chips->setScope(model.rowScope());
    }
    holder.setVisible(chips != nullptr);
}

PickerLook look(const RunnerPicker::Options& options)
{
    QStringList choices;
    // The name is part of the entry, so an app renamed under the same identifier still changes the
    // look.
    for (const AppRef& app : options.choices)
        choices.append(app.bundleID + u'\n' + app.name);
    // Presence and name of the default are separate entries: a default without a name gives true
    // and no name, no default gives false and no name. Callbacks can't be compared, so only the
    // presence of onClear counts.
    return {choices,
            options.selected ? std::optional(options.selected->bundleID) : std::nullopt,
            options.missingName,
            options.restoreDefault.has_value(),
            options.restoreDefault ? options.restoreDefault->name : std::nullopt,
            bool(options.onClear)};
}

namespace {

// The bar's caption and picker. Squeezed below their natural width (a narrow window), the caption goes first,
// so the picker keeps its app's name; the width asked for still counts the caption, which comes back once
// there is room.
class CaptionedPicker final : public QWidget
{
public:
    CaptionedPicker(const QString& caption, const RunnerPicker::Options& options)
    {
        setObjectName(QStringLiteral("barPicker"));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(spacing);
        m_caption = label(caption, Appearance::TextStyle::Body, Appearance::Level::Secondary, this);
        layout->addWidget(m_caption, 0, Qt::AlignVCenter);
        m_picker = new RunnerPicker(options, this);
        layout->addWidget(m_picker, 0, Qt::AlignVCenter);
    }

    QSize sizeHint() const override
    {
        const QSize caption = m_caption->sizeHint();
        const QSize picker = m_picker->sizeHint();
        return {caption.width() + spacing + picker.width(), std::max(caption.height(), picker.height())};
    }
    // Leaves the caption out, so a layout may squeeze this widget below sizeHint().
    QSize minimumSizeHint() const override { return m_picker->minimumSizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // With a caption of 60 and a picker of 120 the limit is 60 + 8 + 120 = 188: shown at 188,
        // hidden at 187. The label's own hint doesn't depend on its visibility, so hiding it
        // doesn't move the limit.
        m_caption->setVisible(width() >= sizeHint().width());
    }

private:
    static constexpr int spacing = 8;
    QLabel* m_caption;
    RunnerPicker* m_picker;
};

} // namespace

QWidget* barPicker(const QString& caption, const RunnerPicker::Options& options)
{
    return new CaptionedPicker(caption, options);
}

} // namespace PaneParts
