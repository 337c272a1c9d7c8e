/*
 * Hashes a result; an absent previous handler hashes like an empty name.
 */
#include "ApplyResult.h"

size_t qHash(const ApplyResult& result, size_t seed)
{
    return qHashMulti(seed, result.target, result.association, result.status,
                      result.previousHandler.value_or(QString()));
}
