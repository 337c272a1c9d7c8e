// The handler index's reader of mimeapps.list, defaults.list and mimeinfo.cache. The same bytes stand in
// every place such a list counts (the user's list, the desktop's own list, and the lists and cache of an
// applications folder), and the index answers for the types they name. The reader gives exactly the lists
// GLib's own key-file reader gives; the index answers every question itself (nothing here is unreadable),
// no candidate comes twice, and a fresh index over the same files gives the same answers (a default may be
// a hidden entry, as GLib's is). Seeds: fuzz/corpus/handler_lists/.

#include "../tests/support/KeyFileOracle.h"
#include "AssociationList.h"
#include "FuzzSupport.h"
#include "HandlerIndex.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <memory>

namespace {

QString folder(const QString& name)
{
    return QFileInfo(Fuzz::scratchPath(name + QStringLiteral("/x"))).path();
}

HandlerIndex::Folders deskFolders()
{
    HandlerIndex::Folders folders;
    folders.configDirs = {QFile::encodeName(folder(QStringLiteral("config")))};
    folders.dataDirs = {QFile::encodeName(folder(QStringLiteral("data"))),
                        QFile::encodeName(folder(QStringLiteral("system")))};
    folders.desktops = {"fuzz"};
    return folders;
}

// A few applications, named by the seeds' lists, in both data folders.
void makeDesk()
{
    const auto entry = [](const QString& path, const QByteArray& types) {
        Fuzz::writeScratch(
            path, "[Desktop Entry]\nType=Application\nName=App\nExec=true %U\nMimeType=" + types + '\n');
    };
    const QString user = folder(QStringLiteral("data")) + QStringLiteral("/applications/");
    const QString system = folder(QStringLiteral("system")) + QStringLiteral("/applications/");
    entry(system + QStringLiteral("a.desktop"), "text/plain;image/png;");
    entry(system + QStringLiteral("b.desktop"), "text/plain;");
    entry(system + QStringLiteral("vendor/c.desktop"), "image/png;x-scheme-handler/https;");
    entry(user + QStringLiteral("b.desktop"), "text/html;");
    Fuzz::writeScratch(user + QStringLiteral("hidden.desktop"),
                       "[Desktop Entry]\nType=Application\nName=Hidden\nExec=true\nHidden=true\n");
    Fuzz::writeScratch(
        system + QStringLiteral("mimeinfo.cache"),
        "[MIME Cache]\ntext/plain=b.desktop;a.desktop;\nimage/png=vendor-c.desktop;a.desktop;\n");
}

// The lists GLib reads from the bytes for one group, locale keys left out as the oracle leaves them out.
AssociationList::Group glibGroup(const KeyFileOracle::Reading& reading, const char* name)
{
    AssociationList::Group group;
    for (const KeyFileOracle::Group& read : *reading) {
        if (read.name != name)
            continue;
        for (const KeyFileOracle::Key& key : read.keys) {
            if (key.items)
                group.append({QString::fromUtf8(key.name), *key.items});
        }
    }
    return group;
}

AssociationList::Group comparable(const AssociationList::Group& group)
{
    AssociationList::Group kept;
    for (const auto& entry : group) {
        if (KeyFileOracle::comparable(entry.first.toUtf8()))
            kept.append(entry);
    }
    return kept;
}

QStringList answers(const QStringList& types)
{
    HandlerIndex index(deskFolders(), std::make_shared<DesktopEntryCache>(), HandlerIndex::ChangeNotes::none);
    QStringList out;
    for (const QString& type : types) {
        const auto defaultApp = index.defaultFor(type);
        const auto all = index.allFor(type);
        FUZZ_CHECK(defaultApp && all);
        const QSet<QByteArray> unique(all->cbegin(), all->cend());
        FUZZ_CHECK(unique.size() == all->size());
        out.append(QString::fromUtf8(defaultApp->value_or("none")));
        for (const QByteArray& app : *all)
            out.append(QString::fromUtf8(app));
    }
    return out;
}

} // namespace

QUORVALEN_FUZZ_INITIALIZE_WITH(makeDesk())

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = Fuzz::bytes(data, size);
    const KeyFileOracle::Reading glib = KeyFileOracle::readWithGLib(bytes);
    QStringList types{QStringLiteral("text/plain")};
    for (const char* group : {"Added Associations", "MIME Cache"}) {
        const auto lists = AssociationList::parse(bytes, group);
        FUZZ_CHECK(lists.has_value() == glib.has_value());
        if (!lists)
            continue;
        FUZZ_CHECK(comparable(lists->added) == glibGroup(glib, group));
        FUZZ_CHECK(comparable(lists->removed) == glibGroup(glib, "Removed Associations"));
        FUZZ_CHECK(comparable(lists->defaults) == glibGroup(glib, "Default Applications"));
        for (const AssociationList::Group* named : {&lists->added, &lists->removed, &lists->defaults}) {
            for (const auto& entry : *named) {
                if (types.size() < 8 && !types.contains(entry.first))
                    types.append(entry.first);
            }
        }
    }

    const QString config = folder(QStringLiteral("config"));
    const QString user = folder(QStringLiteral("data")) + QStringLiteral("/applications");
    for (const QString& path :
         {config + QStringLiteral("/mimeapps.list"), config + QStringLiteral("/fuzz-mimeapps.list"),
          user + QStringLiteral("/mimeapps.list"), user + QStringLiteral("/defaults.list"),
          user + QStringLiteral("/mimeinfo.cache")})
        Fuzz::writeScratch(path, bytes);
    FUZZ_CHECK(answers(types) == answers(types));
    return 0;
}
