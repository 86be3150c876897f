/*
 * Builds a request window with two panels, one to edit and one to follow a run, and carries the
 * typed request out on an estimate or on a list of article bases. The constructor fixes Kind from
 * the shared dialog values, and Kind then decides the fields offered, the target and the path
 * taken by Run. An estimate request is parsed once; for bases the text is parsed again for each
 * one, because the context depends on the base. Both paths end in RunInTransaction, which commits
 * a run that reached its end and rolls back a stopped or failed one. The stop flags are set by
 * Command1 and read by the run through callbacks, so a stop needs the events that Progress lets
 * through.
 */
#include "requests/ModifAuto.h"

#include "requests/Extraction.h"
#include "requests/Pickers.h"
#include "requests/RequestFile.h"

#include "database/DirectoryFiles.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/LocalWorkFolders.h"
#include "startup/RegistryServices.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace requests {

using startup::Text;

namespace {

constexpr int RequestsCaption = 4736;
constexpr int ExtractionCaption = 2979;
constexpr int WholeEstimateRequest = 5980;
constexpr int WholeEstimateQualifier = 655;
// Text numbers by button number. The 0 at index 4 tells BuildPanels that there is no caption to
// look up, so the positions of the others must not shift.
constexpr int ButtonCaptions[9] = {368, 1299, 1294, 462, 0, 2264, 171, 236, 143};
// The title at index i belongs to the counter at index i, so the order has to follow that of
// RunCounters::applied.
constexpr int CounterTitles[MaxCountedStatements] = {5832, 5843, 5846, 5847, 5848, 5849, 5850, 5851, 5852, 5833, 5834,
                                                     5835, 5836, 5837, 5838, 5839, 5840, 5841, 5842, 5844, 5845};
constexpr int StopCaption = 432;
constexpr int CloseRunCaption = 415;
constexpr int RunningState = 2353;
constexpr int FinishedState = 6292;
constexpr int StoppedState = 5043;
// What a click inserts in the request, spaces included; the captions below share the same index,
// so the x button inserts " * ".
const char* const OperatorWords[6] = {" + ", " - ", " * ", " / ", " = ", " ; "};
const char* const OperatorCaptions[6] = {"+", "-", "x", "/", "=", ";"};

// The number without decimals, then the separator and the record count when there is one.
QString ProgressText(qint64 processed, const QString& count)
{
    // RunOnEstimate passes no count and shows 12, while a base of 340 records shows 12/340.
    return count.isEmpty() ? QString::number(processed) : QString::number(processed) + QLatin1Char('/') + count;
}

} // namespace

Globals& G()
{
    // Built at the first call and shared from then on. Inside this namespace a plain G() means
    // this state; the program's dialog values need startup::G().
    static Globals globals;
    return globals;
}

