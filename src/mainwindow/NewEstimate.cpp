/*
 * Makes a new estimate, either empty or copied from a model, and opens copies of sample estimates.
 * NewEstimate settles the model first, then the file name, then clears away old files of that
 * name; only after that does it build or copy the file and pass it to OpenEstimateFile through
 * frame.FileToOpen. The two choosers answer through the startup global DialogReply, so their
 * callers take the answer and clear it at once. Each chooser fills its list from a one-shot timer,
 * once the event loop runs.
 */
#include "mainwindow/NewEstimate.h"

#include "database/DirectoryFiles.h"
#include "database/EstimateDatabase.h"
#include "estimatefile/DefaultEstimates.h"
#include "estimatefile/EstimateArchives.h"
#include "estimatefile/EstimateFileTools.h"
#include "mainwindow/MDITR.h"
#include "mainwindow/OpenEstimate.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LocalWorkFolders.h"
#include "startup/MainSettings.h"
#include "startup/ViewState.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QTime>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace mainwindow {

using startup::Text;

namespace {

// Upper limit of rows in the sample chooser.
constexpr int MaxSamples = 51;

// The part of a model line before "/;/", or the whole line.
QString ModelPath(const QString& line)
{
    // "C:\M\House.dvz/;/Small house" gives "C:\M\House.dvz".
    const qsizetype at = line.indexOf(QLatin1String("/;/"));
    return (at >= 0 ? line.left(at) : line).trimmed();
}

// Once NewEstimate has disabled the estimate windows and set OperationRunning, a cancelled or
// failed step must leave through here or through EndWithStatus, not by a bare return.
void EndCommand(MDITR& frame)
{
    ui::SetMousePointer(ui::MousePointer::Default);
    EndFileCommand(frame);
}

// For exits after NewEstimate has begun to write progress texts to the status bar; earlier exits
// use EndCommand alone.
void EndWithStatus(MDITR& frame)
{
    frame.SetStatusText(Text(5453));
    EndCommand(frame);
}

// Step 1: the model of the new estimate, from DefaultEstimates.ini. False when
// the user cancelled the chooser.
bool ChooseModel(MDITR& frame)
{
    startup::Globals& g = startup::G();
    // Cleared first, so that each later "return true" that sets nothing means an empty estimate,
    // and no model of an earlier call is left over.
    g.DefaultEstimatePending = false;
    g.DefaultEstimateFile.clear();
    if (!QFileInfo::exists(estimatefile::DefaultEstimatesFile()))
        return true;
    QStringList paths;
    for (const estimatefile::DefaultEstimate& entry : estimatefile::ReadDefaultEstimates())
        if (!entry.path.isEmpty())
            paths << entry.path;
    // A single usable entry is taken without asking; the chooser appears only from two on.
    if (paths.size() == 1) {
        g.DefaultEstimatePending = true;
        g.DefaultEstimateFile = paths.first();
        return true;
    }
    if (paths.isEmpty())
        return true;
    g.DialogReply.clear();
    MasterEstimates chooser(&frame);
    database::RunModal(chooser);
    const QString answer = g.DialogReply;
    g.DialogReply.clear();
    // Three answers are possible: "CANCEL" ends the command, an empty text goes on without a
    // model, and any other text is the model.
    if (answer == QLatin1String("CANCEL"))
        return false;
    if (!answer.isEmpty()) {
        g.DefaultEstimatePending = true;
        g.DefaultEstimateFile = ModelPath(answer);
    }
    return true;
}

// Step 9: the chosen name's .DEV and .DVZ deleted after the user agreed.
// False when the command must end.
bool ReplaceExisting(const QString& base)
{
    // `base` must end with its dot here: "C:\Work\House." becomes "C:\Work\House.DEV". The caller
    // adds the dot when the user typed no extension.
    const QString database = estimatefile::SiblingPath(base + QStringLiteral("DEV"), QStringLiteral(".DEV"));
    const QString archive = estimatefile::SiblingPath(base + QStringLiteral("DEV"), QStringLiteral(".DVZ"));
    if (!QFileInfo::exists(database) && !QFileInfo::exists(archive))
        return true;
    // One question covers both files, and No is the default button, so pressing Enter deletes
    // nothing.
    if (ui::MsgBox(Text(4121) + startup::Space + base + Text(572) + startup::Space + base + Text(577) + startup::ParagraphGap + Text(2092),
                   ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, Text(2273)) != ui::vbYes)
        return false;
    for (const QString& file : {database, archive}) {
        if (!QFileInfo::exists(file))
            continue;
        // Tested before the removal so that a file in use gets its own message instead of the
        // general one for a failed deletion.
        if (startup::IsFileLocked(file)) {
            ui::MsgBox(Text(4077) + startup::Space + file + startup::Space + Text(2607), ui::vbExclamation);
            return false;
        }
        if (!QFile::remove(file)) {
            ui::MsgBox(Text(3434) + startup::Space + file, ui::vbCritical);
            return false;
        }
    }
    return true;
}

// Step 12: an empty estimate database at `target`, packed at once into its
// archive beside it (the user's file from the start, as a model's copy is),
// then opened in its window.
void CreateEmptyEstimate(MDITR& frame, const QString& target)
{
    estimatefile::TakeEstimatesFolderOf(target);
    try {
        database::CreateEstimateDatabase(target, true, false, false);
    } catch (const std::exception&) {
        // An exception may leave a half-made database behind, so the file is deleted before the
        // command ends.
        ui::MsgBox(Text(3412) + QLatin1Char('\r') + Text(6671), ui::vbCritical);
        estimatefile::DeleteFileSilently(target);
        return EndWithStatus(frame);
    }
    QCoreApplication::processEvents();
    // An empty result means success. On failure the new database is deleted, so no .DEV without
    // its archive is left under the user's name.
    if (!estimatefile::PackOrUnpackEstimate(target, QString(), QString()).isEmpty()) {
        estimatefile::DeleteFileSilently(target); // the packer said why
        return EndWithStatus(frame);
    }
    startup::SaveMainSettings();
    // The archive is what gets opened, not the database it was packed from.
    frame.FileToOpen = estimatefile::SiblingPath(target, QStringLiteral(".DVZ"));
    OpenEstimateFile(frame, 11, NewEstimateKind::Empty);
}

} // namespace

