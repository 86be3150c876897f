#include "ToolBarView.h"

#include "PanelToolBar.h"

#include <QActionEvent>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>

namespace toolbar {

namespace {

// A combo box that lets the control raise its drop-down event before the list opens.
class ToolComboBox : public QComboBox {
public:
    std::function<void()> dropDown;
    // Set when the view takes the box away; it is deleted later.
    bool retired = false;

    void showPopup() override
    {
        if (dropDown)
            dropDown(); // the handler may change the list, or take the box away
        if (!retired)
            QComboBox::showPopup();
    }
};

// A label that reports a click.
class ToolLabel : public QLabel {
public:
    std::function<void()> clicked;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QLabel::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && clicked)
            clicked();
    }
};

constexpr int LargeIconSize = 32;

Qt::ToolBarArea QtArea(DockArea area)
{
    switch (area) {
    case DockArea::Bottom: return Qt::BottomToolBarArea;
    case DockArea::Left: return Qt::LeftToolBarArea;
    case DockArea::Right: return Qt::RightToolBarArea;
    case DockArea::Top: break;
    }
    return Qt::TopToolBarArea;
}

std::optional<DockArea> FromQtArea(Qt::ToolBarArea area)
{
    switch (area) {
    case Qt::TopToolBarArea: return DockArea::Top;
    case Qt::BottomToolBarArea: return DockArea::Bottom;
    case Qt::LeftToolBarArea: return DockArea::Left;
    case Qt::RightToolBarArea: return DockArea::Right;
    default: return std::nullopt;
    }
}

// Makes a toolbar float at a point of the screen, as it does itself when dropped away
// from the docking areas; a point off every screen is brought onto the window's.
void Float(QToolBar& bar, const QPoint& topLeft)
{
    QPoint position = topLeft;
    if (!QGuiApplication::screenAt(topLeft)) {
        const QRect screen = bar.parentWidget()->screen()->availableGeometry();
        const QPoint last(std::max(screen.left(), screen.right() + 1 - bar.width()),
                          std::max(screen.top(), screen.bottom() + 1 - bar.height()));
        position =
            QPoint(std::clamp(topLeft.x(), screen.left(), last.x()), std::clamp(topLeft.y(), screen.top(), last.y()));
    }
    bar.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    bar.move(position);
}

// A caption without its accelerator marks ("&Fichier" -> "Fichier", "&&" -> "&").
QString PlainCaption(const QString& caption)
{
    if (!caption.contains(QLatin1Char('&')))
        return caption;
    QString plain;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        else if (caption[i] == QLatin1Char('&'))
            continue;
        plain += caption[i];
    }
    return plain;
}

bool WidgetKind(ToolKind kind)
{
    return kind == ToolKind::ComboBox || kind == ToolKind::Label;
}

// Each entry of the menu bar that changes lays the whole bar out again: while a set of
// changes is mirrored, the bar's change notices are held and it is laid out once after them.
// A native bar mirrors each entry to the platform, so its notices all go through.
class MenuBarLayoutHold : public QObject {
public:
    explicit MenuBarLayoutHold(QMainWindow* window)
    {
        auto* bar = window ? qobject_cast<QMenuBar*>(window->menuWidget()) : nullptr;
        if (bar && !bar->isNativeMenuBar()) {
            bar_ = bar;
            bar->installEventFilter(this);
        }
    }
    MenuBarLayoutHold(const MenuBarLayoutHold&) = delete;
    MenuBarLayoutHold& operator=(const MenuBarLayoutHold&) = delete;
    ~MenuBarLayoutHold() override
    {
        if (!bar_)
            return;
        bar_->removeEventFilter(this);
        if (held_ && !bar_->actions().isEmpty()) {
            QActionEvent notice(QEvent::ActionChanged, bar_->actions().constFirst());
            QCoreApplication::sendEvent(bar_, &notice);
        }
    }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() != QEvent::ActionChanged)
            return false;
        held_ = true;
        return true;
    }

private:
    QPointer<QMenuBar> bar_;
    bool held_ = false;
};

} // namespace

ToolBarView::ToolBarView(ToolBarModel& model, QMainWindow& window) : model_(model), window_(&window)
{
    connect(&model_, &ToolBarModel::changed, this, &ToolBarView::onChanged);
    connect(&model_, &ToolBarModel::popUpRequested, this, &ToolBarView::showPopUp);
    // A toolbar dropped at the end of a drag takes its place at once, where its place is read.
    window_->setAnimated(false);
    rebuild();
}

