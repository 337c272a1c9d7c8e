#pragma once

#include <QHash>
#include <QString>

#include <optional>

// How one target ended up after an apply, a clear or a revert. Changes never throw: each target reports one
// of these instead.
class ApplyStatus
{
public:
    enum class Kind
    {
        // The desktop's own default-handler setting now names the app.
        Native,
        // Quorvalen holds the association and a route sends the type to the app.
        Proxied,
        // Cleared: Quorvalen holds the association with no route.
        Unhandled,
        // Not changed as asked; the sentence tells the user why.
        Failed,
        // Already as asked; nothing was written.
        Unchanged,
    };

    static ApplyStatus native() { return ApplyStatus(Kind::Native); }
    // Set natively although the change was to go another way; the sentence tells the user why.
    static ApplyStatus nativeInstead(const QString& sentence) { return ApplyStatus(Kind::Native, sentence); }
    static ApplyStatus proxied() { return ApplyStatus(Kind::Proxied); }
    static ApplyStatus unhandled() { return ApplyStatus(Kind::Unhandled); }
    static ApplyStatus failed(const QString& sentence) { return ApplyStatus(Kind::Failed, sentence); }
    // Failed in a way that trying again cannot mend (an undo whose record can never be put back).
    static ApplyStatus failedForGood(const QString& sentence)
    {
        ApplyStatus status(Kind::Failed, sentence);
        status.m_forGood = true;
        return status;
    }
    static ApplyStatus unchanged() { return ApplyStatus(Kind::Unchanged); }

    Kind kind() const { return m_kind; }
    bool isFailed() const { return m_kind == Kind::Failed; }
    bool isFailedForGood() const { return m_forGood; }
    // The sentence of a failure; absent for every other outcome.
    std::optional<QString> failureSentence() const;
    // What the user should know about a change that went ahead otherwise than asked; absent when it went as
    // asked, and for a failure.
    std::optional<QString> notice() const;

    bool operator==(const ApplyStatus&) const = default;

private:
    explicit ApplyStatus(Kind kind, const QString& sentence = {})
        : m_kind(kind)
        , m_sentence(sentence)
    {}

    Kind m_kind;
    QString m_sentence;
    bool m_forGood = false;
};

size_t qHash(const ApplyStatus& status, size_t seed = 0);
