#pragma once

#include "AppModel.h"
#include "Appearance.h"
#include "ApplyProgress.h"
#include "RunnerPicker.h"
#include "ScopeOption.h"
#include "SelectionBar.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <tuple>

class AppModel;
class QLabel;
class QWidget;
class ScopeChips;

// The pieces the category and the profile page build alike: their background, plain labels, the scope chips
// under the header and the selection bar's app picker.
namespace PaneParts {

// The chips' margins: on the leading side, and below them.
constexpr int chipsIndent = 60;
constexpr int chipsBottom = 8;

// The system's text background behind the whole pane, edges included.
void setTextBackground(QWidget& pane);

// A label of data or copy, shown as typed, in a text style and a level of emphasis.
QLabel* label(const QString& text, Appearance::TextStyle style, Appearance::Level level, QWidget* parent);

// Shows the chips for `options` in `holder` (hidden when there are none), bound to the model's row scope.
// The chips are made again only when the options change; `chips` and `shown` are the holder's current ones.
void refreshChips(QWidget& holder, ScopeChips*& chips, QList<ScopeOption>& shown,
                  const QList<ScopeOption>& options, AppModel& model);

// What a picker shows, so a bar makes its picker again only when that changes.
using PickerLook = std::tuple<QStringList, std::optional<QString>, std::optional<QString>, bool,
                              std::optional<QString>, bool>;
PickerLook look(const RunnerPicker::Options& options);

// The bar's picker: `caption` in the secondary style, then the runner picker, both at their natural size;
// squeezed, the caption goes first.
QWidget* barPicker(const QString& caption, const RunnerPicker::Options& options);

// Brings a pane's floating capsules up to date: the selection bar (its state, and its picker only when the
// picker's look changed, so an open popover survives a tick) or the progress capsule. `shown` is the look the
// bar's picker has now; the pane keeps it between calls.
template<class Pane>
void refreshOverlay(const Pane& pane, SelectionBar& bar, ApplyProgress& progress,
                    std::optional<PickerLook>& shown, const QString& pickerCaption)
{
    const bool showsBar = pane.showsSelectionBar();
    if (showsBar) {
        const AppModel& model = pane.model();
        bar.setState({pane.selectedCount(), pane.canSelectAll(), model.isApplying(), model.currentTarget()});
        const RunnerPicker::Options options = pane.barPicker();
        const PickerLook pickerLook = look(options);
        if (pickerLook != shown) {
            shown = pickerLook;
            bar.setPicker(barPicker(pickerCaption, options));
        }
    }
    bar.setVisible(showsBar);
    progress.setCurrentTarget(pane.model().currentTarget());
    progress.setVisible(pane.showsProgress());
}

} // namespace PaneParts
