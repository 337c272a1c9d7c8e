/*
 * Turns a seed into an invented home of desktop entries, association lists, MIME files and links,
 * with questions to ask about it. `generate` works in memory, drawing every choice from one
 * generator in sequence, so adding, removing or moving a draw changes all that follows for the
 * same seed. Paths are kept relative to a root, and `@` inside contents stands for that root until
 * `write` lays the home out on disk. `describe` prints the same home as text.
 */
#include "RandomHome.h"

#include "MimeCacheBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSet>

#include <algorithm>
#include <random>

namespace {

// Types with aliases, parents and grandparents in the system MIME database, one it does not know, the
// catch-all, a folder type and URL schemes.
const QStringList typeChoices = {
    QStringLiteral("text/plain"),
    QStringLiteral("text/x-csrc"),
    QStringLiteral("text/x-chdr"),
    QStringLiteral("text/x-c++src"),
    QStringLiteral("application/xml"),
    QStringLiteral("image/svg+xml"),
    QStringLiteral("application/x-shellscript"),
    QStringLiteral("text/html"),
    QStringLiteral("application/xhtml+xml"),
    QStringLiteral("application/json"),
    QStringLiteral("application/javascript"),
    QStringLiteral("application/ecmascript"),
    QStringLiteral("text/markdown"),
    QStringLiteral("application/pdf"),
    QStringLiteral("image/png"),
    QStringLiteral("image/jpeg"),
    QStringLiteral("application/octet-stream"),
    QStringLiteral("text/x-log"),
    QStringLiteral("text/x-imelody"), // text types that declare no parent
    QStringLiteral("text/x-gcode-gx"),
    QStringLiteral("inode/directory"),
    QStringLiteral("application/x-executable"),
    QStringLiteral("application/vnd.ms-excel"),
    QStringLiteral("application/x-extension-qv"),
    QStringLiteral("x-scheme-handler/http"),
    QStringLiteral("x-scheme-handler/https"),
    QStringLiteral("x-scheme-handler/mailto"),
    QStringLiteral("x-scheme-handler/qv-test"),
};

// The one source of chance. The standard fixes the engine's numbers but not how the distributions
// and std::shuffle use them, so a seed repeats its choices only with the same standard library.
class Dice
{
public:
    explicit Dice(quint64 seed)
        : m_engine(seed)
    {}
    // Gives 0 to n - 1. For n of 1 or less it gives 0 without drawing, so the engine does not move
    // on.
    int below(int n) { return n <= 1 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(m_engine); }
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_engine); }
    // `below(100)` gives 0 to 99, so `chance(3)` holds for 0, 1 and 2.
    bool chance(int percent) { return below(100) < percent; }
    // The list must not be empty, as index 0 would then be read from nothing. The result refers
    // into the list and lasts only as long as the element stays where it is.
    template<class T>
    const T& pick(const QList<T>& list)
    {
        return list[below(int(list.size()))];
    }
    template<class T>
    void shuffle(QList<T>& list)
    {
        std::shuffle(list.begin(), list.end(), m_engine);
    }

private:
    std::mt19937_64 m_engine;
};

// What later steps need to know of an entry: the caches are built from `id` and `keys`, while
// questions and changes use `folder` and `relative`.
struct App
{
    QString folder;   // applications folder, relative to the root
    QString relative; // path below it
    QString id;
    QStringList keys; // MimeType=, as written
};

QString withRoot(const QString& text, const QString& root)
{
    QString out = text;
    return out.replace(u'@', root);
}

// The system's MIME cache with its alias and parent lists replaced by these; none where it cannot be read.
QByteArray systemCacheWithLists(const MimeCacheBytes::Aliases& aliases,
                                const MimeCacheBytes::Parents& parents)
{
    QFile system(QStringLiteral("/usr/share/mime/mime.cache"));
    if (!system.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = system.readAll();
    // `withLists` writes into the first 12 bytes, so a shorter file counts as no cache.
    return bytes.size() < 12 ? QByteArray() : MimeCacheBytes::withLists(bytes, aliases, parents);
}

} // namespace