ToolBarView::~ToolBarView()
{
    retire();
    for (const auto& bar : std::as_const(toolBars_))
        delete bar.data();
    for (const auto& menu : std::as_const(menus_))
        delete menu.data();
    delete corner_.data();
    for (const auto& action : std::as_const(shortcuts_))
        delete action.data();
}

QToolBar* ToolBarView::toolBar(const QString& bandName) const
{
    return toolBars_.value(Key(bandName));
}

QMenu* ToolBarView::popUp() const
{
    return popUp_;
}

QMenu* ToolBarView::menu(const QString& menuToolId) const
{
    return menus_.value(Key(menuToolId));
}

QList<QAction*> ToolBarView::actions(const QString& toolId) const
{
    QList<QAction*> list;
    for (int i : instancesByKey_.value(Key(toolId))) {
        if (instances_[size_t(i)].action)
            list << instances_[size_t(i)].action;
    }
    return list;
}

QList<QWidget*> ToolBarView::widgets(const QString& toolId) const
{
    QList<QWidget*> list;
    for (int i : instancesByKey_.value(Key(toolId))) {
        if (instances_[size_t(i)].widget)
            list << instances_[size_t(i)].widget;
    }
    return list;
}

QRect ToolBarView::toolRect(const QString& bandName, const QString& toolId) const
{
    QToolBar* bar = toolBar(bandName);
    const Band* band = model_.band(bandName);
    for (int i : instancesByKey_.value(Key(toolId))) {
        const Instance& instance = instances_[size_t(i)];
        if (bar && instance.band == band && instance.action) {
            if (!bar->isVisible() || !instance.action->isVisible())
                return QRect();
            bar->layout()->activate();
            const QWidget* widget = bar->widgetForAction(instance.action);
            return widget ? widget->geometry() : QRect();
        }
    }
    return QRect();
}

// ---------------------------------------------------------------- building

void ToolBarView::onChanged(const Changes& changes)
{
    if (!window_)
        return;
    if (changes.items) {
        rebuild();
        return;
    }
    const MenuBarLayoutHold hold(window_);
    for (const QString& key : changes.menus)
        refillMenu(key);
    bool docking = false;
    for (const QString& key : changes.bands) {
        if (const Band* band = model_.band(key)) {
            applyBand(*band);
            docking = docking || band->kind() == BandKind::ToolBar;
        }
    }
    if (docking)
        placeToolBars();
    for (const QString& key : changes.tools)
        applyTool(key);
    if (changes.control)
        applyControl();
    tidySeparators();
}

// A toolbar shows a separator only between two shown tools: none leads, none
// trails after the last shown button, and a run of them shows as one.
void ToolBarView::tidySeparators()
{
    for (const auto& bar : std::as_const(toolBars_)) {
        if (!bar)
            continue;
        QAction* pending = nullptr; // the separator waiting for a shown tool after it
        bool toolBefore = false;
        // each separator set once: showing or hiding one lays its toolbar out again
        QSet<QAction*> shown;
        const QList<QAction*> actions = bar->actions();
        for (QAction* action : actions) {
            if (action->isSeparator()) {
                if (toolBefore && !pending)
                    pending = action;
            } else if (action->isVisible()) {
                if (pending)
                    shown.insert(pending);
                pending = nullptr;
                toolBefore = true;
            }
        }
        for (QAction* action : actions)
            if (action->isSeparator())
                action->setVisible(shown.contains(action));
    }
}

// Takes the placements away (those on `band`, or all); actions and widgets go at the
// next event loop turn, as the event that led here may still be running in one of them.
void ToolBarView::retire(const Band* band)
{
    std::vector<Instance> kept;
    for (Instance& instance : instances_) {
        if (band && instance.band != band) {
            kept.push_back(instance);
            continue;
        }
        if (auto* combo = dynamic_cast<ToolComboBox*>(instance.widget.data()))
            combo->retired = true;
        if (instance.action) {
            for (QObject* holder : instance.action->associatedObjects()) {
                if (auto* widget = qobject_cast<QWidget*>(holder))
                    widget->removeAction(instance.action);
            }
            instance.action->deleteLater();
        } else if (instance.widget) {
            instance.widget->hide();
            instance.widget->deleteLater();
        }
    }
    instances_ = std::move(kept);
    instancesByKey_.clear();
    for (size_t i = 0; i < instances_.size(); ++i)
        instancesByKey_[instances_[i].key] << int(i);
}

