#pragma once

#include "Changelog.h"

#include <QLabel>
#include <QWidget>

// The kind of a change as a small capsule: its label in capitals, in the kind's colour (fix green, improved
// blue, new orange) on that colour at 14 %.
class ChangeKindBadge : public QLabel
{
    Q_OBJECT

public:
    explicit ChangeKindBadge(Changelog::Kind kind, QWidget* parent = nullptr);

    static QColor color(Changelog::Kind kind, const QPalette& palette);
    // The label shown: the kind's text upper-cased without regard to any language.
    static QString label(Changelog::Kind kind);

    QColor textColor() const;
    QColor fillColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Changelog::Kind m_kind;
};

// One change of a release: its kind badge and title, and its detail when it has one. The texts can be
// selected and copied.
class ChangeRow : public QWidget
{
    Q_OBJECT

public:
    explicit ChangeRow(const Changelog::Change& change, QWidget* parent = nullptr);

    const Changelog::Change& change() const { return m_change; }

private:
    Changelog::Change m_change;
};
