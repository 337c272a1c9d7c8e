#include "BundleIdentifier.h"

#include <QRegularExpression>

bool BundleIdentifier::isPlain(const QString& identifier)
{
    static const QRegularExpression plain(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]+(\\.[A-Za-z0-9_-]+)+")));
    return plain.match(identifier).hasMatch();
}
