/*
 * Walks the user through the branches of an estimate, one proposal at a time, and has the builder
 * make groups, articles or both from them. Showing the window starts the walk after a short delay.
 * Propose fills the boxes, an action button leads to BuildStep or straight on, and MoveOn brings
 * the next branch until Stop closes the window. The builder holds the chosen bases, the options
 * and whether these are frozen. Option boxes first untick one another, then ApplyOptionLinks
 * decides what is enabled. The flags buildAll_ and stopped_ steer the run over the remaining
 * branches.
 */
#include "transfer/GrpAutoBuild.h"

#include "database/DirectoryFiles.h"
#include "database/GetDataF.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "transfer/NewDataFile.h"
#include "transfer/NewGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace transfer {

using startup::Text;

namespace {

constexpr int NameBoxSize = 254;
constexpr int ReferenceBoxSize = 20;
constexpr int UnitBoxSize = 10;
constexpr int PriceBoxSize = 20;
constexpr int ArticleBaseNameLimit = 34;
constexpr int ShownPathLimit = 60;
constexpr int WalkDelayMs = 250;

QString Quoted(const QString& text)
{
    return startup::ReplaceQuotesWithApostrophes(text).trimmed();
}

// A path shown in a base box: whole, or "..." and its last 57 characters.
QString ShownPath(const QString& path)
{
    return path.size() > ShownPathLimit ? QStringLiteral("...") + path.right(ShownPathLimit - 3) : path;
}

QCheckBox* CheckBox(int text, QWidget* parent, bool ticked = false)
{
    auto* box = new QCheckBox(Text(text), parent);
    box->setChecked(ticked);
    return box;
}

// An article base's name past its limit is refused, and said.
bool NameRefused(GrpAutoBuild::BaseBox box, const QString& name)
{
    // A name of 34 characters still passes, one of 35 is refused; group bases have no limit here.
    if (box == GrpAutoBuild::GroupBox || name.size() <= ArticleBaseNameLimit)
        return false;
    ui::MsgBox(Text(4222), ui::vbCritical);
    return true;
}

} // namespace

