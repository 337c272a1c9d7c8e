#pragma once

#include "Changelog.h"

#include <QDialog>
#include <QScrollArea>

class QVBoxLayout;
class ReleaseNotesModel;

// The releases of a ReleaseNotesModel stacked in a scroll area, each followed by a separator. Rows are built
// only as they come near the visible part, so a long history costs what one screenful does.
class ReleaseList : public QScrollArea
{
    Q_OBJECT

public:
    explicit ReleaseList(ReleaseNotesModel* model, QWidget* parent = nullptr);

    // How many release rows exist so far.
    int builtRows() const;
    ReleaseNotesModel* model() const { return m_model; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Builds rows until the built ones reach a screenful below the visible part (or all are built).
    void buildAhead();
    void rebuild();

    ReleaseNotesModel* m_model;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_rows = nullptr;
    int m_built = 0;
};

// The What's New sheet: the title, the releases in the order given, and Done (Return). Holds no state; it
// closes through the dialog, and the presenter clears the model's flag when it does.
class WhatsNewView : public QDialog
{
    Q_OBJECT

public:
    static constexpr QSize sheetSize{560, 520};

    explicit WhatsNewView(const QList<Changelog::Release>& releases, QWidget* parent = nullptr);

    ReleaseNotesModel* releases() const { return m_releases; }
    ReleaseList* list() const { return m_list; }

private:
    ReleaseNotesModel* m_releases;
    ReleaseList* m_list;
};
