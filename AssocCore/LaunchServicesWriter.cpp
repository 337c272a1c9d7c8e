/*
 * Changes the desktop's default handlers and reports whether the change took hold. Each operation
 * is a coroutine that hands the blocking database call to the pool through a helper, awaits it,
 * and turns a failure into a HandlerError. Setting a default then asks the registry who handles
 * the type or scheme now, and a different answer is an error even though the write succeeded.
 * Putting back recorded lines is split in two: restoreUserLines() writes them, and
 * confirmRestored() waits for the desktop and checks the app.
 */
#include "LaunchServicesWriter.h"

#include "Async.h"
#include "HandlerRegistry.h"
#include "LaunchServicesRegistry.h"
#include "ports/HandlerDatabase.h"

namespace {

using Written = std::expected<void, NotWritten>;

// The database's sentence, and whether the write changed some of the lists before it failed.
HandlerError errorOf(const NotWritten& failure)
{
    // Both kinds carry the same sentence; only the partial one tells the caller that some lists
    // may already differ from their state before the call.
    return failure.partlyWritten ? HandlerError::partlyWritten(failure.sentence)
                                 : HandlerError::workspace(failure.sentence);
}

// The desktop's writes block (they wait for the desktop to follow), so they run on the pool while the caller
// awaits. Built outside the coroutines on purpose: GCC 12 mishandles lambdas that capture a coroutine's
// parameters.
QCoro::Task<Written> writeType(std::shared_ptr<HandlerDatabase> database, QUrl location, QString systemType)
{
    // The lambda holds its own copies, the shared pointer included, so the database and arguments
    // outlive this function's return while the pool works. With no cancellation token, a write
    // cannot be called off through one halfway.
    return Async::detached(CancellationToken::none(),
                           [database, location, systemType](const CancellationToken&) {
                               return database->setDefaultApplicationForType(location, systemType);
                           });
}

QCoro::Task<Written> writeScheme(std::shared_ptr<HandlerDatabase> database, QUrl location, QString scheme)
{
    return Async::detached(CancellationToken::none(), [database, location, scheme](const CancellationToken&) {
        return database->setDefaultApplicationForScheme(location, scheme);
    });
}

QCoro::Task<Written> writeRemoval(std::shared_ptr<HandlerDatabase> database, QUrl location)
{
    return Async::detached(CancellationToken::none(), [database, location](const CancellationToken&) {
        return database->removeApplication(location);
    });
}

using LinesWritten = std::expected<LinesRestored, LinesNotRestored>;

QCoro::Task<LinesWritten> writeLines(std::shared_ptr<HandlerDatabase> database, ListLines lines,
                                     std::optional<QString> systemType, std::optional<QUrl> url,
                                     QStringList changedTo, PreviousDefault previous,
                                     QList<ListLines> undoneLater)
{
    return Async::detached(CancellationToken::none(), [database, lines, systemType, url, changedTo, previous,
                                                       undoneLater](const CancellationToken&) {
        // The presence of systemType picks the branch, so url must be set whenever systemType is
        // empty; otherwise the second branch dereferences an empty optional. restoreUserLines()
        // ensures this by returning early when the one it needs is missing.
        return systemType
                   ? database->restoreUserLinesForType(lines, *systemType, changedTo, previous, undoneLater)
                   : database->restoreUserLinesForURL(lines, *url, changedTo, previous, undoneLater);
    });
}

QCoro::Task<bool> awaitDefault(std::shared_ptr<HandlerDatabase> database, ListLines lines, QUrl location)
{
    return Async::detached(CancellationToken::none(), [database, lines, location](const CancellationToken&) {
        database->awaitDefault(lines, location);
        // The value says only that the wait is over, not that the app became the default;
        // confirmRestored() ignores it and asks the registry.
        return true;
    });
}

} // namespace

LaunchServicesWriter::LaunchServicesWriter(std::shared_ptr<const HandlerRegistry> registry,
                                           std::shared_ptr<HandlerDatabase> database)
    : m_registry(std::move(registry))
    , m_database(std::move(database))
{}

