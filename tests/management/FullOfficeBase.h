// A management base as an office receives it: the program's tables, the 90 user-value
// fields after the 17 fields of Quotation, FilePath last, and the 105 ColNames records.
#pragma once

#include "database/DatabaseCreation.h"
#include "database/ManagementDatabase.h"
#include "platform/dao/Dao.h"

#include <QString>

namespace managementtest {

// The name the office's base gives user value n: a number, or a text whose name starts
// with its width.
inline QString UserValueName(int n)
{
    if (n <= 50)
        return QStringLiteral("Value%1").arg(n);
    const int width = n <= 75 ? 10 : n <= 85 ? 50 : 255;
    return QStringLiteral("TX%1Value%2").arg(width).arg(n);
}

inline void CreateFullOfficeBase(const QString& path)
{
    database::CreateManagementDatabase(path);
    dao::Database base = dao::DBEngine::OpenDatabase(path);
    dao::TableDef quotation = base.TableDefs()[QStringLiteral("Quotation")];
    for (int n = 1; n <= 90; ++n) {
        const int width = n <= 50 ? 0 : n <= 75 ? 10 : n <= 85 ? 50 : 255;
        quotation.Fields().Append(
            quotation.CreateField(UserValueName(n), width == 0 ? dao::dbDouble : dao::dbText, width));
    }
    quotation.Fields().Append(quotation.CreateField(QStringLiteral("FilePath"), dao::dbText, 255));
    database::TableSpec colNames{QStringLiteral("ColNames"),
                                 {{"FieldName", dao::dbText, 50},
                                  {"HeadName", dao::dbText, 50},
                                  {"VarName", dao::dbText, 50},
                                  {"VarFormat", dao::dbText, 50},
                                  {"VarSeries", dao::dbText, 255},
                                  {"VarFuture", dao::dbText, 10},
                                  {"ColPosition", dao::dbInteger},
                                  {"ColWordWrap", dao::dbBoolean},
                                  {"ColWidth", dao::dbLong},
                                  {"ColAlignment", dao::dbInteger},
                                  {"ColTotal", dao::dbInteger},
                                  {"ColFuture", dao::dbLong}},
                                 {}};
    database::AppendTable(base, colNames);
    for (int record = 1; record <= 105; ++record) {
        const QString name = record <= 90 ? UserValueName(record) : QString();
        base.Execute(QStringLiteral("INSERT INTO ColNames (FieldName, HeadName, ColPosition) VALUES (?, ?, ?)"),
                     {name, name, record});
    }
    base.Close();
}

} // namespace managementtest
