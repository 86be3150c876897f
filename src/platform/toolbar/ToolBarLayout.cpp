// Layout files (.ATB) of the toolbar control: a JSON text of our own,
//   { "format": "Zeraderu toolbar layout", "version": 1,
//     "bands": [ { "name", "kind": "menubar"|"toolbar", "visible", "area": "top"|"bottom"|"left"|"right",
//                  "row", "position", "floating", "floatX", "floatY", "tools": [tool IDs in order] } ],
//     "menus": [ { "tool": menu tool ID, "tools": [tool IDs in order] } ] }
// written through a temporary file and a rename. "floatX" and "floatY" (the
// screen position of a floating toolbar) are there only when "floating" is
// true; files of earlier versions hold none of the three, and dock every band.
#include "ToolBarModel.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPoint>
#include <QSaveFile>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace toolbar {

namespace {

constexpr char FormatName[] = "Zeraderu toolbar layout";
constexpr int FormatVersion = 1;
// No layout comes near this; a larger file is not one of ours.
constexpr qint64 MaxLayoutBytes = 8 * 1024 * 1024;

// Whether a band floats, and where; a docked band carries a null point.
struct Floating {
    bool floating;
    QPoint position; // on the screen, of a floating band
};

// One element of "bands", its types checked by DecodeBand. The name and the tool IDs may still be
// unknown to the model.
struct BandEntry {
    QString name;
    BandKind kind;
    bool visible;
    DockArea area;
    int row;
    int position;
    Floating floating;
    QStringList tools;
};

struct MenuEntry {
    QString tool;
    QStringList tools;
};

// A whole decoded layout, held apart from the model so that a fault in its last entry still leaves
// the model untouched.
struct Arrangement {
    std::vector<BandEntry> bands;
    std::vector<MenuEntry> menus;
};

// One table serves both directions, so an area that can be written can be read back.
constexpr std::array<std::pair<DockArea, const char*>, 4> AreaNames{{
    {DockArea::Top, "top"},
    {DockArea::Bottom, "bottom"},
    {DockArea::Left, "left"},
    {DockArea::Right, "right"},
}};

QString AreaName(DockArea area)
{
    for (const auto& [value, name] : AreaNames) {
        if (value == area)
            return QString::fromLatin1(name);
    }
    return QString();
}

std::optional<DockArea> AreaFromName(const QString& text)
{
    for (const auto& [value, name] : AreaNames) {
        if (text == QLatin1String(name))
            return value;
    }
    return std::nullopt;
}

QJsonArray IdArray(const Band& band)
{
    QJsonArray ids;
    for (const QString& id : band.toolIds())
        ids.append(id);
    return ids;
}

// A JSON number as an int: 3.0 gives 3, while 2.5, a text or a missing key gives none. The range
// is tested before the conversion, because converting a double that does not fit an int is
// undefined.
std::optional<int> IntValue(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number != std::floor(number) || number < std::numeric_limits<int>::min() ||
        number > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(number);
}

// One entry that is not a string refuses the whole list.
std::optional<QStringList> IdList(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList ids;
    for (const QJsonValue& id : value.toArray()) {
        if (!id.isString())
            return std::nullopt;
        ids << id.toString();
    }
    return ids;
}

// A band without the floating keys docks; none when they are faulty.
std::optional<Floating> DecodeFloating(const QJsonObject& o)
{
    const QJsonValue floating = o.value(QLatin1String("floating"));
    // Coordinates beside a false "floating" are not judged, even when faulty.
    if (floating.isUndefined() || floating == QJsonValue(false))
        return Floating{false, QPoint()};
    const auto x = IntValue(o.value(QLatin1String("floatX")));
    const auto y = IntValue(o.value(QLatin1String("floatY")));
    // Only the boolean true with two whole coordinates passes; a 1, a "true" in quotes or a
    // missing "floatY" refuses the band.
    if (floating != QJsonValue(true) || !x || !y)
        return std::nullopt;
    return Floating{true, QPoint(*x, *y)};
}

// Fetches all the values first and judges them in one test. This works because QJsonValue's
// conversions give an empty value for a wrong type instead of failing, so a band that is no object
// simply yields missing keys. The optionals may be dereferenced only after that test.
std::optional<BandEntry> DecodeBand(const QJsonValue& value)
{
    const QJsonObject o = value.toObject();
    const QString kind = o.value(QLatin1String("kind")).toString();
    const auto area = AreaFromName(o.value(QLatin1String("area")).toString());
    const auto row = IntValue(o.value(QLatin1String("row")));
    const auto position = IntValue(o.value(QLatin1String("position")));
    const auto tools = IdList(o.value(QLatin1String("tools")));
    const auto floating = DecodeFloating(o);
    const QJsonValue name = o.value(QLatin1String("name"));
    const QJsonValue visible = o.value(QLatin1String("visible"));
    if (!value.isObject() || !name.isString() || name.toString().isEmpty() || !visible.isBool() || !area || !row ||
        !position || !floating || !tools || (kind != QLatin1String("menubar") && kind != QLatin1String("toolbar")))
        return std::nullopt;
    return BandEntry{name.toString(),
                     kind == QLatin1String("menubar") ? BandKind::MenuBar : BandKind::ToolBar,
                     visible.toBool(),
                     *area,
                     *row,
                     *position,
                     *floating,
                     *tools};
}

std::optional<MenuEntry> DecodeMenu(const QJsonValue& value)
{
    const QJsonValue tool = value.toObject().value(QLatin1String("tool"));
    const auto tools = IdList(value.toObject().value(QLatin1String("tools")));
    if (!value.isObject() || !tool.isString() || !tools)
        return std::nullopt;
    return MenuEntry{tool.toString(), *tools};
}

// Reads a whole layout; any fault makes it Damaged, so that nothing of it is applied.
LayoutResult Decode(const QByteArray& bytes, Arrangement& out)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return LayoutResult::Damaged;
    const QJsonObject root = document.object();
    if (root.value(QLatin1String("format")).toString() != QLatin1String(FormatName))
        return LayoutResult::Damaged;
    const auto version = IntValue(root.value(QLatin1String("version")));
    if (!version || *version < 1)
        return LayoutResult::Damaged;
    // Judged before the bands and menus, so that a later format with other contents is told apart
    // from a damaged file: version 2 gives NewerVersion, version 0 Damaged.
    if (*version > FormatVersion)
        return LayoutResult::NewerVersion;
    const QJsonValue bands = root.value(QLatin1String("bands"));
    const QJsonValue menus = root.value(QLatin1String("menus"));
    if (!bands.isArray() || !menus.isArray())
        return LayoutResult::Damaged;
    for (const QJsonValue& value : bands.toArray()) {
        auto band = DecodeBand(value);
        // `out` may already hold earlier bands at this point, so a caller may use it only when the
        // result is Done.
        if (!band)
            return LayoutResult::Damaged;
        out.bands.push_back(std::move(*band));
    }
    for (const QJsonValue& value : menus.toArray()) {
        auto menu = DecodeMenu(value);
        if (!menu)
            return LayoutResult::Damaged;
        out.menus.push_back(std::move(*menu));
    }
    return LayoutResult::Done;
}

