// What a database window drags onto another window: the kind of control the
// drag started from and the slot of its window. The target calls the source
// window through its slot; a drag from another process is refused.
#pragma once

#include <optional>

class QMimeData;

namespace startup {

enum class DragSourceKind {
    ArticleSheet = 1, // the article sheet of an article window
    GroupList = 2,    // the group list of a group window
    GroupTree = 3,    // the families tree of a group window
};

struct WindowDragSource {
    DragSourceKind kind = DragSourceKind::ArticleSheet;
    int slot = 0; // index in ArticleWindows or GroupWindows
};

inline constexpr char WindowDragMimeType[] = "application/x-zeraderu-window-drag";

// A new mime data object carrying the source (the caller owns it).
QMimeData* MakeWindowDragData(const WindowDragSource& source);

// The source carried by mime data of this process; nothing for any other data.
std::optional<WindowDragSource> ReadWindowDragData(const QMimeData* data);

// What a drop target asks of the database window a drag comes from; article
// and group windows derive from it beside QWidget.
class DragSourceWindow {
public:
    virtual ~DragSourceWindow() = default;
    // Restarts the window's inactivity timer, so that it keeps its base open.
    virtual void ReinitTimer10() = 0;
    // Inserts the window's selection (articles, or the current or marked
    // groups) into the minute of the active estimate.
    virtual void InsertFromMinute() = 0;
    // Article windows that can: replaces the nomenclature article under the drop.
    virtual bool ReplacesNomenclatureArticles() const { return false; }
    virtual void ReplaceArticleInNoms() {}
};

// The open window a drag names; nullptr when its slot is empty.
DragSourceWindow* DragSourceWindowOf(const WindowDragSource& source);

} // namespace startup
