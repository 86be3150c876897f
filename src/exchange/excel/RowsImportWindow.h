// The window that shows a workbook or delimited file above a mapping row of
// minute-field labels, lets the user choose the rows and hands them to the
// minute; and the small list of the labels one column may take.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <array>
#include <optional>

class QListWidget;
class QPushButton;

namespace sheet {
class Sheet;
class SheetView;
class Workbook;
} // namespace sheet

namespace transfer {
class ExcelRowsMinute;
}

namespace excel {

// True while the rows import window is open.
bool& ExcelImportWindowOpen();

// XLColsOrder.TMP of the settings folder: the mapping row's label of columns 1 to 256.
QString ColumnsOrderPath();
// The saved mapping row; none when the file is missing or shorter than 256 lines.
std::optional<QStringList> ReadColumnsOrder();

// The labels of a heading row whose every non-empty cell names a known label or its
// bracketed part: the label matched by each cell, column by column; none otherwise.
std::optional<QStringList> RecogniseHeadings(const QStringList& cells, const QStringList& known);

class GetXLArticles : public QWidget {
public:
    // `lastFile` keeps the file imported last; `minute` receives the rows.
    GetXLArticles(QString& lastFile, transfer::ExcelRowsMinute& minute, QWidget* parent = nullptr);
    ~GetXLArticles() override;

    sheet::SheetView* F1Book1 = nullptr;
    QPushButton* Command1 = nullptr; // import
    QPushButton* Command2 = nullptr; // close
    QPushButton* Command3 = nullptr; // the field of the active column
    QTimer Timer1{this};             // loads the file once the window shows

    void Timer1_Timer();
    void Command1_Click();
    void Command3_Click();
    void F1Book1_SelChange();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool ReadImportFile(const QString& path);
    // Closes the window whatever the state of its buttons.
    void Unload();
    // Prepares the current sheet once; true when its own heading row named the fields.
    bool PrepareSheet();
    void WriteMappingRow(sheet::Sheet& sheet, const QStringList& labels);
    void SelectDataRows(sheet::Sheet& sheet);
    void SetWholeRows(bool on);
    void EnableButtons(bool enabled);
    void ShowSheet();
    void MappingKeyDown(int& keyCode);
    void WriteColumnsOrder() const;

    QString& lastFile_;
    transfer::ExcelRowsMinute& minute_;
    sheet::Workbook* book_ = nullptr;
    int preparedSheet_ = 0;
    std::array<bool, 257> prepared_{};
    bool wholeRows_ = false;
    bool inSelChange_ = false;
    bool unloading_ = false;
};

// The labels the mapping row may take; OK writes the chosen one into the active column
// of the import sheet, taking it from any other column.
class FieldsList : public QDialog {
public:
    FieldsList(sheet::Sheet& importSheet, const QStringList& labels, QWidget* parent = nullptr);

    QListWidget* List1 = nullptr;
    QPushButton* Command1 = nullptr; // OK
    QPushButton* Command2 = nullptr; // cancel

    void Command1_Click();

private:
    sheet::Sheet& importSheet_;
};

} // namespace excel
