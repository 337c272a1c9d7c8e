/*
 * Checks how RecordMerge combines three lists: a common base and two edited versions of it. Each
 * row of records_data writes its lists in a compact text form; records() parses them with notes(),
 * merges them with mergeNote as the per-record step, and turns the merged and clashing records
 * back into text with line() to compare them. Keeping the expectations as text makes the order of
 * the records part of each check. Items that are nothing but a key go through RecordMerge::keyed
 * in a test of their own.
 */
#include "RecordMerge.h"
#include "TestHome.h"

#include <QTest>

namespace {

// A record of the smallest kind: an id and one value.
struct Note
{
    QString id;
    QString text;
    // Compares id and text, so two notes under one id with different values count as different
    // records.
    bool operator==(const Note&) const = default;
};

// "a=A b=B" is two notes; "a=A a=B" two under one id.
QList<Note> notes(const QString& line)
{
    QList<Note> list;
    // Skipping empty parts makes "" an empty list, which the row with no common base relies on.
    for (const QString& word : line.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList parts = word.split(u'=');
        // Every word needs an '=', or parts[1] would lie past the end; ids and values therefore
        // cannot hold a space or an '='.
        list.append(Note{parts[0], parts[1]});
    }
    return list;
}

QString line(const QList<Note>& list)
{
    QStringList words;
    for (const Note& note : list)
        words.append(note.id + u'=' + note.text);
    return words.join(u' ');
}

// Decides one note that exists on both sides. The id can come from either of them, while the text
// is settled by RecordMerge::value, which reports a conflict through clash.
Note mergeNote(const Note& base, const Note& mine, const Note& theirs, bool& clash)
{
    return Note{mine.id, RecordMerge::value(base.text, mine.text, theirs.text, clash)};
}

} // namespace

// The merge of a document this side edited while another side saved it: the base is what both last agreed
// on, mine is the edit, theirs the file as it is now.
class TestRecordMerge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void records_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("mine");
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<QString>("merged");
        QTest::addColumn<QString>("clashed");
        QTest::newRow("added on each side: theirs' order, then mine") << "a=A"
                                                                      << "a=A m=M"
                                                                      << "a=A t=T"
                                                                      << "a=A t=T m=M"
                                                                      << "";
        // b is in the base and unchanged in theirs, so its absence from mine counts as a removal;
        // c is not in the base, so it counts as an addition.
        QTest::newRow("removed here, left alone there: stays removed") << "a=A b=B"
                                                                       << "a=A"
                                                                       << "a=A b=B c=C"
                                                                       << "a=A c=C"
                                                                       << "";
        QTest::newRow("removed there, left alone here: stays removed") << "a=A b=B"
                                                                       << "a=A b=B m=M"
                                                                       << "a=A"
                                                                       << "a=A m=M"
                                                                       << "";
        QTest::newRow("changed there only") << "a=A b=B"
                                            << "a=A b=B m=M"
                                            << "a=X b=B"
                                            << "a=X b=B m=M"
                                            << "";
        QTest::newRow("changed alike on both sides") << "a=A"
                                                     << "a=X"
                                                     << "a=X"
                                                     << "a=X"
                                                     << "";
        // Both texts differ from B and from each other. The merge keeps b=M and also lists that
        // surviving record as the clash.
        QTest::newRow("changed differently: mine wins") << "a=A b=B"
                                                        << "a=A b=M"
                                                        << "a=A b=T"
                                                        << "a=A b=M"
                                                        << "b=M";
        // Nothing of b survives in the merged list, so the clash is reported with the base record
        // b=B, neither with T nor with an empty note.
        QTest::newRow("removed here, changed there: stays removed") << "a=A b=B"
                                                                    << "a=A"
                                                                    << "a=A b=T"
                                                                    << "a=A"
                                                                    << "b=B";
        // The edit outweighs the removal, so no work is lost, but b=M is still listed as a clash.
        QTest::newRow("changed here, removed there: kept") << "a=A b=B"
                                                           << "a=A b=M"
                                                           << "a=A"
                                                           << "a=A b=M"
                                                           << "b=M";
        // With an empty base neither side can be the unchanged one, so two different texts under n
        // clash as two edits would.
        QTest::newRow("one id added differently on both sides") << ""
                                                                << "n=M"
                                                                << "n=T"
                                                                << "n=M"
                                                                << "n=M";
        // Records sharing an id are paired by position: mine's a=C meets a=B in the base and in
        // theirs. Only mine changed it, so there is no clash; paired with the first record, a=A,
        // it would look like another edit.
        QTest::newRow("a second record under an id matches the second one") << "a=A a=B"
                                                                            << "a=A a=C"
                                                                            << "a=A a=B t=T"
                                                                            << "a=A a=C t=T"
                                                                            << "";
    }
    void records()
    {
        QFETCH(QString, base);
        QFETCH(QString, mine);
        QFETCH(QString, theirs);
        QFETCH(QString, merged);
        QFETCH(QString, clashed);
        const RecordMerge::Merged<Note> result =
            RecordMerge::records(notes(base), notes(mine), notes(theirs), mergeNote);
        QCOMPARE(line(result.records), merged);
        QCOMPARE(line(result.clashed), clashed);
    }

    // Items that are only their key, like a category's targets: both sides' additions and removals count.
    void keyedItems()
    {
        const QStringList base{QStringLiteral("txt"), QStringLiteral("md"), QStringLiteral("rtf")};
        const QStringList mine{QStringLiteral("txt"), QStringLiteral("rtf"), QStringLiteral("qqb")};
        const QStringList theirs{QStringLiteral("txt"), QStringLiteral("md"), QStringLiteral("qqa")};
        const auto self = [](const QString& item) { return item; };
        // md is missing from mine and rtf from theirs, so both go, though the other side still has
        // them. Only txt survives from the base, followed by theirs' addition qqa and then mine's
        // qqb.
        QCOMPARE(RecordMerge::keyed(base, mine, theirs, self),
                 (QStringList{QStringLiteral("txt"), QStringLiteral("qqa"), QStringLiteral("qqb")}));
    }
};

QUORVALEN_TEST_MAIN(TestRecordMerge)
#include "tst_recordmerge.moc"