// Every button, the cancelling ones too, ends the window with accept(), so the caller must read
// Reply() and not the dialog's result code.
ConfirmGroup::ConfirmGroup(const QString& caption, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(Text(1356), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    for (const int text : {6348, 1896}) {
        auto* label = new QLabel(Text(text), this);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    auto* buttons = new QHBoxLayout;
    const char* const replies[] = {"UPDATE", "CANCEL", "ALWAYS UPDATE", "ALWAYS CANCEL"};
    const int captions[] = {133, 277, 448, 6217};
    // The texts in replies and captions are paired by index, so both arrays need an entry for each
    // button of Command1.
    for (std::size_t i = 0; i < Command1.size(); ++i) {
        Command1[i] = new QPushButton(Text(captions[i]), this);
        buttons->addWidget(Command1[i]);
        // The captured QLatin1String only points at its characters. They are string literals and
        // outlive the local array, so the click can still read them after the constructor has
        // ended.
        connect(Command1[i], &QPushButton::clicked, this, [this, reply = QLatin1String(replies[i])] {
            reply_ = reply;
            accept();
        });
    }
    Command1[0]->setDefault(true);
    layout->addLayout(buttons);
}

// Boxes get their first ticks before any toggled handler is connected, so the defaults set off no
// unticking and no message; the closing call of ApplyOptionLinks then brings the enabled states in
// line with them.
GrpAutoBuild::GrpAutoBuild(GroupBuilder& builder, QWidget* parent) : QDialog(parent), builder_(builder)
{
    setWindowTitle(Text(1724));
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    branches_ = BranchesOf(builder_.Tasks());
    auto* layout = new QVBoxLayout(this);

    SSFrame1 = new QGroupBox(Text(5356), this);
    auto* proposal = new QFormLayout(SSFrame1);
    GroupNameText = new QPlainTextEdit(SSFrame1);
    GroupNameText->setFixedHeight(GroupNameText->fontMetrics().lineSpacing() * 3 + 12);
    Text1 = new QLineEdit(SSFrame1);
    Text1->setMaxLength(ReferenceBoxSize);
    Text2 = new QLineEdit(SSFrame1);
    Text2->setMaxLength(UnitBoxSize);
    Text3 = new QLineEdit(SSFrame1);
    Text3->setMaxLength(PriceBoxSize);
    proposal->addRow(Text(5001), GroupNameText);
    proposal->addRow(Text(5727), Text1);
    proposal->addRow(Text(6605), Text2);
    proposal->addRow(Text(5457), Text3);
    layout->addWidget(SSFrame1);

    // The combo and button arrive as references to the member pointers, so the members are set
    // here. The row has no parent until the caller adds it to a frame's layout, which takes it
    // over.
    const auto baseRow = [this](QGroupBox* frame, QComboBox*& combo, QPushButton*& button) {
        auto* row = new QHBoxLayout;
        combo = new QComboBox(frame);
        combo->setMinimumWidth(360);
        combo->installEventFilter(this);
        button = new QPushButton(Text(199), frame);
        button->setAutoDefault(false);
        row->addWidget(combo, 1);
        row->addWidget(button);
        return row;
    };
    SSFrame2 = new QGroupBox(Text(1216), this);
    auto* groups = new QVBoxLayout(SSFrame2);
    groups->addLayout(baseRow(SSFrame2, Combo1, Command1));
    SSCheck1 = CheckBox(2339, SSFrame2);
    SSCheck10 = CheckBox(7981, SSFrame2);
    SScheck6 = CheckBox(7960, SSFrame2);
    SScheck9 = CheckBox(7967, SSFrame2, true);
    LockTheGroups = CheckBox(8469, SSFrame2, true);
    for (QWidget* w : {SSCheck1, SSCheck10, SScheck6, SScheck9, LockTheGroups})
        groups->addWidget(w);
    layout->addWidget(SSFrame2);

    SSFrame3 = new QGroupBox(Text(1211), this);
    auto* rows = new QVBoxLayout(SSFrame3);
    rows->addLayout(baseRow(SSFrame3, Combo2, Command2));
    Option1[0] = new QRadioButton(Text(5313), SSFrame3);
    Option1[1] = new QRadioButton(Text(4939), SSFrame3);
    // Radio buttons under one parent exclude each other, so with this default exactly one of the
    // two is on and reading Option1[1] alone tells the choice.
    Option1[1]->setChecked(true);
    SSCheck2 = CheckBox(4657, SSFrame3);
    SSCheck3 = CheckBox(4851, SSFrame3, true);
    Check1 = CheckBox(8074, SSFrame3);
    Check2 = CheckBox(8191, SSFrame3, true);
    for (QWidget* w :
         {static_cast<QWidget*>(Option1[0]), static_cast<QWidget*>(Option1[1]), static_cast<QWidget*>(SSCheck2),
          static_cast<QWidget*>(SSCheck3), static_cast<QWidget*>(Check1), static_cast<QWidget*>(Check2)})
        rows->addWidget(w);
    layout->addWidget(SSFrame3);

    SSFrame4 = new QGroupBox(Text(7955), this);
    auto* articles = new QVBoxLayout(SSFrame4);
    SSCheck4 = CheckBox(7956, SSFrame4);
    SSCheck5 = CheckBox(7957, SSFrame4);
    articles->addWidget(SSCheck4);
    articles->addWidget(SSCheck5);
    articles->addLayout(baseRow(SSFrame4, Combo3, Command4));
    SScheck7 = CheckBox(7965, SSFrame4);
    SScheck8 = CheckBox(7966, SSFrame4);
    articles->addWidget(SScheck7);
    articles->addWidget(SScheck8);
    layout->addWidget(SSFrame4);

    auto* actions = new QHBoxLayout;
    const int captions[] = {234, 352, 450, 143};
    for (std::size_t i = 0; i < Command3.size(); ++i) {
        Command3[i] = new QPushButton(Text(captions[i]), this);
        Command3[i]->setAutoDefault(false);
        actions->addWidget(Command3[i]);
        connect(Command3[i], &QPushButton::clicked, this, [this, i] { Command3_Click(int(i)); });
    }
    layout->addLayout(actions);

    for (QLineEdit* box : {Text2, Text3})
        box->installEventFilter(this);
    connect(Command1, &QPushButton::clicked, this, [this] { NewBase(GroupBox); });
    connect(Command2, &QPushButton::clicked, this, [this] { NewBase(RowArticleBox); });
    connect(Command4, &QPushButton::clicked, this, [this] { NewBase(TargetArticleBox); });
    // The unticks each option carries; the enabled states follow in ApplyOptionLinks.
    connect(SSCheck1, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            SSCheck10->setChecked(false);
        // Switching the source of the reference rewrites the box for the branch on show, over
        // anything typed there. Before the walk has begun there is no branch, and Propose fills
        // the box later by the same rule.
        if (const int task = ProposedTask(); task >= 0) {
            const BuildTask& t = builder_.Tasks()[std::size_t(task)];
            Text1->setText(on ? Quoted(builder_.OutlineCode(t.key)).left(ReferenceBoxSize).trimmed() : Quoted(t.label));
        }
    });
    connect(SSCheck4, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) {
            SSCheck5->setChecked(false);
            SScheck7->setChecked(false);
        }
        // SScheck8 needs SSCheck4 and excludes both SSCheck5 and SScheck6, so it goes when its
        // basis is unticked or either of the others is on.
        if (!on || SSCheck5->isChecked() || SScheck6->isChecked())
            SScheck8->setChecked(false);
    });
    connect(SSCheck5, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            SScheck6->setChecked(false);
            SScheck8->setChecked(false);
        }
        // With only articles to be made, the first two buttons change their wording; 234 and 352
        // are the captions they were created with.
        Command3[BuildThis]->setText(Text(on ? 7958 : 234));
        Command3[Skip]->setText(Text(on ? 7959 : 352));
    });
    connect(SScheck6, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            SScheck8->setChecked(false);
    });
    connect(SScheck8, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            SScheck6->setChecked(false);
    });
    connect(Check2, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            SSCheck2->setChecked(false);
    });
    // Qt calls the slots of a signal in the order they were connected. These connections therefore
    // come after the unticking ones, so that ApplyOptionLinks sees the ticks as they finally
    // stand.
    for (QCheckBox* box : {SSCheck1, SSCheck4, SSCheck5, SScheck6, SScheck8, Check2})
        connect(box, &QCheckBox::toggled, this, &GrpAutoBuild::ApplyOptionLinks);
    for (QCheckBox* box : {SSCheck5, SScheck6})
        connect(box, &QCheckBox::toggled, this, [this](bool on) {
            if (on)
                CheckNegativeForcedPrices();
        });
    ApplyOptionLinks();
}

