// Writes Quorvalen's Info.plist and desktop entry with the types it declares.
//
//   quorvalen-declared-types GROUPS_JSON INFO_PLIST_BASE DESKTOP_TEMPLATE INFO_PLIST_OUT DESKTOP_OUT
//
// The desktop template's "@DECLARED_MIME_TYPES@" becomes the MimeType= entries.

#include "DeclaredTypes.h"
#include "LaunchServicesTypes.h"
#include "MimeContentTypes.h"
#include "PlistReader.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>
#include <QXmlStreamWriter>

#include <cstdio>

namespace {

void writeValue(QXmlStreamWriter& xml, const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        xml.writeStartElement(QStringLiteral("dict"));
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            xml.writeTextElement(QStringLiteral("key"), it.key());
            writeValue(xml, it.value());
        }
        xml.writeEndElement();
        break;
    }
    case QMetaType::QVariantList:
        xml.writeStartElement(QStringLiteral("array"));
        for (const QVariant& element : value.toList())
            writeValue(xml, element);
        xml.writeEndElement();
        break;
    case QMetaType::Bool: xml.writeEmptyElement(value.toBool() ? QStringLiteral("true") : QStringLiteral("false")); break;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int: xml.writeTextElement(QStringLiteral("integer"), value.toString()); break;
    case QMetaType::Double: xml.writeTextElement(QStringLiteral("real"), value.toString()); break;
    default: xml.writeTextElement(QStringLiteral("string"), value.toString()); break;
    }
}

QByteArray xmlPlist(const QVariantMap& root)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(-1);
    xml.writeStartDocument();
    xml.writeDTD(QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"));
    xml.writeStartElement(QStringLiteral("plist"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    writeValue(xml, root);
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        std::exit(1);
    }
    return file.readAll();
}

void save(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6) {
        std::fprintf(stderr, "usage: %s GROUPS_JSON INFO_PLIST_BASE DESKTOP_TEMPLATE INFO_PLIST_OUT DESKTOP_OUT\n",
                     argv[0]);
        return 2;
    }
    const auto database = MimeContentTypes::shared();
    const MimeBridge bridge = database->bridge();
    const DeclaredTypes declared =
        DeclaredTypes::fromCategories(readAll(args[1]), LaunchServicesTypes(database), bridge);

    const auto base = PlistReader().parse(readAll(args[2]));
    if (!base || base->typeId() != QMetaType::QVariantMap) {
        std::fprintf(stderr, "%s is no property list dictionary\n", qPrintable(args[2]));
        return 1;
    }
    QVariantMap info = base->toMap();
    info.insert(declared.infoValues(info.value(QStringLiteral("CFBundleIdentifier")).toString()));
    save(args[4], xmlPlist(info));

    QByteArray desktop = readAll(args[3]);
    desktop.replace("@DECLARED_MIME_TYPES@", (declared.mimeTypes(bridge).join(u';') + u';').toUtf8());
    save(args[5], desktop);
    return 0;
}
