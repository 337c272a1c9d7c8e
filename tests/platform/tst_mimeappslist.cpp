/*
 * Checks an editor for the text of mimeapps.list files: what it reads, what it refuses, which
 * bytes an edit changes, and how its time grows with the list. The tests are data-driven, so a
 * slot ending in _data fills a table and the slot of the same name runs once per row. An edit test
 * parses bytes, edits the parsed list in place and compares its text byte for byte; repeating the
 * edit must then report that nothing changed. KeyFileOracle brings in GLib as a second reader of
 * the same bytes, and the growth tests build large lists from the shape functions and hold the
 * editor's time against linesOf.
 */
#include "Growth.h"
#include "KeyFileOracle.h"
#include "MimeAppsList.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// The shapes a large list takes, each with `count` groups, keys or items.
using LargeList = QByteArray (*)(int count);

// Puts a number between two pieces of text: numbered("app", 7, ".desktop;") gives "app7.desktop;".
// Counting i up gives names that all differ, which the large lists rely on.
QByteArray numbered(const char* before, int i, const char* after)
{
    return before + QByteArray::number(i) + after;
}

// A bare value without a key, for callers to put behind "key=": a count of 2 gives
// "app0.desktop;app1.desktop;". No name repeats, so dropping duplicates cannot shorten it.
QByteArray manyItems(int count)
{
    QByteArray items;
    for (int i = 0; i < count; ++i)
        items += numbered("app", i, ".desktop;");
    return items;
}

// Puts the one line the edit is about, under the alias a/c, in the last group, behind `count`
// groups of other names. A lookup that starts over at the top of the list for each group shows up
// in the time.
QByteArray manyGroups(int count)
{
    QByteArray groups;
    for (int i = 0; i < count; ++i)
        groups += numbered("[X-Group ", i, "]\nk=v;\n");
    return groups + "[Default Applications]\na/c=old.desktop;\n";
}

// All keys share one group and the type's own key a/b comes last. There is no default group, so
// setting a default also has to make one.
QByteArray manyKeys(int count)
{
    QByteArray keys("[Added Associations]\n");
    for (int i = 0; i < count; ++i)
        keys += numbered("x-k/", i, "=a.desktop;\n");
    return keys + "a/b=old.desktop;\n";
}

// Each round opens two sections, hence count / 2 rounds: a count of 40,000 gives 20,000 sections
// of the same added group with 20,000 of another group between them. Neither a/b nor a/c occurs,
// so the edit has to add its lines.
QByteArray oneGroupInManySections(int count)
{
    QByteArray sections;
    for (int i = 0; i < count / 2; ++i)
        sections += numbered("[Added Associations]\nx-k/", i, "=a.desktop;\n[X-Other]\nk=v\n");
    return sections;
}

// The type a/b and its alias a/c hold the same long value among the added associations, so folding
// them meets each name twice. In the removed associations new.desktop, the app being set, stands
// behind all the others, so finding it means passing the whole value.
QByteArray manyDistinctItems(int count)
{
    const QByteArray items = manyItems(count);
    return "[Default Applications]\na/b=" + items + "\n[Added Associations]\na/b=" + items +
           "\na/c=" + items + "\n[Removed Associations]\na/c=" + items + "new.desktop;\n";
}

// Each repeat adds one name already seen and one empty item, from the doubled semicolon. The
// distinct names follow under the alias a/c, so a fold has to merge a value full of repeats with
// one that has none.
QByteArray repeatedAndEmptyItems(int count)
{
    return "[Added Associations]\na/b=" + QByteArray("x.desktop;;").repeated(count) +
           "\na/c=" + manyItems(count) + '\n';
}

// The floor the growth checks hold the editor against: a pass over the same list that is linear for certain,
// taking memory for every line as a reading does.
QStringList linesOf(const QByteArray& list)
{
    QStringList lines;
    for (const QByteArray& line : list.split('\n'))
        lines.append(QString::fromUtf8(line));
    return lines;
}

} // namespace

// A data column needs a type QVariant can carry, and this makes the function pointer one. The
// macro specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(LargeList)