// Each step draws from lists filled by earlier ones: programs and types first, then entries, the
// caches made from them, the association lists, and last the questions and changes.
RandomHome RandomHome::generate(quint64 seed)
{
    Dice dice(seed);
    RandomHome home;
    const QMimeDatabase mime;

    // Programs an Exec or TryExec can name.
    // Some are links to where a package keeps them.
    for (int i = 0; i < 4; ++i) {
        const QString path = QStringLiteral("bin/prog%1").arg(i);
        const QString kept = QStringLiteral("pkg/prog%1").arg(i);
        const bool linked = dice.chance(20);
        // For a linked program the real file lies under `pkg`, and `executables` names that file,
        // not the link: a linked prog2 gives the file `pkg/prog2` and the link `bin/prog2` to
        // `@/pkg/prog2`.
        home.files.insert(linked ? kept : path, "#!/bin/sh\nexit 0\n");
        home.executables.append(linked ? kept : path);
        if (linked)
            home.links.insert(path, QStringLiteral("@/") + kept);
    }
    home.files.insert(QStringLiteral("bin/prog with space"), "#!/bin/sh\nexit 0\n");
    home.executables.append(QStringLiteral("bin/prog with space"));
    // Left out of `executables`, so an Exec can name a file that exists but has no execute
    // permission.
    home.files.insert(QStringLiteral("bin/notaprogram"), "plain text\n");

    // The types of this home: what keys and MimeType= lines name (canonical names, aliases, now and then
    // another case), and what is asked about (those and every parent).
    QStringList types;
    const int typeCount = dice.between(4, 14);
    // Repeated draws are thrown away until the types are distinct. The loop ends only because
    // `typeChoices` has more entries than the largest count, 14; keep it so when changing either.
    while (types.size() < typeCount) {
        const QString type = dice.pick(typeChoices);
        if (!types.contains(type))
            types.append(type);
    }
    QStringList keys = types;
    QStringList asked = types;
    for (const QString& type : std::as_const(types)) {
        const QMimeType known = mime.mimeTypeForName(type);
        // A type the database does not know stays in both lists but brings no aliases or parents.
        if (!known.isValid())
            continue;
        for (const QString& alias : known.aliases()) {
            if (dice.chance(50)) {
                keys.append(alias);
                asked.append(alias);
            }
        }
        QStringList parents = known.parentMimeTypes();
        // `parents` grows while it is walked, as grandparents are added at its end, hence the
        // index instead of an iterator. Since a name is added only once, the walk reaches every
        // ancestor and still ends if types name each other as parents.
        for (qsizetype i = 0; i < parents.size(); ++i) {
            if (!asked.contains(parents[i]))
                asked.append(parents[i]);
            if (dice.chance(30) && !keys.contains(parents[i]))
                keys.append(parents[i]);
            for (const QString& grand : mime.mimeTypeForName(parents[i]).parentMimeTypes()) {
                if (!parents.contains(grand))
                    parents.append(grand);
            }
        }
    }
    // `chosen` is a copy, so the changed case, such as `Text/plain`, shows up in this one use and
    // `keys` keeps its spelling.
    const auto key = [&]() {
        QString chosen = dice.pick(keys);
        if (dice.chance(3))
            chosen[0] = chosen[0].toUpper();
        return chosen;
    };

    // Desktops: the lists named for them count (in lower case), other names do not.
    const QStringList desktopChoices = {QString(),
                                        QStringLiteral("GNOME"),
                                        QStringLiteral("KDE"),
                                        QStringLiteral("X-Cinnamon:GNOME"),
                                        QStringLiteral("qvdesk:KDE"),
                                        QStringLiteral("Qv.Desk:GNOME"),
                                        QStringLiteral("../qvevil:GNOME"),
                                        QStringLiteral("KDE:qv/sub")};
    const QString currentDesktop = dice.pick(desktopChoices);
    // These become parts of file paths: `../qvevil` puts a list one folder above its place and
    // `qv/sub` puts one in a subfolder. About 15 in 100 names keep their capitals, so lists exist
    // in that spelling too. An empty desktop adds nothing here.
    QStringList listPrefixes;
    // Names of other characters than letters, digits, "-" and "_" name no list, even where one is.
    for (const QString& desktop : currentDesktop.split(u':', Qt::SkipEmptyParts))
        listPrefixes.append(dice.chance(85) ? desktop.toLower() : desktop);
    // No desktop choice contains this name, so its lists lie there without the current desktop
    // asking for them.
    listPrefixes.append(QStringLiteral("otherdesk"));

    QStringList dataFolders{QStringLiteral("home/.local/share"), QStringLiteral("data1")};
    if (dice.chance(50))
        dataFolders.append(QStringLiteral("data2"));
    QStringList configFolders{QStringLiteral("home/.config"), QStringLiteral("etc1")};
    if (dice.chance(40))
        configFolders.append(QStringLiteral("etc2"));

    // Applications: ids drawn from a pool a little smaller than their number, so the same id shows up in
    // several folders; some in a subfolder, whose name becomes part of the id.
    const int size = dice.chance(50) ? dice.between(1, 40)
                                     : (dice.chance(70) ? dice.between(40, 150) : dice.between(150, 300));
    // At least 1, as 1 * 4 / 5 is 0 in whole numbers. A size of 40 gives 32 possible names.
    const int idPool = std::max(1, size * 4 / 5);
    QList<App> apps;
    QSet<QString> taken;
    QStringList ids;
    for (int i = 0; i < size; ++i) {
        App app;
        app.folder = dice.pick(dataFolders) + QStringLiteral("/applications");
        const QString name = QStringLiteral("app%1.desktop").arg(dice.below(idPool));
        const int place = dice.below(100);
        // Of 100 entries about 8 go into `vendor/`, 3 get the prefix `vendor-`, 1 goes into `a/b/`
        // and the rest lie directly in the folder. `vendor/app1.desktop` and `vendor-app1.desktop`
        // both have the id `vendor-app1.desktop`, so one id can occur twice even within a folder.
        app.relative = place < 8 ? QStringLiteral("vendor/") + name
                                 : (place < 11 ? QStringLiteral("vendor-") + name
                                               : (place < 12 ? QStringLiteral("a/b/") + name : name));
        // Only the very same path is skipped, which means a home can hold fewer entries than
        // `size`.
        if (taken.contains(app.folder + u'/' + app.relative))
            continue;
        taken.insert(app.folder + u'/' + app.relative);
        app.id = QString(app.relative).replace(u'/', u'-');
        if (!ids.contains(app.id))
            ids.append(app.id);
        // Up to five keys; a repeated draw is dropped, and an entry with none gets no MimeType
        // line.
        const int typeLines = dice.below(6);
        for (int k = 0; k < typeLines; ++k) {
            const QString chosen = key();
            if (!app.keys.contains(chosen))
                app.keys.append(chosen);
        }

        // One in 100 entries has no `[Desktop Entry]` group at all, and two in 100 have another
        // group before it.
        const int group = dice.below(100);
        QByteArray text = group < 1   ? "[Desktop Entry Other]\n"
                          : group < 3 ? "[X-Other Group]\nKey=1\n[Desktop Entry]\n"
                                      : "[Desktop Entry]\n";
        if (dice.chance(2))
            text += "# a comment\n";
        // The last three in 100 get no Type line.
        const int type = dice.below(100);
        if (type < 92)
            text += "Type=Application\n";
        else if (type < 95)
            text += "Type=Link\n";
        else if (type < 97)
            text += "Type=Service\n";
        text += "Name=" + app.id.toUtf8() + '\n';
        // The number is cut into bands as wide as their share: below 68 is a plain program, 94 and
        // 95 open a quote that is not closed, 98 and 99 name a folder. `program` is drawn once and
        // used by TryExec too, so where both lines use it they name the same program.
        const int exec = dice.below(100);
        const QByteArray program = "@/bin/prog" + QByteArray::number(dice.below(4));
        if (exec < 68)
            text += "Exec=" + program + " %U\n";
        else if (exec < 73)
            text += "Exec=@/bin/missing" + QByteArray::number(dice.below(3)) + " %U\n";
        else if (exec < 77)
            text += "Exec=qv-no-such-program %U\n";
        else if (exec < 82)
            text += "Exec=sh -c true\n";
        else if (exec < 85)
            text += "Exec=\"@/bin/prog with space\" %f\n";
        else if (exec < 88)
            text += "Exec=env A=1 " + program + " %F\n";
        else if (exec < 90)
            text += "Exec=\n";
        else if (exec < 94)
            ; // no Exec at all
        else if (exec < 96)
            text += "Exec=\"" + program + " %U\n";
        else if (exec < 98)
            text += "Exec=@/bin/notaprogram\n";
        else
            text += "Exec=@/bin\n";
        // From 15 up, so for 85 in 100 entries, there is no TryExec line.
        const int tryExec = dice.below(100);
        if (tryExec < 7)
            text += "TryExec=" + program + '\n';
        else if (tryExec < 11)
            text += "TryExec=@/bin/missing\n";
        else if (tryExec < 13)
            text += "TryExec=sh\n";
        else if (tryExec < 14)
            text += "TryExec=qv-no-such-program\n";
        else if (tryExec < 15)
            text += "TryExec=\n";
        const int hidden = dice.below(100);
        if (hidden < 8)
            text += "Hidden=true\n";
        else if (hidden < 10)
            text += "Hidden=false\n";
        else if (hidden < 11)
            text += "Hidden=yes\n";
        if (dice.chance(5))
            text += "NoDisplay=true\n";
        if (dice.chance(3))
            text += "DBusActivatable=true\n";
        // One line in five lacks the closing semicolon.
        if (!app.keys.isEmpty())
            text += "MimeType=" + app.keys.join(u';').toUtf8() + (dice.chance(80) ? ";\n" : "\n");
        if (dice.chance(2))
            text += "this line has no equals sign\n";

        const QString path = app.folder + u'/' + app.relative;
        // Here the entry's path is a link and its text lies under `store`. The loop number in the
        // stored path keeps two entries of the same name apart.
        if (dice.chance(3)) {
            const QString stored = QStringLiteral("store/%1/%2").arg(i).arg(name);
            home.files.insert(stored, text);
            home.links.insert(path, QStringLiteral("@/") + stored);
        } else {
            home.files.insert(path, text);
        }
        apps.append(app);
    }
    // A folder named like an entry: not walked, and its id's associations further down are hidden.
    if (!ids.isEmpty() && dice.chance(10)) {
        const QString name = dice.pick(ids);
        const QString folder = dice.pick(dataFolders) + QStringLiteral("/applications/") + name;
        // One path cannot be both a file and a folder, so this is done only where no entry lies
        // there.
        if (!taken.contains(folder)) {
            home.files.insert(folder + QStringLiteral("/inner.desktop"),
                              "[Desktop Entry]\nType=Application\nExec=sh\n");
            // This is the id the inner file would have if the folder were walked, for example
            // `app1.desktop-inner.desktop`.
            home.questions.append(QStringLiteral("id ") + name + QStringLiteral("-inner.desktop"));
        }
    }
    const int missingIds = dice.between(1, 3);
    QStringList gone;
    for (int i = 0; i < missingIds; ++i)
        gone.append(QStringLiteral("gone%1.desktop").arg(i));
    // About 15 in 100 picks name an entry that was not generated, so lists and stale caches also
    // point at nothing.
    const auto someId = [&]() {
        if (ids.isEmpty() || dice.chance(15))
            return dice.pick(gone);
        return dice.pick(ids);
    };

    // mimeinfo.cache of each applications folder: as the tool writes it from the entries there, missing,
    // or stale.
    for (const QString& data : std::as_const(dataFolders)) {
        const QString folder = data + QStringLiteral("/applications");
        // Below 10 the folder gets no cache, from 10 to 84 one that matches its entries, and from
        // 85 a stale one.
        const int mode = dice.below(100);
        if (mode < 10)
            continue;
        QMap<QString, QStringList> cache;
        for (const App& app : std::as_const(apps)) {
            if (app.folder != folder)
                continue;
            for (const QString& type : app.keys) {
                // Entries in one folder can share an id, as `vendor/` and `vendor-` do, and the id
                // is still listed once for a type.
                if (!cache[type].contains(app.id))
                    cache[type].append(app.id);
            }
        }
        // A stale cache may lose an id, gain one from anywhere or gain a further type. A type left
        // with no ids is passed over when the text is written.
        if (mode >= 85) {
            for (auto it = cache.begin(); it != cache.end(); ++it) {
                if (!it->isEmpty() && dice.chance(30))
                    it->removeAt(dice.below(int(it->size())));
                if (dice.chance(30))
                    it->append(someId());
            }
            if (dice.chance(50))
                cache[key()].append(someId());
        }
        QByteArray text = "[MIME Cache]\n";
        // QMap goes through the types in sorted order, whatever order the entries came in.
        for (auto it = cache.cbegin(); it != cache.cend(); ++it) {
            if (!it->isEmpty())
                text += it.key().toUtf8() + '=' + it->join(u';').toUtf8() + ";\n";
        }
        home.files.insert(folder + QStringLiteral("/mimeinfo.cache"), text);
    }

    // mimeapps.list and the desktops' own lists, in every place that counts.
    const auto listText = [&]() {
        if (dice.chance(2))
            return QByteArray("[Default Applications\ntext/plain=app0.desktop\n");
        QByteArray text;
        if (dice.chance(10))
            text += "# edited by hand\n";
        QList<QByteArray> groups{"Default Applications", "Added Associations", "Removed Associations"};
        dice.shuffle(groups);
        for (const QByteArray& group : std::as_const(groups)) {
            // Each group is left out four times in ten, so a list can also come out empty.
            if (!dice.chance(60))
                continue;
            text += '[' + group + "]\n";
            const int lines = dice.between(1, 6);
            // Keys are not checked for repeats, so a group can name one type on several lines.
            for (int i = 0; i < lines; ++i) {
                QStringList values;
                const int count = dice.between(1, 3);
                for (int v = 0; v < count; ++v)
                    values.append(someId());
                const QByteArray joinedValues = values.join(u';').toUtf8();
                // 70 in 100 lines end in a semicolon, 15 do not, 10 have spaces around the equals
                // sign and 5 have no value at all.
                const int form = dice.below(100);
                if (form < 70)
                    text += key().toUtf8() + '=' + joinedValues + ";\n";
                else if (form < 85)
                    text += key().toUtf8() + '=' + joinedValues + '\n';
                else if (form < 95)
                    text += key().toUtf8() + " = " + joinedValues + ";\n";
                else
                    text += key().toUtf8() + "=\n";
            }
        }
        return text;
    };
    // Config folders hold their lists directly, data folders hold theirs in `applications`.
    QStringList places = configFolders;
    for (const QString& data : std::as_const(dataFolders))
        places.append(data + QStringLiteral("/applications"));
    for (const QString& place : std::as_const(places)) {
        if (dice.chance(50))
            home.files.insert(place + QStringLiteral("/mimeapps.list"), listText());
        for (const QString& prefix : std::as_const(listPrefixes)) {
            if (dice.chance(25))
                home.files.insert(place + u'/' + prefix + QStringLiteral("-mimeapps.list"), listText());
        }
        // The older `defaults.list` goes only beside entries, so config folders get none.
        if (place.endsWith(QLatin1String("/applications")) && dice.chance(10))
            home.files.insert(place + QStringLiteral("/defaults.list"), listText());
    }

    // This target has no `@`, so it stays the same under any root. Through this link the home sees
    // the system's MIME types.
    home.links.insert(QStringLiteral("mime-data/mime"), QStringLiteral("/usr/share/mime"));
    // Now and then a MIME folder without a cache, whose plain files declare a parent and an alias, as a
    // program writes them without updating the cache. The system's folder has its cache.
    const auto plainMimeFiles = [&](Change* change) {
        // Without a `change` the files belong to the home from the start; with one they wait for
        // that change. `type` and `parent` are drawn separately, so a type can come out as its own
        // parent.
        const QString folder = dice.pick(dataFolders) + QStringLiteral("/mime");
        const QString type = dice.pick(asked);
        const QString parent = dice.pick(asked);
        QMap<QString, QByteArray>& files = change ? change->files : home.files;
        files.insert(folder + QStringLiteral("/subclasses"), (type + u' ' + parent + u'\n').toUtf8());
        files.insert(folder + QStringLiteral("/aliases"), "x-qv/plain-alias " + type.toUtf8() + '\n');
    };
    if (dice.chance(10))
        plainMimeFiles(nullptr);
    // Now and then a MIME cache of the system's types whose alias and parent lists update-mime-info would not
    // write: names listed more than once, and often out of order.
    if (dice.chance(10)) {
        MimeCacheBytes::Aliases aliases;
        // Up to six aliases share three names, so from four on at least one name is repeated.
        for (int i = dice.between(1, 6); i > 0; --i)
            aliases.append({"x-qv/alias" + QByteArray::number(dice.below(3)), dice.pick(asked).toUtf8()});
        MimeCacheBytes::Parents parents;
        for (int i = dice.between(1, 6); i > 0; --i)
            parents.append({dice.pick(asked).toUtf8(), {dice.pick(asked).toUtf8()}});
        // Sorted by name alone and stably, so entries of the same name end up side by side in the
        // order they were drawn.
        if (dice.chance(40)) {
            const auto byName = [](const auto& a, const auto& b) { return a.first < b.first; };
            std::ranges::stable_sort(aliases, byName);
            std::ranges::stable_sort(parents, byName);
        }
        // Kept apart from `files` because `write` replaces every `@` there, which would change the
        // cache's bytes and shift its offsets. Where the system's cache cannot be read, the folder
        // is not drawn either, so the later choices for that seed differ.
        if (const QByteArray cache = systemCacheWithLists(aliases, parents); !cache.isEmpty())
            home.binaryFiles.insert(dice.pick(dataFolders) + QStringLiteral("/mime/mime.cache"), cache);
    }
    // Now and then a doubled slash, as people write folder lists.
    const auto prefixed = [&](const QStringList& folders) {
        // `data1` usually becomes `@/data1`, and with both slashes doubled `@//data1//`.
        QStringList out;
        for (const QString& folder : folders)
            out.append((dice.chance(5) ? QStringLiteral("@//") : QStringLiteral("@/")) + folder +
                       (dice.chance(5) ? QStringLiteral("//") : QString()));
        return out.join(u':');
    };
    // The first data folder is left out because XDG_DATA_HOME names it. `mime-data` follows the
    // generated folders, so their MIME files come before the system's.
    QStringList systemData = dataFolders.mid(1);
    systemData.append(QStringLiteral("mime-data"));
    // Folder lists as people write them: a folder named twice, a trailing slash.
    if (dice.chance(5))
        systemData.append(systemData.first());
    // Comes after the doubling above, so with both the list holds `data1/` first and plain `data1`
    // at its end: one folder in two spellings.
    if (dice.chance(5))
        systemData.first().append(u'/');
    // An applications subfolder that is a link to a folder elsewhere.
    if (dice.chance(5)) {
        // Not added to `apps`, so no cache above lists it and no change below edits or removes it.
        const QString folder = dice.pick(dataFolders) + QStringLiteral("/applications/linked");
        home.links.insert(folder, QStringLiteral("@/elsewhere"));
        home.files.insert(QStringLiteral("elsewhere/app0.desktop"),
                          "[Desktop Entry]\nType=Application\nExec=sh\n");
        home.questions.append(QStringLiteral("id linked-app0.desktop"));
    }
    home.variables = {
        {QStringLiteral("HOME"), QStringLiteral("@/home")},
        {QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("@/home/.config")},
        {QStringLiteral("XDG_DATA_HOME"), QStringLiteral("@/home/.local/share")},
        {QStringLiteral("XDG_CACHE_HOME"), QStringLiteral("@/home/.cache")},
        {QStringLiteral("XDG_STATE_HOME"), QStringLiteral("@/home/.local/state")},
        {QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("@/runtime")},
        {QStringLiteral("XDG_CONFIG_DIRS"), prefixed(configFolders.mid(1))},
        {QStringLiteral("XDG_DATA_DIRS"), prefixed(systemData)},
        {QStringLiteral("XDG_CURRENT_DESKTOP"), currentDesktop},
        {QStringLiteral("GIO_USE_VFS"), QStringLiteral("local")},
    };
    // Has to follow the assignment above, which replaces the whole map.
    if (dice.chance(50))
        home.variables.insert(QStringLiteral("QUORVALEN_PROBE_NOTES"), QStringLiteral("none"));

    // Asked in every home, also where nothing declares these aliases. They are added after the
    // home's own picks from `asked`, but the changes below pick from the longer list.
    asked += {QStringLiteral("x-qv/plain-alias"), QStringLiteral("x-qv/alias0"),
              QStringLiteral("x-qv/alias1"), QStringLiteral("x-qv/alias2")};
    for (const QString& type : std::as_const(asked)) {
        home.questions.append(QStringLiteral("default ") + type);
        home.questions.append(QStringLiteral("all ") + type);
    }
    for (const QString& id : std::as_const(ids))
        home.questions.append(QStringLiteral("id ") + id);
    // `gone` holds at least one name, so every home asks about a missing entry.
    home.questions.append(QStringLiteral("id ") + gone.first());
    for (const App& app : std::as_const(apps))
        home.questions.append(QStringLiteral("file @/") + app.folder + u'/' + app.relative);
    // Asked from the first round on, while the entry is still missing, so a later change that adds
    // it can alter the answer.
    home.questions.append(QStringLiteral("id new0.desktop"));

    // Changes between rounds of the same questions: lists rewritten, entries added, edited in place (same
    // size, so only the content tells), removed, programs removed.
    if (dice.chance(35)) {
        // A copy taken before the loop, or each repeat would contain the earlier rounds as well.
        // Two changes give: round, `change 1`, round, `change 2`, round.
        const QStringList round = home.questions;
        const int count = dice.between(1, 3);
        for (int n = 1; n <= count; ++n) {
            Change change;
            const int actions = dice.between(1, 3);
            for (int a = 0; a < actions; ++a) {
                // 0 rewrites a list, 1 adds an entry, 2 and 3 edit one, 4 removes one, 6 writes
                // plain MIME files, and 5 falls through to the last branch, which removes a
                // program.
                const int action = dice.below(7);
                if (action == 0) {
                    const QString place = dice.pick(places);
                    const QString name = dice.chance(70)
                                             ? QStringLiteral("mimeapps.list")
                                             : dice.pick(listPrefixes) + QStringLiteral("-mimeapps.list");
                    change.files.insert(place + u'/' + name, listText());
                } else if (action == 1) {
                    const QString folder = dice.pick(dataFolders) + QStringLiteral("/applications");
                    const QByteArray type = key().toUtf8();
                    change.files.insert(
                        folder + QStringLiteral("/new0.desktop"),
                        "[Desktop Entry]\nType=Application\nExec=@/bin/prog0 %U\nMimeType=" + type + ";\n");
                    // This replaces the folder's whole cache, so the associations of its other
                    // entries are gone from it as well.
                    change.files.insert(folder + QStringLiteral("/mimeinfo.cache"),
                                        "[MIME Cache]\n" + type + "=new0.desktop;" + someId().toUtf8() +
                                            ";\n");
                } else if (!apps.isEmpty() && action <= 3) {
                    const App& app = dice.pick(apps);
                    const QString path = app.folder + u'/' + app.relative;
                    // Read from the home as generated, so edits do not build on one another. A
                    // linked entry has its text under `store`, so nothing is found here and the
                    // action is skipped.
                    QByteArray text = home.files.value(path);
                    if (text.isEmpty())
                        continue;
                    // Same size: another program, or one that is missing.
                    text.replace("bin/prog", action == 2 ? "bin/gorp" : "bin/prog");
                    // After action 2 every `bin/prog` already reads `bin/gorp`, so this finds
                    // something only for action 3: `@/bin/prog0 %U` becomes `@/bin/prog1 %U`,
                    // while an entry naming prog2 is stored with its text unchanged.
                    text.replace("@/bin/prog0", "@/bin/prog1");
                    change.files.insert(path, text);
                } else if (!apps.isEmpty() && action == 4) {
                    const App& app = dice.pick(apps);
                    change.removed.append(app.folder + u'/' + app.relative);
                } else if (action == 6) {
                    plainMimeFiles(&change);
                } else {
                    const int program = dice.below(4);
                    // For a linked program the real file is removed and the link stays, pointing
                    // at nothing. `mid(2)` cuts off the `@/`, so `@/pkg/prog1` gives `pkg/prog1`.
                    const QString linked = home.links.value(QStringLiteral("bin/prog%1").arg(program));
                    change.removed.append(linked.isEmpty() ? QStringLiteral("bin/prog%1").arg(program)
                                                           : linked.mid(2));
                }
            }
            home.changes.append(change);
            home.questions.append(QStringLiteral("change %1").arg(n));
            home.questions.append(round);
        }
    }
    return home;
}

