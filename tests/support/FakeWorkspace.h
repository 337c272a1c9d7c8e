#pragma once

#include "ports/Workspace.h"

#include <QHash>
#include <QList>

#include <optional>

// A workspace that records what it is asked and answers as the test sets it: opens and reveals succeed unless
// a failure is set, icon names come from a table (a location missing from it is not installed).
class FakeWorkspace final : public Workspace
{
public:
    struct Open
    {
        QList<QUrl> urls;
        QUrl application;
    };

    std::expected<void, QString> open(const QList<QUrl>& urls, const QUrl& application) override
    {
        opens.append({urls, application});
        if (openFailure)
            return std::unexpected(*openFailure);
        return {};
    }

    std::expected<void, QString> reveal(const QList<QUrl>& urls) override
    {
        reveals.append(urls);
        if (revealFailure)
            return std::unexpected(*revealFailure);
        return {};
    }

    std::expected<QString, QString> iconName(const QUrl& application) const override
    {
        ++iconQuestions;
        const auto found = iconNames.constFind(application);
        if (found == iconNames.constEnd())
            return std::unexpected(QStringLiteral("not installed"));
        return *found;
    }

    QList<Open> opens;
    QList<QList<QUrl>> reveals;
    std::optional<QString> openFailure;
    std::optional<QString> revealFailure;
    QHash<QUrl, QString> iconNames;
    mutable int iconQuestions = 0;
};
