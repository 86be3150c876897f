// The user names a new data file (article or group base) in the creation dialog.
#pragma once

#include <QString>

#include <functional>

class QDialog;
class QWidget;

namespace transfer {

// The kinds of base asked for; any other kind asks for a group base.
inline constexpr int NewLockedArticleBase = 0;
inline constexpr int NewConBase = 100;
inline constexpr int NewGroupBase = 7;

struct NewDataFile {
    bool Cancelled = false;
    QString FileName; // with its extension
    int Directory = 0;
};

// Shows CreateDataFile for `kind` through `runModal` (none: the shared modal
// runner). DialogParam11 is left to the caller (the dialog's check boxes).
NewDataFile PromptNewDataFile(int kind, QWidget* owner, const std::function<void(QDialog&)>& runModal = {});

} // namespace transfer
