// The request window: a request typed with the help of three pick lists, its
// target (a position of the estimate, or article bases), its run with one
// counter per statement, and the request files (.REQ) that keep it.
#pragma once

#include "requests/RequestExecution.h"
#include "requests/RequestLanguage.h"

#include "platform/dao/Dao.h"
#include "platform/ui/Ui.h"

#include <QDialog>
#include <QString>

#include <array>
#include <functional>
#include <vector>

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace requests {

// Program-wide state of the automatic modifications.
struct Globals {
    // Set when a request has changed records; the estimate then recalculates every task.
    bool AutoModificationApplied = false;
};
Globals& G();

// What the request window asks of the estimate it works on.
class RequestHost {
public:
    virtual ~RequestHost() = default;
    virtual dao::Workspace& EstimateWorkspace() = 0;
    virtual dao::Database EstimateDatabase() = 0;
    // The shown user columns 36..95, in column order.
    virtual std::vector<UserColumn> UserColumns() = 0;
    virtual bool GroupChangeIsLocked() = 0;
    // The estimate's code of a currency number.
    virtual QString CurrencyCode(int currency) = 0;
    // The task's tree path without codes, from its screen position.
    virtual QString TaskPath(int position) = 0;
    // A changed estimate: save needed, selling prices wrong.
    virtual void MarkChanged() = 0;
    // The price update of the estimate's lines from their bases.
    virtual void UpdatePricesFromBases() = 0;
    // After a run: the minute shown is recalculated.
    virtual void AfterRun() = 0;
    // Whether a run keeps its lines as they were for the estimate's undo (the
    // minute view's undo point covers a run by itself), and a committed run's lines.
    virtual bool KeepsLinesForUndo() = 0;
    virtual void KeepForUndo(LinesBefore lines) = 0;
    // The estimate's last request file.
    virtual QString& SharedREQFile() = 0;
    // A new article base through the data-file creation dialog: its directory
    // number and file name, and whether the lines are to point to it; false when cancelled.
    virtual bool PromptNewBase(int& directory, QString& fileName, bool& markLines) = 0;
    virtual void RunModal(QDialog& dialog) = 0;
};

class ModifAuto : public QDialog {
public:
    // Reads DialogValue8 (-1: estimate lines), DialogValue9 (-1: extraction),
    // DialogParam3 to DialogParam5 (request text, target task key, target text)
    // DialogValue1 (22: the base window's user holds the rights "RWEP").
    // `host` is null for article bases, opened on the calling window's base `baseFile`.
    ModifAuto(RequestHost* host, QWidget* parent = nullptr, const QString& baseFile = {});

    QLineEdit* Text1 = nullptr;
    std::array<QPushButton*, 9> Button{};
    QFrame* SSFrame1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPlainTextEdit* Text2 = nullptr;
    QListWidget* ConditionsList = nullptr;
    QListWidget* FieldsList = nullptr;
    QListWidget* VerbsList = nullptr;
    std::array<QPushButton*, 6> Opers{};
    QFrame* SSFrame3 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* CommonTask = nullptr;
    std::array<QLabel*, MaxCountedStatements> Label4{};
    QPushButton* Command1 = nullptr;

    QString TargetTaskKey;
    RequestKind Kind = RequestKind::EstimateLines;
    bool PricesAreProtected = false;
    // The bases' folder (current database directory) and the calling window's base.
    QString BaseFolder;
    QString BaseFileToOpen;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPanels();
    void FillLists();
    void ShowList(QListWidget* list);
    void CloseList(QListWidget* list);
    void Insert(const QString& word);
    void ChooseTarget();
    void Run();
    void RunOnEstimate(const ParsedRequest& request, const std::vector<RequestField>& fields);
    void RunOnBases();
    bool ExecuteOnBase(const QString& path, dao::Workspace& workspace);
    bool RunInTransaction(dao::Workspace& workspace, const std::function<RunCounters()>& run, RunCounters& counters);
    ParseContext Context(const std::vector<RequestField>& fields) const;
    bool Parsed(const QString& text, const ParseContext& context, ParseOutcome& outcome);
    void StartRunPanel(const QString& recordCount);
    void Progress(const RunCounters& counters);
    void FinishRun(bool stopped);
    void WriteRequestFile();
    void ReadRequestFile();
    RunCallbacks Callbacks();

    RequestHost* host_ = nullptr;
    std::vector<RequestField> fields_;
    QString lastUserName_;
    QString recordCountText_;
    // Lets the window draw a run's counters and take a click on Stop.
    ui::EventPacer progressDrawn_{ui::EventPacer::ProgressDrawnEveryMs};
    bool stopRequested_ = false;
    bool stopAllBases_ = false;
    bool running_ = false;
};

} // namespace requests
