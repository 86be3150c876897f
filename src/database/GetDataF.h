// The data-file chooser: picks an article, virtual or group base or a supplier
// configuration in one of the ten database directories, and creates, deletes
// and renames the bases of the current directory.
//
// Hand-over (database::G()): DataFileKindFilter ("ANY", "TRB", "XDB", "VDB",
// "GRP", "CNF"), DialogParam8 (two-digit directory, " - ", file to preselect)
// and DialogParam13 ("LOCK" disables New and Rights) in; startup's
// DialogReply (file name), DialogParam1 (its directory, with separator) and
// DialogParam2 (directory number in two digits) out, empty when no choice.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QList>

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace database {

// Writes the name, trimmed and upper-cased, into DatabaseName of the first
// record of Header of the file in database directory 9; beeps on failure.
void WriteBaseHeaderName(const QString& fileName);

// The chooser shown in its locked mode (no New, no Rights) for bases of `kind`
// ("GRP", "TRB"...). True when a base was chosen: DialogReply, DialogParam1 and
// DialogParam2 then hold it.
bool ChooseLockedDataFile(QWidget* parent, const QString& kind);

class GetDataF : public QDialog {
    Q_OBJECT

public:
    explicit GetDataF(QWidget* parent = nullptr);
    ~GetDataF() override;

    // Columns of the list.
    enum Column { ColName = 0, ColDate = 1, ColFile = 2, ColLastUse = 3 };
    // Row icons.
    enum Icon {
        IconArticles = 1,
        IconDated9 = 2,
        IconDated10 = 3,
        IconVirtual = 4,
        IconGroups = 5,
        IconConfiguration = 6,
        IconUpdatedArticles = 7
    };
    // A row's icon number.
    static int RowIcon(const QTreeWidgetItem* item);

    // Controls.
    QTreeWidget* ListView1 = nullptr;
    QPushButton* ButtonOpen = nullptr;
    QPushButton* ButtonDirectories = nullptr;
    QPushButton* ButtonDelete = nullptr;
    QPushButton* ButtonRights = nullptr;
    QPushButton* ButtonNew = nullptr;
    QPushButton* ButtonInformation = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QComboBox* KindList = nullptr;
    QPushButton* KindButton = nullptr;
    QToolButton* ArrowPrevious = nullptr;
    QToolButton* ArrowNext = nullptr;
    QLabel* DirectoryLabel = nullptr;
    QLabel* DirectoryIcon = nullptr;
    QLabel* DirectoryKindLabel = nullptr;
    QTimer* Timer1 = nullptr;
    QList<QIcon> ImageList1;

    // Handlers.
    void Form_Load();
    void Timer1_Timer();
    void ButtonOpen_Click();
    void ButtonDirectories_Click();
    void ButtonDelete_Click();
    void ButtonRights_Click();
    void ButtonNew_Click();
    void ButtonInformation_Click();
    void ButtonCancel_Click();
    void KindList_Click();
    void KindButton_Click();
    void ArrowPrevious_Click();
    void ArrowNext_Click();
    void ListView1_DblClick();
    void ListView1_KeyDown(int keyCode, int shift);
    void ListView1_BeforeLabelEdit(int& cancel);
    void ListView1_AfterLabelEdit(int& cancel, QString& newString);

    // The refresh after a change of the directory's files, and the list itself.
    void RefreshDataFileList();
    void FillDataFileList();
    void StepDatabaseDirectory(bool next);
    // New: the kind dialog, the rights, the creator.
    void CreateDataFileFromChooser();
    // Delete of one file (normal mode).
    void DeleteDataFiles(const QString& path);

    QString Kind() const { return kind_; }
    bool ByLastUse() const { return byLastUse_; }
    bool CleanUpMode() const { return cleanUpMode_; }
    // The directory path last proved usable.
    QString DirectoryPathUsed() const { return directoryPath_; }
    QTreeWidgetItem* SelectedRow() const;

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyKindCaptions();
    void ApplyKindChoice(const QString& text);
    void SetKind(const QString& kind, bool byLastUse, const QString& caption);
    void ShowDirectory();
    void EnableButtons();
    void SelectRow(QTreeWidgetItem* item);
    void EnterCleanUpMode();
    void DeleteInCleanUpMode();
    void LeaveCleanUpMode();
    void SetNavigationEnabled(bool enabled);
    void RememberPlace();
    void RenameDatedCopy(QTreeWidgetItem* item);
    QTreeWidgetItem* AddRow(const QString& text, const QString& date, const QString& file, int icon);

    QString kind_ = QStringLiteral("ANY");
    bool byLastUse_ = false;
    bool cleanUpMode_ = false;
    bool arrowsBlocked_ = false;
    QString directoryPath_;
    QString preselectedName_;
    QString editOldName_;
    QTreeWidgetItem* editRow_ = nullptr;
};

} // namespace database
