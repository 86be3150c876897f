/*
 * Gives a task tree one of four looks, combined from two choices: branch lines and task pictures.
 * SetTreeStyle installs a TaskTreeBranchStyle for the branch area, sets the icon size and stores
 * the choice as a widget property, from which TreeStyleOf reads it back. The widget owns its
 * branch style, which is found again by object name when the look changes.
 */
#include "estimate/tasks/TreeLook.h"

#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>
#include <QTreeWidget>

#include <array>

namespace tasks {

namespace {

constexpr int TreePictureSize = 16;
constexpr int BranchBoxSize = 9;
const char* const TreeStyleProperty = "taskTreeStyle";
const char* const BranchStyleName = "taskTreeBranchStyle";

// The branch area of the tree: dotted lines when asked, a box with a plus or a minus
// beside a task with sub-tasks.
class TaskTreeBranchStyle : public QProxyStyle {
public:
    explicit TaskTreeBranchStyle(bool lines) : lines_(lines) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element != PE_IndicatorBranch) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        painter->save();
        const QRect r = option->rect;
        const QPoint centre = r.center();
        const QColor ink = option->palette.color(QPalette::Mid);
        if (lines_) {
            painter->setPen(QPen(ink, 1, Qt::DotLine));
            // The upright line runs to the bottom when a sibling follows and stops at the centre
            // for the last one, where the arm to the item begins.
            if (option->state & (State_Item | State_Sibling))
                painter->drawLine(centre.x(), r.top(), centre.x(),
                                  (option->state & State_Sibling) ? r.bottom() : centre.y());
            if (option->state & State_Item)
                painter->drawLine(centre.x(), centre.y(), r.right(), centre.y());
        }
        // Drawn after the lines and filled, so they do not show through the box.
        if (option->state & State_Children) {
            QRect box(0, 0, BranchBoxSize, BranchBoxSize);
            box.moveCenter(centre);
            painter->setPen(QPen(ink, 1));
            painter->fillRect(box, option->palette.color(QPalette::Base));
            painter->drawRect(box.adjusted(0, 0, -1, -1));
            painter->setPen(option->palette.color(QPalette::Text));
            painter->drawLine(box.left() + 2, centre.y(), box.right() - 2, centre.y());
            // The minus is drawn in both states; a closed branch gets this upright stroke as well,
            // which makes it a plus.
            if (!(option->state & State_Open))
                painter->drawLine(centre.x(), box.top() + 2, centre.x(), box.bottom() - 2);
        }
        painter->restore();
    }

private:
    bool lines_;
};

bool DrawsLines(TreeStyle style)
{
    return style == TreeStyle::LinesPicturesText || style == TreeStyle::LinesText;
}

bool ShowsPictures(TreeStyle style)
{
    return style == TreeStyle::LinesPicturesText || style == TreeStyle::PicturesText;
}

} // namespace

TreeStyle TreeStyleOfOption(int option)
{
    constexpr std::array<TreeStyle, 4> styles = {TreeStyle::LinesPicturesText, TreeStyle::LinesText,
                                                 TreeStyle::PicturesText, TreeStyle::PlainText};
    // Options 0 to 3 follow the order of the array; others, such as -1 or 4, give
    // LinesPicturesText.
    return option >= 0 && option < int(styles.size()) ? styles[std::size_t(option)] : styles.front();
}

void SetTreeStyle(QTreeWidget& tree, TreeStyle style)
{
    // Collected before the new style takes the same name, or it would be deleted with the old
    // ones.
    const QList<QProxyStyle*> former =
        tree.findChildren<QProxyStyle*>(QLatin1String(BranchStyleName), Qt::FindDirectChildrenOnly);
    auto* branches = new TaskTreeBranchStyle(DrawsLines(style));
    branches->setObjectName(QLatin1String(BranchStyleName));
    branches->setParent(&tree);
    tree.setStyle(branches);
    // Must follow setStyle, as the tree uses the old style until then.
    qDeleteAll(former);
    // Size 0 hides the pictures while the items keep their icons.
    const int picture = ShowsPictures(style) ? TreePictureSize : 0;
    tree.setIconSize(QSize(picture, picture));
    tree.setProperty(TreeStyleProperty, int(style));
    tree.viewport()->update();
}

TreeStyle TreeStyleOf(const QTreeWidget& tree)
{
    const QVariant style = tree.property(TreeStyleProperty);
    return style.isValid() ? TreeStyle(style.toInt()) : TreeStyle::LinesPicturesText;
}

} // namespace tasks
