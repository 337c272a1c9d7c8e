#pragma once

#include <QList>

// The scope chips over a type list: every row, rows whose first recorded app no longer opens them, rows that
// ask every time, file extensions only, links only.
enum class RowScope
{
    All,
    Changed,
    Asking,
    Files,
    Links
};

// In chip order.
inline QList<RowScope> allRowScopes()
{
    return {RowScope::All, RowScope::Changed, RowScope::Asking, RowScope::Files, RowScope::Links};
}
