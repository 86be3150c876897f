// The article bases reached from the minute: the base a line came from, with
// the line's keys to look it up, or the chooser.
#include "estimatewindow/MinuteToolsPart.h"

#include "database/DirectoryFiles.h"
#include "database/Globals.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/PosteSupport.h"
#include "platform/sheet/Workbook.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/WindowSlots.h"
#include "transfer/DatedBases.h"
#include "transfer/OpenDatabaseWindow.h"

#include <array>

namespace estimatewindow {

using startup::G;
using namespace detail;

namespace {

// The line's keys the base's window looks the article up by, in the order of DialogParam3..7.
constexpr std::array<const char*, 5> ArticleKeyFields{"Description", "Reference", "Familly", "UserDefinedField",
                                                      "Supplier"};

std::array<QString*, 5> ArticleKeyParams()
{
    startup::Globals& g = G();
    return {&g.DialogParam3, &g.DialogParam4, &g.DialogParam5, &g.DialogParam6, &g.DialogParam7};
}

} // namespace

QString MinuteToolsPart::ExistingBaseSource(const QString& source)
{
    bool numbered = false;
    const int directory = source.left(2).toInt(&numbered);
    const QString file = source.mid(4).trimmed();
    const QString folder = database::DirectoryPath(directory);
    // A base of the database directories, never a path elsewhere.
    if (!numbered || folder.isEmpty() || file.isEmpty() || file.contains(QLatin1Char('/')) ||
        file.contains(QLatin1Char('\\')))
        return {};
    QString path = folder + file;
    QString found = file;
    if (path.toUpper().contains(QLatin1String("].TRB")))
        found = transfer::FindNewestDatedBase(path, file); // path: the pattern over the family's copies
    if (startup::GetFirstMatchingFile(path).isEmpty())
        return {};
    return database::TwoDigits(directory) + QStringLiteral(" - ") + found;
}

QString MinuteToolsPart::CurrentLineBaseSource()
{
    const sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    const sheet::Range area = sheet.selection().areas.front();
    if (area.row1 != area.row2 || MinuteView().CurrentMinuteLine() < 1 ||
        !MinuteView().SeekMinuteLineOfRow(sheet.activeCell().row))
        return {};
    return ExistingBaseSource(session_.Minute.MinuteRecordset("DatabaseSource").Value().toString().trimmed());
}

bool MinuteToolsPart::DefaultArticleBase(int& directory, QString& fileName) const
{
    constexpr qint16 SingleBaseBit = 0x20;
    directory = session_.Options.PathOneDataBase;
    fileName = session_.Options.NameOneDataBase.trimmed();
    return (session_.Options.EnvirWord & SingleBaseBit) != 0 && !fileName.isEmpty() && directory >= 1 &&
           directory <= 10;
}

bool MinuteToolsPart::ClosesArticleWindowAfterInsert() const
{
    constexpr qint16 CloseArticleManagerBit = 0x8;
    return (session_.Options.EnvirWord & CloseArticleManagerBit) != 0;
}

void MinuteToolsPart::CallTheArticleBase()
{
    for (QString* param : ArticleKeyParams())
        param->clear();
    database::G().DataFileKindFilter = QStringLiteral("ANY");
    int directory = 0;
    QString single;
    const bool singleBase = DefaultArticleBase(directory, single) &&
                            !startup::GetFirstMatchingFile(database::DirectoryPath(directory) + single).isEmpty();
    const QString source = singleBase ? QString() : CurrentLineBaseSource();
    if (source.isEmpty()) {
        // The estimate's single base opens at once; otherwise the user chooses.
        transfer::OpenDatabaseWindow(QString(), false, G().MainWindow);
        window_.GiveFocusTOActiveControl();
        return;
    }
    dao::Recordset& line = session_.Minute.MinuteRecordset;
    Quietly([&] {
        session_.Minute.MCloneRecordset.Seek("=", {line("TaskIndex").Value(), line("LineNumber").Value()});
    });
    const std::array<QString*, 5> params = ArticleKeyParams();
    for (std::size_t k = 0; k < params.size(); ++k)
        *params[k] = line(ArticleKeyFields[k]).Value().toString().trimmed();
    // The chooser proposes the line's base; its window looks the line's article up.
    transfer::OpenDatabaseWindow(source, false, G().MainWindow);
}

} // namespace estimatewindow
