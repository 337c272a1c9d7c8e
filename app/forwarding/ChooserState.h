#pragma once

#include "AppRef.h"
#include "Target.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

// What one chooser panel shows and which of its apps is highlighted. The panel's keys and its view share it,
// so hovering a row and the arrow keys move one and the same highlight. Only the highlight ever changes.
class ChooserState : public QObject
{
    Q_OBJECT

public:
    ChooserState(Target target, QList<AppRef> apps, QList<QUrl> urls, QObject* parent = nullptr);

    const Target& target() const { return m_target; }
    // In the chooser's order, after resolution; the same app may be offered twice.
    const QList<AppRef>& apps() const { return m_apps; }
    const QList<QUrl>& urls() const { return m_urls; }

    // Always a valid row while there are apps; 0 without any.
    int selected() const { return m_selected; }
    // A row outside the list is ignored; the signal fires only when the highlight moves.
    void setSelected(int index);
    // Moves the highlight by `step` rows, wrapping around at both ends.
    void move(int step);

    // The name in the panel's title: the first file's name, else the target as people write it (".pdf").
    QString name() const;
    // Replaces whatever the clipboard held with the files' paths, one per line, in order.
    void copyPaths() const;
    // The text copyPaths() puts on the clipboard: no line feed after the last path, empty for no files.
    static QString pathsText(const QList<QUrl>& urls);

Q_SIGNALS:
    void selectedChanged(int selected);

private:
    Target m_target;
    QList<AppRef> m_apps;
    QList<QUrl> m_urls;
    int m_selected = 0;
};
