// The kind dialog of the chooser's New: which kind of data file to create, and
// whether the new article base gets its reference-matching table.
// Out: DialogParam6 the kind's text (empty on Cancel), DialogParam7 "TREE",
// DialogParam8 "REFER".
#pragma once

#include "database/ArticleDatabase.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QListWidget;
class QPushButton;

namespace database {

// The switches of the article kinds by their texts: 1893 plain, 1892 forced
// price, 1894 virtual, 7251 and 7253 web bases (discount-code header, 7253
// extended), 7252 extended.
ArticleDatabaseSwitches ArticleKindSwitches(int kindText);

class AnyDatafile : public QDialog {
    Q_OBJECT

public:
    // Centred over `chooser`.
    explicit AnyDatafile(QWidget* chooser = nullptr);

    // The kinds, in list order, by their texts.
    static const std::vector<int>& KindTexts();

    QListWidget* List1 = nullptr;
    QCheckBox* Check1 = nullptr; // reference matching
    QCheckBox* Check2 = nullptr; // hidden
    QPushButton* Command1 = nullptr; // OK
    QPushButton* Command2 = nullptr; // Cancel

    void Form_Load();
    void List1_Click();
    void Command1_Click();
    void Command2_Click();
};

} // namespace database