QString TempNewEstimatePath(const QString& marker)
{
    // Named by the time of day; a second taken by an open estimate (two new
    // estimates within one second) moves on to the next.
    const auto path = [&](int seconds) {
        // At 09:15:30 the count is 33330, which gives "VirazevuTempFile~033330~.dvz". The folder
        // is joined without a separator, so TempFolder must already end with one.
        return startup::G().TempFolder + marker + QStringLiteral("~%1~.dvz").arg(seconds, 6, 10, QLatin1Char('0'));
    };
    int seconds = QTime::currentTime().msecsSinceStartOfDay() / 1000;
    // chopped(3) takes off "dvz" but keeps the dot, so the search is for the .DEV name. Only open
    // estimates are skipped; a file merely lying on disk under this name is left to the callers,
    // which delete it.
    while (SlotOfFileBesidesExtension(path(seconds).chopped(3) + QStringLiteral("DEV")) >= 0)
        ++seconds;
    return path(seconds);
}

void NewEstimate(MDITR& frame)
{
    startup::Globals& g = startup::G();
    // This return and the one after PrepareWorkFolders come before the windows are disabled, so
    // they need no EndCommand.
    if (!ChooseModel(frame))
        return;
    // A model that is a bare database is refused before any name is asked for or file touched.
    if (g.DefaultEstimatePending && estimatefile::HasExtension(g.DefaultEstimateFile, QStringLiteral(".DEV"))) {
        ui::MsgBox(Text(4172) + startup::Space + g.DefaultEstimateFile + startup::Space + Text(1670) + QStringLiteral("\r\r") +
                       Text(6147),
                   ui::vbExclamation, Text(3562));
        return EndCommand(frame);
    }
    if (!PrepareWorkFolders())
        return;
    startup::EnableEstimateWindows(false);
    g.OperationRunning = true;

    // The name of the new estimate.
    QString name;
    // The user is asked for a name only when neither flag is set; otherwise the estimate starts
    // under a temporary name.
    if (!frame.ForConfigurationDirectCall && !g.SkipNewEstimateFileDialog) {
        ui::FileDialogRequest request;
        request.title = Text(5058);
        request.filter = Text(2867);
        request.folder = estimatefile::EstimateDialogFolder();
        name = ui::GetSaveFileName(request);
        if (name.isEmpty())
            return EndCommand(frame);
        // The user's own estimates may not go into the temporary folder, where the program keeps
        // its temporary copies.
        if (!g.TempFolder.isEmpty() && estimatefile::SameFile(startup::GetFolderPart(name), g.TempFolder)) {
            ui::MsgBox(Text(3153), ui::vbCritical);
            return EndCommand(frame);
        }
    } else {
        // The same text as TempEstimateMarker in MainWindowStart.h, by which crash copies are
        // recognised; change both together.
        name = TempNewEstimatePath(QStringLiteral("VirazevuTempFile"));
        if (QFileInfo::exists(name) && !QFile::remove(name)) {
            ui::MsgBox(Text(3439) + startup::Space + name, ui::vbCritical, Text(2118));
            return EndCommand(frame);
        }
    }
    name = name.trimmed();
    if (name.isEmpty())
        return EndCommand(frame);
    // Three characters are cut, so the dot stays: "House.dvz" becomes "House.", while "House" is
    // kept whole and gets its dot further down.
    QString base = estimatefile::HasExtension(name, QStringLiteral(".DEV")) ||
                           estimatefile::HasExtension(name, QStringLiteral(".DVZ"))
                       ? name.chopped(3)
                       : name;
    // A name of ".DVZ" leaves only "." and so becomes "ABC.".
    if (base.size() < 4)
        base = QStringLiteral("ABC.");
    if (SlotOfFileBesidesExtension(base + QStringLiteral("DEV")) >= 0) {
        ui::MsgBox(Text(4077) + startup::Space + name + startup::Space + Text(5165), ui::vbInformation, Text(3562));
        return EndCommand(frame);
    }
    if (!base.endsWith(QLatin1Char('.')))
        base += QLatin1Char('.');
    if (!ReplaceExisting(base))
        return EndCommand(frame);
    // The dot was needed by ReplaceExisting; from here the extensions bring their own. "House.DVZ"
    // gives base "House" and archive "House.DVZ", while "House" and "House.dev" both give
    // "House.dvz".
    if (base.endsWith(QLatin1Char('.')))
        base.chop(1);
    // The user's archive keeps an extension the user typed, else gets the one
    // the program writes; the database it is made from takes the same case.
    const QString archive =
        base + (estimatefile::HasExtension(name, QStringLiteral(".DVZ")) ? name.right(4) : QStringLiteral(".dvz"));
    QString target = estimatefile::SiblingPath(archive, QStringLiteral(".DEV"));
    if (!startup::ValidateFilePath(target, QStringLiteral(".DEV")))
        return EndCommand(frame);
    frame.SetStatusText(Text(1495));
    // A database still found at the target is removed without a second question. The QFile object
    // is kept, as the message needs its error code and text; a remove error, 9 in Qt, shows as
    // "000009".
    if (QFileInfo::exists(target)) {
        QFile file(target);
        if (!file.remove()) {
            ui::MsgBox(Text(4156) + QLatin1Char('\r') + Text(2235) + QStringLiteral("\r\r") + Text(2538) + startup::Space +
                           QStringLiteral("%1").arg(int(file.error()), 6, 10, QLatin1Char('0')) + QLatin1Char('\r') +
                           file.errorString(),
                       ui::vbExclamation);
            return EndWithStatus(frame);
        }
    }
    ui::SetMousePointer(ui::MousePointer::Hourglass);
    frame.SetStatusText(Text(1858));

    if (!g.DefaultEstimatePending)
        return CreateEmptyEstimate(frame, target);
    const QString model = g.DefaultEstimateFile.trimmed();
    // A model line with nothing before "/;/" ends up here, as ModelPath makes it empty.
    if (model.isEmpty()) {
        ui::MsgBox(Text(6904), ui::vbInformation);
        return EndWithStatus(frame);
    }
    frame.SetStatusText(Text(2256));
    // The list can name a model that has since been moved or deleted. Yes goes on with an empty
    // estimate under the name already chosen; No, the default, ends the command.
    if (!QFileInfo::exists(model)) {
        if (ui::MsgBox(Text(4140) + startup::Space + model + startup::Space + Text(2600) + startup::ParagraphGap + Text(7856) + startup::ParagraphGap + Text(7855),
                       ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2, Text(7857)) != ui::vbYes)
            return EndWithStatus(frame);
        return CreateEmptyEstimate(frame, target);
    }
    startup::EnableEstimateWindows(false);
    g.OperationRunning = true;
    // An archive model is copied straight to the user's archive name, with the extension as typed;
    // a model with another extension goes to the .DEV name.
    if (estimatefile::HasExtension(model, QStringLiteral(".DVZ")))
        target = archive;
    if (!estimatefile::CopyFileChecked(model, target)) {
        ui::MsgBox(Text(3441) + startup::Space + model + startup::Space + Text(6694) + startup::Space + target + QStringLiteral("\r\r") +
                       Text(6675),
                   ui::vbCritical);
        return EndWithStatus(frame);
    }
    frame.FileToOpen = target;
    OpenEstimateFile(frame, 11, NewEstimateKind::FromModel);
}