// Writes the bands in the model's order, then one entry for each tool that owns a menu. A menu's
// contents stand only in its own entry, wherever the menu tool is placed. Captions are not
// written, neither the tools' nor those of single places.
QByteArray Encode(const QList<Band*>& bands, const QList<Tool*>& tools)
{
    QJsonArray bandArray;
    for (const Band* band : bands) {
        QJsonObject o;
        o.insert(QLatin1String("name"), band->name());
        o.insert(QLatin1String("kind"), QLatin1String(band->kind() == BandKind::MenuBar ? "menubar" : "toolbar"));
        o.insert(QLatin1String("visible"), band->visible());
        o.insert(QLatin1String("area"), AreaName(band->dockArea()));
        o.insert(QLatin1String("row"), band->row());
        o.insert(QLatin1String("position"), band->position());
        o.insert(QLatin1String("floating"), band->floating());
        // DecodeFloating asks for both coordinates whenever "floating" is true, so the three keys
        // must be written together.
        if (band->floating()) {
            o.insert(QLatin1String("floatX"), band->floatPosition().x());
            o.insert(QLatin1String("floatY"), band->floatPosition().y());
        }
        o.insert(QLatin1String("tools"), IdArray(*band));
        bandArray.append(o);
    }
    QJsonArray menuArray;
    for (const Tool* tool : tools) {
        if (const Band* menu = tool->menuBand()) {
            QJsonObject o;
            o.insert(QLatin1String("tool"), tool->id());
            o.insert(QLatin1String("tools"), IdArray(*menu));
            menuArray.append(o);
        }
    }
    QJsonObject root;
    root.insert(QLatin1String("format"), QLatin1String(FormatName));
    root.insert(QLatin1String("version"), FormatVersion);
    root.insert(QLatin1String("bands"), bandArray);
    root.insert(QLatin1String("menus"), menuArray);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Puts an arrangement on the model in one batch: the menus it names are
// emptied first so that their new contents can hold one another.
void Apply(ToolBarModel& model, const Arrangement& arrangement)
{
    // The former setting comes back at the end, so a caller that had switched redraw off itself
    // keeps gathering changes.
    const bool redraw = model.redraw();
    model.setRedraw(false);
    std::vector<Band*> menus;
    for (const MenuEntry& entry : arrangement.menus) {
        const Tool* tool = model.tool(entry.tool);
        Band* menu = tool ? tool->menuBand() : nullptr;
        // Without this, old contents could block new ones: if menu A now holds B and the layout
        // wants A inside B, insertTool would refuse A as long as B is still in it.
        if (menu)
            menu->clear();
        // A null is kept for an unknown tool or one without a menu, so that `menus` and
        // arrangement.menus share their indexes in the last loop.
        menus.push_back(menu);
    }
    for (const BandEntry& entry : arrangement.bands) {
        Band* band = model.band(entry.name);
        // Entries for bands the model lacks, or has with another kind, are passed over. Bands of
        // the model that the layout does not name stay as they are.
        if (!band || band->kind() != entry.kind)
            continue;
        band->setVisible(entry.visible);
        // The dock place is set for a floating band too, so it is known when the band docks again.
        band->setDock(entry.area, entry.row, entry.position);
        band->setFloating(entry.floating.floating, entry.floating.position);
        band->clear();
        // The result of appendTool is not looked at: an ID that is refused drops out and the rest
        // of the list still goes on.
        for (const QString& id : entry.tools)
            band->appendTool(id);
    }
    // A menu named by two entries was emptied before this loop, so it ends up with both lists, one
    // after the other.
    for (size_t i = 0; i < menus.size(); ++i) {
        for (const QString& id : arrangement.menus[i].tools) {
            if (menus[i])
                menus[i]->appendTool(id);
        }
    }
    // If redraw was on, this sends everything gathered above as one change set.
    model.setRedraw(redraw);
}

// The common path of loadLayout and resetLayout: a file and the kept design pass the same checks,
// and the model is touched only after all of them succeeded.
LayoutResult DecodeAndApply(ToolBarModel& model, const QByteArray& bytes)
{
    Arrangement arrangement;
    const LayoutResult result = Decode(bytes, arrangement);
    if (result == LayoutResult::Done)
        Apply(model, arrangement);
    return result;
}

} // namespace

