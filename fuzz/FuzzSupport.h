// Shared by the fuzz targets: the engine's readers take files, and what they read is used.
#pragma once

#include "platform/sheet/Workbook.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>

namespace fuzz {

// A path named `name` in a folder of this process.
inline QString InputPath(const QString& name)
{
    static const QTemporaryDir dir;
    return dir.filePath(name);
}

inline QString WriteInput(const QByteArray& data, const QString& name)
{
    const QString path = InputPath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size())
        std::abort();
    return path;
}

// Reads the file into a new workbook, recalculates it and shows every cell.
inline void ReadAndUse(const QString& path, const sheet::FormatSettings& settings = {})
{
    sheet::Workbook wb;
    wb.setFormatSettings(settings);
    try {
        wb.read(path);
    } catch (const sheet::Error&) {
        return;
    }
    wb.recalcAll();
    for (int n = 1; n <= wb.sheetCount(); ++n) {
        const sheet::Sheet& s = wb.sheet(n);
        s.forEachCell(sheet::Range::wholeSheet(), [&](int row, const sheet::Cell& cell) {
            s.displayText(row, cell.col);
            s.entryText(row, cell.col);
        });
    }
}

} // namespace fuzz
