#include "TypeDescription.h"

#include "MimeBridge.h"
#include "MimeContentTypes.h"

#include <QHash>
#include <QMimeDatabase>

std::optional<QString> TypeDescription::of(const QString& identifier)
{
    static QHash<QString, std::optional<QString>> known;
    const auto found = known.constFind(identifier);
    if (found != known.cend())
        return *found;

    std::optional<QString> description;
    static const MimeBridge bridge = MimeBridge::current();
    const QString mimeName = bridge.mimeName(identifier);
    // A dynamic type only stands in for an extension no type claims: it has no words of its own.
    if (!mimeName.isEmpty() && !mimeName.startsWith(QStringLiteral("application/x-extension-"))) {
        const QMimeType type = MimeContentTypes::mimeTypeNamed(mimeName);
        if (type.isValid() && !type.comment().isEmpty())
            description = type.comment();
    }
    known.insert(identifier, description);
    return description;
}