// A menu whose items alone changed: its placements made again, the rest left as they stand.
void ToolBarView::refillMenu(const QString& key)
{
    const Tool* tool = model_.tool(key);
    QMenu* menu = menus_.value(key);
    if (!tool || !tool->menuBand() || !menu)
        return;
    const Band& band = *tool->menuBand();
    retire(&band);
    fill(*menu, band);
    for (int i = 0; i < band.count(); ++i)
        applyTool(Key(band.toolAt(i)->id()));
}

void ToolBarView::rebuild()
{
    retire();

    // One QMenu per menu tool, one QToolBar per toolbar band.
    QHash<QString, QPointer<QMenu>> menus;
    for (const Tool* tool : model_.tools()) {
        if (tool->kind() != ToolKind::Menu)
            continue;
        QPointer<QMenu> menu = menus_.take(Key(tool->id()));
        if (!menu)
            menu = new QMenu(window_);
        menus.insert(Key(tool->id()), menu);
    }
    for (const auto& gone : std::as_const(menus_)) {
        if (gone)
            gone->deleteLater();
    }
    menus_ = menus;

    QHash<QString, QPointer<QToolBar>> bars;
    for (const Band* band : model_.bands()) {
        if (band->kind() != BandKind::ToolBar)
            continue;
        QPointer<QToolBar> bar = toolBars_.take(Key(band->name()));
        if (!bar) {
            bar = makeToolBar(*band);
            placed_.clear();
        }
        bars.insert(Key(band->name()), bar);
    }
    for (const auto& gone : std::as_const(toolBars_)) {
        if (gone) {
            window_->removeToolBar(gone);
            gone->deleteLater();
        }
    }
    toolBars_ = bars;

    if (const Band* menuBar = model_.menuBar())
        fill(*window_->menuBar(), *menuBar);
    for (const Band* band : model_.bands()) {
        if (band->kind() == BandKind::ToolBar)
            fill(*toolBars_.value(Key(band->name())), *band);
    }
    for (const Tool* tool : model_.tools()) {
        if (tool->kind() == ToolKind::Menu)
            fill(*menus_.value(Key(tool->id())), *tool->menuBand());
    }

    for (const Band* band : model_.bands())
        applyBand(*band);
    placeToolBars();
    for (auto it = shortcuts_.begin(); it != shortcuts_.end();) {
        if (!model_.tool(it.key())) {
            delete it.value().data();
            it = shortcuts_.erase(it);
        } else {
            ++it;
        }
    }
    shortcutsInTips_.reset();
    applyControl(); // and every tool
    tidySeparators();
}

void ToolBarView::fill(QWidget& container, const Band& band)
{
    for (int i = 0; i < band.count(); ++i)
        addInstance(container, *band.toolAt(i), band, i);
}

QToolBar* ToolBarView::makeToolBar(const Band& band)
{
    auto* bar = new PanelToolBar(band.name(), window_);
    bar->setObjectName(band.name());
    bar->installEventFilter(this);
    const QString name = band.name();
    connect(bar->toggleViewAction(), &QAction::triggered, this, [this, name](bool shown) {
        Band* band = model_.band(name);
        if (!band)
            return;
        band->setVisible(shown);
        // The handlers may remove the band: only its name is used from here on.
        if (shown) {
            model_.reportToolbarChange(ToolbarChangeBegun, name);
            model_.reportToolbarChange(ToolbarChangeEnded, name);
        } else {
            model_.reportToolbarChange(ToolbarHidden, name);
        }
    });
    window_->addToolBar(Qt::TopToolBarArea, bar);
    return bar;
}

