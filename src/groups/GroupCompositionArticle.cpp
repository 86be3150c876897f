// "ID_FromBaseToGroup": the article a composition row names, shown in an
// article window (an open one on its base, else a new one).
#include "database/Globals.h"
#include "groups/GroupComposition.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "transfer/ArticleWindowBase.h"
#include "transfer/DatedBases.h"
#include "transfer/OpenDatabaseWindow.h"

#include <QWidget>

#include <cmath>

namespace groups {

using startup::Text;

namespace {

// The ending that marks a dated base, whose name closes with four characters in brackets. It is
// looked for without regard to case.
const QString DatedTag = QStringLiteral("].TRB");

// The open article window whose base is `prefix` or one of its dated copies.
transfer::ArticleWindowBase* ArticleWindowOn(const QString& prefix)
{
    // The window list and the in-use flags are walked in step, as far as the shorter goes. A slot
    // counts when its flag is set and its window still is an article window, and the first match
    // wins.
    const startup::Globals& g = startup::G();
    for (std::size_t slot = 0; slot < g.ArticleWindows.size() && slot < g.ArticleWindowInUse.size(); ++slot) {
        auto* window = dynamic_cast<transfer::ArticleWindowBase*>(g.ArticleWindows[slot].data());
        if (g.ArticleWindowInUse[slot] && window &&
            window->BasePath().trimmed().startsWith(prefix, Qt::CaseInsensitive))
            return window;
    }
    return nullptr;
}

} // namespace

// The row's texts are left in DialogParam3 to DialogParam7 before the article window is shown, so
// the order of the steps below matters.
void GroupComposition::GoToArticleOfGroupRow()
{
    startup::Globals& g = startup::G();
    // Cleared before the checks, so that a refused row does not leave the fields of an earlier
    // article behind.
    for (QString* param : {&g.DialogParam3, &g.DialogParam4, &g.DialogParam5, &g.DialogParam6, &g.DialogParam7})
        param->clear();
    const sheet::Sheet& rows = Rows();
    const int row = F1BookGROUP1->Row();
    const auto warn = [this](int text, int title) {
        ui::MsgBox(Text(text), ui::vbExclamation, Text(title));
        F1BookGROUP1->setFocus();
    };
    // On an empty composition LastCompositionRow gives the row before firstRow(), so this test
    // refuses whatever row is current.
    if (shownGroupIndex_ <= 0 || !OnRowsSheet() || row < layout_.firstRow() ||
        row > LastCompositionRow(rows, layout_)) {
        warn(4072, 4628);
        return;
    }
    QString file = rows.text(row, BaseFileCol).trimmed();
    const sheet::Value number = rows.value(row, DirectoryCol);
    const int directory = number.isNumber() ? int(std::lround(number.asNumber())) : 0;
    // A virtual row holds directory 0 and is refused here, as is a cell that is not a number. The
    // check also keeps the index into DatabaseDirectories within 1 to 10.
    if (directory < 1 || directory > 10 || file.isEmpty()) {
        warn(3780, 4974);
        return;
    }
    const QString folder = g.DatabaseDirectories[std::size_t(directory)].trimmed();
    QString pattern = folder + file;
    const bool dated = file.contains(DatedTag, Qt::CaseInsensitive);
    if (dated) {
        const qsizetype bracket = pattern.indexOf(DatedTag, 0, Qt::CaseInsensitive);
        pattern = pattern.left(std::max<qsizetype>(0, bracket - 4)) + QStringLiteral("????].TRB");
    }
    if (startup::GetFirstMatchingFile(pattern).isEmpty()) {
        warn(3779, 1224);
        return;
    }
    if (dated) {
        QString path = folder + file;
        file = transfer::FindNewestDatedBase(path, file);
    }
    g.DialogParam3 = rows.text(row, DescriptionCol);
    g.DialogParam4 = rows.text(row, ReferenceCol);
    g.DialogParam5 = rows.text(row, FamilyCol);
    g.DialogParam6 = rows.text(row, UserFieldCol);
    g.DialogParam7 = rows.text(row, SupplierCol);
    // Any dated copy of the base will do.
    const QString name = rows.text(row, BaseFileCol).trimmed();
    // Read again from the row, since `file` may now name another copy. Cutting after "[" lets
    // "Stone[" find an open window on whichever copy it shows.
    const qsizetype open = name.indexOf(QLatin1Char('['));
    // Set before either way of showing the article and cleared at the end, so that the mark does
    // not outlive this command.
    g.DialogParam9 = QStringLiteral("FORRETRIEVING");
    if (transfer::ArticleWindowBase* window = ArticleWindowOn(folder + (open >= 0 ? name.left(open + 1) : name))) {
        window->MatchTheArticle();
        if (auto* widget = dynamic_cast<QWidget*>(window)) {
            widget->raise();
            widget->activateWindow();
        }
    } else {
        database::G().DataFileKindFilter = QStringLiteral("TRB");
        // The entry is the directory in two digits and the file name: directory 3 gives "03 -
        // Stone[0001].TRB".
        transfer::OpenDatabaseWindow(QStringLiteral("%1 - ").arg(directory, 2, 10, QLatin1Char('0')) + file, true,
                                     F1BookGROUP1->window());
    }
    g.DialogParam9.clear();
}

} // namespace groups
