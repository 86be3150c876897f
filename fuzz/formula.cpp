// The formula compiler and evaluator: the input is a formula, put in a sheet among
// numbers, a text, an error, a boolean, a second sheet and a defined name, calculated,
// shown, then moved by structure edits. It is also typed as an entry.
#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace sheet;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    Workbook wb;
    Sheet& s = wb.sheet(1);
    s.setNumber(1, 1, 2.5);
    s.setNumber(2, 1, -3);
    s.setText(3, 1, QStringLiteral("abc"));
    s.setValue(1, 2, Value::error(CellError::Div0));
    s.setValue(2, 2, Value::boolean(true));
    s.setNumber(3, 2, 45000.25);
    wb.insertSheet(2, QStringLiteral("Deux")).setNumber(1, 1, 7);
    wb.defineName(QStringLiteral("Taux"), QStringLiteral("Sheet1!$A$1:$B$3"));
    try {
        s.setFormula(4, 3, text);
    } catch (const Error&) {
        return 0;
    }
    s.setFormula(5, 3, QStringLiteral("C4&\"\""));
    s.text(4, 3);
    s.entryText(4, 3);
    s.insertRows(2, 1);
    s.deleteCols(1, 1);
    wb.recalcAll();
    s.text(5, 2);
    s.formula(5, 2);
    try {
        s.setEntry(6, 1, text);
    } catch (const Error&) {
    }
    return 0;
}