ModifAuto::ModifAuto(RequestHost* host, QWidget* parent, const QString& baseFile)
    : QDialog(parent), host_(host)
{
    setObjectName(QStringLiteral("ModifAuto"));
    const startup::Globals& g = startup::G();
    // The cut to 25 characters comes before the trim, so the result may be shorter but not longer.
    // RunOnBases hands it to the runner with each base.
    lastUserName_ = startup::GetWindowsUserName().left(25).trimmed().toUpper();
    setWindowTitle(Text(RequestsCaption));
    // Extraction is tested first and wins when both values are -1; with neither at -1 the window
    // works on article bases. FillLists and the button states below depend on Kind, so it must be
    // settled here.
    if (g.DialogValue9 == -1) {
        setWindowTitle(Text(ExtractionCaption));
        Kind = RequestKind::Extraction;
    } else if (g.DialogValue8 == -1) {
        Kind = RequestKind::EstimateLines;
    } else {
        Kind = RequestKind::ArticleBases;
    }
    BuildPanels();
    if (Kind == RequestKind::ArticleBases) {
        BaseFileToOpen = baseFile;
        BaseFolder = g.DatabaseDirectories[std::size_t(g.CurrentDatabaseDirectory)];
        PricesAreProtected = g.DialogValue1 == 22;
        // The closing " ; " is needed: RunOnBases takes a name from the list when " ;" follows it,
        // so a bare file name would run on nothing.
        Text1->setText(QFileInfo(BaseFileToOpen).fileName() + QStringLiteral(" ; "));
    }
    Label6->setVisible(Kind != RequestKind::ArticleBases);
    Button[3]->setEnabled(Kind != RequestKind::Extraction);
    FillLists();
    // A request handed over by the caller brings its own target, which replaces the base name set
    // above.
    if (!g.DialogParam3.isEmpty()) {
        Text2->setPlainText(g.DialogParam3);
        TargetTaskKey = g.DialogParam4;
        Text1->setText(g.DialogParam5);
    } else {
        Text2->setPlainText(Text(WholeEstimateRequest));
    }
    // An extraction starts from this fixed wording even when DialogParam3 held a request; the
    // target taken from DialogParam4 and DialogParam5 stays.
    if (Kind == RequestKind::Extraction)
        Text2->setPlainText(Text(5981) + QStringLiteral(" \"\" ") + Text(2615));
    // The caret goes one character before the end, ready for typing: position 29 in a text of 30.
    // An empty text would give -1, which max turns into 0. textCursor() returns a copy, so the
    // change takes effect with setTextCursor.
    QTextCursor caret = Text2->textCursor();
    caret.setPosition(std::max(0, int(Text2->toPlainText().size()) - 1));
    Text2->setTextCursor(caret);
    Text2->setFocus();
}

