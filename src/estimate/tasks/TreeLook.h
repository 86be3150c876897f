// The look of the task tree, chosen by the estimate's tree option.
#pragma once

class QTreeWidget;

namespace tasks {

// The tree styles of the four tree options (0 to 3).
enum class TreeStyle : int { LinesPicturesText = 7, LinesText = 6, PicturesText = 3, PlainText = 2 };

TreeStyle TreeStyleOfOption(int option);

// Draws `tree` in `style`: plus and minus boxes always, the lines from parent to
// child and the pictures as the style says.
void SetTreeStyle(QTreeWidget& tree, TreeStyle style);
TreeStyle TreeStyleOf(const QTreeWidget& tree);

} // namespace tasks