QCoro::Task<HandlerResult> LaunchServicesWriter::setDefaultApplicationForType(AppRef app, QString type)
{
    // The write takes the desktop's own form of the type, while the read-back and the error
    // messages keep the caller's form. An unknown type ends here, before anything is written.
    const auto systemType = m_database->systemType(type);
    if (!systemType)
        co_return std::unexpected(HandlerError::workspace(QStringLiteral("unknown content type ") + type));
    const Written written = co_await writeType(m_database, app.url, *systemType);
    if (!written)
        co_return std::unexpected(errorOf(written.error()));
    // Read back once, at once: the write itself waited until the desktop reported its state.
    if (!m_registry->isHandler(app, Association::contentType(type)))
        co_return std::unexpected(HandlerError::notVerified(app.name, type));
    co_return HandlerResult{};
}

QCoro::Task<HandlerResult> LaunchServicesWriter::setDefaultApplicationForScheme(AppRef app, QString scheme)
{
    const Written written = co_await writeScheme(m_database, app.url, scheme);
    if (!written)
        co_return std::unexpected(errorOf(written.error()));
    // The comparison is by bundle identifier, not location, so another copy of the same app at a
    // different path passes as the requested handler. No default at all counts as not verified.
    const auto current = m_registry->defaultApplicationForScheme(scheme);
    if (!current || current->bundleID != app.bundleID)
        co_return std::unexpected(HandlerError::notVerified(app.name, scheme));
    co_return HandlerResult{};
}

QCoro::Task<RestoreResult> LaunchServicesWriter::restoreUserLines(ListLines lines, Association association,
                                                                  QStringList changedTo,
                                                                  PreviousDefault previous,
                                                                  QList<ListLines> undoneLater)
{
    // Asked as the registry asks about the association, so the lines are checked against the very type.
    std::optional<QString> systemType;
    // Exactly one of the two is set by the time the lines are written: url for a scheme,
    // systemType for a content type. Failing to find it is reported as an error for good, and
    // nothing has been written by then.
    std::optional<QUrl> url;
    if (association.isScheme()) {
        url = LaunchServicesRegistry::probeURL(association.text());
        if (!url)
            co_return std::unexpected(
                HandlerError::forGood(QStringLiteral("%1 is not a URL scheme whose lists can be put back.")
                                          .arg(association.text())));
    } else {
        systemType = m_database->systemType(association.text());
        if (!systemType)
            co_return std::unexpected(
                HandlerError::forGood(QStringLiteral("unknown content type ") + association.text()));
    }
    auto writing = writeLines(m_database, std::move(lines), systemType, url, std::move(changedTo), previous,
                              std::move(undoneLater));
    // Success here means the database accepted the lines; which app now opens the association is
    // not checked. On failure the database's forGood flag decides the kind of error, so that a
    // lasting refusal stays distinct from an ordinary workspace error.
    const LinesWritten written = co_await std::move(writing);
    if (!written)
        co_return std::unexpected(written.error().forGood
                                      ? HandlerError::forGood(written.error().sentence)
                                      : HandlerError::workspace(written.error().sentence));
    co_return *written;
}

QCoro::Task<HandlerResult> LaunchServicesWriter::confirmRestored(ListLines lines, Association association,
                                                                 AppRef app)
{
    // The wait has to finish before the registry is asked, since a check made earlier could still
    // see the default from before the lines were put back.
    auto following = awaitDefault(m_database, std::move(lines), app.url);
    co_await std::move(following);
    if (!m_registry->isHandler(app, association))
        co_return std::unexpected(HandlerError::notVerified(app.name, association.text()));
    co_return HandlerResult{};
}

QCoro::Task<HandlerResult> LaunchServicesWriter::removeApplication(AppRef app)
{
    // The outcome rests on the database's answer alone: no single type or scheme is named here
    // whose handler could be read back.
    const Written written = co_await writeRemoval(m_database, app.url);
    if (!written)
        co_return std::unexpected(errorOf(written.error()));
    co_return HandlerResult{};
}
