#pragma once

#include "AppDelegate.h"
#include "MainSplitViewController.h"
#include "SidebarModel.h"
#include "SidebarView.h"

#include <QTest>

// A click on the main window's sidebar line of that title, as a person picks a page.
inline void clickSidebarLine(const AppDelegate& delegate, const QString& title)
{
    auto* sidebar = qobject_cast<SidebarView*>(delegate.splitViewController()->sidebar());
    QVERIFY(sidebar);
    const QModelIndexList found = sidebar->lines()->match(sidebar->lines()->index(0, 0), Qt::DisplayRole,
                                                          title, 1, Qt::MatchExactly | Qt::MatchRecursive);
    QVERIFY(!found.isEmpty());
    SidebarList* list = sidebar->list();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(found.first()).center());
}
