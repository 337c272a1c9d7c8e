#pragma once

#include "TypeRef.h"

#include <QList>
#include <QStringList>

// The identifiers of `types`, in their order: what a comparison of two answers about types looks at.
inline QStringList identifiers(const QList<TypeRef>& types)
{
    QStringList out;
    out.reserve(types.size());
    for (const TypeRef& type : types)
        out.append(type.identifier);
    return out;
}
