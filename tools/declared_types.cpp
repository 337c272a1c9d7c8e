// Writes Quorvalen's Info.plist with the types it declares.
//
//   quorvalen-declared-types GROUPS_JSON INFO_PLIST_BASE INFO_PLIST_OUT

#include "DeclaredTypes.h"
#include "LaunchServicesTypes.h"
#include "MimeContentTypes.h"
#include "PlistReader.h"
#include "PlistWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <cstdio>

namespace {

// A file that cannot be opened ends the process with status 1, so callers use the returned bytes
// without checking for failure.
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
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // run leaves an existing output as it was. A short write counts as failure and stops before
    // the commit.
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
    // arguments() includes the program name, so three operands make a size of 4.
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: %s GROUPS_JSON INFO_PLIST_BASE INFO_PLIST_OUT\n", argv[0]);
        return 2;
    }
    const auto database = MimeContentTypes::shared();
    const MimeBridge bridge = database->bridge();
    const DeclaredTypes declared =
        DeclaredTypes::fromCategories(readAll(args[1]), LaunchServicesTypes(database), bridge);

    const auto base = PlistReader().parse(readAll(args[2]));
    // A plist whose root is an array parses but has no keys to merge into, so it is rejected too.
    if (!base || base->typeId() != QMetaType::QVariantMap) {
        std::fprintf(stderr, "%s is no property list dictionary\n", qPrintable(args[2]));
        return 1;
    }
    QVariantMap info = base->toMap();
    // The bundle identifier comes from the base plist, and is an empty string if the key is
    // absent. Inserting a map overwrites equal keys, so declared values win over those in the
    // base.
    info.insert(declared.infoValues(info.value(QStringLiteral("CFBundleIdentifier")).toString()));
    save(args[3], PlistWriter::xml(info));
    return 0;
}
