// The toolbar and menu control, without widgets: tools found by their ID
// string without regard to case, the bands that show them (the menu bar, the
// toolbars, the item list of every menu tool), the control's events, its
// redraw switch and its saved layouts. ToolBarView draws it on a main window.
#pragma once

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace toolbar {

// Kinds of tools, with the numbers the program passes when it adds one.
// A pop-up menu is a menu tool opened at a point (ToolBarModel::popUpMenu).
enum class ToolKind { Button = 0, StateButton = 1, ComboBox = 4, Label = 6, Menu = 7, Separator = 8 };

// The menu bar and the toolbars are the control's own bands; a Menu band is
// the item list of a menu tool.
enum class BandKind { MenuBar, ToolBar, Menu };

enum class DockArea { Top, Bottom, Left, Right };

// Codes of the toolbar-change event: the user hid a toolbar; the user began
// changing the toolbars (moving one, showing one); that change ended.
enum ToolbarChangeCode { ToolbarHidden = 0, ToolbarChangeBegun = 9, ToolbarChangeEnded = 10 };

// Outcome of saving, loading or resetting a layout.
enum class LayoutResult {
    Done,
    FileMissing,  // no file at that path
    Unreadable,   // the file exists but cannot be read
    Damaged,      // not a layout of ours, or inconsistent
    NewerVersion, // written by a later version of the program
    WriteFailed,  // the new file could not be written; the old one is intact
    NoDesign,     // reset asked before the design was kept
};

// The ID of the separator tool that Band::appendSeparator places.
inline constexpr char SeparatorId[] = "separator";

// What changed since the last notification; keys are case-folded tool IDs and band names.
struct Changes {
    QSet<QString> tools;  // properties of these tools
    QSet<QString> bands;  // visibility or docking of these bands
    QSet<QString> menus;  // the item lists of these menu tools
    bool items = false;   // tools added or removed, or placed on or taken off a band (any other than `menus`)
    bool control = false; // the control's enabled flag or options
    bool isEmpty() const { return tools.isEmpty() && bands.isEmpty() && menus.isEmpty() && !items && !control; }
    void merge(const Changes& other);
};

// Key under which a tool ID or band name is found.
QString Key(const QString& idOrName);

class ToolBarModel;
class Tool;

// A row of tools: the menu bar, a toolbar or a menu's item list. A tool can
// stand on several bands, and more than once on one band (separators do);
// each placement is an instance with its own caption.
class Band {
public:
    const QString& name() const { return name_; }
    BandKind kind() const { return kind_; }
    // The menu tool whose item list this is; null for the menu bar and toolbars.
    Tool* owner() const { return owner_; }

    bool visible() const { return visible_; }
    void setVisible(bool visible);
    // Kept for the program, which sets it around hiding a toolbar; hiding is never refused.
    bool allowHiding() const { return allowHiding_; }
    void setAllowHiding(bool allow) { allowHiding_ = allow; }

    // Where a toolbar docks: its area, its row within the area (rows in
    // ascending order from the window's edge inwards) and its order within the row.
    DockArea dockArea() const { return area_; }
    int row() const { return row_; }
    int position() const { return position_; }
    void setDock(DockArea area, int row, int position);
    // A floating toolbar stands in a window of its own, its top left corner at
    // floatPosition() on the screen; it keeps its docking place for when it docks again.
    bool floating() const { return floating_; }
    const QPoint& floatPosition() const { return floatPosition_; }
    void setFloating(bool floating, const QPoint& topLeft = QPoint());

    int count() const { return int(items_.size()); }
    Tool* toolAt(int index) const;
    QString captionAt(int index) const;
    int indexOf(const QString& id) const;
    QStringList toolIds() const;

    // Places the tool found by `id` at `index` (0 the first; -1 or count()
    // appends). False when there is no such tool, the index is out of range,
    // or the tool is a menu that holds this band.
    bool insertTool(int index, const QString& id);
    bool appendTool(const QString& id) { return insertTool(-1, id); }
    // Appends the separator tool, made when the control has none yet.
    bool appendSeparator();
    bool removeAt(int index);
    // Takes every instance of the tool off this band; false when it stood nowhere on it.
    bool removeTool(const QString& id);
    void clear();

private:
    friend class ToolBarModel;
    friend class Tool;
    struct Item {
        Tool* tool;
        QString caption;
    };
    Band(ToolBarModel& model, QString name, BandKind kind, Tool* owner);
    void itemsChanged();

    ToolBarModel& model_;
    QString name_;
    BandKind kind_;
    Tool* owner_;
    bool visible_ = true;
    bool allowHiding_ = false;
    DockArea area_ = DockArea::Top;
    int row_ = 0;
    int position_ = 0;
    bool floating_ = false;
    QPoint floatPosition_;
    std::vector<Item> items_;
};

// One tool of the control: one object wherever it stands, so that its
// caption, tooltip, flags, state and combo list are the same on every band.
class Tool {
public:
    const QString& id() const { return id_; }
    ToolKind kind() const { return kind_; }

    // The caption of the tool object; new instances take it.
    const QString& caption() const { return caption_; }
    void setCaption(const QString& caption);
    // Sets the caption of the tool object and of every instance.
    void setCaptionEverywhere(const QString& caption);

    const QString& toolTip() const { return toolTip_; }
    void setToolTip(const QString& text);
    const QString& name() const { return name_; }
    void setName(const QString& name) { name_ = name; }
    const QString& category() const { return category_; }
    void setCategory(const QString& text) { category_ = text; }
    const QString& group() const { return group_; }
    void setGroup(const QString& text) { group_ = text; }
    // A text the program keeps with the tool.
    const QString& freeText() const { return freeText_; }
    void setFreeText(const QString& text) { freeText_ = text; }
    const QVariant& tagVariant() const { return tag_; }
    void setTagVariant(const QVariant& tag) { tag_ = tag; }
    bool customizable() const { return customizable_; }
    void setCustomizable(bool customizable) { customizable_ = customizable; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool visible() const { return visible_; }
    void setVisible(bool visible);

    // 0 up, 1 down. A change from code raises ToolClick, as a click does.
    int state() const { return state_; }
    bool setState(int state);

    const QIcon& picture() const { return picture_; }
    void setPicture(const QIcon& picture);
    // Loads the picture from an image or icon file; false (picture kept) when it cannot be read.
    bool loadPicture(const QString& path);
    // Shortcut key in QKeySequence's portable text ("Ctrl+S"); empty for none.
    const QString& shortcut() const { return shortcut_; }
    void setShortcut(const QString& keys);
    // Text colour of a label; invalid for the system's colour.
    const QColor& textColor() const { return textColor_; }
    void setTextColor(const QColor& color);
    // Width of a combo box in pixels as the design gives it (0 for none); the
    // box may grow to show its entries.
    int width() const { return width_; }
    void setWidth(int pixels);

    // Combo box: its list, the selected entry (0 the first, -1 none) and its
    // text. A change of the selection or text from code raises ComboChange.
    bool editable() const { return editable_; }
    void setEditable(bool editable);
    const QStringList& items() const { return items_; }
    int itemCount() const { return int(items_.size()); }
    QString item(int index) const { return items_.value(index); }
    // Adds an entry at `index` (-1 appends); false when out of range or not a combo.
    bool addItem(const QString& text, int index = -1);
    bool removeItem(int index);
    // Empties the list and the text.
    void clearItems();
    int listIndex() const { return listIndex_; }
    // Selects an entry; -1 selects none and empties the text. False (nothing
    // changed) when out of range or not a combo.
    bool setListIndex(int index);
    const QString& text() const { return text_; }
    // Sets the text; the entry equal to it, if any, becomes the selected one.
    bool setText(const QString& text);

    // The item list of a menu tool; null for other kinds.
    Band* menuBand() const { return menu_.get(); }

private:
    friend class ToolBarModel;
    friend class Band;
    Tool(ToolBarModel& model, QString id, ToolKind kind);
    void changed();
    // Sets selection and text without raising; true when either changed.
    bool select(int index, const QString& text);

    ToolBarModel& model_;
    QString id_;
    QString key_; // the ID case-folded
    ToolKind kind_;
    QString caption_;
    QString toolTip_;
    QString name_;
    QString category_;
    QString group_;
    QString freeText_;
    QVariant tag_;
    bool customizable_ = true;
    bool enabled_ = true;
    bool visible_ = true;
    int state_ = 0;
    QIcon picture_;
    QString shortcut_;
    QColor textColor_;
    int width_ = 0;
    bool editable_ = true;
    QStringList items_;
    int listIndex_ = -1;
    QString text_;
    std::unique_ptr<Band> menu_;
};

class ToolBarModel : public QObject {
    Q_OBJECT

public:
    explicit ToolBarModel(QObject* parent = nullptr);
    ~ToolBarModel() override;

    // --- Tools, in the control's order.
    // Adds a tool; null when the ID is empty or already taken (in any letter case).
    Tool* addTool(const QString& id, ToolKind kind);
    // Removes a tool from the control and from every band; false when there is none.
    bool removeTool(const QString& id);
    Tool* tool(const QString& id) const;
    QList<Tool*> tools() const;

    // --- The menu bar and the toolbars, found by name without regard to case.
    // Null when the name is empty or taken, the kind is Menu, or a second menu bar is asked.
    Band* addBand(const QString& name, BandKind kind);
    bool removeBand(const QString& name);
    Band* band(const QString& name) const;
    QList<Band*> bands() const;
    Band* menuBar() const;

    // --- The whole control.
    // While redraw is off, changes are kept and reported at once when it is turned on again.
    bool redraw() const { return redraw_; }
    void setRedraw(bool on);
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool largeIcons() const { return largeIcons_; }
    void setLargeIcons(bool on);
    bool showToolTips() const { return showToolTips_; }
    void setShowToolTips(bool on);
    bool showShortcutsInToolTips() const { return showShortcuts_; }
    void setShowShortcutsInToolTips(bool on);
    // 0 menus open without animation; any other value animates them.
    int menuAnimation() const { return menuAnimation_; }
    void setMenuAnimation(int style);
    // Kept for the program; menus here are never personalised.
    int personalizedMenus() const { return personalizedMenus_; }
    void setPersonalizedMenus(int mode) { personalizedMenus_ = mode; }

    // Opens a menu tool as a pop-up menu at a point of the screen; false when
    // there is no such menu tool or the control is disabled.
    bool popUpMenu(const QString& menuId, const QPoint& globalPos);

    // --- Events. Each receives the tool's ID (or the toolbar's name); the
    // handler may change or remove tools, the tool included.
    std::function<void(const QString& id)> ToolClick;
    std::function<void(const QString& id)> ComboChange;
    std::function<void(const QString& id)> ComboDropDown;
    std::function<void(int code, const QString& band)> ToolbarChange;
    std::function<void(bool& cancel)> CustomizeRequest;

    // --- What the user does, reported by the view. Each is refused (false)
    // while the control is disabled or the tool disabled or hidden.
    // A click on a button, state button or label; a state button changes state first.
    bool clickTool(const QString& id);
    // An entry chosen in a combo's list (raises ComboChange even when it was already chosen).
    bool chooseComboEntry(const QString& id, int index);
    // Text typed into a combo (raises ComboChange when it differs).
    bool enterComboText(const QString& id, const QString& text);
    // A combo's list about to open.
    bool dropDownCombo(const QString& id);
    void reportToolbarChange(int code, const QString& band);
    // Returns the handler's cancel flag. The control has no dialog of its own.
    bool requestCustomize();

    // --- Layouts: the arrangement of every band (docking or floating, visibility,
    // tools in order) and of every menu's items; tool properties are not part
    // of it. Tools and bands named in a file that the control does not hold
    // are skipped; a damaged file changes nothing.
    LayoutResult saveLayout(const QString& path) const;
    LayoutResult loadLayout(const QString& path);
    // Keeps the present arrangement as the design that resetLayout brings back.
    void keepDesign();
    LayoutResult resetLayout();

    // Emits what is pending even while redraw is off (before a pop-up is shown).
    void flush();

Q_SIGNALS:
    void changed(const toolbar::Changes& changes);
    void popUpRequested(const QString& menuId, const QPoint& globalPos);

private:
    friend class Band;
    friend class Tool;
    void notify(const Changes& changes);
    void toolChanged(const Tool& tool);
    void bandChanged(const Band& band);
    // The items of `band`, or of every band when none is given.
    void itemsChanged(const Band* band = nullptr);
    void controlChanged();
    void raise(const std::function<void(const QString&)>& handler, const QString& id);
    // True when `menu` holds `band` in its item list or in a sub-menu's.
    bool menuHolds(const Tool& menu, const Band& band) const;
    QList<Band*> allBands() const;

    std::vector<std::unique_ptr<Tool>> tools_;
    QHash<QString, Tool*> byKey_;
    QHash<QString, Tool*> byId_; // as added: most look-ups give the ID so, and need no folding
    std::vector<std::unique_ptr<Band>> bands_;
    bool redraw_ = true;
    bool enabled_ = true;
    bool largeIcons_ = false;
    bool showToolTips_ = true;
    bool showShortcuts_ = false;
    int menuAnimation_ = 0;
    int personalizedMenus_ = 0;
    Changes pending_;
    QByteArray design_;
};

} // namespace toolbar
