// The summary-column dialog of the bordereau: the code of the column (one of twelve
// options) and the kinds it totals. In: DialogParam1 and DialogParam2, the column's
// row-1 and row-2 texts. Out: DialogReply "OK" with the new texts in DialogParam1 and
// DialogParam2, or DialogReply empty when nothing is to change.
#pragma once

#include "estimate/sheet/SpecialColumns.h"

#include <QDialog>

#include <array>

class QListWidget;
class QPushButton;
class QRadioButton;

namespace sheetcommands {

class ScriptInHeader : public QDialog {
public:
    explicit ScriptInHeader(const KindNameLists& names, QWidget* parent = nullptr);

    std::array<QRadioButton*, SummaryColumnKindCount> Option1{}; // option k: SummaryColumnKinds[k]
    QListWidget* List1;                                          // kinds offered
    QListWidget* List2;                                          // kinds picked
    QPushButton* Command5;                                       // ">>"
    QPushButton* Command6;                                       // "<<"
    QPushButton* Command1;                                       // applies
    QPushButton* Command3;                                       // cancels

    void Option1_Click(int index);
    void Command1_Click();

private:
    void Form_Load();
    // The option and kinds of an existing summary column; false when they cannot be shown.
    bool ShowStoredColumn(const QString& code, const QString& kinds);
    static void MoveSelectedEntries(QListWidget& from, QListWidget& to);

    const KindNameLists& names_;
};

} // namespace sheetcommands