// Creates both panels in one window, SSFrame3 hidden at first. StartRunPanel swaps them for a run
// and Command1 swaps them back afterwards. The constructor must call this before it touches a
// widget, since the members are null until then.
void ModifAuto::BuildPanels()
{
    Text1 = new QLineEdit(this);
    Text1->setReadOnly(true);
    for (int i = 0; i < 9; ++i) {
        if (ButtonCaptions[i] == 0)
            continue;
        Button[std::size_t(i)] = new QPushButton(Text(ButtonCaptions[i]), this);
    }
    // ShowList and CloseList walk the array without testing for null, so index 4 needs a real
    // button even though it is not shown.
    Button[4] = new QPushButton(this); // no button 4: the array keeps the window's numbering
    Button[4]->hide();
    auto* top = new QHBoxLayout;
    top->addWidget(Text1, 1);
    top->addWidget(Button[0]);

    SSFrame1 = new QFrame(this);
    Label1 = new QLabel(Text(4985), SSFrame1);
    Label2 = new QLabel(Text(5899), SSFrame1);
    Text2 = new QPlainTextEdit(SSFrame1);
    Text2->installEventFilter(this);
    Text1->installEventFilter(this);
    ConditionsList = new QListWidget(SSFrame1);
    FieldsList = new QListWidget(SSFrame1);
    VerbsList = new QListWidget(SSFrame1);
    auto* lists = new QHBoxLayout;
    for (QListWidget* list : {ConditionsList, FieldsList, VerbsList}) {
        list->hide();
        list->installEventFilter(this);
        lists->addWidget(list);
        connect(list, &QListWidget::itemClicked, this, [this, list](QListWidgetItem* item) {
            Insert(item->text());
            // The empty test matters because contains() is true for an empty string, which would
            // bring up the message for each field picked.
            if (list == FieldsList && !Text(5490).isEmpty() && item->text().contains(Text(5490)))
                ui::MsgBox(Text(5993) + QLatin1Char('\n') + Text(5394) + QStringLiteral("\n\n") + Text(1448),
                           ui::vbInformation, Text(1100));
            CloseList(list);
        });
    }
    auto* pickButtons = new QHBoxLayout;
    for (int i = 1; i <= 3; ++i) {
        pickButtons->addWidget(Button[std::size_t(i)]);
        // Buttons 1, 2 and 3 open the conditions, fields and verbs. The lambda copies the pointer,
        // as the local variable is gone when the click comes.
        QListWidget* list = i == 1 ? ConditionsList : i == 2 ? FieldsList : VerbsList;
        connect(Button[std::size_t(i)], &QPushButton::clicked, this, [this, list] { ShowList(list); });
    }
    pickButtons->addSpacing(12);
    for (int i = 0; i < 6; ++i) {
        Opers[std::size_t(i)] = new QPushButton(QLatin1String(OperatorCaptions[i]), SSFrame1);
        Opers[std::size_t(i)]->setFixedWidth(32);
        pickButtons->addWidget(Opers[std::size_t(i)]);
        connect(Opers[std::size_t(i)], &QPushButton::clicked, this, [this, i] {
            Insert(QLatin1String(OperatorWords[i]));
            Text2->setFocus();
        });
    }
    pickButtons->addStretch();
    auto* fileButtons = new QHBoxLayout;
    fileButtons->addWidget(Button[6]);
    fileButtons->addWidget(Button[7]);
    fileButtons->addWidget(Label2, 1);
    fileButtons->addWidget(Button[5]);
    fileButtons->addWidget(Button[8]);
    auto* edit = new QVBoxLayout(SSFrame1);
    edit->setContentsMargins(0, 0, 0, 0);
    edit->addWidget(Label1);
    edit->addWidget(Text2, 1);
    edit->addLayout(lists);
    edit->addLayout(pickButtons);
    edit->addLayout(fileButtons);

    SSFrame3 = new QFrame(this);
    auto* state = new QGroupBox(Text(5016), SSFrame3);
    Label5 = new QLabel(QStringLiteral("0"), state);
    Label3 = new QLabel(Text(RunningState), state);
    auto* stateLayout = new QVBoxLayout(state);
    stateLayout->addWidget(Label5);
    stateLayout->addWidget(Label3);
    Label6 = new QLabel(Text(5355), SSFrame3);
    CommonTask = new QLabel(SSFrame3);
    auto* counters = new QGroupBox(Text(5017), SSFrame3);
    auto* grid = new QGridLayout(counters);
    // Counters fill columns of seven rows, each taking two grid columns, title then value. Counter
    // 9 lands in row 2, with its title in column 2 and its value in column 3.
    for (int i = 0; i < MaxCountedStatements; ++i) {
        Label4[std::size_t(i)] = new QLabel(QStringLiteral("0"), counters);
        grid->addWidget(new QLabel(Text(CounterTitles[i]), counters), i % 7, (i / 7) * 2);
        grid->addWidget(Label4[std::size_t(i)], i % 7, (i / 7) * 2 + 1);
    }
    Command1 = new QPushButton(Text(StopCaption), SSFrame3);
    auto* run = new QVBoxLayout(SSFrame3);
    run->addWidget(state);
    run->addWidget(Label6);
    run->addWidget(CommonTask);
    run->addWidget(counters);
    run->addWidget(Command1, 0, Qt::AlignRight);
    SSFrame3->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(SSFrame1, 1);
    layout->addWidget(SSFrame3, 1);
    resize(640, 420);

    // The shortcut works while the button is enabled and visible. ShowList disables it, so Escape
    // then reaches eventFilter and closes the pick list instead of the window.
    Button[8]->setShortcut(Qt::Key_Escape);
    connect(Button[0], &QPushButton::clicked, this, &ModifAuto::ChooseTarget);
    connect(Button[5], &QPushButton::clicked, this, &ModifAuto::Run);
    connect(Button[6], &QPushButton::clicked, this, &ModifAuto::ReadRequestFile);
    connect(Button[7], &QPushButton::clicked, this, &ModifAuto::WriteRequestFile);
    connect(Button[8], &QPushButton::clicked, this, &QDialog::reject);
    connect(Command1, &QPushButton::clicked, this, [this] {
        // One button with two roles, chosen by running_. During a run it only raises the flags:
        // the runner sees stopRequested_ through its callback, and stopAllBases_ keeps RunOnBases
        // from opening the next base. After the run it brings the edit panel back.
        if (running_) {
            stopRequested_ = stopAllBases_ = true;
            return;
        }
        SSFrame3->hide();
        SSFrame1->show();
        Text1->setEnabled(true);
        Button[0]->setEnabled(Kind != RequestKind::ArticleBases || !BaseFolder.isEmpty());
        Text2->setFocus();
    });
}

