/*
 * Keeps the offered apps, the files and one highlighted row, which changes only through
 * setSelected(), so its signal reports every move of the highlight.
 */
#include "ChooserState.h"

#include <QClipboard>
#include <QGuiApplication>

ChooserState::ChooserState(Target target, QList<AppRef> apps, QList<QUrl> urls, QObject* parent)
    : QObject(parent)
    , m_target(std::move(target))
    , m_apps(std::move(apps))
    , m_urls(std::move(urls))
{}

void ChooserState::setSelected(int index)
{
    if (index < 0 || index >= m_apps.size() || index == m_selected)
        return;
    m_selected = index;
    Q_EMIT selectedChanged(m_selected);
}

// With 3 apps and row 0 selected, a step of -1 gives ((0 - 1) % 3 + 3) % 3 = 2, the last row. With
// a single app the result is row 0 again and no signal fires.
void ChooserState::move(int step)
{
    const qsizetype count = m_apps.size();
    if (count == 0)
        return;
    // Both operands reduced first, so a large step can neither overflow nor go negative.
    const qsizetype wrapped = ((m_selected + step % count) % count + count) % count;
    setSelected(int(wrapped));
}

QString ChooserState::name() const
{
    if (m_urls.isEmpty())
        return m_target.display();
    return m_urls.first().fileName();
}

void ChooserState::copyPaths() const
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(pathsText(m_urls));
}

QString ChooserState::pathsText(const QList<QUrl>& urls)
{
    QStringList paths;
    paths.reserve(urls.size());
    for (const QUrl& url : urls)
        paths.append(AppRef::filePathOf(url));
    return paths.join(u'\n');
}
