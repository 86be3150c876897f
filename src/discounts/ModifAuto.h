// The automatic-modifications window: the requests that change many lines at
// once. It is opened on a scope (the lines of one minute, or its selected
// lines) and a target; the requests themselves are not available yet, so the
// window shows what it would work on and closes without a change.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace discounts {

// Program-wide state of the automatic modifications.
struct Globals {
    // Set by the request executor when a request has run.
    bool AutoModificationsApplied = false;
};
Globals& G();

class ModifAuto : public QDialog {
public:
    // Reads DialogValue9 (-1: extraction into a new base), DialogParam3 (the
    // request text; text 5980 when empty), DialogParam4 (the target task key)
    // and DialogParam5 (the target text).
    explicit ModifAuto(QWidget* parent = nullptr);

    QLabel* RequestText = nullptr;
    QLabel* TargetText = nullptr;
    QPushButton* CloseButton = nullptr;
    QString TargetTaskKey;
};

} // namespace discounts
