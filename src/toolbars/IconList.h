// The image list of the main window: the pictures of the estimate window per
// view and the check mark of the window list, drawn by the program.
#pragma once

#include <QIcon>
#include <QString>

namespace toolbars {

// Keys of the image list.
inline constexpr char TaskViewImage[] = "ARB";
inline constexpr char TreeViewImage[] = "TREE";
inline constexpr char BordereauViewImage[] = "BOR";
inline constexpr char MinuteViewImage[] = "MIN";
inline constexpr char NomenclatureViewImage[] = "NOM";
inline constexpr char EnvironmentViewImage[] = "ENV";
inline constexpr char CheckImage[] = "Check";

// The image of `key` (case ignored); a null icon for an unknown key.
QIcon IconList(const QString& key);

} // namespace toolbars
