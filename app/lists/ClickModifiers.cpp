/*
 * Reads the modifiers from an installed function if there is one, else from Qt.
 */
#include "ClickModifiers.h"

#include <QGuiApplication>

namespace {
std::function<Qt::KeyboardModifiers()>& source()
{
    // Built on first use, so it exists whichever caller comes first.
    static std::function<Qt::KeyboardModifiers()> installed;
    return installed;
}
} // namespace

Qt::KeyboardModifiers ClickModifiers::current()
{
    if (const auto& installed = source())
        return installed();
    return QGuiApplication::keyboardModifiers();
}

void ClickModifiers::setSource(std::function<Qt::KeyboardModifiers()> source_)
{
    source() = std::move(source_);
}
