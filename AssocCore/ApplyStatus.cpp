/*
 * Splits the one stored sentence by kind: a failure's explanation, or a notice on any other
 * outcome.
 */
#include "ApplyStatus.h"

std::optional<QString> ApplyStatus::failureSentence() const
{
    if (!isFailed())
        return std::nullopt;
    return m_sentence;
}

std::optional<QString> ApplyStatus::notice() const
{
    if (isFailed() || m_sentence.isEmpty())
        return std::nullopt;
    return m_sentence;
}

size_t qHash(const ApplyStatus& status, size_t seed)
{
    // Statuses that differ only in m_forGood share a hash; equality still separates them.
    return qHashMulti(seed, static_cast<int>(status.kind()),
                      status.failureSentence().value_or(status.notice().value_or(QString())));
}
