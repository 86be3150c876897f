// The shown-column list of the column definer: a report list whose items are
// dragged inside it; a drop reports the item under the point (-1 for empty
// space) and leaves the reordering to the definer.
#pragma once

#include <QTreeWidget>

#include <functional>

namespace columns {

class ShownColumnListView : public QTreeWidget {
public:
    explicit ShownColumnListView(QWidget* parent = nullptr);
    // Called with the dragged item's index and the target's index.
    std::function<void(int dragged, int target)> Dropped;

protected:
    // A drag of this list's own items: its item format, from itself or from no widget of
    // this program; the dragged item is the selected one.
    bool IsOwnDrag(const QDropEvent& event) const;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

} // namespace columns
