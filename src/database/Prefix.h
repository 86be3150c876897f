// The base prefixes window: three-character prefixes given to the article and
// group bases of the ten database directories (for dated copies, to the newest
// copy of each base), saved in DatePrefix.ini of the user settings folder.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QList>

#include <vector>

class QLabel;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace database {

// One prefix of the table: the prefix, the kind digit (1 article base, 2 and 3
// newest dated copy of directory 9 and 10, 5 group base) and the base, as
// "NN - FILE NAME" in upper case.
struct BasePrefix {
    QString prefix;
    int kind = 0;
    QString file;
};

// DatePrefix.ini in the user settings folder.
QString DatePrefixFilePath();
// Its lines (at most 5001): the prefix from columns 1 to 3, the kind digit of
// column 5, the base from column 6 on. Nothing when the file is missing.
std::vector<BasePrefix> ReadDatePrefixFile();

class Prefix : public QDialog {
    Q_OBJECT

public:
    explicit Prefix(QWidget* parent = nullptr);

    // Columns of the list.
    enum Column { ColPrefix = 0, ColBase = 1, ColDate = 2, ColPath = 3, ColFullName = 4, ColNumericDate = 5 };

    QTreeWidget* ListView1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Command1 = nullptr; // Save
    QPushButton* Command2 = nullptr; // Cancel
    QPushButton* Command3 = nullptr; // Reset
    QTimer* Timer1 = nullptr;
    QList<QIcon> ImageList1;

    void Form_Load();
    void Timer1_Timer();
    void FillBasePrefixList();
    void ListView1_AfterLabelEdit(int& cancel, QString& newString);
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();

    static int RowIcon(const QTreeWidgetItem* item);

private:
    QTreeWidgetItem* AddRow(const QString& prefix, const QString& base, const QString& date, const QString& fullName,
                            int value, int icon);
    void SetButtonsEnabled(bool enabled);
};

} // namespace database
