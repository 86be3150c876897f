// The Word document of an article: a private copy opened in the office
// program, stored back into the article it came from when it changed, removed.
#include "articles/ListArtMatrix.h"

#include "database/FieldFiles.h"
#include "exchange/word/WordDocument.h"
#include "platform/shell/FileHash.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/TextFiles.h"
#include "transfer/ArticleWorkbook.h"

#include <QApplication>
#include <QFileInfo>
#include <QTime>

namespace articles {

using startup::Text;

namespace {

constexpr char DocumentTemplate[] = "TRArtDocument.DOT";
constexpr int StoredDocumentFrom = 10; // characters of DataTextString from which a document is stored
constexpr int DocumentStillOpenText = 9253, TemplateMissingText = 9254;

} // namespace

// TempFolder + "TRMsWord " + the base's name with its dot + seconds since midnight on eight digits.
QString ListArtMatrix::ArticleDocumentWorkFile() const
{
    const QString base = startup::GetFileNamePart(ZeFullBaseName);
    const int seconds = (QTime::currentTime().msecsSinceStartOfDay() + 500) / 1000;
    return startup::G().TempFolder + QStringLiteral("TRMsWord ") + base.left(base.size() - 3) +
           QStringLiteral("%1.doc").arg(seconds, 8, 10, QLatin1Char('0'));
}

// "ID_Text": the current article's document, or a new one from the template, in the office program.
void ListArtMatrix::EditArticleDocument()
{
    if (!PositionRecordset()) {
        QApplication::beep();
        return;
    }
    StoreArticleDocument();
    // The office program would later save the other article's document over this one's copy.
    if (!ArticleWordFile.isEmpty()) {
        ui::MsgBox(Text(DocumentStillOpenText), ui::vbExclamation);
        return;
    }
    if (!PositionRecordset() || OfferRebuildOfOlderLayout())
        return;
    const ui::BusyCursor busy;
    const QString path = ArticleDocumentWorkFile();
    if (startup::DeleteFileIfExists(path, false))
        return;
    const dao::Recordset records = list_.recordset();
    QByteArray stored;
    dao::ErrorNumberOf([&] { stored = records.Fields(QStringLiteral("DataTextString")).Value().toByteArray(); });
    if (stored.size() >= StoredDocumentFrom) {
        if (transfer::DumpArticleFile(records, QStringLiteral("DataTextString"), QFileInfo(path).fileName(), 3471)
                .name.isEmpty())
            return;
    } else {
        const QString source = startup::G().ProgramFolder + QLatin1String(DocumentTemplate);
        if (!QFileInfo::exists(source) || !startup::CopyFileReplacing(source, path)) {
            ui::MsgBox(Text(TemplateMissingText) + QLatin1Char(' ') + source, ui::vbCritical);
            return;
        }
    }
    ArticleWordFile = path;
    ArticleWordFileTime = QFileInfo(path).lastModified();
    ArticleWordHash = shell::FileContentHash(path);
    ArticleWordBookmark = records.Bookmark();
    word::StartWordOn(path);
}

// In edit mode a changed copy goes back into the article it was opened for; then the copy is closed.
void ListArtMatrix::StoreArticleDocument()
{
    if (SharedModeEdit != EditMode || ArticleWordFile.isEmpty())
        return CloseArticleDocument();
    const QFileInfo file(ArticleWordFile);
    const QByteArray hash = shell::FileContentHash(ArticleWordFile);
    if (file.exists() && file.lastModified() != ArticleWordFileTime && hash != ArticleWordHash) {
        dao::Recordset records = list_.recordset();
        if (dao::ErrorNumberOf([&] { records.setBookmark(ArticleWordBookmark); }) == 0) {
            const QString archive = startup::G().TempFolder + QStringLiteral("zipmytemp.ztr");
            QString failure = transfer::ZipArticleFile(ArticleWordFile, archive);
            dao::Error error(0, QString());
            if (failure.isEmpty() &&
                dao::ErrorNumberOf(
                    [&] {
                        records.Edit();
                        failure = database::StoreFileInField(records.Fields(QStringLiteral("DataTextString")), archive);
                        failure.isEmpty() ? records.Update() : records.CancelUpdate();
                    },
                    &error) != 0) {
                dao::ErrorNumberOf([&] { records.CancelUpdate(); });
                failure = error.Description();
            }
            if (!failure.isEmpty()) {
                // The copy stays open: the next attempt can store it.
                ui::MsgBox(Text(2522) + QStringLiteral("\r\r") + failure, ui::vbCritical, Text(2506));
                return;
            }
            ArticleWordFileTime = file.lastModified();
            ArticleWordHash = hash;
        }
    }
    CloseArticleDocument();
}

// The copy forgotten and deleted, unless the office program still holds it (it then stays open).
void ListArtMatrix::CloseArticleDocument()
{
    if (ArticleWordFile.isEmpty() ||
        (QFileInfo::exists(ArticleWordFile) && word::IsOpenInOfficeProgram(ArticleWordFile)))
        return;
    QFile::remove(ArticleWordFile);
    ArticleWordFile.clear();
    ArticleWordBookmark.clear();
    ArticleWordFileTime = {};
    ArticleWordHash.clear();
}

} // namespace articles
