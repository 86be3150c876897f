// The engine's constants (field types, recordset types, options) and the day
// serials that date fields hold.
#pragma once

#include <QDateTime>
#include <QStringView>

namespace dao {

// Field types, numbered as the engine numbers them.
enum DataType : int {
    dbBoolean = 1,  // Yes/No: -1 or 0
    dbByte = 2,     // 0 to 255
    dbInteger = 3,  // 16-bit signed
    dbLong = 4,     // 32-bit signed
    dbCurrency = 5, // 4 decimals
    dbSingle = 6,   // single precision
    dbDouble = 7,   // double precision
    dbDate = 8,     // day serial from 1899-12-30
    dbText = 10,    // at most Size characters
    dbLongBinary = 11,
    dbMemo = 12,
};

// The engine's name of a type: "Text", "Memo", "Long binary", "Yes/No", "Byte",
// "Integer", "Long", "Single", "Double", "Date", "Currency".
QString TypeName(DataType type);

enum RecordsetType : int { dbOpenTable = 1, dbOpenDynaset = 2, dbOpenSnapshot = 4 };

// Recordset options.
enum RecordsetOption : int { dbReadOnly = 4 };

// Database creation and compaction options: the file format version.
enum DatabaseOption : int { dbVersion20 = 16, dbVersion30 = 32 };

// Field attributes kept with the field (they do not change its behaviour here).
enum FieldAttribute : int { dbFixedField = 1, dbVariableField = 2 };

enum EditModeValue : int { dbEditNone = 0, dbEditInProgress = 1, dbEditAdd = 2 };

// The locale every database of the program is created with.
inline constexpr QStringView dbLangGeneral = u";LANGID=0x0409;CP=1252;COUNTRY=0";

// Day serial of a date and time: days since 1899-12-30, the time of day as the
// fraction; before that day the integer part counts back and the fraction
// still adds the time (-1.25 is 1899-12-29 06:00).
double DateToSerial(const QDateTime& when);
QDateTime SerialToDate(double serial);

} // namespace dao