void ModifAuto::FillLists()
{
    // fields_ is filled once and then left alone, because parse contexts point to it and an
    // extraction base keeps a reference to it.
    if (Kind == RequestKind::ArticleBases) {
        fields_ = ArticleFields();
    } else {
        fields_ = EstimateLineFields(host_ ? host_->UserColumns() : std::vector<UserColumn>{});
    }
    ConditionsList->addItems(ConditionWords());
    // A user column loses the first and last character of its caption before UserColumnEntry: of 7
    // characters, the middle 5 are passed on. Other captions get a space on both sides so that the
    // inserted word stays apart from its neighbours.
    for (const RequestField& field : fields_)
        FieldsList->addItem(field.userColumn >= 0 ? UserColumnEntry(field.caption.mid(1, field.caption.size() - 2))
                                                  : QLatin1Char(' ') + field.caption + QLatin1Char(' '));
    VerbsList->addItems(VerbWords());
}

// The first row is made current so that Enter works at once. With the buttons disabled, no second
// list can be opened and no run started until CloseList enables them again.
void ModifAuto::ShowList(QListWidget* list)
{
    list->show();
    list->setCurrentRow(0);
    list->setFocus();
    for (QPushButton* button : Button)
        button->setEnabled(false);
    for (QPushButton* button : Opers)
        button->setEnabled(false);
}

void ModifAuto::CloseList(QListWidget* list)
{
    // Button 3 stays disabled for an extraction, as the constructor left it; enabling the whole
    // range would offer the verbs there.
    for (int i = 1; i <= 8; ++i)
        Button[std::size_t(i)]->setEnabled(i != 3 || Kind != RequestKind::Extraction);
    Button[0]->setEnabled(true);
    for (QPushButton* button : Opers)
        button->setEnabled(true);
    list->hide();
    Text2->setFocus();
}

void ModifAuto::Insert(const QString& word)
{
    // The insertion replaces a selection if there is one, such as the statement Parsed selects
    // after a refusal. The copied cursor edits the document itself, so it need not be set back.
    Text2->textCursor().insertText(word);
}

