#include "CanonicalArray.h"

#include "JSONFile.h"

namespace CanonicalArray {

namespace {

constexpr char indent[] = "  ";

} // namespace

QByteArray element(const QJsonValue& value)
{
    // One level deeper than on its own: every line after the first is indented once more. Strings hold no
    // raw line breaks, so every one is the encoder's own.
    return JSONFile::encode(value).replace("\n", QByteArray("\n") + indent);
}

QByteArray join(const QList<QByteArray>& elements)
{
    if (elements.isEmpty())
        return QByteArrayLiteral("[]");
    qsizetype size = 3;
    for (const QByteArray& text : elements)
        size += text.size() + 4;
    QByteArray out;
    out.reserve(size);
    out += "[\n";
    for (qsizetype i = 0; i < elements.size(); ++i) {
        out += indent;
        out += elements.at(i);
        out += i + 1 < elements.size() ? ",\n" : "\n";
    }
    out += ']';
    return out;
}

} // namespace CanonicalArray
