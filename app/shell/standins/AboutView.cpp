/*
 * Builds the whole panel once in its constructor: name, version line and an optional button that
 * calls back to the owner.
 */
#include "AboutView.h"

#include "AppCopy.h"
#include "BundleInfo.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AboutView::AboutView(ShellModel& model, bool showsWhatsNew, std::function<void()> onWhatsNew, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("AboutView"));
    auto* layout = new QVBoxLayout(this);
    auto* name = new QLabel(QStringLiteral("Quorvalen"));
    QFont font = name->font();
    // Scaled from the label's own font: a 10-point default gives 16 points.
    font.setPointSizeF(font.pointSizeF() * 1.6);
    font.setBold(true);
    name->setFont(font);
    layout->addWidget(name, 0, Qt::AlignHCenter);
    const BundleInfo bundle = BundleInfo::main();
    layout->addWidget(new QLabel(AppCopy::About::version(
                          bundle.value(QStringLiteral("CFBundleShortVersionString")).toString(),
                          bundle.value(QStringLiteral("CFBundleVersion")).toString())),
                      0, Qt::AlignHCenter);
    // Without release notes no button is made and the callback is dropped with the constructor's
    // parameter.
    if (showsWhatsNew) {
        auto* whatsNew = new QPushButton(AppCopy::Dashboard::whatsNew());
        whatsNew->setObjectName(QStringLiteral("WhatsNew"));
        // The click comes long after the constructor has returned, so the lambda must own the
        // callback; an empty one makes the click do nothing.
        connect(whatsNew, &QPushButton::clicked, this, [onWhatsNew = std::move(onWhatsNew)] {
            if (onWhatsNew)
                onWhatsNew();
        });
        layout->addWidget(whatsNew, 0, Qt::AlignHCenter);
    }
}
