// The workbook's file commands: each format's reader or writer, chosen by content or extension.
#include "platform/sheet/files/Files.h"
#include "platform/sheet/Workbook.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace sheet {

namespace {

// A zip package: an .xls that holds a workbook of the newer Excel format.
bool IsXlsxPackageFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArrayLiteral("PK\x03\x04");
}

} // namespace

void Workbook::read(const QString& path)
{
    if (!QFileInfo::exists(path))
        throw Error(ErrFileNotFound, QCoreApplication::translate("sheet", "File not found: %1").arg(path));
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (IsVtsFile(path))
        ReadVts(*this, path);
    else if (suffix == QLatin1String("xlsx") || suffix == QLatin1String("xlsm") ||
             (suffix == QLatin1String("xls") && IsXlsxPackageFile(path)))
        ReadXlsx(*this, path);
    else if (suffix == QLatin1String("csv") || suffix == QLatin1String("txt"))
        ReadCsv(*this, path);
    else if (suffix == QLatin1String("xls"))
        ReadXls(*this, path);
    else
        throw Error(ErrFileUnreadable, QStringLiteral("Not a workbook this program can read: %1").arg(path));
    fileName_ = path;
    if (repaint_) {
        Q_EMIT sheetsChanged();
        Q_EMIT refreshNeeded();
    }
}

void Workbook::write(const QString& path, FileFormat format)
{
    switch (format) {
    case FileFormat::Vts: WriteVts(*this, path); break;
    case FileFormat::Xlsx: WriteXlsx(*this, path); break;
    case FileFormat::Csv: WriteCsv(*this, path); break;
    }
    fileName_ = path;
}

} // namespace sheet