void GrpAutoBuild::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The delay lets the window appear before the first proposal, which may bring up a message. A
    // second showing before the timer fires may start another timer; StartWalk lets only the first
    // one through.
    if (!walkStarted_)
        QTimer::singleShot(WalkDelayMs, this, &GrpAutoBuild::StartWalk);
}

void GrpAutoBuild::StartWalk()
{
    if (walkStarted_)
        return;
    walkStarted_ = true;
    // The largest size_t stands for "no branch yet": adding 1 in MoveOn wraps round to 0, the
    // first branch.
    proposed_ = std::size_t(-1);
    MoveOn();
}

// Derives each enabled state afresh from the ticks and the builder's frozen flag, so it can be
// called after any change and in any number. It changes no ticks; that is left to the toggled
// handlers.
void GrpAutoBuild::ApplyOptionLinks()
{
    const bool frozen = builder_.OptionsFrozen();
    const bool onlyArticles = SSCheck5->isChecked();
    const bool articles = SSCheck4->isChecked();
    // A disabled frame disables its children whatever their own state, so the boxes set below stay
    // unusable until the frame is enabled again.
    for (QWidget* w : {static_cast<QWidget*>(SSFrame2), static_cast<QWidget*>(SSFrame3)})
        w->setEnabled(!onlyArticles);
    for (QWidget* w :
         {static_cast<QWidget*>(Combo1), static_cast<QWidget*>(Combo2), static_cast<QWidget*>(Command1),
          static_cast<QWidget*>(Command2), static_cast<QWidget*>(SSCheck1), static_cast<QWidget*>(SScheck9),
          static_cast<QWidget*>(LockTheGroups), static_cast<QWidget*>(Option1[0]), static_cast<QWidget*>(Option1[1]),
          static_cast<QWidget*>(SSCheck3), static_cast<QWidget*>(Check1), static_cast<QWidget*>(Check2),
          static_cast<QWidget*>(SSCheck4)})
        w->setEnabled(!frozen);
    SSCheck10->setEnabled(!frozen && SSCheck1->isChecked());
    SSCheck2->setEnabled(!frozen && !Check2->isChecked());
    // SScheck6 and SScheck8 disable each other: the ticked one has to be unticked before the other
    // can be chosen.
    SScheck6->setEnabled(!frozen && !onlyArticles && !SScheck8->isChecked());
    SSCheck5->setEnabled(!frozen && articles);
    Combo3->setEnabled(!frozen && articles);
    Command4->setEnabled(!frozen && articles);
    SScheck7->setEnabled(!frozen && articles);
    SScheck8->setEnabled(!frozen && articles && !onlyArticles && !SScheck6->isChecked());
    Text1->setEnabled(!SSCheck1->isChecked());
}

