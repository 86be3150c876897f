/*
 * Shows the stored definition of one slot and, on OK, writes it back together with the active
 * estimate's settings. The caller must set DialogValue2 before constructing the dialog and leave
 * it alone until it closes, since both loading and saving read it. The three paths live in paths_,
 * which only ShowPath() changes, so that the labels and tool tips stay in step with what is saved.
 * DialogReply carries the answer: loading and Cancel empty it, OK puts the name into it.
 */
#include "exchange/excel/MacroParms.h"

#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/ViewState.h"
#include "toolbars/EstimateToolState.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace excel {

namespace {

using startup::Text;

constexpr int DefaultMacroNameEntry = 4547;
constexpr int MacroNameLength = 50;
// Both tables share their index with paths_ and Label1: 0 data file, 1 macro workbook, 2 working
// copy.
constexpr std::array<int, 3> MacroFileButtonTexts{4998, 4997, 4999};
constexpr std::array<int, 3> MacroFileDialogTitles{2842, 2841, 2857};
// The macro workbook is the one file that is opened; the other two are chosen as files to save to.
constexpr int MacroWorkbookIndex = 1;

// The definition the dialog records: its own fields, then the active estimate's view and
// nomenclature settings.
MacroDefinition DefinitionWithEstimateSettings(MacroDefinition d)
{
    d.view = startup::GetWhereAmIString().trimmed();
    startup::EstimateWindowBase* window = startup::ActiveEstimateWindow();
    // There may be no active estimate window, or one without tool state. The nomenclature fields
    // then keep the values they came with, which for Command4_Click() are the defaults of a new
    // definition.
    if (const auto* owner = window ? window->Find<toolbars::ToolStateWindow>() : nullptr) {
        const toolbars::NomenclatureSettings s = owner->ToolState().Nomenclature;
        d.NomTakeEnvirIntoAccount = s.NomTakeEnvirIntoAccount;
        d.NomRowMode = s.NomRowMode;
        d.TheKeyOne = s.TheKeyOne;
        d.TheKeyTwo = s.TheKeyTwo;
        d.DisplayWhatInNoms = s.DisplayWhatInNoms;
        d.NomGroupTheRows = s.NomGroupTheRows;
    }
    return d;
}

} // namespace

