// The scribe file review window: the scribe exchange file shown as a protected
// sheet whose blocks of rows the user marks as minute lines (not tasks) or takes back,
// saved as a reviewed workbook (.QSB) beside the file. Modal; the file's path
// comes in DialogReply, the answer goes out in DialogReply and DialogParam6.
#pragma once

#include <QDialog>
#include <QString>

class QPushButton;
class QTimer;

namespace sheet {
class SheetView;
}

namespace scribe {

// The answer of a review or an import that did nothing.
inline const QString ScribeCanceled = QStringLiteral("CANCELED");

// The reviewed workbook beside a scribe file: its last four characters become ".QSB".
QString ReviewedWorkbookPath(const QString& scribeFile);

class DisplayScribe : public QDialog {
    Q_OBJECT

public:
    explicit DisplayScribe(QWidget* parent = nullptr);

    sheet::SheetView* F1Book1 = nullptr;
    QPushButton* Command1 = nullptr; // exclude everything
    QPushButton* Command2 = nullptr; // include everything
    QPushButton* Command3 = nullptr; // exclude the current block
    QPushButton* Command4 = nullptr; // include the current block
    QPushButton* Command5 = nullptr; // OK
    QPushButton* Command6 = nullptr; // cancel
    QTimer* Timer1 = nullptr;

    void Form_Load();
    void Timer1_Timer();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void Command6_Click();

    // Any close while DialogParam6 still reads "CANCELED" answers "CANCELED".
    void done(int result) override;

private:
    bool ReloadReviewedWorkbook(const QString& reviewed);
    void LoadScribeFile(const QString& path);
    void ShowCaption(const QString& path);
    void StructurePass(bool exclude);
    void BlockCommand(bool exclude);
    // Message 1113 once per opening.
    void WarnOnce();
    void CloseAsCanceled();

    bool exclusionWarningShown_ = false;
};

} // namespace scribe