// Lays the home out below `root`, ending the run if a file cannot be written. Changes are not
// applied here but stored in numbered folders beside the home, for whoever works through the
// questions.
void RandomHome::write(const QString& root) const
{
    const QByteArray rootBytes = QFile::encodeName(root);
    // Works on a copy, so the home keeps its `@` and can be written again below another root.
    const auto bytesWithRoot = [&](QByteArray bytes) { return bytes.replace('@', rootBytes); };
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString path = QDir(root).filePath(it.key());
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytesWithRoot(it.value())) < 0)
            qFatal("Cannot write a generated home");
    }
    for (auto it = binaryFiles.cbegin(); it != binaryFiles.cend(); ++it) {
        const QString path = QDir(root).filePath(it.key());
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(it.value()) < 0)
            qFatal("Cannot write a generated home");
    }
    for (const QString& executable : executables) {
        // The files must exist by now, as permissions can only be set on something that is there.
        QFile::setPermissions(QDir(root).filePath(executable),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    for (auto it = links.cbegin(); it != links.cend(); ++it) {
        const QString path = QDir(root).filePath(it.key());
        QDir().mkpath(QFileInfo(path).path());
        QFile::link(withRoot(it.value(), root), path);
    }
    // Made even when no generated file lies in them.
    for (const QString& folder : {QStringLiteral("home/.config"), QStringLiteral("home/.local/share"),
                                  QStringLiteral("home/.cache"), QStringLiteral("runtime")})
        QDir().mkpath(QDir(root).filePath(folder));
    // The XDG base directory rules want the runtime folder open to its owner alone.
    QFile::setPermissions(QDir(root).filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    for (qsizetype n = 0; n < changes.size(); ++n) {
        // Counted from 1 to match the questions: `changes[0]` goes to `changes/1`, which belongs
        // to `change 1`.
        const QString folder = QDir(root).filePath(QStringLiteral("changes/%1").arg(n + 1));
        QDir().mkpath(folder);
        for (auto it = changes[n].files.cbegin(); it != changes[n].files.cend(); ++it) {
            const QString path = folder + QStringLiteral("/files/") + it.key();
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytesWithRoot(it.value())) < 0)
                qFatal("Cannot write a generated home");
        }
        // One path per line, relative to the root. The file is written even when nothing is
        // removed, and is then empty.
        QFile removed(folder + QStringLiteral("/removed"));
        if (!removed.open(QIODevice::WriteOnly) || removed.write(changes[n].removed.join(u'\n').toUtf8()) < 0)
            qFatal("Cannot write a generated home");
    }

    // One `NAME=value` per line. With the root `/tmp/x`, `@/home` is written as `/tmp/x/home`, and
    // the questions below get the same replacement.
    QByteArray environment;
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        environment += it.key().toUtf8() + '=' + bytesWithRoot(it.value().toUtf8()) + '\n';
    QByteArray asked;
    for (const QString& question : questions)
        asked += bytesWithRoot(question.toUtf8()) + '\n';
    for (const auto& [name, bytes] : {std::pair{QStringLiteral("environment"), environment},
                                      std::pair{QStringLiteral("questions"), asked}}) {
        QFile file(QDir(root).filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0)
            qFatal("Cannot write a generated home");
    }
}

