// The export of an article window's articles to a workbook: the whole base,
// the articles of the window's filter or its selection, filled into the
// export template, saved in the temporary folder and opened in the office
// program. The article window in slot DialogValue10 shows it modally.
#pragma once

#include <QDialog>

#include <array>
#include <vector>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace dao {
class Recordset;
}

namespace sheet {
class SheetView;
class Workbook;
} // namespace sheet

namespace excel {

class ArticleExportWindow;
struct ArticleExportKind;

// The export template in the program folder, and the workbook written in the temporary folder.
inline const QString ArticlesTemplateName = QStringLiteral("TRArticles Form.xlsx");
inline const QString ArticlesWorkbookName = QStringLiteral("XLHeadSh.xlsx");

class ExportArticlesXL : public QDialog {
    Q_OBJECT

public:
    explicit ExportArticlesXL(QWidget* owner = nullptr);

    // Controls.
    std::array<QRadioButton*, 3> Option1{}; // whole base, current filter, selection
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QFrame* Frame1 = nullptr; // with Label3: exports
    QLabel* Label3 = nullptr;
    QFrame* Frame2 = nullptr; // with Label4: closes
    QLabel* Label4 = nullptr;
    QPushButton* Command2 = nullptr; // default button, out of sight: Enter exports
    QPushButton* Command1 = nullptr; // cancel button, out of sight: Escape closes
    QProgressBar* ProgressBar1 = nullptr;
    sheet::Workbook* ExportBook = nullptr;
    sheet::SheetView* F1Book1 = nullptr; // hidden: the workbook being filled

    void Command1_Click();
    void Command2_Click();

    // The export of the chosen articles; closes the dialog once it has exported.
    void ExportArticlesToExcel();
    void DisableExportControls();
    void EnableExportControls();
    // Saves the filled workbook in the temporary folder and starts the office program on it.
    void SaveAndOpenExportWorkbook();

    // Refused while an export runs (the close box and Escape come here too).
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Exporting() const;
    void BeginExport();
    // The options, frames, labels and buttons an export disables.
    std::vector<QWidget*> ExportControls() const;
    void FinishExport();
    // Each leaves the dialog as it was and answers false when it refuses or the user declines.
    bool ExportSelection(const ArticleExportWindow& window);
    bool ExportFilter(const ArticleExportWindow& window);
    bool ExportWholeBase(const ArticleExportWindow& window);
    // Rows of `records` from the first, at most `count`; the progress shown with `showProgress`.
    void WriteArticleRows(dao::Recordset& records, int count, const ArticleExportKind& kind, bool showProgress);
    void SetProgress(int value);

    int keptOption_ = 0;
};

} // namespace excel
