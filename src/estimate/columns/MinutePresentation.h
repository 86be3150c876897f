// The presentation command of views M and N: the column definer on the view's
// column set, then the sheet laid out again with what it validated.
#pragma once

#include "estimate/calc/ColumnDefinitionSets.h"

#include <QString>

class QWidget;

namespace sheet {
class Workbook;
}

namespace columns {

// What the presentation command needs of the estimate window.
class PresentationWindow {
public:
    virtual ~PresentationWindow() = default;
    virtual int MinuteSlot() const = 0;
    virtual QWidget* DialogParent() = 0;
    virtual calc::SubstitutionColumns StoredSubstitutionColumns(bool nomenclature) const = 0;
    virtual void SetStoredSubstitutionColumns(bool nomenclature, const calc::SubstitutionColumns& columns) = 0;
    virtual void CopyColumnDefinitions(const QString& mode) = 0;
    virtual void SetNeedToSave() = 0;
    // Lays the minute (or nomenclature) sheet out again from the working set.
    virtual void LayOutAfterPresentation(bool nomenclature) = 0;
    // The last formula set file used (SharedPFMFile).
    virtual QString& SharedPFMFile() = 0;
    // The environment workbook, whose sheets 20 to 37 hold the lists of list columns, and its lock string.
    virtual sheet::Workbook& EnvironWorkbook() = 0;
    virtual QString EnvironLockString() const = 0;
};

// Opens the definer for the nomenclature when DialogParam1 is "NOMS", else for
// the minute. OK stores the edited set, marks the estimate modified and lays
// the sheet out; Cancel leaves every definition as it was.
void ShowMinutePresentationDialog(PresentationWindow& window);

} // namespace columns