void OpenSampleEstimate(MDITR& frame)
{
    startup::Globals& g = startup::G();
    // The chooser writes DialogReply only when a row is taken, so it must be empty beforehand for
    // an empty answer to mean that nothing was chosen.
    g.DialogReply.clear();
    SampleEstimate chooser(&frame);
    database::RunModal(chooser);
    const QString answer = g.DialogReply;
    g.DialogReply.clear();
    if (answer.isEmpty())
        return;
    // Only a file of the program folder itself is a sample.
    const QString source = g.ProgramFolder + QFileInfo(answer).fileName();
    // The copy is what gets opened, so work on it does not alter the sample in the program folder.
    const QString copy = TempNewEstimatePath(QStringLiteral("VirazevuSample"));
    if (QFileInfo::exists(copy) && !QFile::remove(copy)) {
        ui::MsgBox(Text(3434) + startup::Space + copy + startup::Space + Text(1075), ui::vbCritical);
        return;
    }
    if (!estimatefile::CopyFileChecked(source, copy)) {
        ui::MsgBox(Text(3398) + startup::Space + source + startup::Space + Text(6698) + startup::Space + copy, ui::vbCritical);
        return;
    }
    frame.ForConfigurationDirectCall = false;
    // The open command gets its file through these two globals. They must be set before the call
    // and cleared after it, or a later command could take them for its own.
    g.DialogParam1 = QStringLiteral("FASTOPEN");
    g.DialogReply = copy;
    frame.MnuFileItem_Click(2);
    g.DialogParam1.clear();
    g.DialogReply.clear();
}