void ToolBarView::addInstance(QWidget& container, const Tool& tool, const Band& band, int index)
{
    Instance instance{Key(tool.id()), &band, index, nullptr, nullptr, {}};
    const QString id = tool.id();
    auto* menuBar = qobject_cast<QMenuBar*>(&container);

    if (menuBar && WidgetKind(tool.kind())) {
        // A menu bar holds no widgets: these stand in its corner, in band order.
        if (!corner_) {
            corner_ = new QWidget;
            auto* layout = new QHBoxLayout(corner_);
            layout->setContentsMargins(4, 0, 4, 0);
            menuBar->setCornerWidget(corner_, Qt::TopRightCorner);
        }
        instance.widget = makeWidget(tool);
        instance.widget->installEventFilter(this);
        corner_->layout()->addWidget(instance.widget);
    } else {
        QAction* action = nullptr;
        if (WidgetKind(tool.kind())) {
            auto* widgetAction = new QWidgetAction(this);
            instance.widget = makeWidget(tool);
            widgetAction->setDefaultWidget(instance.widget);
            action = widgetAction;
        } else {
            action = new QAction(this);
            if (tool.kind() == ToolKind::Separator)
                action->setSeparator(true);
            else if (tool.kind() == ToolKind::Menu)
                action->setMenu(menus_.value(instance.key));
            else
                connect(action, &QAction::triggered, this, [this, id] {
                    if (!model_.clickTool(id))
                        applyTool(Key(id)); // undo the check mark Qt set itself
                });
        }
        action->setShortcutContext(Qt::WidgetShortcut); // its keys only show beside menu entries
        instance.action = action;
        container.addAction(action);
        if (auto* bar = qobject_cast<QToolBar*>(&container)) {
            if (QWidget* widget = bar->widgetForAction(action)) {
                widget->installEventFilter(this);
                if (auto* button = qobject_cast<QToolButton*>(widget); button && action->menu())
                    button->setPopupMode(QToolButton::InstantPopup);
            }
        }
    }
    instancesByKey_[instance.key] << int(instances_.size());
    instances_.push_back(instance);
}

QWidget* ToolBarView::makeWidget(const Tool& tool)
{
    const QString id = tool.id();
    if (tool.kind() == ToolKind::Label) {
        auto* label = new ToolLabel;
        label->setTextFormat(Qt::PlainText);
        label->setForegroundRole(QPalette::WindowText); // a menu bar would give it ButtonText
        label->clicked = [this, id] { model_.clickTool(id); };
        return label;
    }
    auto* combo = new ToolComboBox;
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    combo->dropDown = [this, id] { model_.dropDownCombo(id); };
    connect(combo, &QComboBox::activated, this, [this, id, combo](int index) {
        if (!combo->retired && !model_.chooseComboEntry(id, index))
            applyTool(Key(id));
    });
    return combo;
}

// ---------------------------------------------------------------- mirroring

void ToolBarView::applyTool(const QString& key)
{
    const Tool* tool = model_.tool(key);
    if (!tool) {
        delete shortcuts_.take(key).data(); // a tool taken away
        return;
    }
    for (int i : instancesByKey_.value(key))
        applyInstance(*tool, instances_[size_t(i)]);
    if (tool->kind() == ToolKind::Menu) {
        if (QMenu* menu = menus_.value(key))
            menu->setTitle(tool->caption());
    }
    applyShortcut(*tool, key);
}

QString ToolBarView::toolTipText(const Tool& tool) const
{
    QString text = tool.toolTip().isEmpty() ? PlainCaption(tool.caption()) : tool.toolTip();
    if (model_.showShortcutsInToolTips() && !tool.shortcut().isEmpty())
        text += QStringLiteral(" (%1)").arg(QKeySequence(tool.shortcut()).toString(QKeySequence::NativeText));
    return text;
}

void ToolBarView::applyInstance(const Tool& tool, Instance& instance)
{
    const QString caption = instance.band->captionAt(instance.index);
    const QString tip = toolTipText(tool);
    if (QAction* action = instance.action) {
        action->setText(caption);
        action->setToolTip(tip);
        // A new icon repaints the action's buttons and menu entries: only a changed one is set.
        if (const QIcon& picture = tool.picture(); action->icon().cacheKey() != picture.cacheKey())
            action->setIcon(picture);
        // A hidden action takes its enabled flag without telling its widgets: the flag is set
        // while the action is hidden, so that a change of both is announced once.
        if (tool.visible()) {
            action->setEnabled(tool.enabled());
            action->setVisible(true);
        } else {
            action->setVisible(false);
            action->setEnabled(tool.enabled());
        }
        if (tool.kind() == ToolKind::StateButton || action->isCheckable()) {
            action->setCheckable(tool.kind() == ToolKind::StateButton);
            action->setChecked(tool.kind() == ToolKind::StateButton && tool.state() == 1);
        }
        // Shown beside menu entries; the window-wide shortcut is applyShortcut's.
        if (instance.shortcut != tool.shortcut()) {
            instance.shortcut = tool.shortcut();
            action->setShortcut(QKeySequence(instance.shortcut));
        }
    } else if (instance.widget) {
        instance.widget->setVisible(tool.visible());
    }
    QWidget* widget = instance.widget;
    if (!widget)
        return;
    widget->setEnabled(tool.enabled());
    widget->setToolTip(tip);
    if (auto* label = dynamic_cast<ToolLabel*>(widget)) {
        label->setText(PlainCaption(caption));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, tool.textColor().isValid()
                                                   ? tool.textColor()
                                                   : QApplication::palette(label).color(QPalette::WindowText));
        label->setPalette(palette);
    } else if (auto* combo = dynamic_cast<ToolComboBox*>(widget)) {
        const QSignalBlocker blocker(combo);
        if (combo->isEditable() != tool.editable()) {
            combo->setEditable(tool.editable());
            if (QLineEdit* edit = combo->lineEdit()) {
                const QString id = tool.id();
                connect(edit, &QLineEdit::editingFinished, combo, [this, id, combo] {
                    if (!combo->retired)
                        model_.enterComboText(id, combo->currentText());
                });
            }
        }
        QStringList shown;
        for (int i = 0; i < combo->count(); ++i)
            shown << combo->itemText(i);
        if (shown != tool.items()) {
            combo->clear();
            combo->addItems(tool.items());
        }
        combo->setCurrentIndex(tool.listIndex());
        if (tool.editable())
            combo->setEditText(tool.text());
        else
            combo->setPlaceholderText(tool.listIndex() < 0 ? tool.text() : QString());
        // The design width is a least width: the box grows to show its entries, up to twice that.
        combo->setMinimumWidth(tool.width());
        combo->setMaximumWidth(tool.width() > 0 ? 2 * tool.width() : QWIDGETSIZE_MAX);
    }
}

