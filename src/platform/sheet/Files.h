// Workbook files: our own .VTS format, .xlsx (written with libxlsxwriter, read with a
// small reader over libzip and QXmlStreamReader) and delimited text.
#pragma once

#include <QString>

namespace sheet {

class Workbook;

// .VTS: versioned, compressed; keeps everything the model holds.
void WriteVts(const Workbook& workbook, const QString& path);
void ReadVts(Workbook& workbook, const QString& path);
bool IsVtsFile(const QString& path);

void WriteXlsx(const Workbook& workbook, const QString& path);
void ReadXlsx(Workbook& workbook, const QString& path);

// Delimited text into the first sheet; `separator` 0 guesses among ";", "," and tab.
// Fields are read as typed entries (numbers with the workbook's decimal separator, dates ...).
void ReadCsv(Workbook& workbook, const QString& path, QChar separator = QChar());

} // namespace sheet