MasterEstimates::MasterEstimates(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(Text(5924));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    ListView1 = new QTreeWidget(this);
    ListView1->setColumnCount(2);
    ListView1->setHeaderLabels({Text(2184), Text(666)});
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int column = 0; column < 2; ++column)
        ListView1->setColumnWidth(column, ui::TwipsToPixelsX(7600));
    OKButton = new QPushButton(Text(6621), this);
    OKButton->setDefault(true);
    NoModelButton = new QPushButton(Text(1877), this);
    CancelButton = new QPushButton(Text(143), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(NoModelButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListView1);
    layout->addLayout(buttons);
    resize(ui::TwipsToPixelsX(9000), ui::TwipsToPixelsY(4500));
    database::CenterOnScreen(*this);

    // Set in advance, so that closing the window by any way other than its buttons also counts as
    // cancelling. It overwrites the empty text ChooseModel put there.
    startup::G().DialogReply = QStringLiteral("CANCEL");
    // Going on without a model is offered only when this setting allows it.
    NoModelButton->setEnabled(startup::G().MasterEstimatesEditable);
    connect(OKButton, &QPushButton::clicked, this, &MasterEstimates::OKButton_Click);
    connect(NoModelButton, &QPushButton::clicked, this, &MasterEstimates::NoModelButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, &MasterEstimates::OKButton_Click);
    Timer1.setSingleShot(true);
    Timer1.setInterval(150);
    connect(&Timer1, &QTimer::timeout, this, &MasterEstimates::Timer1_Timer);
    Timer1.start();
}