// One window-wide action per tool with a shortcut key, live while the tool
// can be clicked.
void ToolBarView::applyShortcut(const Tool& tool, const QString& key)
{
    QPointer<QAction> action = shortcuts_.value(key);
    if (tool.shortcut().isEmpty() || WidgetKind(tool.kind()) || tool.kind() == ToolKind::Menu ||
        tool.kind() == ToolKind::Separator) {
        delete action.data();
        shortcuts_.remove(key);
        return;
    }
    if (!action) {
        action = new QAction(this);
        action->setShortcutContext(Qt::WindowShortcut);
        const QString id = tool.id();
        connect(action, &QAction::triggered, this, [this, id] { model_.clickTool(id); });
        window_->addAction(action);
        shortcuts_.insert(key, action);
    }
    action->setShortcut(QKeySequence(tool.shortcut()));
    action->setEnabled(shortcutLive(tool));
}

bool ToolBarView::shortcutLive(const Tool& tool) const
{
    return model_.enabled() && tool.enabled() && tool.visible();
}

void ToolBarView::applyBand(const Band& band)
{
    if (band.kind() == BandKind::MenuBar)
        window_->menuBar()->setVisible(band.visible());
    else if (QToolBar* bar = toolBar(band.name()))
        bar->setVisible(band.visible());
}

void ToolBarView::applyControl()
{
    const bool enabled = model_.enabled();
    if (model_.menuBar())
        window_->menuBar()->setEnabled(enabled);
    const int iconSize = model_.largeIcons()
                             ? LargeIconSize
                             : window_->style()->pixelMetric(QStyle::PM_ToolBarIconSize, nullptr, window_);
    for (const auto& bar : std::as_const(toolBars_)) {
        if (bar) {
            bar->setEnabled(enabled);
            bar->setIconSize(QSize(iconSize, iconSize));
        }
    }
    // A closed menu opens only through the menu bar, a toolbar or a pop-up, which all follow
    // the flag: only open menus are disabled (a menu's flag is its menu bar entry's, whose
    // change lays the menu bar out again).
    for (const auto& menu : std::as_const(menus_)) {
        if (menu && (enabled ? !menu->isEnabled() : menu->isVisible()))
            menu->setEnabled(enabled);
    }
    QApplication::setEffectEnabled(Qt::UI_AnimateMenu, model_.menuAnimation() != 0);
    // Tooltips carry the shortcut keys: the tools are mirrored again only when that choice
    // changed. Shortcuts follow the control's enabled flag.
    if (std::exchange(shortcutsInTips_, model_.showShortcutsInToolTips()) != model_.showShortcutsInToolTips()) {
        for (const Tool* tool : model_.tools())
            applyTool(Key(tool->id()));
        return;
    }
    for (auto it = shortcuts_.cbegin(); it != shortcuts_.cend(); ++it) {
        const Tool* tool = model_.tool(it.key());
        if (tool && it.value())
            it.value()->setEnabled(shortcutLive(*tool));
    }
}

// ---------------------------------------------------------------- docking

