// The minute's command that imports article rows of a workbook or delimited
// file: the file asked for, then the rows import window, the estimate busy
// until it closes.
#pragma once

#include <QString>
#include <QtGlobal>

namespace transfer {
class ExcelRowsMinute;
}

namespace excel {

// `lastFile`: the file imported last, where the file dialog starts; `envirWord`: the
// estimate's option bits, whose single-article-base bit is off while the window is open.
void StartExcelArticlesImport(QString& lastFile, qint16& envirWord, transfer::ExcelRowsMinute& minute);

} // namespace excel
