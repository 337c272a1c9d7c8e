#pragma once

#include "HandlerIndex.h"

#include <QByteArray>
#include <QList>
#include <QLoggingCategory>
#include <QString>

#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcHandlerLists)

// The files the desktop reads default applications and associations from: in every config folder and every
// applications folder of the data folders, the desktops' own lists and mimeapps.list, and in an applications
// folder also defaults.list and mimeinfo.cache. GIO opens every one of them as a file the first time it is
// asked anything about applications, and only then looks at what it opened: one that is a FIFO keeps it
// waiting for ever. While such a file is there, GIO is not asked: the handler index, which passes over it,
// answers, and no list is written.
class HandlerLists
{
public:
    HandlerLists() = delete;

    enum class Kind
    {
        desktopList, // "<desktop>-mimeapps.list": defaults only
        list,        // mimeapps.list
        defaults,    // defaults.list, in an applications folder
        cache        // mimeinfo.cache, in an applications folder
    };
    struct Place
    {
        QByteArray path;
        Kind kind;
    };

    // The lists of one folder, in the order the desktop reads them.
    static QList<Place> in(const QByteArray& folder, bool isApplicationsFolder,
                           const QList<QByteArray>& desktops);

    // What is wrong with the lists of these folders: the first one that is there but is no regular file, in a
    // sentence that names it and says what it is; none when every list is a file or absent.
    static std::optional<QString> problem(const HandlerIndex::Folders& folders);
    // The same for this process's folders, said once in the log for each file found wrong.
    static std::optional<QString> problem();
};
