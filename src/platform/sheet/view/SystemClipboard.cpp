#include "platform/sheet/view/SystemClipboard.h"

#include "platform/sheet/files/FileAccess.h"
#include "platform/sheet/files/Files.h"
#include "platform/sheet/Workbook.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QTemporaryDir>

#include <functional>

namespace sheet {

namespace {

// The content we last put on the system clipboard (the clipboard owns it).
QPointer<QMimeData>& PublishedMime()
{
    static QPointer<QMimeData> mime;
    return mime;
}

QClipboard* SystemClipboardIfAny()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

// Reads a workbook from bytes through one of the file readers.
bool ReadWorkbookBytes(Workbook& workbook, const QByteArray& bytes, const QString& fileName,
                       const std::function<void(Workbook&, const QString&)>& reader)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return false;
    QFile file(dir.filePath(fileName));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    try {
        reader(workbook, file.fileName());
    } catch (const Error&) {
        return false;
    }
    return true;
}

} // namespace

QMimeData* RangeToMime(const Sheet& sheet, const Range& copied)
{
    // whole rows and columns: up to the used part
    Range range = copied.normalized();
    range.row2 = std::min(range.row2, std::max(range.row1, sheet.lastRow()));
    range.col2 = std::min(range.col2, std::max(range.col1, sheet.lastCol()));
    auto* mime = new QMimeData;
    // the copied cells at their own places, on a sheet of the same name, the range selected
    Workbook cells;
    VtsAccess::BeginLoad(cells);
    cells.renameSheet(1, sheet.name());
    Sheet& copy = cells.sheet(1);
    // formula texts as they stand: those naming other sheets cannot compile here
    for (const ClipCell& c : CopyRange(sheet, range).cells)
        VtsAccess::SetCell(copy, range.row1 + c.row, range.col1 + c.col, c.value, c.formula,
                           cells.formats().intern(c.format));
    VtsAccess::SelectionOf(copy) = Selection{{range}, {range.row1, range.col1}};
    VtsAccess::EndLoad(cells, false);
    QTemporaryDir dir;
    if (dir.isValid()) {
        const QString path = dir.filePath(QStringLiteral("cells.vts"));
        try {
            cells.write(path);
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                mime->setData(QString::fromLatin1(CellsMimeType), file.readAll());
        } catch (const Error&) {
            // the text alone then
        }
    }
    mime->setText(DelimitedText(sheet, range, QLatin1Char('\t')));
    return mime;
}

ClipData RangeFromMime(const QMimeData& mime, const Workbook& destination)
{
    Workbook cells;
    cells.setFormatSettings(destination.formatSettings());
    if (mime.hasFormat(QString::fromLatin1(CellsMimeType)) &&
        ReadWorkbookBytes(cells, mime.data(QString::fromLatin1(CellsMimeType)), QStringLiteral("cells.vts"), ReadVts)) {
        const Sheet& sheet = cells.sheet(1);
        return CopyRange(sheet, sheet.selection().areas.front());
    }
    QString text = mime.text();
    if (text.isEmpty())
        return {};
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(text.endsWith(QLatin1String("\r\n")) ? 2 : 1);
    // tab-separated texts read as the user types them
    Workbook typed;
    typed.setFormatSettings(destination.formatSettings());
    const auto readTabs = [](Workbook& wb, const QString& path) { ReadCsv(wb, path, QLatin1Char('\t')); };
    if (!ReadWorkbookBytes(typed, text.toUtf8(), QStringLiteral("cells.txt"), readTabs))
        return {};
    const Sheet& sheet = typed.sheet(1);
    const int rows = std::max(1, int(text.count(QLatin1Char('\n'))) + 1);
    const int cols = std::max(1, sheet.lastCol());
    return CopyRange(sheet, Range{1, 1, std::max(rows, sheet.lastRow()), cols});
}

void PublishToSystemClipboard(const Sheet& sheet, const Range& range)
{
    if (QClipboard* clipboard = SystemClipboardIfAny()) {
        QMimeData* mime = RangeToMime(sheet, range);
        clipboard->setMimeData(mime);
        PublishedMime() = mime;
    }
}

void TakeSystemClipboard(const Workbook& destination)
{
    QClipboard* clipboard = SystemClipboardIfAny();
    const QMimeData* mime = clipboard ? clipboard->mimeData() : nullptr;
    if (!mime || mime == PublishedMime().data())
        return;
    // taken once: what a later cut and paste empties stays empty
    PublishedMime() = const_cast<QMimeData*>(mime);
    if (ClipData data = RangeFromMime(*mime, destination); !data.isEmpty())
        ReplaceClipboard(std::move(data));
}

} // namespace sheet
