// The typed values of view N, as the minute sheet's edit handlers hand them on.
#pragma once

#include <QString>

namespace startup {
class EstimateWindowBase;
}

namespace nomview {

// The estimate window's nomenclature edits answer it.
class NomenclatureEditing {
public:
    virtual ~NomenclatureEditing() = default;
    // Edits of grouped rows: true when the nomenclature took the edit (grouped view N).
    virtual bool NomenclatureStartEdit(int& cancel) = 0;
    virtual bool NomenclatureEndEdit(const QString& text, int& cancel) = 0;
    // A value the minute stored from a line row: the row shows its line again and the
    // line's task waits for a recalculation.
    virtual void ShowEditedLine() = 0;
    // The current row's line carried to its block (fromChangeArt: to that row only); with
    // reportWord, reportXL its Word document, its workbook too. Each of the two flags comes
    // back false when the line holds no attachment.
    virtual void ReportAllValues(bool fromChangeArt, bool& reportWord, bool& reportXL) = 0;
    // MinuteRecordset on the line `offset` rows below the current row; its description and reference.
    virtual bool SetTheNomRecordset(QString& theDescro, QString& theRefer, int offset) = 0;
    // View N: the tree on the task of the current row.
    virtual void OpenTaskOfNomenclatureLine() = 0;
};

// The task of the current row made the open one: in view N the nomenclature row's, else
// the minute line's.
void OpenTaskOfCurrentLine(startup::EstimateWindowBase& window);

} // namespace nomview
