#pragma once

#include "AppRemainsService.h"

#include <QStringList>

// Records the self-removal steps in the order they were asked for; moving the program away answers as
// `trashes` says.
class RecordingRemains final : public AppRemainsService
{
public:
    QStringList steps;
    bool trashes = false;

    void removeLoginItem() override { steps.append(QStringLiteral("loginItem")); }
    void removeDefaults() override { steps.append(QStringLiteral("defaults")); }
    void removeSystemLeftovers() override { steps.append(QStringLiteral("leftovers")); }
    bool trashBundle() override
    {
        steps.append(QStringLiteral("bundle"));
        return trashes;
    }
};
