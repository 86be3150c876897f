// The find dialog of the estimate's sheets, its cell-by-cell search, and the environment's
// find-and-replace dialog.
#pragma once

#include "platform/sheet/Find.h"
#include "platform/sheet/References.h"

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace sheet {
class Sheet;
class SheetView;
} // namespace sheet

namespace sheetcommands {

// What a search looks for, and how.
struct SheetSearch {
    QString text;
    bool byColumns = true;  // down each column, else along each row
    bool inNumbers = false; // number cells, the text read with the local decimal separator; else text cells
    bool matchCase = false;
    bool entireCell = false;
    bool estimateBook = false; // by columns from column 9 or before, the search stays in columns 1 to 9
};

enum class SearchEnd { Found, NotFound, Stopped, EmptySheet };

struct SearchResult {
    SearchEnd end = SearchEnd::NotFound;
    sheet::CellRef cell;
};

// Walks `s` once from the cell after `from` in the search order, wrapping round, skipping hidden
// rows and columns, until a cell matches; `from` itself is never tested. `stopRequested` is asked
// once for each row or column entered.
SearchResult SearchSheet(const sheet::Sheet& s, const SheetSearch& search, sheet::CellRef from,
                         const std::function<bool()>& stopRequested = {});

// The cell found made current, the view scrolled to it when it is not wholly shown.
void ShowFoundCell(sheet::SheetView& view, sheet::CellRef cell);

// The text of the last search started with the find button, for as long as the program runs.
QString& LastFindText();

// Finds a text or a number in the sheet a view shows, from its active cell on: the cell found
// becomes current and the dialog closes; after a fruitless pass it stays open.
class FindDlg : public QDialog {
public:
    // `estimateBook`: the view shows the estimate workbook. `runningRecall` is set while a search runs.
    FindDlg(sheet::SheetView& target, bool estimateBook, bool& runningRecall, QWidget* parent = nullptr);

    QLineEdit* FindText;
    QLabel* Label2;
    QComboBox* SearchCombo; // 0 row by row, 1 column by column
    QLabel* Label3;
    QComboBox* LookCombo; // 0 text cells, 1 number cells
    QCheckBox* MatchCase;
    QCheckBox* EntireCell;
    QPushButton* FindButton;
    QPushButton* CloseButton;
    QPushButton* Command1; // stop, while a search runs
    QLabel* Label1;        // shown while a search runs
    // Told what each search looks for before it runs.
    std::function<void(const SheetSearch&)> SearchStarting;

    // Keeps the text in LastFindText, then searches.
    void FindButton_Click();
    // Searches with what the dialog shows.
    void Search();
    // The active cell put back where it was when the dialog opened, then closed; while a search
    // runs, the search stopped.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SheetSearch search() const;
    void showSearching(bool searching);

    sheet::SheetView& target_;
    bool estimateBook_;
    bool& runningRecall_;
    sheet::CellRef opened_;
    bool stop_ = false;
    bool searching_ = false;
};

// Finds a text in the cells of a sheet from its active cell on, one cell per click, and
// replaces it in the active cell or in every cell. The sheet's protection holds: locked
// cells of a protected sheet are left as they are.
class FindReplace : public QDialog {
public:
    explicit FindReplace(sheet::Sheet& s, QWidget* parent = nullptr);

    QLineEdit* Text1;      // the text looked for
    QLineEdit* Text2;      // the replacement
    QCheckBox* Check1;     // match case
    QCheckBox* Check2;     // whole cell
    QPushButton* Command1; // find next
    QPushButton* Command2; // close
    QPushButton* Command3; // replace
    QPushButton* Command4; // replace all

    // Selects the next cell holding the text; false when none does.
    bool Command1_Click();
    // Replaces in the active cell when it holds the text, then finds the next one.
    void Command3_Click();
    // Replaces in every cell and tells how many changed.
    void Command4_Click();
    // How many cells the dialog changed.
    int replacedCells() const { return replaced_; }

private:
    sheet::FindOptions options() const;
    sheet::Sheet& sheet_;
    int replaced_ = 0;
};

} // namespace sheetcommands
