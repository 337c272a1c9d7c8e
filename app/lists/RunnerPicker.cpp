#include "RunnerPicker.h"

#include "AppCopy.h"
#include "AppLabel.h"
#include "AppPicker.h"
#include "Appearance.h"
#include "OneLineLabel.h"

#include <QHBoxLayout>

namespace {

QWidget* labelFor(const RunnerPicker::Options& options)
{
    if (options.selected)
        return new AppLabel(options.selected, AppCopy::Picker::noApp());
    if (options.missingName) {
        auto* missing = new OneLineLabel(*options.missingName);
        missing->setObjectName(QStringLiteral("missingName"));
        QPalette palette = missing->palette();
        palette.setColor(QPalette::WindowText, Appearance::foreground(Appearance::Level::Secondary, palette));
        missing->setPalette(palette);
        // Inside the picker's button a label would draw in the button's text colour, in full black.
        missing->setForegroundRole(QPalette::WindowText);
        return missing;
    }
    auto* prompt = new OneLineLabel(AppCopy::Picker::selectAnApp());
    prompt->setObjectName(QStringLiteral("selectAnApp"));
    return prompt;
}

} // namespace

RunnerPicker::RunnerPicker(const Options& options, QWidget* parent)
    : QWidget(parent)
{
    AppPickerOptions picker;
    picker.choices = options.choices;
    picker.onSelect = options.onSelect;
    // Choosing another application is always offered; an empty action still shows the entry.
    picker.onChoose = options.onChoose ? options.onChoose : [] {};
    picker.onClear = options.onClear;
    picker.restoreDefault = options.restoreDefault;
    m_picker = new AppPicker(picker, labelFor(options));
    m_picker->setObjectName(QStringLiteral("picker"));
    m_picker->setMaximumWidth(maximumPickerWidth);
    // Squeezed (a narrow window), the app's name is cut rather than the picker spilling over its neighbours.
    m_picker->setSizePolicy(QSizePolicy::Preferred, m_picker->sizePolicy().verticalPolicy());
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->addWidget(m_picker, 1, Qt::AlignLeft | Qt::AlignVCenter);
}
