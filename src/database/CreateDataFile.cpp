/*
 * Runs a modal dialog that creates an article or group base, or accepts one that already exists.
 * It takes its mode and proposals from the shared dialog parameters and hands the result back
 * through them, so the caller must set them before constructing the dialog and read them after it
 * closes. Form_Load consumes the parameters and fixes the kind of base. Command1_Click then checks
 * name, access right, folder and existing file in that order, and calls a creator only when all
 * have passed. The chosen directory is not held here but in the shared CurrentDatabaseDirectory,
 * which is read afresh wherever it is needed.
 */
#include "database/CreateDataFile.h"

#include "database/AnyDatafile.h"
#include "database/ArticleDatabase.h"
#include "database/DirectoryFiles.h"
#include "database/Globals.h"
#include "database/GroupDatabase.h"
#include "database/RightsFile.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/SetDirectories.h"
#include "startup/TextFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace database {

namespace {

using startup::Text;

// Counts the typed characters only, since the extension is added after the box has been read.
constexpr int LongestName = 32;

// The number is padded with zeros to six digits, so 76 is written as 000076.
QString ErrorLines(const startup::FileFailure& failure)
{
    return Text(2536) + QStringLiteral("%1").arg(failure.number, 6, 10, QLatin1Char('0')) + QLatin1Char('\n') +
           failure.description;
}

} // namespace

// Form_Load runs last because it fills the widgets made here; the parameters are therefore
// consumed during construction, before the dialog is shown.
CreateDataFile::CreateDataFile(QWidget* parent) : QDialog(parent)
{
    setModal(true);
    Label1 = new QLabel(this);
    Text1 = new QLineEdit(this);
    Text1->setMaxLength(LongestName);
    Text2 = new QLineEdit(this);
    Text2->setReadOnly(true);
    Command3 = new QPushButton(this);
    Label2 = new QLabel(this);
    Combo1 = new QComboBox(this);
    Check1 = new QCheckBox(this);
    Check2 = new QCheckBox(this);
    Command1 = new QPushButton(this);
    Command1->setDefault(true);
    Command2 = new QPushButton(this);
    auto* layout = new QGridLayout(this);
    layout->addWidget(Label1, 0, 0);
    layout->addWidget(Text1, 0, 1, 1, 2);
    layout->addWidget(Text2, 1, 0, 1, 2);
    layout->addWidget(Command3, 1, 2);
    layout->addWidget(Label2, 2, 0);
    layout->addWidget(Combo1, 2, 1, 1, 2);
    layout->addWidget(Check1, 3, 0, 1, 3);
    layout->addWidget(Check2, 4, 0, 1, 3);
    layout->addWidget(Command1, 5, 1);
    layout->addWidget(Command2, 5, 2);
    connect(Command1, &QPushButton::clicked, this, &CreateDataFile::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &CreateDataFile::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &CreateDataFile::Command3_Click);
    Form_Load();
}

void CreateDataFile::Form_Load()
{
    startup::Globals& s = startup::G();
    // Copied before DialogParam6 is cleared below, because the same parameter later carries the
    // resulting file name.
    const QString mode = startup::G().DialogParam6;
    withCheckBoxes_ = startup::G().DialogParam11 == u"CHECKBOX";
    startup::G().DialogParam11.clear();
    if (startup::G().DialogParam4 == u"PICKVALUES") {
        Text1->setText(startup::G().DialogParam3.trimmed());
        // A proposed directory outside 1 to 10 is pulled to the nearer end: 0 becomes 1 and 14
        // becomes 10. The shared directory itself is changed, and Cancel does not put it back.
        s.CurrentDatabaseDirectory = std::clamp(int(startup::G().DialogValue5), 1, 10);
        startup::G().DialogParam4.clear();
        startup::G().DialogParam3.clear();
        startup::G().DialogValue5 = 0;
    }
    // Clearing both results now means that every way out except a successful Command1_Click
    // reports no file and directory 0.
    startup::G().DialogParam6.clear();
    startup::G().DialogValue10 = 0;

    Label1->setText(Text(4994));
    Command3->setText(Text(166));
    Label2->setText(Text(6445));
    Check1->setText(Text(7982));
    Check2->setText(Text(8067));
    Command1->setText(Text(460));
    Command2->setText(Text(143));

    QList<int> kinds;
    int selected = 0;
    articleBase_ = true;
    if (mode == u"ART" || mode == u"LOCKEDART") {
        // Each number is both the text shown in the list and the item's data, which Command1_Click
        // passes to ArticleKindSwitches. A new kind must be known in both places.
        kinds = {1893, 1892, 7251, 7252, 7253};
        selected = mode == u"ART" ? 1893 : 7252;
    } else if (mode == u"CON") {
        kinds = {1892};
        selected = 1892;
    } else {
        kinds = {1951};
        selected = 1951;
        // Outside the article modes the check boxes decide: with them the base is still an article
        // base and gets .TRB, without them it is a group base.
        articleBase_ = withCheckBoxes_;
    }
    // The check boxes take precedence for the title; otherwise the first kind in the list tells a
    // group base (1951) from an article base.
    setWindowTitle(Text(withCheckBoxes_ ? 2979 : kinds.front() == 1951 ? 1872 : 1869));
    for (const int kind : kinds)
        Combo1->addItem(Text(kind), kind);
    // The selection is found by its number, not its place: in the five-entry list 1893 is at index
    // 0 and 7252 at index 3.
    Combo1->setCurrentIndex(int(kinds.indexOf(selected)));
    // Only "ART" leaves the choice to the user; in the other modes the preselected kind is final.
    Combo1->setEnabled(mode == u"ART");
    Check1->setVisible(withCheckBoxes_);
    Check2->setVisible(withCheckBoxes_);
    ShowDirectory();
    adjustSize();
    CenterOnScreen(*this);
}

