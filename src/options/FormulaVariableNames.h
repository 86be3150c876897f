// Formulas of an estimate saved in another language: the program's variable names
// they use are renamed from the estimate's language into the program's, with the two
// name lists that ship beside the program (TRVariables??.dll, CP1252 text).
#pragma once

#include <QString>
#include <QStringList>

namespace sheet {
class Workbook;
}

namespace startup {
class EstimateWindowBase;
}

namespace options {

// One name list: the names by position and, from "RESERVED:" lines, the prefixes of
// names built from data.
struct VariableNameList {
    QStringList names;
    QStringList reservedPrefixes;
};

// The list file of a language name ("English", "French" ...); empty for another name.
QString VariableListFile(const QString& language);

// Reads a list: two header lines, then at most 100 names; the first nine reserved
// prefixes are kept. Nothing when the file cannot be read.
VariableNameList ReadVariableNameList(const QString& path);

// Renames the variable names of `book`, a workbook of `window`, from the language of
// the estimate loaded last (estimatefile::G().EstimateLanguage) into the program's:
// in the formulas of sheets 1, 2 and 20 to 37 of the environment workbook, of sheet 2
// of any other; names whose prefix is reserved lose their value and are deleted with the
// old-language names. Nothing changes for the same language, an unknown one or a
// missing list.
void TranslateFormulaVariableNames(startup::EstimateWindowBase& window, sheet::Workbook& book);

} // namespace options