void GrpAutoBuild::CheckNegativeForcedPrices()
{
    if (forcedPriceChecked_)
        return;
    // Set before the search, so the tasks are looked through once per window even if no negative
    // price is found.
    forcedPriceChecked_ = true;
    for (const BuildTask& task : builder_.Tasks())
        if (task.forcedSellingPrice < 0) {
            ui::MsgBox(Text(1102) + QLatin1Char('\r') + Text(4373) + QStringLiteral("\r\r") + Text(6872),
                       ui::vbInformation);
            return;
        }
}

void GrpAutoBuild::Propose(std::size_t branch)
{
    proposed_ = branch;
    const BuildTask& task = builder_.Tasks()[branches_[branch]];
    // A plain text edit has no length limit of its own, so the proposed name is cut here; trimming
    // again removes a blank left at the cut.
    const QString name = Quoted(task.text).left(NameBoxSize).trimmed();
    GroupNameText->setPlainText(name);
    Text1->setText(SSCheck1->isChecked() ? Quoted(builder_.OutlineCode(task.key)).left(ReferenceBoxSize).trimmed()
                                         : Quoted(task.label));
    Text2->setText(Quoted(task.unit));
    // The sign is dropped: a forced price of -12.5 is proposed as 12.5.
    Text3->setText(PriceBoxText(std::abs(task.forcedSellingPrice)));
    if (name.isEmpty()) {
        // A branch without a name cannot go through unattended: clearing the flag ends the loop in
        // RunBuildAll, and the user is left at the empty box.
        buildAll_ = false;
        ui::MsgBox(Text(1099), ui::vbCritical);
        GroupNameText->setFocus();
    }
}

void GrpAutoBuild::MoveOn()
{
    // With three branches, proposed_ runs 0, 1, 2, and the next call finds 3 >= 3 and closes the
    // window. An empty list stops at the first call, since 0 >= 0.
    if (proposed_ + 1 >= branches_.size()) {
        Stop();
        return;
    }
    Propose(proposed_ + 1);
}

// Serves both the end of the list and a stop asked for by the user, so the dialog ends as accepted
// in either case. The flags are set first because RunBuildAll may still be on the call stack and
// must leave its loop.
void GrpAutoBuild::Stop()
{
    stopped_ = true;
    buildAll_ = false;
    accept();
}