class TestMimeAppsList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row is a list and the exact bytes it must have once new.desktop is the default for
    // text/plain. The default line then names that app alone, the added associations have it (at
    // the end if it was not there yet), and the removed associations no longer do.
    void setDefault_touchesOnlyItsKeys_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");

        // The default line loses other.desktop as well as old.desktop. The added line already
        // names new.desktop, so it stays as it is, and the removed line keeps gone.desktop.
        QTest::newRow("keeps comments, unknown groups and keys, and order")
            << QByteArray("# my defaults\n"
                          "[Default Applications]\n"
                          "x-foo/bar=keep.desktop\n"
                          "text/plain=old.desktop;other.desktop;\n"
                          "X-Unknown-Key[de]=wert\n"
                          "\n"
                          "[X-Custom]\n"
                          "anything = goes here\n"
                          "\n"
                          "[Added Associations]\n"
                          "image/png=a.desktop;\n"
                          "text/plain=old.desktop;new.desktop;\n"
                          "image/gif=b.desktop;\n"
                          "\n"
                          "[Removed Associations]\n"
                          "text/plain=new.desktop;gone.desktop;\n"
                          "image/png=c.desktop;\n")
            << QByteArray("# my defaults\n"
                          "[Default Applications]\n"
                          "x-foo/bar=keep.desktop\n"
                          "text/plain=new.desktop;\n"
                          "X-Unknown-Key[de]=wert\n"
                          "\n"
                          "[X-Custom]\n"
                          "anything = goes here\n"
                          "\n"
                          "[Added Associations]\n"
                          "image/png=a.desktop;\n"
                          "text/plain=old.desktop;new.desktop;\n"
                          "image/gif=b.desktop;\n"
                          "\n"
                          "[Removed Associations]\n"
                          "text/plain=gone.desktop;\n"
                          "image/png=c.desktop;\n");
        // A blank line sets a new group apart from what stands before it; the first group of an
        // empty list has nothing before it and gets none.
        QTest::newRow("empty file") << QByteArray()
                                    << QByteArray("[Default Applications]\n"
                                                  "text/plain=new.desktop;\n"
                                                  "\n"
                                                  "[Added Associations]\n"
                                                  "text/plain=new.desktop;\n");
        QTest::newRow("no groups, only comments") << QByteArray("# nothing set yet\n")
                                                  << QByteArray("# nothing set yet\n"
                                                                "\n"
                                                                "[Default Applications]\n"
                                                                "text/plain=new.desktop;\n"
                                                                "\n"
                                                                "[Added Associations]\n"
                                                                "text/plain=new.desktop;\n");
        // Taking new.desktop out leaves the removed line with no app, so the whole line goes
        // instead of staying as "text/plain=". The groups that were missing are added at the end,
        // the defaults first.
        QTest::newRow("only removed associations, the last one leaving")
            << QByteArray("[Removed Associations]\n"
                          "image/png=x.desktop;\n"
                          "text/plain=new.desktop;\n")
            << QByteArray("[Removed Associations]\n"
                          "image/png=x.desktop;\n"
                          "\n"
                          "[Default Applications]\n"
                          "text/plain=new.desktop;\n"
                          "\n"
                          "[Added Associations]\n"
                          "text/plain=new.desktop;\n");
        // The new value lands on the first of the two lines, so image/png now follows it, and the
        // later line is dropped. The added associations already name the app and are not
        // rewritten.
        QTest::newRow("repeated key: the first place is kept, the repeats go")
            << QByteArray("[Default Applications]\n"
                          "text/plain=first.desktop\n"
                          "image/png=a.desktop\n"
                          "text/plain=last.desktop\n"
                          "[Added Associations]\n"
                          "text/plain=new.desktop;\n")
            << QByteArray("[Default Applications]\n"
                          "text/plain=new.desktop;\n"
                          "image/png=a.desktop\n"
                          "[Added Associations]\n"
                          "text/plain=new.desktop;\n");
        // A comment counts as part of the group, so the new key goes below it. In the second
        // group, which holds just a blank line, the key goes straight under the header.
        QTest::newRow("new key goes before the blank line ending its group")
            << QByteArray("[Default Applications]\n"
                          "image/png=a.desktop;\n"
                          "# trailing comment\n"
                          "\n"
                          "[Added Associations]\n"
                          "\n")
            << QByteArray("[Default Applications]\n"
                          "image/png=a.desktop;\n"
                          "# trailing comment\n"
                          "text/plain=new.desktop;\n"
                          "\n"
                          "[Added Associations]\n"
                          "text/plain=new.desktop;\n"
                          "\n");
        // Whatever GLib can read is edited, whatever its bytes: lines the edit does not touch go back as they
        // were.
        const QByteArray added("\n[Added Associations]\ntext/plain=new.desktop;\n");
        // The byte e9 followed by a space is not valid UTF-8. Decoding the comment to a QString
        // and encoding it again would replace that byte, so this row fails if untouched lines are
        // not kept as bytes.
        QTest::newRow("Latin-1 comment")
            << QByteArray("# caf\xe9 cr\xe8me\n[Default Applications]\ntext/plain=old.desktop;\n")
            << QByteArray("# caf\xe9 cr\xe8me\n[Default Applications]\ntext/plain=new.desktop;\n") + added;
        QTest::newRow("non-UTF-8 value of another key")
            << QByteArray("[Default Applications]\nimage/png=caf\xe9.desktop\ntext/plain=old.desktop\n")
            << QByteArray("[Default Applications]\nimage/png=caf\xe9.desktop\ntext/plain=new.desktop;\n") +
                   added;
        // Here the undecodable value is the one being replaced, so it must neither stop the edit
        // nor leave any of its bytes behind.
        QTest::newRow("non-UTF-8 value of the edited key")
            << QByteArray("[Default Applications]\ntext/plain=caf\xe9.desktop\n")
            << QByteArray("[Default Applications]\ntext/plain=new.desktop;\n") + added;
        // The replaced line keeps its CR LF ending, while the lines of the group added at the end
        // have a plain line feed.
        QTest::newRow("carriage returns")
            << QByteArray("[Default Applications]\r\ntext/plain=old.desktop;\r\nimage/png=a.desktop;\r\n")
            << QByteArray("[Default Applications]\r\ntext/plain=new.desktop;\r\nimage/png=a.desktop;\r\n") +
                   added;
        // GLib drops a carriage return just where a line feed follows it, so here it belongs to
        // the value "keep\r". Closing the line with a bare line feed would make it part of the
        // line break and change the value; CR LF is added after it instead, hence two carriage
        // returns in a row.
        QTest::newRow("last line without a line break, ending in a carriage return")
            << QByteArray("[Default Applications]\nx/y=keep\r")
            << QByteArray("[Default Applications]\nx/y=keep\r\r\ntext/plain=new.desktop;\r\n") + added;
        // Built by length, because a literal "\0" passed as a C string would end at the NUL and
        // give an empty array.
        const QByteArray nul(1, '\0');
        QTest::newRow("NUL at the start of a line makes it a comment")
            << "[Default Applications]\n" + nul + " kept as it is\ntext/plain=old.desktop;\n"
            << "[Default Applications]\n" + nul + " kept as it is\ntext/plain=new.desktop;\n" + added;
        // The bytes c2 a0 are a no-break space and e2 80 a8 a line separator, both of which
        // QString::trimmed() would strip. The first makes its line a different key, which stays;
        // the second is part of the value of the real text/plain key, which is replaced.
        QTest::newRow("Unicode spaces are no spaces to GLib")
            << QByteArray(
                   "[Default "
                   "Applications]\n\xc2\xa0text/plain=nbsp.desktop\ntext/plain=\xe2\x80\xa8x.desktop\n")
            << QByteArray(
                   "[Default Applications]\n\xc2\xa0text/plain=nbsp.desktop\ntext/plain=new.desktop;\n") +
                   added;
    }
    // The path given to parse() just names the list; the bytes come from the row.
    void setDefault_touchesOnlyItsKeys()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        auto list = MimeAppsList::parse(before, QStringLiteral("/x/mimeapps.list"));
        QVERIFY(list);
        QVERIFY(list->setDefault(QStringLiteral("text/plain"), QStringLiteral("new.desktop")));
        QCOMPARE(list->text(), after);
        // Starts again from the bytes before the edit; false asks for setting a default, true
        // would ask for removing one. This covers what the comparison above cannot: whether GLib
        // agrees about the edited list.
        const QString wrong = KeyFileOracle::checkEdit(before, false);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        // Already the default: nothing to write.
        QVERIFY(!list->setDefault(QStringLiteral("text/plain"), QStringLiteral("new.desktop")));
    }

    // Setting no values takes the key out. Both text/plain lines must go, since a repeat left
    // behind would still give the type a default. The second call finds no such key and reports no
    // change.
    void setValues_emptyRemovesEveryOccurrenceOnly()
    {
        auto list =
            MimeAppsList::parse("# keep\n[Default Applications]\ntext/plain=a.desktop\nimage/png=b.desktop\n"
                                "text/plain=c.desktop\n",
                                QStringLiteral("/x/list"));
        QVERIFY(list);
        QVERIFY(list->setValues(MimeAppsList::defaultApplications, QStringLiteral("text/plain"), {}));
        QCOMPARE(list->text(), QByteArray("# keep\n[Default Applications]\nimage/png=b.desktop\n"));
        QVERIFY(!list->setValues(MimeAppsList::defaultApplications, QStringLiteral("text/plain"), {}));
    }

    // GIO types can have aliases (text/x-markdown for text/markdown) and GIO reads an alias key as the type,
    // in file order: the alias keys are folded into the type's key in every group, so the new app wins.
    void setDefault_foldsAliasKeys_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        // In each group the result stands where the first of the folded lines stood. The added
        // associations gather the apps in file order, old then other, with the new one behind
        // them. The removed associations have just an alias line, which becomes the type's own
        // line with new.desktop taken out.
        QTest::newRow("alias keys in every group")
            << QByteArray("[Default Applications]\n"
                          "text/x-markdown=old.desktop;\n"
                          "text/markdown=other.desktop;\n"
                          "[Added Associations]\n"
                          "text/x-markdown=old.desktop;\n"
                          "text/markdown=other.desktop;\n"
                          "[Removed Associations]\n"
                          "text/x-markdown=new.desktop;gone.desktop;\n")
            << QByteArray("[Default Applications]\n"
                          "text/markdown=new.desktop;\n"
                          "[Added Associations]\n"
                          "text/markdown=old.desktop;other.desktop;new.desktop;\n"
                          "[Removed Associations]\n"
                          "text/markdown=gone.desktop;\n");
        // Looking at the type's own key alone would find new.desktop and report nothing to do,
        // while the alias line before it still names old.desktop. The fold writes the type's line
        // in the alias's place, above image/png, and drops the later one.
        QTest::newRow("the type's key already names the app, an alias before it does not")
            << QByteArray("[Default Applications]\n"
                          "text/x-markdown=old.desktop;\n"
                          "image/png=p.desktop;\n"
                          "text/markdown=new.desktop;\n"
                          "[Added Associations]\n"
                          "text/markdown=new.desktop;\n")
            << QByteArray("[Default Applications]\n"
                          "text/markdown=new.desktop;\n"
                          "image/png=p.desktop;\n"
                          "[Added Associations]\n"
                          "text/markdown=new.desktop;\n");
        // The added group is opened twice and the alias stands in the second section. The line is
        // rewritten where it was found, not moved up to the group's first section.
        QTest::newRow("an alias key alone, in a later section of its group")
            << QByteArray("[Added Associations]\n"
                          "image/png=p.desktop;\n"
                          "[X-Other]\n"
                          "k=v\n"
                          "[Added Associations]\n"
                          "text/x-markdown=old.desktop;\n")
            << QByteArray("[Added Associations]\n"
                          "image/png=p.desktop;\n"
                          "[X-Other]\n"
                          "k=v\n"
                          "[Added Associations]\n"
                          "text/markdown=old.desktop;new.desktop;\n"
                          "\n"
                          "[Default Applications]\n"
                          "text/markdown=new.desktop;\n");
    }
    void setDefault_foldsAliasKeys()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        const QString type = QStringLiteral("text/markdown");
        const QStringList aliases{QStringLiteral("text/x-markdown")};
        auto list = MimeAppsList::parse(before, QStringLiteral("/x/mimeapps.list"));
        QVERIFY(list);
        QVERIFY(list->setDefault(type, QStringLiteral("new.desktop"), aliases));
        QCOMPARE(list->text(), after);
        // No change the second time shows that the fold left no alias key behind to be folded
        // again.
        QVERIFY(!list->setDefault(type, QStringLiteral("new.desktop"), aliases));

        // Runs on the list as just edited, so there is a default to remove; afterwards items()
        // must find no such key in the default group.
        QVERIFY(list->removeDefault(type, aliases));
        QVERIFY(!list->items(MimeAppsList::defaultApplications.toUtf8(), type.toUtf8()));
    }

    // An undo puts back the lines of a type exactly as a reading before a change found them, in a list the
    // change wrote a default to (or, in a desktop-specific list, took the type's default out of): the list
    // reads as it did, byte for byte. `outside` is a change another program made in between, which stays.
    void restoreTypeLines_putsTheListBackAsItWas_data()
    {
        // An empty `expected` stands for the list as it was before the change. Rows spell it out
        // when something else changed the list in between.
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("desktopList");
        QTest::addColumn<QByteArray>("outside");
        QTest::addColumn<QByteArray>("expected");
        const QString plain = QStringLiteral("text/plain");
        const QString markdown = QStringLiteral("text/markdown");
        const QByteArray none;
        // The default line has no closing semicolon, though the editor writes one. Rebuilding the
        // line from its apps would give "w.desktop;", so the undo has to put back the line's own
        // bytes.
        QTest::newRow("lines changed in place")
            << QByteArray("# mine\n[Default Applications]\ntext/plain=w.desktop\nimage/png=v.desktop;\n\n"
                          "[Added Associations]\ntext/plain=w.desktop;n.desktop;\n")
            << plain << false << none << QByteArray();
        // The added association goes below the comment "# last" and the default below image/png.
        // The type had no lines before, so undoing means taking both out and closing the gap.
        QTest::newRow("lines added at the ends of their groups")
            << QByteArray("[Default Applications]\nimage/png=v.desktop;\n\n[Added Associations]\n"
                          "image/png=v.desktop;\n# last\n")
            << plain << false << none << QByteArray();
        QTest::newRow("a removed association given up")
            << QByteArray("[Default Applications]\ntext/plain=w.desktop;\n[Removed Associations]\n"
                          "text/plain=q.desktop;\n")
            << plain << false << none << QByteArray();
        // The list had neither group, so their headers and the blank lines before them have to go
        // along with the type's lines.
        QTest::newRow("groups the change made, with the blank lines setting them apart")
            << QByteArray("[X-Other]\nk=v\n") << plain << false << none << QByteArray();
        // Here the blank line at the end is the list's own and must survive, unlike the one the
        // change put in for the row above.
        QTest::newRow("a list that ends in a blank line")
            << QByteArray("[X-Other]\nk=v\n\n") << plain << false << none << QByteArray();
        QTest::newRow("lines ending in CR LF")
            << QByteArray("[Default Applications]\r\ntext/plain=w.desktop;\r\nimage/png=v.desktop;\r\n")
            << plain << false << none << QByteArray();
        QTest::newRow("an empty list") << QByteArray() << plain << false << none << QByteArray();
        // The change merges two lines into one in two of the groups and renames the key in the
        // third. The undo has to bring back both keys, in their order and with their own values.
        QTest::newRow("alias keys the change folded come back apart")
            << QByteArray(
                   "[Default Applications]\ntext/x-markdown=old.desktop;\ntext/markdown=other.desktop;\n"
                   "[Added Associations]\ntext/x-markdown=old.desktop;\ntext/markdown=other.desktop;\n"
                   "[Removed Associations]\ntext/x-markdown=new.desktop;gone.desktop;\n")
            << markdown << false << none << QByteArray();
        // Taking the default out leaves image/png and image/gif next to each other, and the undo
        // has to put the line back between them. The text/plain key in X-Other is not a default or
        // an association and takes no part.
        QTest::newRow("a desktop-specific line comes back in its place")
            << QByteArray("# the desktop's own\n[Default Applications]\nimage/png=v.desktop;\n"
                          "text/plain=w.desktop;\nimage/gif=v.desktop;\n[X-Other]\ntext/plain=kept\n")
            << plain << true << none << QByteArray();
        // The list cannot match its old bytes here, since the image/png line added in between
        // stays, below the restored text/plain line.
        QTest::newRow("what another program changed since stays")
            << QByteArray("[Default Applications]\na/b=x.desktop;\ntext/plain=w.desktop;\n\n"
                          "[Added Associations]\ntext/plain=w.desktop;\n")
            << plain << false << QByteArray("image/png=p.desktop;")
            << QByteArray(
                   "[Default Applications]\na/b=x.desktop;\ntext/plain=w.desktop;\nimage/png=p.desktop;\n\n"
                   "[Added Associations]\ntext/plain=w.desktop;\n");
    }
    // Follows an undo from start to end: record the type's lines, change the list, let something
    // else change it, then restore from the record.
    void restoreTypeLines_putsTheListBackAsItWas()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, type);
        QFETCH(bool, desktopList);
        QFETCH(QByteArray, outside);
        QFETCH(QByteArray, expected);
        // For the row with an empty list this changes nothing, as both are empty.
        if (expected.isEmpty())
            expected = before;
        const QStringList aliases =
            type == u"text/markdown" ? QStringList{QStringLiteral("text/x-markdown")} : QStringList();
        auto list = MimeAppsList::parse(before, QStringLiteral("/x/mimeapps.list"));
        QVERIFY(list);
        // The lines, the groups present and the line count belong together and are taken before
        // the change. Read any later, they would describe the changed list, and the undo could not
        // tell which groups and blank lines were new.
        const QList<MimeAppsList::TypeLine> lines = list->typeLines(type, aliases);
        const QStringList groups = list->presentHandlerGroups();
        const qsizetype lineCount = list->lineCount();

        QVERIFY(desktopList
                    ? list->removeDefault(type, aliases)
                    : list->setDefault(type, QStringLiteral("org.quorvalen.Quorvalen.desktop"), aliases));
        if (!outside.isEmpty()) {
            // setValues() takes apps, not a raw value, so the closing semicolon is cut off:
            // "image/png=p.desktop;" becomes the key image/png with the one app p.desktop.
            const QList<QByteArray> pair = outside.split('=');
            list->setValues(MimeAppsList::defaultApplications, QString::fromUtf8(pair[0]),
                            {QString::fromUtf8(pair[1]).chopped(1)});
        }
        // Makes sure there is something to undo; otherwise the comparison below would pass even if
        // restoring did nothing.
        QVERIFY(list->text() != expected);

        QVERIFY(list->restoreTypeLines(type, aliases, groups, lineCount, lines));
        QCOMPARE(list->text(), expected);
        // The list already reads as recorded, so a second undo must report no change.
        QVERIFY(!list->restoreTypeLines(type, aliases, groups, lineCount, lines));
        QVERIFY(MimeAppsList::parse(list->text(), QStringLiteral("/x/mimeapps.list")));
    }

    // Uninstalling takes Quorvalen out of the user's list: out of every default and every added association,
    // the other apps of each key kept in their order; nothing else changes, not even its removed
    // associations.
    void removeApplication_takesOutOnlyThatApp_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        // A line naming no other app goes, with or without a closing semicolon; image/png keeps a
        // and b in their order. The same name in the removed associations and in X-Other stays.
        QTest::newRow("defaults and added associations")
            << QByteArray("# mine\n"
                          "[Default Applications]\n"
                          "text/plain=q.desktop;\n"
                          "image/png=a.desktop;q.desktop;b.desktop;\n"
                          "x-scheme-handler/https=b.desktop;\n"
                          "[Added Associations]\n"
                          "text/plain=a.desktop;q.desktop;\n"
                          "image/png=q.desktop\n"
                          "[Removed Associations]\n"
                          "text/html=q.desktop;\n"
                          "[X-Other]\n"
                          "k=q.desktop;\n")
            << QByteArray("# mine\n"
                          "[Default Applications]\n"
                          "image/png=a.desktop;b.desktop;\n"
                          "x-scheme-handler/https=b.desktop;\n"
                          "[Added Associations]\n"
                          "text/plain=a.desktop;\n"
                          "[Removed Associations]\n"
                          "text/html=q.desktop;\n"
                          "[X-Other]\n"
                          "k=q.desktop;\n");
        // The last line wins, so the value is q then c, and c is left. It is written at the first
        // line's place. The app a of the overridden first line must not come back, as it was not
        // in effect before.
        QTest::newRow("a repeated key: its last line is what GIO reads")
            << QByteArray("[Default Applications]\ntext/plain=a.desktop;\nimage/png=b.desktop\n"
                          "text/plain=q.desktop;c.desktop;\n")
            << QByteArray("[Default Applications]\ntext/plain=c.desktop;\nimage/png=b.desktop\n");
        // Apps are compared by their whole name: q.desktop is the start of the first item and the
        // end of the second, and matches neither.
        QTest::newRow("a name that only begins like it stays")
            << QByteArray("[Added Associations]\ntext/plain=q.desktop.old;xq.desktop;\n")
            << QByteArray("[Added Associations]\ntext/plain=q.desktop.old;xq.desktop;\n");
    }
    void removeApplication_takesOutOnlyThatApp()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        const QString app = QStringLiteral("q.desktop");
        auto list = MimeAppsList::parse(before, QStringLiteral("/x/mimeapps.list"));
        QVERIFY(list);
        // The result tells whether anything was taken out, so a row whose two lists are equal
        // expects false.
        QCOMPARE(list->removeApplication(app), before != after);
        QCOMPARE(list->text(), after);
        QVERIFY(!list->removeApplication(app));
        // GIO reads no default or added association of the app any more.
        const KeyFileOracle::Reading read = KeyFileOracle::readWithGLib(after);
        // Reads `after`, which the comparison above has shown to equal the edited list. Without
        // this check, the loop would dereference a reading that is not there.
        QVERIFY(read);
        for (const KeyFileOracle::Group& group : *read) {
            // The removed associations and unknown groups are passed over because they may still
            // name the app.
            if (group.name != MimeAppsList::defaultApplications.toUtf8() &&
                group.name != MimeAppsList::addedAssociations.toUtf8())
                continue;
            // A key GLib gives no items for fails too, instead of passing for one that does not
            // name the app.
            for (const KeyFileOracle::Key& key : group.keys)
                QVERIFY2(key.items && !key.items->contains(app), key.name.constData());
        }
        const QString differs = KeyFileOracle::compare(after);
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
    }

    // The editor reads every list exactly as GLib's key file reader, the one GIO uses, reads it: the same
    // trimming (ASCII only), splitting and escapes, the same cut at an embedded NUL, the same lists refused.
    // Otherwise it would edit a key GIO does not see, or write a list GIO cannot read. The lists are the fuzz
    // target's seeds; each is also edited and the edit checked with GLib.
    void readsEveryListAsGLibDoes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QDir corpus(QStringLiteral(QUORVALEN_TEST_DATA_DIR "/../../fuzz/corpus/mimeapps"));
        const QStringList names = corpus.entryList(QDir::Files);
        // A missing folder gives an empty list of names, not an error, so it has to be caught
        // here; the test would otherwise have no lists to compare.
        if (names.isEmpty())
            qFatal("The mimeapps.list fuzz corpus is missing");
        for (const QString& name : names) {
            QFile file(corpus.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                qFatal("Cannot read %s", qPrintable(file.fileName()));
            QTest::newRow(qPrintable(name)) << file.readAll();
        }
    }
    void readsEveryListAsGLibDoes()
    {
        QFETCH(QByteArray, bytes);
        const QString differs = KeyFileOracle::compare(bytes);
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
        // Both edits start from the seed's own bytes, so the removal is checked on the list as it
        // was, not on the result of setting a default.
        for (const bool remove : {false, true}) {
            const QString wrong = KeyFileOracle::checkEdit(bytes, remove);
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        }
    }

    // Folding a key repeated many times is one pass over the list, not a move of the rest of the list per
    // repeat (which took over a minute here while other writers waited on the lock).
    void repeatedKey_isFoldedInOnePass()
    {
        const auto listWith = [](int repeats) {
            QByteArray before("[Default Applications]\n");
            // A repeated line is 24 bytes long, and the group's header and the image/png line take
            // 23 and 21, which fit in the 64. Reserving up front keeps reallocation out of the
            // building of the list.
            before.reserve(repeats * 24 + 64);
            for (int i = 0; i < repeats; ++i)
                before += "text/plain=old.desktop;\n";
            return before + "image/png=a.desktop;\n";
        };
        // An empty result stands for failure, as an edited list has at least its group headers.
        // The measurement does not look at the result; the comparison with the full text further
        // down does.
        const auto fold = [](const QByteArray& before) {
            auto list = MimeAppsList::parse(before, QStringLiteral("/x/mimeapps.list"));
            if (!list || !list->setDefault(QStringLiteral("text/plain"), QStringLiteral("new.desktop")))
                return QByteArray();
            return list->text();
        };
        const Growth::Measured growth = Growth::measureAgainst(50000, listWith, fold, linesOf);
        QVERIFY2(growth.isLinear(), qPrintable(growth.describe()));
        // All 200,000 lines become one, at the place of the first, with image/png below it. This
        // checks that the fast fold is also the right one.
        const QByteArray after = fold(listWith(200000));
        QCOMPARE(after, QByteArray("[Default Applications]\n"
                                   "text/plain=new.desktop;\n"
                                   "image/png=a.desktop;\n"
                                   "\n"
                                   "[Added Associations]\n"
                                   "text/plain=new.desktop;\n"));
    }

    // Whatever shape a large list takes, reading every key and setting and removing a default stay linear. A
    // lookup per key over the whole list, and a "contains" per item, made each of these shapes quadratic:
    // from 4 to 14 seconds here at 40,000, and a 64 KB fuzz input outran its one-second limit. GLib then
    // reads the same list, and the edit, as the editor does.
    void largeLists_areReadAndEditedInLinearTime_data()
    {
        // A row carries the function that builds the list, not its bytes, because the test needs
        // the same shape at several sizes.
        QTest::addColumn<LargeList>("shape");
        QTest::newRow("many groups") << &manyGroups;
        QTest::newRow("many keys in one group") << &manyKeys;
        QTest::newRow("one group in many sections") << &oneGroupInManySections;
        QTest::newRow("many distinct items") << &manyDistinctItems;
        QTest::newRow("repeated and empty items, then many distinct ones") << &repeatedAndEmptyItems;
    }
    void largeLists_areReadAndEditedInLinearTime()
    {
        QFETCH(LargeList, shape);
        // The shapes are built around these two keys, a/b as the type and a/c as its alias, so
        // changing either here would leave the edits without the long lines they are meant to work
        // on.
        const QString type = QStringLiteral("a/b");
        const QStringList aliases{QStringLiteral("a/c")};
        // One run of all the work being timed: parse, read every key, set a default, write the
        // text, remove the default. A step that fails, or an edit that reports no change, gives an
        // empty reading.
        const auto readAndEdit = [&](const QByteArray& bytes) {
            auto list = MimeAppsList::parse(bytes, QStringLiteral("/x/mimeapps.list"));
            if (!list)
                return KeyFileOracle::Reading();
            // Has to come before the edits, which change the list in place: the reading is
            // compared with GLib's reading of the unedited bytes.
            const KeyFileOracle::Reading read = KeyFileOracle::readWithEditor(*list);
            const bool set = list->setDefault(type, QStringLiteral("new.desktop"), aliases);
            // Called for the time it takes; the text itself is checked through checkEdit() below.
            list->text();
            const bool removed = list->removeDefault(type, aliases);
            return set && removed ? read : KeyFileOracle::Reading();
        };
        const Growth::Measured growth = Growth::measureAgainst(10000, shape, readAndEdit, linesOf, 3);
        QVERIFY2(growth.isLinear(), qPrintable(growth.describe()));

        const QByteArray bytes = shape(40000);
        const KeyFileOracle::Reading read = readAndEdit(bytes);
        // Needed before the comparison, since two empty readings would be equal and hide a list
        // that neither reader accepts.
        QVERIFY(read);
        QVERIFY(read == KeyFileOracle::readWithGLib(bytes));
        // Setting and removing a default are each checked with GLib on the full 40,000, so speed
        // is not bought with a wrong edit.
        const QString problems[] = {KeyFileOracle::checkEdit(bytes, false),
                                    KeyFileOracle::checkEdit(bytes, true)};
        for (const QString& problem : problems)
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // A list GLib would refuse must not be edited: a key needs a group above it, and a line that
    // is not blank, a comment or a group header needs an equals sign.
    void parse_refusesWhatTheDesktopCannotRead_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("key before any group") << QByteArray("text/plain=a.desktop\n");
        QTest::newRow("stray line") << QByteArray("[Default Applications]\nthis is no key\n");
    }
    void parse_refusesWhatTheDesktopCannotRead()
    {
        QFETCH(QByteArray, text);
        const auto list = MimeAppsList::parse(text, QStringLiteral("/home/u/.config/mimeapps.list"));
        QVERIFY(!list);
        // The message has to carry the path, so that whoever reads it knows which list to repair.
        QVERIFY(list.error().contains(QStringLiteral("/home/u/.config/mimeapps.list")));
    }

    // Names go into the list as keys and values without escaping, so a character that has a
    // meaning in the file's syntax must make a name unwritable. Dots, dashes, digits and slashes
    // are part of ordinary types and desktop ids and have to pass.
    void isWritableName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("writable");
        QTest::newRow("mime") << QStringLiteral("application/vnd.oasis.opendocument.text") << true;
        QTest::newRow("desktop id") << QStringLiteral("org.example.Editor-2.desktop") << true;
        QTest::newRow("empty") << QString() << false;
        // Written as a key, this would end its line early and start a second one that reads as a
        // group header, moving what follows into another group.
        QTest::newRow("newline") << QStringLiteral("text/plain\n[Default Applications]") << false;
        QTest::newRow("tab") << QStringLiteral("text/\tplain") << false;
        // Brackets after a key mark a translation, so "text[de]" would be read as the German value
        // of the key "text".
        QTest::newRow("open bracket") << QStringLiteral("text[de]") << false;
        QTest::newRow("close bracket") << QStringLiteral("text]") << false;
        // A key ends at the first equals sign, so this name would become the key text/plain with a
        // value of its own.
        QTest::newRow("equals") << QStringLiteral("text/plain=evil.desktop") << false;
        // A semicolon separates items, so this one name would be read back as two apps.
        QTest::newRow("semicolon") << QStringLiteral("a.desktop;evil.desktop") << false;
    }
    void isWritableName()
    {
        QFETCH(QString, name);
        QFETCH(bool, writable);
        QCOMPARE(MimeAppsList::isWritableName(name), writable);
    }
};

// The moc file has to be included after the class, because a Q_OBJECT class defined in a .cpp file
// gets its meta-object code that way.
QUORVALEN_TEST_MAIN(TestMimeAppsList)
#include "tst_mimeappslist.moc"
