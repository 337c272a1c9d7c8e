#pragma once

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <memory>

namespace WhenShownDetail {

// Looks for the window every few milliseconds; after this many looks whatever is up is closed, so that it
// cannot keep the test waiting, and the test fails.
inline constexpr int looks = 3000;
inline constexpr int lookEveryMs = 10;

template<class Window, class Act>
void look(std::shared_ptr<Act> act, int left)
{
    QTimer::singleShot(left == looks ? 0 : lookEveryMs, qApp, [act, left] {
        if (auto* window = qobject_cast<Window*>(QApplication::activeModalWidget())) {
            (*act)(*window);
            return;
        }
        if (left > 1) {
            look<Window>(act, left - 1);
            return;
        }
        if (QWidget* other = QApplication::activeModalWidget())
            other->close();
        QFAIL("the expected window did not come up");
    });
}

} // namespace WhenShownDetail

// Acts on the modal window of type `Window` as soon as it is the one up, as a person would: for code that
// shows a modal window and waits in it (exec()), now or after some turns of the event loop.
template<class Window, class Act>
void whenShown(Act act)
{
    WhenShownDetail::look<Window>(std::make_shared<Act>(std::move(act)), WhenShownDetail::looks);
}
