/*
 * Checks how a category of file extensions or URL schemes is read from JSON, written back, and how
 * the targets that no category claims are gathered. Reading accepts an older form with an
 * extensions list besides the current targets list, while writing produces the current form alone.
 * Target lists are compared as key strings through keysOf, where a scheme ends in a colon and an
 * extension has neither leading dot nor capitals. The last test runs the project's own groups.json
 * through the same decoding and encoding.
 */
#include "DiscoveredTypes.h"
#include "FileGroup.h"
#include "JSONFile.h"
#include "TestHome.h"

#include <QFile>
#include <QSet>
#include <QTest>

// Lets the enum travel through QTest's data columns. The macro specialises a Qt template, so it
// has to stand outside any namespace, ahead of the unnamed one below.
Q_DECLARE_METATYPE(Target::Kind)

namespace {
using Kind = Target::Kind;

// Keeps the order of the targets, so comparing the result checks order as well as content.
QStringList keysOf(const QList<Target>& targets)
{
    QStringList out;
    for (const Target& target : targets)
        out.append(target.key());
    return out;
}

// Each text must name a target, because the result of parse is dereferenced without a check; "."
// or an empty string would not do.
QList<Target> parsed(const QStringList& texts, Kind kind)
{
    QList<Target> out;
    for (const QString& text : texts)
        out.append(*Target::parse(text, kind));
    return out;
}

// The id serves as the name too. Targets are parsed with the category's own kind, so "zip" becomes
// an extension in one group and the scheme "zip:" in another.
FileGroup group(const QString& id, Kind kind, const QStringList& targets)
{
    return FileGroup{id, id, kind, parsed(targets, kind)};
}
} // namespace

