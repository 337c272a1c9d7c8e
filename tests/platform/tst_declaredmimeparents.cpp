/*
 * Checks how declared parent types are looked up, first in a single cache and then across several
 * folders. The caches are built in memory by cacheOf, which keeps the entries in the order given,
 * so a test can supply a sorted list or a shuffled one. Both tests use the same sorted sample
 * list.
 */
#include "DeclaredMimeParents.h"
#include "TestHome.h"

#include <QDir>
#include <QTest>
#include <QtEndian>

#include <utility>

namespace {

using Declared = QList<std::pair<QByteArray, QByteArrayList>>;

// A mime.cache holding only a header and a parent list with the entries as given, in the given order.
QByteArray cacheOf(const Declared& declared)
{
    // The header holds two 16-bit version numbers, four bytes left at zero, and at byte 8 the
    // offset of the parent list. Numbers are big-endian throughout.
    QByteArray bytes(12, '\0');
    qToBigEndian<quint16>(1, bytes.data());
    qToBigEndian<quint16>(2, bytes.data() + 2);
    const auto number = [&](quint32 value) {
        char raw[4];
        qToBigEndian(value, raw);
        bytes.append(raw, 4);
    };
    // Fills a slot reserved earlier, once the offset it must hold is known. It asks for data() on
    // each call because appending may have moved the buffer.
    const auto patch = [&](qsizetype at, quint32 value) { qToBigEndian(value, bytes.data() + at); };

    // The size is 12 here, so the list's count lies at byte 12 and its entries start at 16. With a
    // single entry for "text/x-c", the name starts at 24 and its parent block at 33; nothing is
    // padded to a multiple of four.
    patch(8, quint32(bytes.size()));
    number(quint32(declared.size()));
    const qsizetype entries = bytes.size();
    bytes.append(QByteArray(8 * declared.size(), '\0'));
    for (qsizetype i = 0; i < declared.size(); ++i) {
        patch(entries + 8 * i, quint32(bytes.size()));
        // The added zero byte ends the string in the file, where only its start is recorded.
        bytes.append(declared[i].first + '\0');
        patch(entries + 8 * i + 4, quint32(bytes.size()));
        const QByteArrayList& parents = declared[i].second;
        // A parent block is a count, then one offset per parent, then the names themselves.
        number(quint32(parents.size()));
        const qsizetype offsets = bytes.size();
        bytes.append(QByteArray(4 * parents.size(), '\0'));
        for (qsizetype p = 0; p < parents.size(); ++p) {
            patch(offsets + 4 * p, quint32(bytes.size()));
            bytes.append(parents[p] + '\0');
        }
    }
    return bytes;
}

// Sorted by bytes, with the two text/x-csrc entries side by side. The shuffling below picks
// entries by index, so a change of order here changes that row too.
const Declared inOrder{{"application/a", {"text/plain"}},
                       {"text/x-c", {"text/plain"}},
                       {"text/x-c++", {"text/x-c", "text/plain"}},
                       {"text/x-csrc", {"text/x-c"}},
                       {"text/x-csrc", {"text/plain", "application/a"}}};

} // namespace

class TestDeclaredMimeParents : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A cache in order is looked up when asked, any other read whole: both answer alike, a type listed
    // twice with the parents of both entries, and a type named nowhere with none.
    void oneCache_answersAsGLibReadsIt_data()
    {
        QTest::addColumn<Declared>("declared");
        // In the order of the list's entries.
        QTest::addColumn<QStringList>("twiceListed");
        const QString c = QStringLiteral("text/x-c");
        const QString plain = QStringLiteral("text/plain");
        const QString a = QStringLiteral("application/a");
        QTest::newRow("in order") << inOrder << QStringList{c, plain, a};
        Declared shuffled = inOrder;
        // After both swaps the text/x-csrc entry with text/plain and application/a comes first and
        // the one with text/x-c fourth, hence the expected plain, a, c.
        std::swap(shuffled[0], shuffled[4]);
        std::swap(shuffled[1], shuffled[2]);
        QTest::newRow("out of order") << shuffled << QStringList{plain, a, c};
    }
    void oneCache_answersAsGLibReadsIt()
    {
        // The alias is needed here, as the comma in the full type would split the macro's
        // arguments.
        QFETCH(Declared, declared);
        QFETCH(QStringList, twiceListed);
        DeclaredMimeParents parents;
        QVERIFY(parents.addCache(cacheOf(declared)));
        QCOMPARE(parents.of(QStringLiteral("text/x-c++")),
                 QStringList({QStringLiteral("text/x-c"), QStringLiteral("text/plain")}));
        QCOMPARE(parents.of(QStringLiteral("text/x-csrc")), twiceListed);
        QCOMPARE(parents.of(QStringLiteral("application/a")), QStringList{QStringLiteral("text/plain")});
        // "aaa/first" sorts before the entries, "text/x-b" between two of them, and "text/x-d" and
        // "zzz/last" after them. text/plain occurs only as a parent.
        for (const char* unknown : {"text/plain", "text/x-b", "text/x-d", "zzz/last", "", "aaa/first"})
            QCOMPARE(parents.of(QString::fromLatin1(unknown)), QStringList());
    }

    // The folders in their order, each parent once; a folder whose cache is broken or missing is read from
    // its "subclasses" file.
    void folders_gatherInTheirOrder()
    {
        const QString root = TestHome::makeFolder(QStringLiteral("declared-parents"));
        const QString user = root + QStringLiteral("/user/mime");
        const QString broken = root + QStringLiteral("/broken/mime");
        const QString plain = root + QStringLiteral("/plain/mime");
        const QString system = root + QStringLiteral("/system/mime");
        TestHome::writeFile(user + QStringLiteral("/mime.cache"),
                            cacheOf({{"text/x-c", {"text/x-generic", "text/plain"}}}));
        QByteArray cut = cacheOf({{"text/x-c", {"text/x-ignored"}}});
        // Takes the last two letters and the closing zero of "text/x-ignored", so the header and
        // offsets stay intact but the last name has no end.
        cut.chop(3);
        TestHome::writeFile(broken + QStringLiteral("/mime.cache"), cut);
        TestHome::writeFile(broken + QStringLiteral("/subclasses"), "# comment\ntext/x-c text/x-broken\n");
        TestHome::writeFile(plain + QStringLiteral("/subclasses"), "text/x-c text/x-plain\nbad line here\n");
        TestHome::writeFile(system + QStringLiteral("/mime.cache"), cacheOf(inOrder));

        const DeclaredMimeParents parents =
            DeclaredMimeParents::read({user, broken, plain, root + QStringLiteral("/missing/mime"), system});
        // The system cache also gives text/plain for this type, but the user folder has already
        // supplied it, so it is not repeated.
        QCOMPARE(parents.of(QStringLiteral("text/x-c")),
                 QStringList({QStringLiteral("text/x-generic"), QStringLiteral("text/plain"),
                              QStringLiteral("text/x-broken"), QStringLiteral("text/x-plain")}));
        // Only the system folder declares this type, so the answer shows that reading goes on past
        // the missing folder.
        QCOMPARE(parents.of(QStringLiteral("text/x-c++")),
                 QStringList({QStringLiteral("text/x-c"), QStringLiteral("text/plain")}));
    }
};

QUORVALEN_TEST_MAIN(TestDeclaredMimeParents)
#include "tst_declaredmimeparents.moc"
