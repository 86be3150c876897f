// The parts-list database the second CAD program imports: a copy of an empty
// template whose import table receives one record per exported line.
#pragma once

#include "exchange/cad/CadExport.h"
#include "platform/dao/Dao.h"

#include <QString>

namespace cad {

inline constexpr char PartsListTemplateName[] = "TRSeeExpert.ige";
inline constexpr char PartsListFileName[] = "Parts_list.MDB";
inline constexpr char PartsListTable[] = "_IMPORTATION_0001";

// Creates an empty template at `path` (the file shipped with the program is made by it).
void CreatePartsListTemplate(const QString& path);

class PartsListWriter {
public:
    // Opens the copy exclusively and its import table; false with error() when either fails.
    bool Open(const QString& path);
    // Adds one record; false with error() when it could not be saved.
    bool Add(const ExportedLine& line);
    void Close();
    QString error() const { return error_; }

private:
    dao::Database database_;
    dao::Recordset table_;
    QString error_;
};

} // namespace cad
