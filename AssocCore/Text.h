#pragma once

#include <QString>

// Small text helpers shared by the parsers of typed and declared names.
namespace Text {

// The text without the characters `isTrimmed` accepts at either end.
template<class Predicate>
QString trimmedOf(const QString& text, Predicate isTrimmed)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmed(text.at(begin)))
        ++begin;
    while (end > begin && isTrimmed(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace Text