// A greyed box that is still ticked counts as chosen, since isChecked ignores the enabled state.
// That is why the handlers untick conflicting choices and do not rely on greying alone.
GroupBuildOptions GrpAutoBuild::OptionsFromBoxes() const
{
    GroupBuildOptions o;
    o.referenceFromOutline = SSCheck1->isChecked();
    o.nameWithLabel = SSCheck10->isChecked();
    o.sellingPrice = SScheck6->isChecked();
    o.familyNodes = SScheck9->isChecked();
    o.lockGroups = LockTheGroups->isChecked();
    o.rowsKeepOwnBase = Option1[1]->isChecked();
    o.writeBackSource = SSCheck2->isChecked();
    o.onlyCostedLines = SSCheck3->isChecked();
    o.leaveOutVariants = Check1->isChecked();
    o.groupAndAttachedLines = Check2->isChecked();
    o.branchArticles = SSCheck4->isChecked();
    o.onlyBranchArticles = SSCheck5->isChecked();
    o.familiesByOutline = SScheck7->isChecked();
    o.branchArticleFirstRow = SScheck8->isChecked();
    return o;
}

// Stays means the walk must not advance: nothing is on show, a base is not chosen, a single build
// was cancelled or the build failed. Done and Skipped both let the caller move on.
GrpAutoBuild::Step GrpAutoBuild::BuildStep(bool all)
{
    const int task = ProposedTask();
    if (task < 0)
        return Step::Stays;
    const bool onlyArticles = SSCheck5->isChecked();
    if (!onlyArticles && builder_.targetGroupBase.trimmed().isEmpty()) {
        ui::MsgBox(Text(6903), ui::vbCritical);
        return Step::Stays;
    }
    // Making only articles needs no base for the rows, but the target base is needed whenever
    // SSCheck4 is ticked, with or without groups.
    if ((!onlyArticles && !builder_.rowArticleBase.chosen()) ||
        (SSCheck4->isChecked() && !builder_.targetArticleBase.chosen())) {
        ui::MsgBox(Text(6902), ui::vbCritical);
        return Step::Stays;
    }
    const BuildTask& branch = builder_.Tasks()[std::size_t(task)];
    // The two "always" answers last as long as the window and hold for single builds too. After
    // "ALWAYS UPDATE" the question is passed over; after "ALWAYS CANCEL" each further byTotal
    // branch is skipped, unless only articles are made.
    if (!onlyArticles && branch.byTotal && !alwaysUpdate_) {
        if (alwaysCancel_)
            return Step::Skipped;
        buildAll_ = false;
        ConfirmGroup confirm(Text(4733) + QLatin1Char(' ') + Quoted(Text1->text()), this);
        database::RunModal(confirm);
        // A reply other than the three tested below, such as that of a window closed without a
        // button, is treated as a cancel of this one branch.
        const QString reply = confirm.Reply();
        if (reply == QLatin1String("ALWAYS UPDATE")) {
            alwaysUpdate_ = true;
        } else if (reply == QLatin1String("ALWAYS CANCEL")) {
            alwaysCancel_ = true;
            return Step::Skipped;
        } else if (reply != QLatin1String("UPDATE")) {
            // Build all skips the branch and goes on; build this stays on it.
            return all ? Step::Skipped : Step::Stays;
        }
    }
    // Options are read from the boxes for each build, so a tick changed between two branches
    // counts from the next one.
    builder_.options = OptionsFromBoxes();
    BranchProposal proposal{GroupNameText->toPlainText(), Text1->text(), Text2->text(), Text3->text()};
    const BranchBuildResult result = builder_.Build(branch, proposal);
    GroupNameText->setPlainText(proposal.name);
    estimateChanged_ = estimateChanged_ || result.estimateChanged;
    // Unfreeze has to come before ApplyOptionLinks, which asks the builder whether the options are
    // frozen and would otherwise leave the boxes greyed.
    if (result.reset)
        builder_.Unfreeze();
    ApplyOptionLinks();
    if (result.focus == BranchBuildResult::Focus::Name)
        GroupNameText->setFocus();
    else if (result.focus == BranchBuildResult::Focus::Reference)
        Text1->setFocus();
    return result.failed ? Step::Stays : Step::Done;
}