void CreateDataFile::ShowDirectory()
{
    const int n = startup::G().CurrentDatabaseDirectory;
    Text2->setText(TwoDigits(n) + QStringLiteral("  ") + DirectoryPath(n));
}

void CreateDataFile::Command1_Click()
{
    startup::Globals& s = startup::G();
    QString name = Text1->text().trimmed();
    // Everything from the first dot on is dropped, so "parts.v2.trb" becomes "parts" and the
    // extension added below is the only one.
    if (name.contains(u'.'))
        name = name.left(name.indexOf(u'.')).trimmed();
    if (name.isEmpty()) { // also a name that began with "."
        ui::Beep();
        Text1->setFocus();
        return;
    }
    const QString folder = DirectoryPath(s.CurrentDatabaseDirectory);
    // Anything but exactly "RW" refuses the creation. The focus goes to Cancel, but the dialog
    // stays open so that another directory can be chosen.
    if (!articleBase_ && GetDatabaseAccessRight(folder, QStringLiteral("GROUPS")) != u"RW") {
        ui::MsgBox(Text(6886), ui::vbExclamation);
        Command2->setFocus();
        return;
    }
    if (articleBase_ && GetDatabaseAccessRight(folder, QStringLiteral("ARTICLES")) != u"RW") {
        ui::MsgBox(Text(6884) + QStringLiteral("\n\n") + Text(3167), ui::vbExclamation);
        Command2->setFocus();
        return;
    }
    name += articleBase_ ? QStringLiteral(".TRB") : QStringLiteral(".GRP");
    const std::optional<QString> path = PathInDirectory(folder, name);
    // The path is tested before it is dereferenced below; no path and a missing folder lead to the
    // same message, and the dialog stays open.
    if (!path || !QFileInfo(folder).isDir()) {
        ui::MsgBox(Text(4033) + QLatin1Char(' ') + folder + QLatin1Char(' ') + Text(4872) + QStringLiteral("\n\n") +
                       ErrorLines(startup::Failure(startup::PathNotFound)),
                   ui::vbCritical);
        return;
    }
    bool keepExisting = false;
    if (QFileInfo::exists(*path)) {
        // Yes deletes the old file and creates a new one, No takes the existing file as the
        // result, and any other answer returns to the dialog with nothing changed. The third
        // button is the default, so that pressing Enter does not delete.
        const int answer = ui::MsgBox(Text(4175) + QStringLiteral("  ") + *path + QLatin1Char(' ') + Text(2716) +
                                          QStringLiteral("\n\n") + Text(6957) + QLatin1Char('\n') + Text(6111) +
                                          QStringLiteral("\n\n") + Text(5771),
                                      ui::vbQuestion | ui::vbYesNoCancel | ui::vbDefaultButton3, Text(2133));
        if (answer == ui::vbYes) {
            // A true result is handled as a failed deletion: the message is shown and nothing is
            // created.
            if (startup::DeleteFileIfExists(*path, true)) {
                ui::MsgBox(Text(4123) + QLatin1Char(' ') + *path + QLatin1Char(' ') + Text(4928) + QLatin1Char('\n') +
                               Text(6682) + QStringLiteral("\n\n") +
                               ErrorLines(startup::Failure(startup::PermissionDenied)),
                           ui::vbCritical);
                return;
            }
        } else if (answer == ui::vbNo) {
            keepExisting = true;
        } else {
            return;
        }
    }
    if (!keepExisting) {
        bool failed = false;
        if (articleBase_) {
            ArticleDatabaseSwitches switches = ArticleKindSwitches(Combo1->currentData().toInt());
            // The check box counts only where it is shown; otherwise the match table is switched
            // off, whatever the kind's switches say.
            switches.withMatchTable = withCheckBoxes_ && Check2->isChecked();
            failed = CreateArticleDatabase(folder, name, switches);
        } else {
            failed = CreateGroupDatabase(folder, name, true, false);
        }
        if (failed) {
            // This cannot remove a file the user chose to keep, because keepExisting skips the
            // whole block.
            QFile::remove(*path); // what the creator left of the new file
            startup::G().DialogParam6.clear();
            reject();
            return;
        }
    }
    // Reached for a kept file as well as a new one, so the caller cannot tell from these values
    // which it was. The name carries its extension but no folder; DialogValue10 gives the
    // directory number.
    startup::G().DialogParam6 = name;
    startup::G().DialogValue10 = s.CurrentDatabaseDirectory;
    startup::G().DialogParam11 = Check1->isChecked() ? QStringLiteral("HITDATABASE") : QString();
    accept();
}

void CreateDataFile::Command2_Click()
{
    reject();
}

void CreateDataFile::Command3_Click()
{
    {
        // The inner block destroys the directories dialog before the focus returns to the name
        // box.
        startup::SetDirectories dialog(this);
        dialog.move(startup::GetCenteredLeft(x(), width(), dialog.width()),
                    startup::GetCenteredTop(y(), height(), dialog.height()));
        RunModal(dialog);
    }
    Text1->setFocus();
    // The directory number may have changed in that dialog, so the display is built again from the
    // shared value.
    ShowDirectory();
}

} // namespace database
