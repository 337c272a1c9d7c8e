/*
 * Lays a spinner and a secondary-coloured label side by side in a fixed-height capsule, and swaps
 * the label's text as the target changes.
 */
#include "ApplyProgress.h"

#include "Appearance.h"
#include "ProgressSpinner.h"

#include <QHBoxLayout>
#include <QLabel>

ApplyProgress::ApplyProgress(bool newestSystem, QWidget* parent)
    : GlassBackground(CapsuleShape(), newestSystem, parent)
    , m_label(new QLabel)
{
    setObjectName(QStringLiteral("applyProgress"));
    setFixedHeight(capsuleHeight);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(padding, 0, padding, 0);
    layout->setSpacing(spacing);

    auto* spinner = new ProgressSpinner;
    spinner->setObjectName(QStringLiteral("spinner"));
    layout->addWidget(spinner, 0, Qt::AlignVCenter);

    m_label->setObjectName(QStringLiteral("currentTarget"));
    // Keeps a target's text literal, so characters that look like markup are not read as rich
    // text.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFont(Appearance::font(Appearance::TextStyle::Callout));
    // The secondary colour is worked out from the label's palette at construction and stored in
    // it.
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, Appearance::foreground(Appearance::Level::Secondary, palette));
    m_label->setPalette(palette);
    layout->addWidget(m_label, 0, Qt::AlignVCenter);
}

void ApplyProgress::setCurrentTarget(const std::optional<Target>& target)
{
    m_target = target;
    m_label->setText(target ? target->display() : QString());
}
