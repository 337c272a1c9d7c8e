#pragma once

#include "AppRef.h"
#include "Panels.h"

#include <QDialog>

#include <functional>
#include <optional>

class AppPickerModel;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;

// The application panel: the installed applications by name with their icons, narrowed by a filter typed
// as in the app picker (Return picks the first match; Up and Down move through the list), and a "Browse…"
// button for a desktop entry from elsewhere. It answers the path of the entry picked.
class ApplicationPanel : public QDialog
{
    Q_OBJECT

public:
    // Shows a file dialog for an entry from elsewhere; none when it is cancelled.
    using Browse = std::function<std::optional<QString>(QWidget& over)>;

    ApplicationPanel(const QList<AppRef>& applications, const PanelRequest& request, Browse browse,
                     QWidget* parent = nullptr);

    // The entry picked, once the panel is accepted.
    const std::optional<QString>& chosenPath() const { return m_chosen; }

    QLineEdit* filterField() const { return m_filter; }
    QListView* listView() const { return m_list; }
    QLabel* emptyLabel() const { return m_empty; }
    QPushButton* browseButton() const { return m_browse; }
    QPushButton* selectButton() const { return m_select; }

    static constexpr int fixedWidth = 380;
    static constexpr int listHeight = 320;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void matchesChanged();
    void pickCurrent();
    void browse();
    void choose(const QString& path);

    Browse m_browseFile;
    AppPickerModel* m_model;
    QLineEdit* m_filter;
    QListView* m_list;
    QLabel* m_empty;
    QStackedWidget* m_listArea;
    QPushButton* m_browse;
    QPushButton* m_select;
    std::optional<QString> m_chosen;
};
