// Draws a ToolBarModel on a main window: its menu bar as the window's
// QMenuBar, each toolbar as a QToolBar, each menu tool as a QMenu, combos as
// QComboBox. Every placement of a tool is one QAction (or widget) that
// mirrors the tool; what the user does goes back to the model, which raises
// the control's events. The model must outlive the view.
#pragma once

#include "ToolBarModel.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>

#include <optional>
#include <vector>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;
class QWidget;

namespace toolbar {

class ToolBarView : public QObject {
    Q_OBJECT

public:
    ToolBarView(ToolBarModel& model, QMainWindow& window);
    ~ToolBarView() override;

    QToolBar* toolBar(const QString& bandName) const;
    // The QMenu of a menu tool (shared by its placements and its pop-ups).
    QMenu* menu(const QString& menuToolId) const;
    // The actions of every placement of a tool, in band order. Widgets that
    // stand on the menu bar (labels, combos) have no action.
    QList<QAction*> actions(const QString& toolId) const;
    // The combo boxes or labels of every placement of a tool.
    QList<QWidget*> widgets(const QString& toolId) const;
    // The menu last opened at a point.
    QMenu* popUp() const;
    // Where a tool stands within a toolbar, in pixels; empty when it is not shown there.
    QRect toolRect(const QString& bandName, const QString& toolId) const;

    // Takes the places of the shown toolbars (docked or floating), as the user left them, into the model.
    void readToolBarPlaces();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Instance {
        QString key;
        const Band* band;
        int index;
        QPointer<QAction> action;
        QPointer<QWidget> widget;
        QString shortcut; // the keys the action was last given
    };
    struct Place {
        QToolBar* bar;
        DockArea area;
        int row;
        int position;
        bool floating;
        QPoint floatPosition;
        bool operator==(const Place&) const = default;
    };

    void onChanged(const Changes& changes);
    void rebuild();
    void retire(const Band* band = nullptr);
    void refillMenu(const QString& key);
    void fill(QWidget& container, const Band& band);
    void addInstance(QWidget& container, const Tool& tool, const Band& band, int index);
    QWidget* makeWidget(const Tool& tool);
    void applyTool(const QString& key);
    void applyInstance(const Tool& tool, Instance& instance);
    void applyShortcut(const Tool& tool, const QString& key);
    bool shortcutLive(const Tool& tool) const; // its shortcut key works
    void applyBand(const Band& band);
    void applyControl();
    void tidySeparators();
    std::vector<Place> wantedPlaces() const;
    void placeToolBars();
    QToolBar* makeToolBar(const Band& band);
    void showPopUp(const QString& menuId, const QPoint& globalPos);
    QString toolTipText(const Tool& tool) const;

    ToolBarModel& model_;
    QPointer<QMainWindow> window_;
    std::vector<Instance> instances_;
    QHash<QString, QList<int>> instancesByKey_;
    QHash<QString, QPointer<QMenu>> menus_;
    QHash<QString, QPointer<QToolBar>> toolBars_;
    QHash<QString, QPointer<QAction>> shortcuts_;
    QPointer<QWidget> corner_;
    QPointer<QMenu> popUp_;
    std::vector<Place> placed_;
    bool readingPlaces_ = false;
    std::optional<bool> shortcutsInTips_; // the choice the tooltips were last written with
    QPointer<QToolBar> dragged_;
};

} // namespace toolbar