MacroParms::MacroParms(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    Label2 = new QLabel(this);
    Text1 = new QLineEdit(this);
    Text1->setMaxLength(MacroNameLength);
    layout->addWidget(Label2);
    layout->addWidget(Text1);
    // The addresses of the three members let one loop create and connect the separately named
    // buttons. The button and its label both lead to ChooseFile() with the same index.
    QPushButton** buttons[3] = {&Command1, &Command2, &Command3};
    for (int i = 0; i < 3; ++i) {
        *buttons[i] = new QPushButton(this);
        Label1[i] = new MacroSlotLabel(this);
        Label1[i]->setFrameShape(QFrame::Panel);
        Label1[i]->setFrameShadow(QFrame::Sunken);
        Label1[i]->setMinimumWidth(ui::TwipsToPixelsX(5000));
        layout->addWidget(*buttons[i], 0, Qt::AlignLeft);
        layout->addWidget(Label1[i]);
        connect(*buttons[i], &QPushButton::clicked, this, [this, i] { ChooseFile(i); });
        connect(Label1[i], &MacroSlotLabel::clicked, this, [this, i] { ChooseFile(i); });
    }
    Check1 = new QCheckBox(this);
    layout->addWidget(Check1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    Command4 = new QPushButton(this);
    Command5 = new QPushButton(this);
    Command4->setDefault(true);
    row->addWidget(Command4);
    row->addWidget(Command5);
    layout->addLayout(row);
    connect(Command4, &QPushButton::clicked, this, &MacroParms::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &MacroParms::Command5_Click);
    // Comes last because it writes into the controls created above.
    Form_Load();
}

void MacroParms::Form_Load()
{
    setWindowTitle(Text(5220));
    Label2->setText(Text(4982));
    Command1->setText(Text(MacroFileButtonTexts[0]));
    Command2->setText(Text(MacroFileButtonTexts[1]));
    Command3->setText(Text(MacroFileButtonTexts[2]));
    Check1->setText(Text(3991));
    Command4->setText(Text(460));
    Command5->setText(Text(143));
    // The default name goes in first and stays when the slot has no record or its record has a
    // blank name.
    Text1->setText(Text(DefaultMacroNameEntry));
    startup::Globals& g = startup::G();
    if (const auto d = ReadMacroDefinition(int(g.DialogValue2))) {
        if (!d->name.trimmed().isEmpty())
            Text1->setText(d->name);
        ShowPath(0, d->dataFile);
        ShowPath(1, d->macroWorkbook);
        ShowPath(2, d->workingCopy);
        Check1->setChecked(d->openInExcel);
    }
    // With the whole name selected, typing replaces it at once.
    Text1->selectAll();
    // Emptied here because the window's close box does not pass through Command5_Click(); the
    // caller would otherwise find an old reply and take it for an accepted name.
    g.DialogReply.clear();
}

void MacroParms::ShowPath(int index, const QString& path)
{
    // The trimmed path is kept in its own case for saving and for the tool tip; only the label
    // shows the proper case form.
    paths_[std::size_t(index)] = path.trimmed();
    Label1[std::size_t(index)]->setText(startup::ProperCase(paths_[std::size_t(index)]));
    Label1[std::size_t(index)]->setToolTip(paths_[std::size_t(index)]);
}

void MacroParms::ChooseFile(int index)
{
    ui::FileDialogRequest request;
    request.title = Text(MacroFileDialogTitles[std::size_t(index)]);
    request.filter = Text(2879);
    request.defaultSuffix = QStringLiteral("xlsx");
    // The file dialog starts from the folder of the path chosen so far.
    request.folder = startup::GetFolderPart(paths_[std::size_t(index)]);
    // The open dialog returns a list. value(0) takes its first file, or an empty string if nothing
    // was chosen, so both branches report a cancelled choice as blank.
    const QString chosen = index == MacroWorkbookIndex ? ui::GetOpenFileNames(request).value(0)
                                                       : ui::GetSaveFileName(request);
    if (!chosen.trimmed().isEmpty()) {
        // The message only informs the user that the chosen target exists; the path is taken over
        // either way.
        if (index != MacroWorkbookIndex && QFileInfo::exists(chosen))
            ui::MsgBox(Text(1350), ui::vbExclamation, Text(1093));
        ShowPath(index, chosen);
    }
    // Puts the focus on OK after a cancelled choice as well, so the keyboard can confirm right
    // away.
    Command4->setFocus();
}

void MacroParms::Command4_Click()
{
    startup::Globals& g = startup::G();
    // In view "N" the user has to confirm first. Any answer but Yes returns with the dialog still
    // open and nothing written.
    if (startup::GetWhereAmIString() == QLatin1String("N") &&
        ui::MsgBox(Text(7785) + QStringLiteral("\r\n\r\n") + Text(1710), ui::vbYesNo | ui::vbQuestion) != ui::vbYes)
        return;
    MacroDefinition d;
    d.slot = int(g.DialogValue2);
    // An untouched default name is stored as empty, so Form_Load() shows whatever text number 4547
    // gives at that time instead of a fixed copy.
    d.name = Text1->text() == Text(DefaultMacroNameEntry) ? QString() : Text1->text().trimmed();
    d.dataFile = paths_[0];
    d.macroWorkbook = paths_[1];
    d.workingCopy = paths_[2];
    d.openInExcel = Check1->isChecked();
    WriteMacroDefinition(DefinitionWithEstimateSettings(d));
    // Takes the text as shown, including the default name that the record stores as empty, because
    // the caller puts the reply straight into the slot's label.
    g.DialogReply = Text1->text();
    accept();
}

void MacroParms::Command5_Click()
{
    // The empty reply tells the caller that the definition was declined.
    startup::G().DialogReply.clear();
    reject();
}

} // namespace excel
