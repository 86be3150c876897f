/*
 * Holds the tools, bands and menus of a toolbar control and reports what changed in them. The
 * model owns each tool once; bands and menus hold items that point at it, so a tool can stand in
 * several places, and it must be taken off them before it is destroyed. Changes gather in
 * `pending_`: with redraw on they go out at once through the `changed` signal, with redraw off
 * they wait until it is switched on or flush is called. Actions such as clickTool check that the
 * control and tool are enabled, then run a handler.
 */
#include "ToolBarModel.h"

#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <utility>

namespace toolbar {

void Changes::merge(const Changes& other)
{
    tools.unite(other.tools);
    bands.unite(other.bands);
    menus.unite(other.menus);
    items = items || other.items;
    control = control || other.control;
}

// The folded form under which tools and bands are compared and change sets name them, so "File"
// and "FILE" are the same.
QString Key(const QString& idOrName)
{
    return idOrName.toCaseFolded();
}

namespace {

// Sets a member; true when its value changed.
template <class T> bool Change(T& member, const T& value)
{
    if (member == value)
        return false;
    member = value;
    return true;
}

} // namespace

// ---------------------------------------------------------------- Band

Band::Band(ToolBarModel& model, QString name, BandKind kind, Tool* owner)
    : model_(model), name_(std::move(name)), kind_(kind), owner_(owner)
{
}

void Band::setVisible(bool visible)
{
    if (Change(visible_, visible))
        model_.bandChanged(*this);
}

void Band::setDock(DockArea area, int row, int position)
{
    if (area_ == area && row_ == row && position_ == position)
        return;
    area_ = area;
    row_ = row;
    position_ = position;
    model_.bandChanged(*this);
}

// The point is dropped for a docked band, so docking it again with another point is no change.
void Band::setFloating(bool floating, const QPoint& topLeft)
{
    const QPoint position = floating ? topLeft : QPoint();
    if (floating_ == floating && floatPosition_ == position)
        return;
    floating_ = floating;
    floatPosition_ = position;
    model_.bandChanged(*this);
}

Tool* Band::toolAt(int index) const
{
    return index >= 0 && index < count() ? items_[size_t(index)].tool : nullptr;
}

QString Band::captionAt(int index) const
{
    return index >= 0 && index < count() ? items_[size_t(index)].caption : QString();
}

// The first place of the tool on this band; -1 when the ID is unknown or the tool is not here.
int Band::indexOf(const QString& id) const
{
    const Tool* wanted = model_.tool(id);
    for (int i = 0; wanted && i < count(); ++i) {
        if (items_[size_t(i)].tool == wanted)
            return i;
    }
    return -1;
}

QStringList Band::toolIds() const
{
    QStringList ids;
    for (const Item& item : items_)
        ids << item.tool->id();
    return ids;
}

// Puts a tool before `index`; -1 and count() both mean the end. With three items, 3 appends and 4
// is refused. The same tool may be inserted more than once.
bool Band::insertTool(int index, const QString& id)
{
    Tool* tool = model_.tool(id);
    if (!tool || index < -1 || index > count())
        return false;
    // Keeps menus free of loops: if menu A holds menu B, A cannot go into B, nor into itself.
    if (tool->kind() == ToolKind::Menu && model_.menuHolds(*tool, *this))
        return false;
    const auto at = index == -1 ? items_.end() : items_.begin() + index;
    // The item takes a copy of the caption. A later setCaption does not reach it;
    // setCaptionEverywhere does.
    items_.insert(at, Item{tool, tool->caption()});
    itemsChanged();
    return true;
}

// All separators are places of one shared tool, added to the model when first needed.
bool Band::appendSeparator()
{
    if (!model_.tool(QString::fromLatin1(SeparatorId)))
        model_.addTool(QString::fromLatin1(SeparatorId), ToolKind::Separator);
    return appendTool(QString::fromLatin1(SeparatorId));
}

bool Band::removeAt(int index)
{
    if (index < 0 || index >= count())
        return false;
    items_.erase(items_.begin() + index);
    itemsChanged();
    return true;
}

bool Band::removeTool(const QString& id)
{
    const Tool* tool = model_.tool(id);
    // Takes the tool off every place on this band. An unknown ID gives a null tool, which no item
    // holds, so nothing is erased before the test below.
    const auto removed = std::erase_if(items_, [tool](const Item& item) { return item.tool == tool; });
    if (!tool || removed == 0)
        return false;
    itemsChanged();
    return true;
}

void Band::clear()
{
    if (items_.empty())
        return;
    items_.clear();
    itemsChanged();
}

void Band::itemsChanged()
{
    model_.itemsChanged(this);
}

// ---------------------------------------------------------------- Tool

Tool::Tool(ToolBarModel& model, QString id, ToolKind kind)
    : model_(model), id_(std::move(id)), key_(Key(id_)), kind_(kind)
{
    // The menu band belongs to the tool and is not in the model's `bands_`: band() does not find
    // it, allBands() lists it.
    if (kind_ == ToolKind::Menu)
        menu_.reset(new Band(model_, id_, BandKind::Menu, this));
}

void Tool::changed()
{
    model_.toolChanged(*this);
}

void Tool::setCaption(const QString& caption)
{
    if (Change(caption_, caption))
        changed();
}

// Sets the caption without comparing first, because places on bands may carry another text even
// when the tool's own caption is already this one.
void Tool::setCaptionEverywhere(const QString& caption)
{
    caption_ = caption;
    for (Band* band : model_.allBands()) {
        for (Band::Item& item : band->items_) {
            if (item.tool == this)
                item.caption = caption;
        }
    }
    changed();
}

void Tool::setToolTip(const QString& text)
{
    if (Change(toolTip_, text))
        changed();
}

void Tool::setEnabled(bool enabled)
{
    if (Change(enabled_, enabled))
        changed();
}

void Tool::setVisible(bool visible)
{
    if (Change(visible_, visible))
        changed();
}

// Takes only 0 and 1. A real change from code raises ToolClick just as a click does; setting the
// same state again succeeds silently.
bool Tool::setState(int state)
{
    if (state != 0 && state != 1)
        return false;
    if (Change(state_, state)) {
        changed();
        // Nothing of the tool may be used after this call, since the handler may remove it.
        model_.raise(model_.ToolClick, id_);
    }
    return true;
}

void Tool::setPicture(const QIcon& picture)
{
    // Icons are not compared, so each call counts as a change.
    picture_ = picture;
    changed();
}

bool Tool::loadPicture(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return false;
    // An icon file may hold several sizes: keep them all.
    QImageReader reader(path);
    QIcon icon;
    // imageCount() gives 0 for formats that cannot tell; one read is tried all the same.
    const int images = std::max(1, reader.imageCount());
    // The first image is read without a jump, as not every format supports jumping.
    for (int i = 0; i < images && (i == 0 || reader.jumpToImage(i)); ++i) {
        const QImage image = reader.read();
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    // With no readable image the former picture stays.
    if (icon.isNull())
        return false;
    setPicture(icon);
    return true;
}

void Tool::setShortcut(const QString& keys)
{
    if (Change(shortcut_, keys))
        changed();
}

void Tool::setTextColor(const QColor& color)
{
    if (Change(textColor_, color))
        changed();
}

void Tool::setWidth(int pixels)
{
    if (Change(width_, std::max(0, pixels)))
        changed();
}

void Tool::setEditable(bool editable)
{
    if (Change(editable_, editable))
        changed();
}

bool Tool::addItem(const QString& text, int index)
{
    if (kind_ != ToolKind::ComboBox || index < -1 || index > itemCount())
        return false;
    if (index == -1)
        index = itemCount();
    items_.insert(index, text);
    // Keeps the selection on the same entry: with entry 2 selected, inserting at 1 makes it 3,
    // inserting at 3 leaves it. No selection (-1) stays so, as `index` is at least 0 here.
    if (listIndex_ >= index)
        ++listIndex_;
    changed();
    return true;
}

bool Tool::removeItem(int index)
{
    if (kind_ != ToolKind::ComboBox || index < 0 || index >= itemCount())
        return false;
    items_.removeAt(index);
    // With entry 2 selected, removing 2 leaves none selected, removing 0 makes it 1, and removing
    // 3 changes nothing. The shown text stays in each case.
    if (listIndex_ == index)
        listIndex_ = -1;
    else if (listIndex_ > index)
        --listIndex_;
    changed();
    return true;
}

void Tool::clearItems()
{
    if (items_.isEmpty() && listIndex_ == -1 && text_.isEmpty())
        return;
    items_.clear();
    listIndex_ = -1;
    text_.clear();
    changed();
}

// Sets index and text together and tells whether either differed, which callers use to decide on
// ComboChange. The index is not checked here; callers must do it.
bool Tool::select(int index, const QString& text)
{
    if (listIndex_ == index && text_ == text)
        return false;
    listIndex_ = index;
    text_ = text;
    changed();
    return true;
}

bool Tool::setListIndex(int index)
{
    if (kind_ != ToolKind::ComboBox || index < -1 || index >= itemCount())
        return false;
    // An index of -1 clears both the selection and the text.
    if (select(index, index >= 0 ? items_[index] : QString()))
        model_.raise(model_.ComboChange, id_);
    return true;
}

bool Tool::setText(const QString& text)
{
    if (kind_ != ToolKind::ComboBox)
        return false;
    // A text that is no entry is kept with index -1, whether or not the box is editable.
    if (select(int(items_.indexOf(text)), text))
        model_.raise(model_.ComboChange, id_);
    return true;
}

// ---------------------------------------------------------------- ToolBarModel

ToolBarModel::ToolBarModel(QObject* parent) : QObject(parent) {}

ToolBarModel::~ToolBarModel()
{
    // Bands point at tools: empty them before the tools go.
    for (Band* band : allBands())
        band->items_.clear();
}

// Null for an empty ID or one already taken, also when only the case differs: after "Open", "open"
// is refused. The model keeps ownership of the returned tool.
Tool* ToolBarModel::addTool(const QString& id, ToolKind kind)
{
    if (id.isEmpty() || byKey_.contains(Key(id)))
        return nullptr;
    tools_.push_back(std::unique_ptr<Tool>(new Tool(*this, id, kind)));
    Tool* tool = tools_.back().get();
    byKey_.insert(tool->key_, tool);
    byId_.insert(id, tool);
    // A tool stands on no band yet; a menu tool brings its menu.
    if (kind == ToolKind::Menu)
        itemsChanged();
    else
        toolChanged(*tool);
    return tool;
}

bool ToolBarModel::removeTool(const QString& id)
{
    Tool* tool = this->tool(id);
    if (!tool)
        return false;
    // The bands are remembered and reported only after the tool is gone: with redraw on, each
    // report is sent at once, and a receiver must not meet a half-removed tool.
    std::vector<const Band*> holders;
    for (Band* band : allBands())
        if (std::erase_if(band->items_, [tool](const Band::Item& item) { return item.tool == tool; }) > 0)
            holders.push_back(band);
    const bool menu = tool->menuBand() != nullptr;
    if (menu)
        tool->menuBand()->items_.clear();
    byKey_.remove(tool->key_);
    byId_.remove(tool->id());
    // A change noted earlier must not outlive the tool's removal unnoticed; for a tool without a
    // menu the key is noted afresh below.
    pending_.tools.remove(tool->key_);
    std::erase_if(tools_, [tool](const std::unique_ptr<Tool>& t) { return t.get() == tool; });
    if (menu) {
        // One general notice stands for all the bands that held the menu.
        itemsChanged();
    } else {
        for (const Band* band : holders)
            itemsChanged(band);
        Changes gone; // its shortcut goes too
        gone.tools.insert(Key(id));
        notify(gone);
    }
    return true;
}

Tool* ToolBarModel::tool(const QString& id) const
{
    // The ID as added, or a key of a change set, is found without folding it.
    if (Tool* found = byId_.value(id))
        return found;
    if (Tool* found = byKey_.value(id))
        return found;
    // Any other spelling is folded here, so "SAVE" finds a tool added as "Save".
    return byKey_.value(Key(id));
}

QList<Tool*> ToolBarModel::tools() const
{
    QList<Tool*> list;
    for (const auto& tool : tools_)
        list << tool.get();
    return list;
}

// Refuses an empty or taken name and a second menu bar. Bands of kind Menu come only with a menu
// tool, so they cannot be added here.
Band* ToolBarModel::addBand(const QString& name, BandKind kind)
{
    if (name.isEmpty() || kind == BandKind::Menu || band(name))
        return nullptr;
    if (kind == BandKind::MenuBar && menuBar())
        return nullptr;
    bands_.push_back(std::unique_ptr<Band>(new Band(*this, name, kind, nullptr)));
    itemsChanged();
    return bands_.back().get();
}

bool ToolBarModel::removeBand(const QString& name)
{
    const Band* found = band(name);
    if (!found)
        return false;
    // Dropped so that a later signal does not name a band that is gone.
    pending_.bands.remove(Key(name));
    std::erase_if(bands_, [found](const std::unique_ptr<Band>& b) { return b.get() == found; });
    itemsChanged();
    return true;
}

Band* ToolBarModel::band(const QString& name) const
{
    const QString key = Key(name);
    for (const auto& band : bands_) {
        if (Key(band->name()) == key)
            return band.get();
    }
    return nullptr;
}

QList<Band*> ToolBarModel::bands() const
{
    QList<Band*> list;
    for (const auto& band : bands_)
        list << band.get();
    return list;
}

Band* ToolBarModel::menuBar() const
{
    for (const auto& band : bands_) {
        if (band->kind() == BandKind::MenuBar)
            return band.get();
    }
    return nullptr;
}

// The model's own bands, then the menus of all menu tools, placed or not. Work that must reach
// every item goes through this list.
QList<Band*> ToolBarModel::allBands() const
{
    QList<Band*> list = bands();
    for (const auto& tool : tools_) {
        if (tool->menuBand())
            list << tool->menuBand();
    }
    return list;
}

bool ToolBarModel::menuHolds(const Tool& menu, const Band& band) const
{
    // Walk the menus reachable from `menu`; the item lists form no cycle, as insertTool keeps it so.
    QList<const Band*> pending{menu.menuBand()};
    QSet<const Band*> seen;
    while (!pending.isEmpty()) {
        const Band* current = pending.takeLast();
        // Tools without a menu put a null on the list, and a submenu reached by two ways is walked
        // once.
        if (!current || seen.contains(current))
            continue;
        // Tested before looking inside, so a menu counts as holding its own band.
        if (current == &band)
            return true;
        seen.insert(current);
        for (const Band::Item& item : current->items_)
            pending << item.tool->menuBand();
    }
    return false;
}

void ToolBarModel::setRedraw(bool on)
{
    redraw_ = on;
    if (on)
        flush();
}

void ToolBarModel::flush()
{
    if (pending_.isEmpty())
        return;
    // Emptied before the signal goes out: a receiver that changes the model starts a new set, and
    // a nested flush does not send this one again.
    const Changes changes = std::exchange(pending_, Changes());
    Q_EMIT changed(changes);
}

void ToolBarModel::notify(const Changes& changes)
{
    pending_.merge(changes);
    if (redraw_)
        flush();
}

void ToolBarModel::toolChanged(const Tool& tool)
{
    // the most frequent change, noted without a change set of its own to merge
    pending_.tools.insert(tool.key_);
    if (redraw_)
        flush();
}

void ToolBarModel::bandChanged(const Band& band)
{
    Changes c;
    c.bands.insert(Key(band.name()));
    notify(c);
}

// A change in a menu is noted under the key of the tool that owns it. Any other band, or none
// given, sets the general flag, which does not say which band changed.
void ToolBarModel::itemsChanged(const Band* band)
{
    Changes c;
    if (band && band->kind() == BandKind::Menu && band->owner())
        c.menus.insert(Key(band->owner()->id()));
    else
        c.items = true;
    notify(c);
}

void ToolBarModel::controlChanged()
{
    Changes c;
    c.control = true;
    notify(c);
}

void ToolBarModel::setEnabled(bool enabled)
{
    if (Change(enabled_, enabled))
        controlChanged();
}

void ToolBarModel::setLargeIcons(bool on)
{
    if (Change(largeIcons_, on))
        controlChanged();
}

void ToolBarModel::setShowToolTips(bool on)
{
    if (Change(showToolTips_, on))
        controlChanged();
}

void ToolBarModel::setShowShortcutsInToolTips(bool on)
{
    if (Change(showShortcuts_, on))
        controlChanged();
}

void ToolBarModel::setMenuAnimation(int style)
{
    if (Change(menuAnimation_, style))
        controlChanged();
}

bool ToolBarModel::popUpMenu(const QString& menuId, const QPoint& globalPos)
{
    const Tool* menu = tool(menuId);
    if (!menu || menu->kind() != ToolKind::Menu || !enabled_)
        return false;
    // Sends gathered changes even with redraw off, so that receivers know the menu's present
    // contents before they are asked to show it.
    flush();
    Q_EMIT popUpRequested(menu->id(), globalPos);
    return true;
}

void ToolBarModel::raise(const std::function<void(const QString&)>& handler, const QString& id)
{
    // Copies: the handler may replace itself or remove the tool.
    const auto call = handler;
    if (call)
        call(QString(id));
}

bool ToolBarModel::clickTool(const QString& id)
{
    Tool* tool = this->tool(id);
    if (!tool || !enabled_ || !tool->enabled() || !tool->visible())
        return false;
    switch (tool->kind()) {
    case ToolKind::StateButton:
        // Turns 0 into 1 and 1 into 0. setState would raise ToolClick itself, and the handler
        // would then run twice for one click.
        tool->state_ = 1 - tool->state_;
        tool->changed();
        [[fallthrough]];
    case ToolKind::Button:
    case ToolKind::Label: raise(ToolClick, tool->id()); return true;
    // Other kinds, such as separators and combo boxes, have no click.
    default: return false;
    }
}

bool ToolBarModel::chooseComboEntry(const QString& id, int index)
{
    Tool* tool = this->tool(id);
    if (!tool || tool->kind() != ToolKind::ComboBox || !enabled_ || !tool->enabled() || index < 0 ||
        index >= tool->itemCount())
        return false;
    // The result is not used: choosing the entry already selected raises ComboChange too, unlike
    // setListIndex and enterComboText.
    tool->select(index, tool->item(index));
    raise(ComboChange, tool->id());
    return true;
}

bool ToolBarModel::enterComboText(const QString& id, const QString& text)
{
    Tool* tool = this->tool(id);
    if (!tool || tool->kind() != ToolKind::ComboBox || !enabled_ || !tool->enabled())
        return false;
    // A typed text that equals an entry selects it: with entries "A" and "B", "B" gives index 1
    // and "X" gives -1 with the text "X". Entering the same text again raises nothing.
    if (tool->select(int(tool->items().indexOf(text)), text))
        raise(ComboChange, tool->id());
    return true;
}

bool ToolBarModel::dropDownCombo(const QString& id)
{
    const Tool* tool = this->tool(id);
    if (!tool || tool->kind() != ToolKind::ComboBox || !enabled_ || !tool->enabled())
        return false;
    raise(ComboDropDown, tool->id());
    return true;
}

void ToolBarModel::reportToolbarChange(int code, const QString& band)
{
    // Copied, as in raise, so that the handler may replace itself while it runs.
    const auto call = ToolbarChange;
    if (call)
        call(code, QString(band));
}

// True when the handler asked to cancel; without a handler the answer is false.
bool ToolBarModel::requestCustomize()
{
    bool cancel = false;
    const auto call = CustomizeRequest;
    if (call)
        call(cancel);
    return cancel;
}

} // namespace toolbar