class TestFileGroup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void read_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("current form")
            << QByteArray(R"({"id":"a","name":"A","kind":"scheme","targets":["mailto:","ssh:"]})")
            << Kind::UrlScheme << QStringList{QStringLiteral("mailto:"), QStringLiteral("ssh:")};
        // Without a kind the category defaults to extensions. "PDF" is lowercased, ".txt" loses
        // its dot, and the empty string is dropped, which the targets list would treat as an
        // error.
        QTest::newRow("legacy extensions, no kind")
            << QByteArray(R"({"id":"a","name":"A","extensions":["PDF",".txt",""]})") << Kind::FileExtension
            << QStringList{QStringLiteral("pdf"), QStringLiteral("txt")};
        // Older scheme categories listed bare names, so the kind decides that "mailto" is read as
        // "mailto:".
        QTest::newRow("legacy extensions of a scheme category")
            << QByteArray(R"({"id":"a","name":"A","kind":"scheme","extensions":["mailto","ssh"]})")
            << Kind::UrlScheme << QStringList{QStringLiteral("mailto:"), QStringLiteral("ssh:")};
        // The colon outranks the category's kind for that one target: the group remains an
        // extension group, yet holds a scheme beside "md".
        QTest::newRow("legacy colon makes a scheme anyway")
            << QByteArray(R"({"id":"a","name":"A","extensions":["mailto:","md"]})") << Kind::FileExtension
            << QStringList{QStringLiteral("mailto:"), QStringLiteral("md")};
        QTest::newRow("targets win over extensions")
            << QByteArray(R"({"id":"a","name":"A","targets":["md"],"extensions":["pdf"]})")
            << Kind::FileExtension << QStringList{QStringLiteral("md")};
        // Null counts as absent for both kind and targets; a null targets list must not hide the
        // extensions list.
        QTest::newRow("null targets falls back to extensions")
            << QByteArray(R"({"id":"a","name":"A","kind":null,"targets":null,"extensions":["pdf"]})")
            << Kind::FileExtension << QStringList{QStringLiteral("pdf")};
        // A category without targets is valid and decodes to an empty list.
        QTest::newRow("neither list") << QByteArray(R"({"id":"a","name":"A","extensions":null})")
                                      << Kind::FileExtension << QStringList{};
    }
    void read()
    {
        QFETCH(QByteArray, json);
        QFETCH(Kind, kind);
        QFETCH(QStringList, keys);
        const auto decoded = JSONFile::decode<FileGroup>(json);
        QVERIFY(decoded);
        QCOMPARE(decoded->id, QStringLiteral("a"));
        QCOMPARE(decoded->name, QStringLiteral("A"));
        QCOMPARE(decoded->kind, kind);
        QCOMPARE(keysOf(decoded->targets), keys);
    }

    // The expected path names the value that failed, with list positions counted from zero. In the
    // first row "pdf" at 0 parses and "." does not, which gives targets[1]. The path is empty when
    // the fault lies with the top-level value itself, such as an object without an id or an array
    // in its place.
    void readFailure_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("codingPath");
        QTest::newRow("target names nothing")
            << QByteArray(R"({"id":"a","name":"A","targets":["pdf","."]})") << QStringLiteral("targets[1]");
        QTest::newRow("no id") << QByteArray(R"({"name":"A","targets":[]})") << QString();
        QTest::newRow("name not a string") << QByteArray(R"({"id":"a","name":5})") << QStringLiteral("name");
        QTest::newRow("unknown kind")
            << QByteArray(R"({"id":"a","name":"A","kind":"folder"})") << QStringLiteral("kind");
        QTest::newRow("kind not a string")
            << QByteArray(R"({"id":"a","name":"A","kind":1})") << QStringLiteral("kind");
        // The old list skips empty strings but still rejects an element that is not a string.
        QTest::newRow("legacy list not strings")
            << QByteArray(R"({"id":"a","name":"A","extensions":[1]})") << QStringLiteral("extensions[0]");
        QTest::newRow("not an object") << QByteArray(R"(["a"])") << QString();
    }
    void readFailure()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, codingPath);
        // Decodes the parsed value directly to get at the error and its path. Each row is
        // well-formed JSON, so parse may be dereferenced and the failure comes from decoding.
        const auto decoded = Json::decode<FileGroup>(*JSONFile::parse(json));
        QVERIFY(!decoded);
        QCOMPARE(decoded.error().codingPath, codingPath);
    }

    void oneBadCategoryFailsTheList()
    {
        // The first category is fine and the second has an empty target. The result must be no
        // list at all, not a list with the bad category left out.
        QVERIFY(!JSONFile::decode<QList<FileGroup>>(
            QByteArray(R"([{"id":"a","name":"A"},{"id":"b","name":"B","targets":[""]}])")));
    }

    void write_currentFormOnly()
    {
        const auto legacy =
            JSONFile::decode<FileGroup>(QByteArray(R"({"id":"a","name":"A","extensions":["PDF"]})"));
        QVERIFY(legacy);
        // Compared as objects, so key order and spacing do not matter. The kind missing from the
        // input is now written out, and the target appears in its normalised form.
        QCOMPARE(JSONFile::parse(JSONFile::encode(*legacy))->toObject(),
                 JSONFile::parse(QByteArray(R"({"id":"a","name":"A","kind":"extension","targets":["pdf"]})"))
                     ->toObject());

        const QJsonObject empty =
            Json::encode(FileGroup{QStringLiteral("x"), QStringLiteral("X"), Kind::UrlScheme, {}}).toObject();
        // An empty list is written as an empty array rather than left out.
        QCOMPARE(empty.value(QStringLiteral("targets")), QJsonValue(QJsonArray()));
        QCOMPARE(empty.value(QStringLiteral("kind")), QJsonValue(QStringLiteral("scheme")));
        QVERIFY(!empty.contains(QStringLiteral("extensions")));
    }

    void catchAllIds()
    {
        // The id alone decides, whatever the kind: "other" counts even on a scheme group. The
        // match is case-sensitive, so "Other" is an ordinary category.
        QVERIFY(group(QStringLiteral("other"), Kind::UrlScheme, {}).isCatchAll());
        QVERIFY(group(QStringLiteral("other-handlers"), Kind::FileExtension, {}).isCatchAll());
        QVERIFY(!group(QStringLiteral("Other"), Kind::FileExtension, {}).isCatchAll());
        QCOMPARE(FileGroup::catchAllIDFor(Kind::FileExtension), QStringLiteral("other"));
        QCOMPARE(FileGroup::catchAllIDFor(Kind::UrlScheme), QStringLiteral("other-handlers"));
    }

    void catchAllTargets_data()
    {
        QTest::addColumn<QStringList>("extensions");
        QTest::addColumn<QStringList>("schemes");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QList<FileGroup>>("groups");
        QTest::addColumn<QStringList>("expected");

        // The scheme group claims "zip:", not the extension "zip", so the rows can tell whether
        // the two kinds are kept apart.
        const QList<FileGroup> groups{
            group(QStringLiteral("docs"), Kind::FileExtension, {QStringLiteral("pdf")}),
            group(QStringLiteral("links"), Kind::UrlScheme, {QStringLiteral("zip")})};
        // Here pdf is claimed by docs, while zip stays free because links holds just the scheme of
        // that name. PNG is lowercased before sorting, giving png, zip.
        QTest::newRow("unclaimed, normalised, sorted")
            << QStringList{QStringLiteral("zip"), QStringLiteral("PNG"), QStringLiteral("pdf")}
            << QStringList{} << Kind::FileExtension << groups
            << QStringList{QStringLiteral("png"), QStringLiteral("zip")};
        // Both spellings normalise to pdf before the comparison with claimed targets, so nothing
        // is left.
        QTest::newRow("declared differently still claimed")
            << QStringList{QStringLiteral(".PDF"), QStringLiteral("*.pdf")} << QStringList{}
            << Kind::FileExtension << groups << QStringList{};
        QTest::newRow("claimed by two categories")
            << QStringList{QStringLiteral("pdf"), QStringLiteral("txt")} << QStringList{}
            << Kind::FileExtension
            << (groups +
                QList<FileGroup>{group(QStringLiteral("more"), Kind::FileExtension, {QStringLiteral("pdf")})})
            << QStringList{QStringLiteral("txt")};
        QTest::newRow("duplicates after normalising")
            << QStringList{QStringLiteral("Md"), QStringLiteral("md"), QStringLiteral("")} << QStringList{}
            << Kind::FileExtension << groups << QStringList{QStringLiteral("md")};
        // If the catch-all's own targets counted as claimed, rar would vanish from the very group
        // that collects it. The docs group is absent in this row, so pdf is free as well.
        QTest::newRow("catch-all's own targets claim nothing")
            << QStringList{QStringLiteral("pdf"), QStringLiteral("rar")} << QStringList{}
            << Kind::FileExtension
            << QList<FileGroup>{group(QStringLiteral("other"), Kind::FileExtension, {QStringLiteral("rar")})}
            << QStringList{QStringLiteral("pdf"), QStringLiteral("rar")};
        QTest::newRow("schemes use their own list")
            << QStringList{QStringLiteral("pdf")}
            << QStringList{QStringLiteral("zip"), QStringLiteral("SSH"), QStringLiteral("https://")}
            << Kind::UrlScheme << groups << QStringList{QStringLiteral("https:"), QStringLiteral("ssh:")};
        QTest::newRow("nothing discovered")
            << QStringList{} << QStringList{} << Kind::FileExtension << groups << QStringList{};
    }
    void catchAllTargets()
    {
        QFETCH(QStringList, extensions);
        QFETCH(QStringList, schemes);
        QFETCH(Kind, kind);
        QFETCH(QList<FileGroup>, groups);
        QFETCH(QStringList, expected);
        // A QSet has no defined iteration order, so the sorted order in the expected lists must
        // come from catchAllTargets.
        const DiscoveredTypes discovered{QSet<QString>(extensions.begin(), extensions.end()),
                                         QSet<QString>(schemes.begin(), schemes.end())};
        QCOMPARE(keysOf(FileGroup::catchAllTargets(discovered, kind, groups)), expected);
    }

    void builtInCategoriesDecode()
    {
        const QString path = QStringLiteral(QUORVALEN_TEST_DATA_DIR "/../../resources/groups.json");
        QVERIFY(!path.isEmpty());
        const auto groups = JSONFile::load<QList<FileGroup>>(path);
        QVERIFY(groups);
        // Has to be changed together with groups.json whenever a category is added or removed.
        QCOMPARE(groups->size(), 20);
        QSet<QString> ids;
        for (const FileGroup& g : *groups) {
            ids.insert(g.id);
            // Reading permits a scheme inside an extension category, so the built-in ones are
            // checked here for targets of a single kind.
            for (const Target& target : g.targets)
                QCOMPARE(target.kind(), g.kind);
        }
        // A repeated id would enter the set once and leave it smaller than the list.
        QCOMPARE(ids.size(), groups->size());
        const auto find = [&](const QString& id) {
            return std::find_if(groups->begin(), groups->end(),
                                [&](const FileGroup& g) { return g.id == id; });
        };
        // QVERIFY leaves the test on failure, so the iterator is not dereferenced below when the
        // category is missing.
        QVERIFY(find(FileGroup::catchAllID) != groups->end());
        QCOMPARE(find(FileGroup::catchAllID)->kind, Kind::FileExtension);
        QVERIFY(find(FileGroup::schemeCatchAllID) != groups->end());
        QCOMPARE(find(FileGroup::schemeCatchAllID)->kind, Kind::UrlScheme);
        // A full round trip: encoding the categories and decoding them again must give an equal
        // list.
        QCOMPARE(JSONFile::decode<QList<FileGroup>>(JSONFile::encode(*groups)), groups);
    }
};

QUORVALEN_TEST_MAIN(TestFileGroup)
#include "tst_filegroup.moc"
