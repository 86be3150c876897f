// An estimate of a few tasks opened priced, and the typing of the task sheet and the
// bordereau as a user types.
#pragma once

#include "PosteFixture.h"

#include "estimate/bordereau/Columns.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "startup/LanguageTable.h"
#include "startup/ViewState.h"

#include <QLineEdit>
#include <QTest>
#include <QTreeWidgetItemIterator>

namespace estimatewindow::test {

class PricedTaskSheetTest : public PosteFixture {
protected:
    // `tree` opened and priced in consultation mode, the selling prices at 20 % margin.
    Poste& openPriced(const std::vector<tasks::test::TaskSpec>& tree)
    {
        Poste& w = open(tree);
        w.Options.PVMode = 0;
        w.PriceState.CoeffMajor = 20;
        w.Options.ForcedPriceHasToBeCompensated = false;
        w.Options.RoundedQtyInBordereau = 0; // two decimals
        startup::SetGlobalPVIsWrong(w, false);
        tool("ID_Mode").setText(startup::Text(1613));
        w.Prices().MnuCalcItem_Click(3);
        return w;
    }
    sheet::Sheet& sheetOf(int number) { return window_->EstimateBook().sheet(number); }
    int bordereauRow(int taskRow) { return int(sheetOf(1).number(taskRow, bordereau::columns::ColL)); }
    // The view of the estimate workbook on a cell of sheet 1 or 2, as the user clicks it.
    sheet::SheetView* selectCell(int sheetNumber, int row, int col)
    {
        window_->EstimateBook().setCurrentSheet(sheetNumber);
        sheet::SheetView* view = window_->F1Book1(0);
        view->setRow(row);
        view->setCol(col);
        return view;
    }
    // Types `text` into a cell of sheet 1 or 2 the way a user does; false when the edit is refused.
    bool type(int sheetNumber, int row, int col, const QString& text)
    {
        sheet::SheetView* view = selectCell(sheetNumber, row, col);
        return view->beginEdit(true) && finishTyping(*view, text);
    }
    // The text of an edit under way entered.
    bool finishTyping(sheet::SheetView& view, const QString& text)
    {
        view.cellEditor()->setText(text);
        view.finishEdit();
        EXPECT_FALSE(view.isEditing());
        window_->EstimateBook().recalc();
        return true;
    }
    QVariant field(const QString& key, const char* name)
    {
        dao::Recordset r = window_->WPRObject.OpenRecordset(
            QStringLiteral("SELECT %1 FROM WordProc WHERE WPRIndex = ?").arg(QLatin1String(name)), {key},
            dao::dbOpenSnapshot);
        return r.EOF_() ? QVariant() : r(0).Value();
    }
    bool isNull(const QString& key, const char* name)
    {
        const QVariant v = field(key, name);
        return !v.isValid() || v.isNull();
    }
    double shown(int row, int col)
    {
        window_->EstimateBook().recalc();
        return sheetOf(1).number(row, col);
    }
    QString nodeText(const QString& nodeKey)
    {
        for (QTreeWidgetItemIterator it(window_->Catalog()); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == nodeKey)
                return (*it)->text(0);
        return {};
    }
    // The same edit started from the keyboard, by a key typed into the cell.
    bool typeByKey(int sheetNumber, int row, int col, const QString& text)
    {
        sheet::SheetView* view = selectCell(sheetNumber, row, col);
        QTest::keyClick(view, Qt::Key_1);
        return view->isEditing() && finishTyping(*view, text);
    }
    void waitForRepricing()
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window_->Prices().Timer15.isActive(); }));
    }
};

} // namespace estimatewindow::test
