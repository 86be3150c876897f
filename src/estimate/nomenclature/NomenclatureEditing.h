// The typed values of view N, as the minute sheet's edit handlers hand them on.
#pragma once

#include <QString>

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
};

} // namespace nomview
