#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// One batch of files and links handed to Quorvalen, in arrival order, with the activation token of the
// launcher that handed it over (empty when there was none).
struct OpenBatch
{
    QList<QUrl> urls;
    QString activationToken;

    bool operator==(const OpenBatch&) const = default;
};
