#pragma once

#include <QWidget>

// Glass in a capsule behind whatever is laid out inside it: the floating controls and the home page's status
// bar on the newest system.
class GlassCapsule final : public QWidget
{
    Q_OBJECT

public:
    explicit GlassCapsule(bool newestSystem, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_newestSystem;
};