bool ModifAuto::eventFilter(QObject* watched, QEvent* event)
{
    // The filter watches the three lists and the two text boxes; a null cast means that the event
    // comes from a text box. The event type is checked before each static_cast to a key or mouse
    // event.
    auto* list = qobject_cast<QListWidget*>(watched);
    const bool key = event->type() == QEvent::KeyPress;
    const bool rightClick = event->type() == QEvent::MouseButtonPress &&
                            static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
    if (list && key) {
        const int code = static_cast<QKeyEvent*>(event)->key();
        // Enter without a current item is left to the list. Returning true ends the handling here,
        // so the dialog does not also take the key for its default button.
        if ((code == Qt::Key_Return || code == Qt::Key_Enter) && list->currentItem()) {
            Insert(list->currentItem()->text());
            CloseList(list);
            return true;
        }
        if (code == Qt::Key_Escape) {
            CloseList(list);
            return true;
        }
    }
    if (list && rightClick) {
        CloseList(list);
        return true;
    }
    // From a text box, the same gestures close whichever list is open. With none open the event
    // goes on to its usual handling.
    if (!list && (rightClick || (key && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape))) {
        for (QListWidget* shown : {ConditionsList, FieldsList, VerbsList}) {
            if (shown->isVisible()) {
                CloseList(shown);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ModifAuto::closeEvent(QCloseEvent* event)
{
    // The test is on the panel, not on running_, so closing is also refused after a run until
    // Command1 has put the edit panel back.
    if (SSFrame3->isVisible()) {
        ui::Beep();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void ModifAuto::ChooseTarget()
{
    startup::Globals& g = startup::G();
    // Pickers answer through this shared value. It is emptied first so that a reply left by an
    // earlier dialog is not taken for a choice; still empty afterwards, it leaves the target as it
    // was.
    g.DialogReply.clear();
    if (Kind == RequestKind::ArticleBases) {
        GetMultiBases picker(BaseFolder, this);
        database::RunModal(picker);
        if (!g.DialogReply.isEmpty())
            Text1->setText(g.DialogReply);
        g.DialogReply.clear();
    } else if (host_) {
        Poste2 picker(host_->EstimateDatabase(), this);
        host_->RunModal(picker);
        if (!g.DialogReply.isEmpty()) {
            TargetTaskKey = g.DialogReply;
            Text1->setText(g.DialogParam1);
        }
    }
    Text2->setFocus();
}

// The context keeps the address of `fields`, not a copy, so the vector must outlive it. The
// callers pass the member fields_.
ParseContext ModifAuto::Context(const std::vector<RequestField>& fields) const
{
    ParseContext context;
    context.kind = Kind;
    context.fields = &fields;
    context.decimalSeparator = startup::G().DecimalSeparator;
    context.dateSeparator = startup::G().DateSeparator;
    context.pricesAreProtected = PricesAreProtected;
    return context;
}

// Parses the request; a refusal shows its message and selects the statement.
bool ModifAuto::Parsed(const QString& text, const ParseContext& context, ParseOutcome& outcome)
{
    outcome = ParseRequest(text, context);
    if (outcome.accepted)
        return true;
    // A refusal without a message gives a beep and leaves the selection alone.
    if (outcome.message.isEmpty()) {
        ui::Beep();
        return false;
    }
    ui::MsgBox(outcome.message, outcome.error ? ui::vbCritical : ui::vbExclamation);
    // The offsets count in the text of Text2, so `text` must be that text. Both ends are held to
    // its length: with 20 characters, a start of 15 and a length of 10 select 15 to 20.
    QTextCursor selection = Text2->textCursor();
    selection.setPosition(std::min(outcome.selectStart, int(Text2->toPlainText().size())));
    selection.setPosition(std::min(outcome.selectStart + outcome.selectLength, int(Text2->toPlainText().size())),
                          QTextCursor::KeepAnchor);
    Text2->setTextCursor(selection);
    Text2->setFocus();
    return false;
}

void ModifAuto::Run()
{
    if (Text1->text().trimmed().isEmpty()) {
        ui::MsgBox(Text(6871), ui::vbExclamation);
        Button[0]->setFocus();
        return;
    }
    // Bases are parsed one by one in ExecuteOnBase, since the field count and price protection can
    // differ from one to the next.
    if (Kind == RequestKind::ArticleBases) {
        RunOnBases();
        return;
    }
    ParseOutcome outcome;
    if (!Parsed(Text2->toPlainText(), Context(fields_), outcome))
        return;
    const ParsedRequest& request = outcome.request;
    // UpdatePricesFromBases takes no target, so a request aimed at something other than the whole
    // estimate needs a confirmation, with No as the default answer.
    if ((request.updateBefore || request.updateAfter) && !Text1->text().contains(Text(WholeEstimateQualifier)) &&
        ui::MsgBox(Text(1110) + QStringLiteral("\n\n") + Text(2667), ui::vbYesNo | ui::vbDefaultButton2 | ui::vbQuestion) !=
            ui::vbYes)
        return;
    // This update comes before the transaction of RunOnEstimate begins, so a later stop or failure
    // does not roll it back. A request with no statements ends here.
    if (request.updateBefore) {
        host_->UpdatePricesFromBases();
        if (request.statements.empty())
            return;
    }
    RunOnEstimate(request, fields_);
}

RunCallbacks ModifAuto::Callbacks()
{
    RunCallbacks callbacks;
    callbacks.progressed = [this](const RunCounters& counters) { Progress(counters); };
    // Captures the window rather than the flag's value, so each call reads the current state. The
    // callbacks must not outlive the window.
    callbacks.stopRequested = [this] { return stopRequested_; };
    return callbacks;
}

void ModifAuto::StartRunPanel(const QString& recordCount)
{
    recordCountText_ = recordCount;
    Text1->setEnabled(false);
    Button[0]->setEnabled(false);
    SSFrame1->hide();
    SSFrame3->show();
    Command1->setText(Text(StopCaption));
    Label3->setText(Text(RunningState));
    Label5->setText(ProgressText(0, recordCount));
    for (QLabel* counter : Label4)
        counter->setText(QStringLiteral("0"));
    // Cleared for each base, whereas stopAllBases_ is cleared once in RunOnBases; a stop therefore
    // outlasts the change of base.
    stopRequested_ = false;
    progressDrawn_.Restart();
    running_ = true;
}

void ModifAuto::Progress(const RunCounters& counters)
{
    // Labels are set from the totals so far, not added to, so an extra call, like the one at the
    // end of RunInTransaction, does no harm.
    Label5->setText(ProgressText(counters.processed, recordCountText_));
    for (int i = 0; i < MaxCountedStatements; ++i)
        Label4[std::size_t(i)]->setText(QString::number(counters.applied[std::size_t(i)]));
    // Drawn a few times a second rather than at each refresh, which took
    // most of a run over a large base.
    progressDrawn_.LetEventsRun();
}

void ModifAuto::FinishRun(bool stopped)
{
    // From here on a click on Command1 closes the run panel instead of asking for a stop. The
    // panel stays up so the counters can be read. A failure shows the same state text as a stop.
    running_ = false;
    Label3->setText(Text(stopped ? StoppedState : FinishedState));
    Command1->setText(Text(CloseRunCaption));
    Command1->setFocus();
}

void ModifAuto::RunOnEstimate(const ParsedRequest& request, const std::vector<RequestField>& fields)
{
    std::unique_ptr<ExtractionBase> extraction;
    // The new base is asked for and opened before the run panel appears, so a cancel or a failed
    // opening returns to the edit panel with the estimate untouched.
    if (Kind == RequestKind::Extraction) {
        int directory = 0;
        QString fileName;
        bool markLines = false;
        if (!host_->PromptNewBase(directory, fileName, markLines))
            return;
        extraction = std::make_unique<ExtractionBase>(directory, fileName, markLines, fields, host_->UserColumns(),
                                                      [this](int currency) { return host_->CurrencyCode(currency); });
        if (!extraction->Open())
            return;
    }
    StartRunPanel(QString());
    RequestRunner runner(fields, request, Kind);
    runner.groupChangeIsLocked = host_->GroupChangeIsLocked();
    RunCallbacks callbacks = Callbacks();
    const dao::Database estimate = host_->EstimateDatabase();
    callbacks.enteringTask = [&](const QString& key) {
        dao::Recordset task = estimate.OpenRecordset(
            QStringLiteral("SELECT WPRPosOnScreen FROM WordProc WHERE WPRIndex = ?"), {key}, dao::dbOpenSnapshot);
        QString path = task.EOF_() ? QString() : host_->TaskPath(task(0).Value().toInt());
        // Keeps the end of a long path within 25 characters: one of 40 becomes "..." and its last
        // 22.
        if (path.size() > 25)
            path = QStringLiteral("...") + path.right(22);
        CommonTask->setText(path);
        progressDrawn_.LetEventsRun();
    };
    const QString prefix = TargetTaskKey.isEmpty() ? QString() : startup::TaskBranchPrefix(TargetTaskKey);
    dao::Workspace& workspace = host_->EstimateWorkspace();
    LineSink sink;
    if (extraction)
        sink = [&](const std::vector<QVariant>& values, QString& source) { extraction->Take(values, source); };
    LinesBefore linesBefore;
    // Null tells the runner to keep no lines. The host receives them only after the commit, so its
    // undo does not hold lines of a run that was rolled back.
    LinesBefore* keep = !extraction && host_->KeepsLinesForUndo() ? &linesBefore : nullptr;
    RunCounters counters;
    // After a rollback the extraction base is emptied too, and the return skips the undo, the
    // change mark and the later price update.
    if (!RunInTransaction(workspace, [&] { return runner.RunOnEstimate(estimate, prefix, callbacks, sink, keep); },
                          counters)) {
        if (extraction)
            extraction->Discard();
        return;
    }
    // The base has a transaction of its own, so its articles are committed apart from the
    // estimate, and after it.
    if (extraction)
        extraction->Close();
    if (keep)
        host_->KeepForUndo(std::move(linesBefore));
    // Set after a committed run whatever the counters say, extractions included.
    G().AutoModificationApplied = true;
    host_->MarkChanged();
    if (counters.protectedLinesLeft)
        ui::MsgBox(Text(5065), ui::vbInformation, Text(5147));
    host_->AfterRun();
    if (request.updateAfter)
        host_->UpdatePricesFromBases();
}

void ModifAuto::RunOnBases()
{
    stopAllBases_ = false;
    QString list = Text1->text();
    dao::Workspace workspace = dao::DBEngine::CreateWorkspace(QStringLiteral("Requests"));
    // Takes one name per pass: "A1.TRB ; B2.TRB ; " gives A1.TRB and leaves "B2.TRB ;", whose " ;"
    // still ends the second name. Text after the last " ;" is not run.
    while (list.indexOf(QLatin1String(" ;"), 2) > 0 && !stopAllBases_) {
        const qsizetype cut = list.indexOf(QLatin1String(" ;"));
        const QString name = list.left(cut).trimmed();
        list = list.mid(cut + 2).trimmed();
        // The loop ends on a stop or a failed run; a base that cannot be opened or refuses the
        // request is passed over. Each base has its own transaction, so those already committed
        // stay changed. The folder is joined as it stands and must end with its separator.
        if (!ExecuteOnBase(BaseFolder + name, workspace))
            break;
    }
    workspace.Close();
}

// One chosen base, opened exclusively, in one transaction; false ends the run over the bases.
bool ModifAuto::ExecuteOnBase(const QString& path, dao::Workspace& workspace)
{
    dao::Database base;
    qint64 records = 0;
    bool supplierBase = false;
    int fieldCount = 0;
    try {
        base = workspace.OpenDatabase(path, true);
        dao::TableDef articles = base.TableDefs()[QStringLiteral("Articles")];
        records = articles.RecordCount();
        fieldCount = articles.Fields().Count();
        supplierBase = path.toUpper().endsWith(QLatin1String("].TRB"));
    } catch (const dao::Error& error) {
        ui::MsgBox(Text(6388) + QLatin1Char(' ') + path.toUpper() + QLatin1Char(' ') + Text(3266) +
                   QStringLiteral("\n\n") + error.Description());
        return true;
    }
    CommonTask->setText(QFileInfo(path).fileName());
    ParseContext context = Context(fields_);
    context.currentBaseName = path.toUpper();
    context.articleFieldCount = fieldCount;
    // A supplier base, told by the end of its file name, does not use the window's
    // PricesAreProtected. One row or more in Header protects its prices; no row, or a Header that
    // cannot be read, leaves them open.
    if (supplierBase) {
        context.pricesAreProtected = false;
        try {
            dao::Recordset header = base.OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM Header"), {},
                                                       dao::dbOpenSnapshot);
            context.pricesAreProtected = header(0).Value().toInt() > 0;
        } catch (const dao::Error&) {
        }
    }
    ParseOutcome outcome;
    if (!Parsed(Text2->toPlainText(), context, outcome)) {
        base.Close();
        return true;
    }
    // Comes after the parsing, so a request refused for the first base leaves the edit panel in
    // view.
    StartRunPanel(QString::number(records));
    RequestRunner runner(fields_, outcome.request, Kind);
    // The column type is read from each base, because Currencies may hold text in one and not in
    // another.
    runner.currencyIsText = base.TableDefs()[QStringLiteral("Articles")].Fields()[QStringLiteral("Currencies")].Type() ==
                            dao::dbText;
    RunCounters counters;
    const bool committed =
        RunInTransaction(workspace, [&] { return runner.RunOnArticles(base, lastUserName_, Callbacks()); }, counters);
    // The transaction has been committed or rolled back by now; closing must not come before that.
    base.Close();
    return committed;
}

// Runs `run` in a transaction of `workspace`: committed when it ran to its
// end, rolled back after a stop or a failure (with its message).
bool ModifAuto::RunInTransaction(dao::Workspace& workspace, const std::function<RunCounters()>& run,
                                 RunCounters& counters)
{
    bool failed = false;
    workspace.BeginTrans();
    try {
        counters = run();
    } catch (const dao::Error& error) {
        failed = true;
        // The number is padded with zeros to six digits: 3021 is shown as 003021.
        ui::MsgBox(Text(1750) + QStringLiteral("\n\n") + Text(2538) + QLatin1Char(' ') +
                       QStringLiteral("%1").arg(error.Number(), 6, 10, QLatin1Char('0')) + QLatin1Char('\n') +
                       error.Description(),
                   ui::vbCritical);
    }
    // A Stop click taken during this last refresh comes too late for counters.stopped: the run is
    // still committed, but stopAllBases_ keeps the next base from starting.
    Progress(counters);
    const bool committed = !failed && !counters.stopped;
    if (committed)
        workspace.CommitTrans();
    else
        workspace.Rollback();
    FinishRun(!committed);
    return committed;
}

void ModifAuto::WriteRequestFile()
{
    QString dummy;
    // Without a host the path goes to a local string and is forgotten on return; with one, the
    // host remembers it for the next choice of file, even if the writing then fails.
    QString& shared = host_ ? host_->SharedREQFile() : dummy;
    const QString path = ChooseRequestFile(shared, true);
    if (path.isEmpty())
        return;
    shared = path;
    if (WriteRequest(path, {Text1->text().trimmed(), Text2->toPlainText().trimmed(), TargetTaskKey}))
        Label2->setText(QFileInfo(path).fileName());
}

void ModifAuto::ReadRequestFile()
{
    QString dummy;
    QString& shared = host_ ? host_->SharedREQFile() : dummy;
    const QString path = ChooseRequestFile(shared, false);
    if (path.isEmpty())
        return;
    shared = path;
    RequestFileContent content;
    if (!ReadRequest(path, content))
        return;
    Label2->setText(QFileInfo(path).fileName());
    Text2->setPlainText(content.request);
    Text2->moveCursor(QTextCursor::Start);
    // For article bases the target in the file is ignored and the list goes back to the calling
    // window's base.
    if (Kind == RequestKind::ArticleBases) {
        Text1->setText(QFileInfo(BaseFileToOpen).fileName() + QStringLiteral(" ; "));
        return;
    }
    Text1->setText(content.target);
    TargetTaskKey = content.taskKey;
    // A stored key may name a task that has since gone. Key and text are then cleared together,
    // and Run refuses to start until a target is chosen. Without a host or a key there is nothing
    // to look up, and the target text is kept.
    if (!host_ || TargetTaskKey.isEmpty() || TargetStillExists(host_->EstimateDatabase(), TargetTaskKey, content.target,
                                                                [this](int p) { return host_->TaskPath(p); }))
        return;
    ui::MsgBox(Text(3923) + QLatin1Char('\n') + Text(5710), ui::vbExclamation);
    TargetTaskKey.clear();
    Text1->clear();
}

} // namespace requests