// QSaveFile writes to a temporary file and replaces the target only in commit(), so a failure on
// the way leaves the former layout file in place.
LayoutResult ToolBarModel::saveLayout(const QString& path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return LayoutResult::WriteFailed;
    const QByteArray bytes = Encode(bands(), tools());
    // After a short write commit() is not reached, and the temporary file is discarded.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return LayoutResult::WriteFailed;
    return LayoutResult::Done;
}

LayoutResult ToolBarModel::loadLayout(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return LayoutResult::FileMissing;
    QFile file(path);
    // A path that exists but is no regular file, such as a folder, counts as Unreadable, not as
    // missing.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return LayoutResult::Unreadable;
    // Tested before readAll, so that an oversized file is not taken into memory. A file of exactly
    // 8388608 bytes still passes.
    if (file.size() > MaxLayoutBytes)
        return LayoutResult::Damaged;
    const QByteArray bytes = file.readAll();
    // readAll gives what it got even when reading failed; without this test a disk error would be
    // reported as a damaged layout.
    if (file.error() != QFileDevice::NoError)
        return LayoutResult::Unreadable;
    return DecodeAndApply(*this, bytes);
}

// Keeps the present arrangement in the same form as a layout file, in place of any design kept
// before.
void ToolBarModel::keepDesign()
{
    design_ = Encode(bands(), tools());
}

LayoutResult ToolBarModel::resetLayout()
{
    // Encode gives at least the outer object, so empty bytes mean that no design was kept.
    if (design_.isEmpty())
        return LayoutResult::NoDesign;
    return DecodeAndApply(*this, design_);
}

} // namespace toolbar
