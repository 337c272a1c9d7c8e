#include "AppModel.h"

#include "AppCopy.h"

#include <QSet>

#include <algorithm>

// The home page's warnings about setup that does not work as configured, computed on every read: the home
// page redraws on the signals of the fields they follow.

namespace {

// Distinct names in plain string order, not the locale's: the same list everywhere.
QStringList sortedDistinct(const QSet<QString>& names)
{
    QStringList sorted(names.cbegin(), names.cend());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

} // namespace

QList<AppModel::SetupWarning> AppModel::setupWarnings() const
{
    if (m_hidesSetupWarnings)
        return {};
    QList<SetupWarning> warnings;

    if (m_syncMode != SyncMode::off && !m_isSyncAvailable)
        warnings.append({AppCopy::Dashboard::syncUnavailable(), std::nullopt});

    if ((m_webRouting.linkRunner || m_webRouting.fileRunner) && !holdsBrowserSlot())
        warnings.append({browserSlotNotice(), std::nullopt});

    // Only the apps profiles apply directly: an entry that asks needs no single app. An app counts as missing
    // only once it was looked for and not found; one named since the last look is not known to be missing.
    QSet<QString> missing;
    for (const Profile& profile : m_profiles)
        for (const ProfileEntry& entry : profile.entries)
            if (entry.runner && m_cache.askedRunners.contains(entry.runner->bundleID) &&
                !m_cache.runners.contains(entry.runner->bundleID))
                missing.insert(entry.runner->name);
    if (!missing.isEmpty())
        warnings.append({AppCopy::Dashboard::missingApps(sortedDistinct(missing)), std::nullopt});

    const QList<ChooserNotInForce> notInForce = choosersNotInForce();
    if (!notInForce.isEmpty()) {
        QStringList targets;
        QSet<QString> holders;
        for (const ChooserNotInForce& chooser : notInForce) {
            targets.append(chooser.chooser.target.display());
            if (chooser.heldBy)
                holders.insert(*chooser.heldBy);
        }
        warnings.append({AppCopy::Chooser::notInForce(targets, sortedDistinct(holders)),
                         notInForce.first().chooser.target});
    }
    return warnings;
}

QString AppModel::browserSlotNotice() const
{
    const auto nameOf = [](const std::optional<Runner>& runner) -> std::optional<QString> {
        return runner ? std::optional(runner->name) : std::nullopt;
    };
    return AppCopy::WebLinks::notice(nameOf(m_webRouting.linkRunner), nameOf(m_webRouting.fileRunner));
}

QList<AppModel::ChooserNotInForce> AppModel::choosersNotInForce() const
{
    QList<ChooserNotInForce> notInForce;
    for (auto chooser = m_choosers.byTarget().cbegin(); chooser != m_choosers.byTarget().cend(); ++chooser) {
        const auto handler = m_cache.handlers.constFind(chooser.key().key());
        if (handler == m_cache.handlers.constEnd()) {
            notInForce.append({chooser.value(), std::nullopt});
            continue;
        }
        if (!m_env.proxy().isSelf(*handler))
            notInForce.append({chooser.value(), handler->name});
    }
    return notInForce;
}