// Reads the list again instead of receiving it from ChooseModel, and leaves out entries without a
// path by the same test, so the rows match the models counted there.
void MasterEstimates::Timer1_Timer()
{
    Timer1.stop();
    ListView1->clear();
    for (const estimatefile::DefaultEstimate& entry : estimatefile::ReadDefaultEstimates()) {
        if (entry.path.isEmpty())
            continue;
        auto* row = new QTreeWidgetItem(ListView1);
        row->setText(0, entry.description);
        row->setText(1, entry.path);
    }
    ListView1->setFocus();
}

// Also runs on a double click. The row needs a description that is not blank, though the answer is
// the path in the second column; otherwise it beeps, stays open and keeps the answer at "CANCEL".
void MasterEstimates::OKButton_Click()
{
    const QTreeWidgetItem* row = ListView1->currentItem();
    if (row && !row->text(0).trimmed().isEmpty()) {
        startup::G().DialogReply = row->text(1).trimmed();
        accept();
        return;
    }
    ui::Beep();
    startup::G().DialogReply = QStringLiteral("CANCEL");
    ListView1->setFocus();
}

// The empty answer differs from "CANCEL": ChooseModel then succeeds with no model pending.
void MasterEstimates::NoModelButton_Click()
{
    startup::G().DialogReply.clear();
    accept();
}

SampleEstimate::SampleEstimate(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(Text(4515));
    List1 = new QListWidget(this);
    List1->setSortingEnabled(true);
    OKButton = new QPushButton(Text(346), this);
    OKButton->setDefault(true);
    CancelButton = new QPushButton(Text(115), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(List1);
    layout->addLayout(buttons);
    database::CenterOnScreen(*this);
    connect(OKButton, &QPushButton::clicked, this, &SampleEstimate::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(List1, &QListWidget::itemDoubleClicked, this, &SampleEstimate::OKButton_Click);
    Timer1.setSingleShot(true);
    Timer1.setInterval(100);
    connect(&Timer1, &QTimer::timeout, this, &SampleEstimate::Timer1_Timer);
    Timer1.start();
}

void SampleEstimate::Timer1_Timer()
{
    Timer1.stop();
    List1->clear();
    const QString folder = startup::G().ProgramFolder;
    // QDir takes an empty path as the current directory, so without this test the samples would
    // come from wherever the program was started.
    const QStringList names = folder.isEmpty() ? QStringList()
                                               : QDir(folder).entryList({QStringLiteral("*.dvz")}, QDir::Files,
                                                                        QDir::Name | QDir::IgnoreCase);
    // The names are already sorted, so of 60 archives the first 51 in name order are shown.
    for (const QString& name : names.mid(0, MaxSamples))
        List1->addItem(name);
    // With no samples the dialog closes itself, and OpenSampleEstimate sees an empty answer, as
    // after Cancel.
    if (List1->count() == 0) {
        ui::Beep();
        reject();
        return;
    }
    // With a row selected from the start, Enter opens the first sample through the default button.
    List1->setCurrentRow(0);
}

void SampleEstimate::OKButton_Click()
{
    // With no current row DialogReply stays empty, and OpenSampleEstimate then does nothing even
    // though the dialog was accepted.
    if (const QListWidgetItem* item = List1->currentItem())
        startup::G().DialogReply = item->text().trimmed();
    accept();
}

} // namespace mainwindow
