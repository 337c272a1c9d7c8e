#pragma once

#include "Changelog.h"

#include <QWidget>

// One release of the release notes: its version and month on the left, its changes on the right.
class ReleaseRow : public QWidget
{
    Q_OBJECT

public:
    explicit ReleaseRow(const Changelog::Release& release, QWidget* parent = nullptr);

    const Changelog::Release& release() const { return m_release; }

    // The text under the version: a date written "yyyy-MM-dd" (exactly that: four digits, two, two, a real
    // day) as the abbreviated month and the year the way the user's language writes them ("Mar 2025",
    // "März 2025"); any other text exactly as written.
    static QString month(const QString& date);

private:
    Changelog::Release m_release;
};