void GrpAutoBuild::RunBuildAll()
{
    buildAll_ = true;
    while (buildAll_ && !stopped_) {
        if (BuildStep(true) == Step::Stays) {
            buildAll_ = false;
            break;
        }
        // A question answered may have stopped build all; it goes on after a skip or a build.
        buildAll_ = true;
        // Comes after the flag is set to true, because Propose clears it at an empty name and Stop
        // at the end of the list, and the loop condition must see that.
        MoveOn();
        // Lets the window repaint and a click on the stop button be handled between two branches;
        // Stop then sets stopped_ and the loop ends.
        QCoreApplication::processEvents();
    }
}

void GrpAutoBuild::Command3_Click(int index)
{
    // Tested before the index is looked at, so the same base shown for rows and target articles
    // closes the window whichever button was clicked. Two empty boxes do not count as the same.
    if (!Combo2->currentText().isEmpty() && Combo2->currentText() == Combo3->currentText()) {
        ui::MsgBox(Text(7971), ui::vbExclamation);
        Stop();
        return;
    }
    if (index == Skip) {
        MoveOn();
    } else if (index == StopWalk) {
        Stop();
    } else if (index == BuildAll) {
        RunBuildAll();
    } else if (BuildStep(false) != Step::Stays) {
        MoveOn();
    }
}

void GrpAutoBuild::TakeBase(BaseBox box, const QString& folder, const QString& file, int directory)
{
    const QString name = file.trimmed();
    if (NameRefused(box, name))
        return;
    QString path = folder;
    // A folder "D:/Data" and a file "A.TRB" give "D:/Data/A.TRB"; a folder already ending in a
    // slash gets no second one.
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    path += name;
    QComboBox* combo = box == GroupBox ? Combo1 : box == RowArticleBox ? Combo2 : Combo3;
    // The combo holds just the one base taken and serves as a display; the builder gets the full
    // path, not the shortened text.
    combo->clear();
    combo->addItem(ShownPath(path));
    combo->setCurrentIndex(0);
    if (box == GroupBox)
        builder_.targetGroupBase = path;
    else
        (box == RowArticleBox ? builder_.rowArticleBase : builder_.targetArticleBase) = {path, directory, name};
    Command3[BuildThis]->setFocus();
}

void GrpAutoBuild::ChooseBase(BaseBox box)
{
    const bool chosen =
        database::ChooseLockedDataFile(this, box == GroupBox ? QStringLiteral("GRP") : QStringLiteral("TRB"));
    QCoreApplication::processEvents();
    if (!chosen)
        return;
    startup::Globals& g = startup::G();
    // The dialog hands its results back through shared globals, so they are copied before further
    // dialogs can use the same fields.
    const QString folder = g.DialogParam1;
    const QString file = g.DialogReply.trimmed();
    const int directory = g.DialogParam2.toInt();
    if (NameRefused(box, file))
        return;
    const int question = ui::vbYesNo | ui::vbInformation | ui::vbDefaultButton2;
    const QString pair = QStringLiteral("\r\n\r\n");
    if (box == TargetArticleBox) {
        // Taken, the existing base is set aside by the build, never deleted.
        if (ui::MsgBox(Text(7961) + pair + Text(1706), question, Text(2133)) == ui::vbYes)
            TakeBase(box, folder, file, directory);
        return;
    }
    // Yes leads to a new base and No takes the one chosen, the reverse of the question for target
    // articles, where No leaves everything as it was.
    if (ui::MsgBox(Text(7968) + pair + Text(7969), question, Text(7970)) != ui::vbYes)
        return TakeBase(box, folder, file, directory);
    // A new base instead, the creation dialog proposing the chosen name and directory.
    g.DialogParam4 = QStringLiteral("PICKVALUES");
    g.DialogParam3 = file;
    g.DialogValue5 = directory;
    NewBase(box);
}

