#pragma once

#include "DecodeError.h"
#include "Target.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <memory>
#include <optional>

class QMimeData;

// File types and URL schemes dragged out of a type list, by their keys in drag order ("pdf", "mailto:").
// On the wire: the compact JSON object {"targets":[...]} under Quorvalen's own exported type, and nothing
// else. Only the sidebar's profile rows accept it.
struct ExtensionDrag
{
    QStringList targets;

    // The payload's type: Quorvalen's bundle identifier followed by ".file-extensions". Made once.
    static const QString& mimeType();

    QByteArray encoded() const;
    // Any JSON object with a "targets" array of strings; other members are ignored. Anything else (not
    // JSON, not an object, no "targets", a value that is not a string) is an error and makes no payload.
    static Decoded<ExtensionDrag> decoded(const QByteArray& bytes);

    // The drag's data: the payload under mimeType() alone.
    std::unique_ptr<QMimeData> mimeData() const;
    // The payload a drop carries; an error when it has none under mimeType() or it does not decode.
    static Decoded<ExtensionDrag> fromMimeData(const QMimeData& data);

    // What dropping the payloads adds: every key that parses as a target (bare text is an extension), in
    // order; none when no key parses, which refuses the drop.
    static std::optional<QList<Target>> droppedTargets(const QList<ExtensionDrag>& payloads);

    bool operator==(const ExtensionDrag&) const = default;
};
