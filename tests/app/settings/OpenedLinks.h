#pragma once

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QUrl>

// Catches the addresses links open: QDesktopServices hands them here instead of to the desktop. A test that
// uses it includes "moc_OpenedLinks.cpp".
class OpenedLinks : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

    OpenedLinks()
    {
        for (const char* scheme : {"http", "https", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~OpenedLinks() override
    {
        for (const char* scheme : {"http", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

public Q_SLOTS:
    void open(const QUrl& url) { urls.append(url); }
};
