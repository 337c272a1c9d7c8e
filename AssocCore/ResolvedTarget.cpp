/*
 * Maps a target to the association its default is kept under: a scheme by its own text, anything
 * else by its type's identifier.
 */
#include "ResolvedTarget.h"

#include "WebRouting.h"

std::optional<QString> ResolvedTarget::typeIdentifier() const
{
    if (!type)
        return std::nullopt;
    return type->identifier;
}

Association ResolvedTarget::association() const
{
    if (target.isScheme())
        return Association::urlScheme(target.text());
    return Association::contentType(type ? type->identifier : target.text());
}

bool ResolvedTarget::isBrowserOwned() const
{
    if (target.isScheme())
        return WebRouting::webSchemes().contains(target.text());
    return WebRouting::isBrowserOwned(type ? type->identifier : target.text());
}

size_t qHash(const ResolvedTarget& resolved, size_t seed)
{
    // A missing type hashes as 0; equality still compares the optional itself.
    return qHashMulti(seed, resolved.target, resolved.type ? qHash(*resolved.type) : 0u, resolved.alternates);
}