// Leaves `@` as it is, so the text does not depend on where the home was written. Binary files
// appear with their size only, and the questions are left out.
QString RandomHome::describe() const
{
    QString out;
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        out += it.key() + u'=' + it.value() + u'\n';
    for (auto it = links.cbegin(); it != links.cend(); ++it)
        out += QStringLiteral("== %1 -> %2\n").arg(it.key(), it.value());
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        out += QStringLiteral("== %1%2\n")
                   .arg(it.key(), executables.contains(it.key()) ? QStringLiteral(" (program)") : QString());
        out += QString::fromUtf8(it.value());
        // Keeps the next heading on a line of its own, also after an empty file.
        if (!it.value().endsWith('\n'))
            out += u'\n';
    }
    for (auto it = binaryFiles.cbegin(); it != binaryFiles.cend(); ++it)
        out += QStringLiteral("== %1 (%2 bytes)\n").arg(it.key()).arg(it.value().size());
    for (qsizetype n = 0; n < changes.size(); ++n) {
        out += QStringLiteral("== change %1\n").arg(n + 1);
        for (auto it = changes[n].files.cbegin(); it != changes[n].files.cend(); ++it)
            out += QStringLiteral("=== %1\n").arg(it.key()) + QString::fromUtf8(it.value());
        for (const QString& path : changes[n].removed)
            out += QStringLiteral("=== removed %1\n").arg(path);
    }
    return out;
}