void GrpAutoBuild::NewBase(BaseBox box)
{
    startup::G().DialogParam11.clear();
    const NewDataFile made = PromptNewDataFile(box == GroupBox ? NewGroupBase : NewLockedArticleBase, this);
    QCoreApplication::processEvents();
    // The directory number is used directly as the index of DatabaseDirectories, so anything
    // outside 1 to 10 is dropped along with a cancelled prompt.
    if (made.Cancelled || made.Directory < 1 || made.Directory > 10)
        return;
    TakeBase(box, startup::G().DatabaseDirectories[std::size_t(made.Directory)], made.FileName, made.Directory);
}

// Leaving the event unaccepted passes the key on to the price box; accepting it means it was dealt
// with or refused here. The caller must therefore clear the accepted state beforehand.
void GrpAutoBuild::PriceKey(QKeyEvent& event)
{
    const QString typed = event.text();
    const QChar separator = startup::G().DecimalSeparator.isEmpty() ? u'.' : startup::G().DecimalSeparator.at(0);
    const QString entry = Text3->text();
    // The empty test comes first because the later ones read the first character. Delete is named
    // by its key, as its character code 127 is not below 32.
    const bool control = typed.isEmpty() || typed.at(0).unicode() < 32 || event.key() == Qt::Key_Backspace ||
                         event.key() == Qt::Key_Delete || event.key() == Qt::Key_Left || event.key() == Qt::Key_Right;
    if (control || typed.at(0).isDigit())
        return;
    if (typed == QLatin1String("-") && Text3->cursorPosition() == 0 && !entry.contains(QLatin1Char('-')))
        return;
    // Either sign enters the configured separator, once. With a comma configured, "." typed after
    // "12" gives "12,", and a second "." only beeps.
    if ((typed == QLatin1String(",") || typed == QLatin1String(".")) && !entry.contains(separator)) {
        Text3->insert(separator);
        event.accept();
        return;
    }
    ui::Beep();
    event.accept();
}

// Both signs are read as the decimal point: "12,5" becomes 12.5. Pasted text such as "1,234.5"
// turns into "1.234.5", which is no number, and the price falls to 0, as it does for an empty box.
void GrpAutoBuild::PriceLeft()
{
    QString number = Text3->text().trimmed();
    if (number.isEmpty())
        number = QStringLiteral("0");
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(number, &ok);
    Text3->setText(PriceBoxText(ok ? value : 0));
}

bool GrpAutoBuild::eventFilter(QObject* watched, QEvent* event)
{
    const bool key = event->type() == QEvent::KeyPress;
    if (watched == Combo1 || watched == Combo2 || watched == Combo3) {
        // Swallowing the press keeps the combo from opening its own list; a key or click brings up
        // the choice of a base instead.
        if (key || event->type() == QEvent::MouseButtonPress) {
            ChooseBase(watched == Combo1 ? GroupBox : watched == Combo2 ? RowArticleBox : TargetArticleBox);
            return true;
        }
        return false;
    }
    if ((watched == Text2 || watched == Text3) && key) {
        auto& press = static_cast<QKeyEvent&>(*event);
        // Caught before the dialog sees them, so in these two boxes the keys end the walk through
        // Stop and neither press a default button nor reject the dialog.
        if (press.key() == Qt::Key_Return || press.key() == Qt::Key_Enter || press.key() == Qt::Key_Escape) {
            Stop();
            return true;
        }
        if (watched == Text3) {
            // Key events start out accepted, so without this each key would be reported as handled
            // and digits would never reach the box.
            press.ignore();
            PriceKey(press);
            return press.isAccepted();
        }
    }
    // The event still goes on to the base class and the box, so the normal loss of focus takes
    // place after the price is rewritten.
    if (watched == Text3 && event->type() == QEvent::FocusOut)
        PriceLeft();
    return QDialog::eventFilter(watched, event);
}

} // namespace transfer