std::vector<ToolBarView::Place> ToolBarView::wantedPlaces() const
{
    std::vector<Place> places;
    for (const Band* band : model_.bands()) {
        if (QToolBar* bar = toolBar(band->name()); bar && band->kind() == BandKind::ToolBar)
            places.push_back(
                Place{bar, band->dockArea(), band->row(), band->position(), band->floating(), band->floatPosition()});
    }
    std::stable_sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
        return std::tie(a.area, a.row, a.position) < std::tie(b.area, b.row, b.position);
    });
    return places;
}

void ToolBarView::placeToolBars()
{
    std::vector<Place> wanted = wantedPlaces();
    if (wanted == placed_ || readingPlaces_) {
        placed_ = std::move(wanted);
        return;
    }
    for (const Place& place : wanted) {
        if (window_->toolBarBreak(place.bar))
            window_->removeToolBarBreak(place.bar);
        window_->removeToolBar(place.bar);
    }
    for (size_t i = 0; i < wanted.size(); ++i) {
        const Place& place = wanted[i];
        if (i > 0 && wanted[i - 1].area == place.area && wanted[i - 1].row != place.row)
            window_->addToolBarBreak(QtArea(place.area));
        window_->addToolBar(QtArea(place.area), place.bar); // docked, even one that floated
        if (place.floating)
            Float(*place.bar, place.floatPosition);
        if (const Band* band = model_.band(place.bar->objectName()))
            place.bar->setVisible(band->visible());
    }
    placed_ = std::move(wanted);
}

void ToolBarView::readToolBarPlaces()
{
    if (!window_)
        return;
    struct Seen {
        Band* band;
        DockArea area;
        int across; // distance of its row from the area's edge
        int along;  // place within the row
    };
    std::vector<Seen> seen;
    std::vector<std::pair<Band*, QPoint>> floating;
    for (Band* band : model_.bands()) {
        QToolBar* bar = toolBar(band->name());
        if (!bar || band->kind() != BandKind::ToolBar || bar->isHidden())
            continue;
        if (bar->isFloating()) {
            floating.emplace_back(band, bar->pos());
            continue;
        }
        const auto area = FromQtArea(window_->toolBarArea(bar));
        if (!area)
            continue;
        const QRect g = bar->geometry();
        switch (*area) {
        case DockArea::Top: seen.push_back({band, *area, g.y(), g.x()}); break;
        case DockArea::Bottom: seen.push_back({band, *area, -g.bottom(), g.x()}); break;
        case DockArea::Left: seen.push_back({band, *area, g.x(), g.y()}); break;
        case DockArea::Right: seen.push_back({band, *area, -g.right(), g.y()}); break;
        }
    }
    std::stable_sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) {
        return std::tie(a.area, a.across, a.along) < std::tie(b.area, b.across, b.along);
    });
    readingPlaces_ = true;
    int row = 0;
    int position = 0;
    for (size_t i = 0; i < seen.size(); ++i) {
        if (i > 0 && seen[i - 1].area == seen[i].area && seen[i - 1].across != seen[i].across) {
            ++row;
            position = 0;
        } else if (i > 0 && seen[i - 1].area != seen[i].area) {
            row = 0;
            position = 0;
        }
        seen[i].band->setDock(seen[i].area, row, position++);
        seen[i].band->setFloating(false);
    }
    for (const auto& [band, topLeft] : floating)
        band->setFloating(true, topLeft);
    readingPlaces_ = false;
}

// ---------------------------------------------------------------- user input

bool ToolBarView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ToolTip && !model_.showToolTips())
        return true;
    auto* bar = qobject_cast<QToolBar*>(watched);
    if (!bar || !toolBars_.contains(Key(bar->objectName())))
        return QObject::eventFilter(watched, event);
    const QString name = bar->objectName();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            dragged_ = bar;
            model_.reportToolbarChange(ToolbarChangeBegun, name);
        }
        break;
    case QEvent::MouseButtonRelease:
        if (dragged_ == bar) {
            dragged_ = nullptr;
            // The bar ends its drag first: it docks where it was dropped, or floats there.
            watched->event(event);
            readToolBarPlaces();
            model_.reportToolbarChange(ToolbarChangeEnded, name);
            return true;
        }
        break;
    case QEvent::MouseButtonDblClick: model_.requestCustomize(); break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

void ToolBarView::showPopUp(const QString& menuId, const QPoint& globalPos)
{
    QMenu* menu = menus_.value(Key(menuId));
    if (!window_ || !menu)
        return;
    popUp_ = menu;
    menu->popup(globalPos);
}

} // namespace toolbar
