/*
 * Lets the user type a formula in a sheet that mirrors the column layout, or preview a whole
 * layout and exchange it with set files. The constructor copies the definer's work, lays the sheet
 * out from that copy and, in the two formula modes, turns one cell of row 2 into the entry cell.
 * Applying a formula only fills a text box of the definer; a layout goes back as a whole, and only
 * on OK after a set was opened. Every rebuild makes a new workbook, so column numbers kept in the
 * members hold only until the next build.
 */
#include "estimate/columns/FormulaEditor.h"

#include "estimate/columns/FormulaSetFile.h"
#include "estimate/columns/MinutesAttrib.h"
#include "estimate/columns/ShownColumnList.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "estimate/minute/MinuteWorkbook.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/LocalWorkFolders.h"
#include "startup/MinuteFieldDictionary.h"
#include "startup/ViewState.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace columns {

using startup::Text;

namespace {

constexpr int EditorWidthTwips = 11565;
constexpr int EditorHeightTwips = 3285;
// Columns 1 to 3 exist but are hidden, so the first laid out column carries the letter D.
constexpr int FirstLayoutColumn = 4;
constexpr int FormulaRow = 2;
constexpr int PreviewRows = 40;
constexpr int HeadingTwips = 750;
constexpr int MaxFormulaText = 255;
constexpr sheet::Color FormulaCellRed = 0x0000FF;
const QString DataTextCaption = QStringLiteral("(!)");

// Sub-column 0 is headed by the name alone, the others by the name and a second line from the
// language table. A name of 12 characters is kept; one of 13 is cut to 9 plus three dots, which is
// 12 again.
QString SubColumnCaption(const QString& name, bool labour, int k)
{
    if (k == 0)
        return name;
    const QString shortName = name.size() <= 12 ? name : name.left(9) + QStringLiteral("...");
    // Entry 0 of both tables only fills the place of k = 0, which has returned above. The labour
    // table ends at k = 2, the supply table at k = 3.
    const int entry =
        labour ? std::array<int, 3>{0, 522, 496}[std::size_t(k)] : std::array<int, 4>{0, 501, 514, 495}[std::size_t(k)];
    return shortName + QLatin1Char('\n') + Text(entry);
}

// The kind's name as the minute sheet heads it: a rate's name without its "[..]" tag.
QString KindCaption(int estimateSlot, qint16 code)
{
    const auto& e = startup::G().Estimates;
    // A supply code indexes its name table directly, while a labour code is offset by
    // HourKindCodeBase and must have that taken off first.
    if (!IsLabourKind(code))
        return e.SupplyKindNames[std::size_t(estimateSlot)][std::size_t(code)];
    QString name = e.HoursRateNames[std::size_t(estimateSlot)][std::size_t(code - minute::HourKindCodeBase)];
    // Everything up to the first "]" goes: "[A] Fitter" becomes "Fitter". A name without a bracket
    // is kept as it is.
    if (name.contains(QLatin1Char(']')))
        name = name.mid(name.indexOf(QLatin1Char(']')) + 1).trimmed();
    return name;
}

// Slots that hold words; BuildTheCols gives them the text format "@" in place of the number format
// in their definition.
bool IsTextSlot(int slot)
{
    return slot == minute::SlotDescription || slot == minute::SlotUnit || slot == minute::SlotSupplier ||
           slot == minute::SlotReference || slot == minute::SlotFamilly || slot == minute::SlotUserDefinedField;
}

// The box of a failed read or write: its text, the error number on six digits and the fault.
QString SetFileErrorText(int entry, const FormulaSetError& error)
{
    // arg() works on the "%1" literal alone, not on the joined text, so a percent sign in a
    // translated text or in the description is not taken for a placeholder. Error 62 shows as
    // 000062.
    return Text(entry) + QStringLiteral("\r\r") + Text(2536) +
           QStringLiteral("%1").arg(error.Number, 6, 10, QLatin1Char('0')) + QLatin1Char('\r') + error.Description;
}

} // namespace

// columns_ is a copy, so leaving through reject keeps the definer's columns as they were. The
// workbook made here only gives the view something to be constructed on; BuildTheCols replaces it
// before the dialog is shown.
FormulaEditor::FormulaEditor(MinutesAttrib& definer, Mode mode, int editedSlot, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), definer_(definer), mode_(mode),
      editedSlot_(editedSlot), columns_(definer.Work()), book_(std::make_unique<sheet::Workbook>())
{
    setFixedSize(ui::TwipsToPixelsX(EditorWidthTwips), ui::TwipsToPixelsY(EditorHeightTwips));
    F1Book1 = new sheet::SheetView(book_.get(), this);
    Command1 = new QPushButton(Text(340), this);
    Command2 = new QPushButton(Text(143), this);
    Command3 = new QPushButton(Text(340), this);
    Command4 = new QPushButton(Text(143), this);
    Command5 = new QPushButton(Text(175), this);
    Command6 = new QPushButton(Text(231), this);
    Command7 = new QPushButton(Text(mode == Mode::FormulaSet ? 180 : 289), this);
    Label1 = new QLabel(Text(6207), this);
    const std::array<int, 3> kinds{5881, 6043, 5861};
    for (std::size_t i = 0; i < kinds.size(); ++i)
        Option1[i] = new QRadioButton(Text(kinds[i]), this);
    auto* grid = new QGridLayout(this);
    grid->addWidget(F1Book1, 0, 0);
    auto* buttons = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{Command3, Command1, Label1, Option1[0], Option1[1], Option1[2],
                                                      Command5, Command6})
        buttons->addWidget(w);
    buttons->addStretch();
    for (QWidget* w : std::initializer_list<QWidget*>{Command7, Command2, Command4})
        buttons->addWidget(w);
    grid->addLayout(buttons, 1, 0);
    grid->setRowStretch(0, 1);

    // Both button sets are created and share one row, and the mode decides which is visible. The
    // hidden controls still exist, so PrepareFormulaCell can check an option even when the formula
    // kinds are not offered.
    const bool formulaModes = mode != Mode::FormulaSet;
    for (QWidget* w : std::initializer_list<QWidget*>{Command3, Command4, Command5, Command6})
        w->setVisible(!formulaModes);
    Command1->setVisible(formulaModes);
    Command2->setVisible(formulaModes);
    Command7->setVisible(formulaModes);
    // Only the column formula of a user slot can carry a kind mark; Command1_Click consults this
    // flag before it puts one in front of the formula.
    kindsOffered_ = mode == Mode::ColumnFormula && IsUserSlot(editedSlot);
    Label1->setVisible(kindsOffered_);
    for (QRadioButton* option : Option1)
        option->setVisible(kindsOffered_);
    if (formulaModes) {
        setWindowTitle(Text(2290));
        Command1->setDefault(true);
    } else {
        setWindowTitle(Text(1001) + startup::GetFileNamePart(startup::GetEstimateFileName(definer.EstimateSlot())) +
                       QLatin1Char(']'));
        Command3->setDefault(true);
    }
    connect(Command1, &QPushButton::clicked, this, &FormulaEditor::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Command3, &QPushButton::clicked, this, &FormulaEditor::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &QDialog::reject);
    connect(Command5, &QPushButton::clicked, this, &FormulaEditor::Command5_Click);
    connect(Command6, &QPushButton::clicked, this, &FormulaEditor::Command6_Click);
    connect(Command7, &QPushButton::clicked, this, &FormulaEditor::Command7_Click);
    // Until an edit ends, the typed text is in the cell editor and not yet in the cell that
    // Command1_Click reads. Start disables apply, cancel and end enable it again.
    connect(F1Book1, &sheet::SheetView::StartEdit, this, [this](QString&, int&) { SetEditing(true); });
    connect(F1Book1, &sheet::SheetView::CancelEdit, this, [this] { SetEditing(false); });
    connect(F1Book1, &sheet::SheetView::EndEdit, this, &FormulaEditor::F1Book1_EndEdit);

    // The order matters: BuildTheCols finds formulaColumn_, which PrepareFormulaCell needs.
    BuildTheCols();
    if (formulaModes)
        PrepareFormulaCell();
}

// The view must go before the workbook it shows. Left to Qt, it would be deleted as a child in the
// base class destructor, after book_ has already been destroyed.
FormulaEditor::~FormulaEditor()
{
    delete F1Book1;
    F1Book1 = nullptr;
}

// Besides building the sheet this changes columns_: the caption of the data text slot, a
// horizontal alignment below 1 and, when resetPositions_ is set, the positions of zero-width
// columns. Those changes reach the definer if an opened set is confirmed.
void FormulaEditor::BuildTheCols()
{
    ColumnSet& defs = columns_.ColumnWork;
    // A short caption for the editor's copy only; Command3_Click puts text 1657 in its place
    // before the copy goes back to the definer.
    defs[startup::DataTextStringSlot].ShownFieldName = DataTextCaption;
    const std::vector<ShownItem> items = FillShownColumnList(columns_, definer_.EstimateSlot(), {});
    // The computed fields the user did not place still get a zero-width column after the others.
    ColumnSet companions = defs;
    minute::PlaceHiddenColumnCompanions(companions);
    // The companions are placed in a scratch copy, so a slot without a position in defs but with
    // one there was added by that call. They are collected, and later laid out, in slot order.
    std::vector<int> hidden;
    for (int i = 0; i < startup::MinuteFieldCount; ++i)
        if (defs[std::size_t(i)].PositionOfField == 0 && companions[std::size_t(i)].PositionOfField > 0)
            hidden.push_back(i);

    auto fresh = std::make_unique<sheet::Workbook>();
    // The view is switched to the new workbook first, because the move into book_ destroys the old
    // one and the view would be left pointing at it.
    F1Book1->setWorkbook(fresh.get());
    book_ = std::move(fresh);
    sheet::Sheet& s = book_->sheet(1);
    // Automatic recalculation stays off while the sheet is filled and one recalc closes the build.
    // PrepareFormulaCell turns it on for the formula modes.
    book_->setAutoRecalc(false);
    s.setProtected(false);
    const auto& dictionary = startup::G().MinuteFieldDictionary;
    sheet::CellFormat base;
    base.font.name = columns_.MinuteFontNameWork.isEmpty() ? QStringLiteral("Arial") : columns_.MinuteFontNameWork;
    // Sheet font sizes are in twentieths of a point: 10 gives 200. A size of 0 is raised to 1 and
    // gives 20, so the font never gets a zero height.
    base.font.size = std::max<int>(columns_.MinuteFontSizeWork, 1) * 20;
    base.alignment.vertical = sheet::VAlign::Center;
    formulaColumn_ = 0;
    descriptionColumn_ = 0;
    // Starts one short because formatColumn advances c before using it: the first call fills
    // column 4. After each call c is the column just laid out, and at the end it is the last
    // column.
    int c = FirstLayoutColumn - 1;
    const auto formatColumn = [&](const QString& caption, sheet::CellFormat format, int width) {
        ++c;
        s.setColHeading(c, caption + QLatin1Char('\n'));
        s.setFormat(sheet::Range::cols(c, c), format);
        s.setColWidth(c, c, width);
    };
    for (const ShownItem& item : items) {
        // A kind's header row in the list has no sheet column of its own; c must not advance for
        // it, or every later column would get the wrong letter.
        if (item.Kind == ShownItemKind::KindHeader)
            continue;
        sheet::CellFormat format = base;
        format.fill.pattern = 1;
        if (item.Kind == ShownItemKind::KindSubRow) {
            const std::size_t k = std::size_t(item.SubColumn);
            const std::size_t j = std::size_t(item.KindColumn);
            const bool labour = IsLabourKind(item.KindCode);
            // Sub-column 1 is centred for a labour kind and left-aligned for a supply kind; the
            // other sub-columns are right-aligned.
            format.alignment.horizontal = item.SubColumn != 1 ? sheet::HAlign::Right
                                          : labour            ? sheet::HAlign::Center
                                                              : sheet::HAlign::Left;
            format.locked = labour && item.SubColumn == 1;
            format.numberFormat = columns_.Kinds.Formats[k][j];
            format.fill.foreground = columns_.Kinds.Colors[k][j];
            formatColumn(SubColumnCaption(KindCaption(definer_.EstimateSlot(), item.KindCode), labour, item.SubColumn),
                         format, columns_.Kinds.Widths[k][j]);
            continue;
        }
        const int slot = item.Slot;
        ColumnDefinition& d = defs[std::size_t(slot)];
        // Written to the definition itself and not just to the cell format, so the 2 is also what
        // gets saved to a set file.
        if (d.HAlign < 1)
            d.HAlign = 2;
        // Alignment 6 is drawn as 1 here while the definition keeps its 6.
        format.alignment.horizontal = sheet::HAlign(d.HAlign == 6 ? 1 : d.HAlign);
        format.alignment.wrap = slot == minute::SlotDescription;
        format.numberFormat = IsTextSlot(slot) ? QStringLiteral("@") : d.NumberFormat;
        // The dictionary marks an input field with -1; any other value locks the column once the
        // sheet is protected at the end of the build.
        format.locked = dictionary[std::size_t(slot)].IsInputField != -1;
        format.fill.foreground = d.BackColor;
        // Only user slots are headed by the name in the definition. The rest take the dictionary's
        // caption, so names read from a set file do not change their headings.
        const QString caption = IsUserSlot(slot)                     ? d.ShownFieldName
                                : slot == startup::DataTextStringSlot ? DataTextCaption
                                                                     : dictionary[std::size_t(slot)].FieldCaption;
        formatColumn(caption, format, d.Width);
        if (slot == editedSlot_)
            formulaColumn_ = c;
        if (slot == minute::SlotDescription)
            descriptionColumn_ = c;
    }
    // Zero width keeps these columns out of sight, yet each has a letter that a formula can refer
    // to. The edited slot may be one of them.
    for (int slot : hidden) {
        sheet::CellFormat format = base;
        formatColumn(dictionary[std::size_t(slot)].FieldCaption, format, 0);
        if (slot == editedSlot_)
            formulaColumn_ = c;
    }
    // After the build the companions are not placed; a reset drops every zero-width column too.
    if (resetPositions_)
        for (ColumnDefinition& d : defs)
            if (d.PositionOfField > 0 && d.Width == 0)
                d.PositionOfField = 0;
    const int last = c;
    s.setColCount(last);
    s.setColHidden(1, FirstLayoutColumn - 1, true);
    F1Book1->setHdrHeight(HeadingTwips);
    F1Book1->setHdrWidth(HeadingTwips);
    // The formula modes need just two rows, the letters and the entry. The preview has 40 rows
    // with a few sample values.
    if (mode_ != Mode::FormulaSet) {
        sheet::CellFormat letters = base;
        // Drops the view's font so that the letters look the same whatever font and size the view
        // uses.
        letters.font = {};
        letters.font.size = 12 * 20;
        letters.font.bold = true;
        letters.alignment.horizontal = sheet::HAlign::Center;
        s.setFormat(sheet::Range{1, 1, 1, last}, letters);
        // The column headings show captions, so row 1 spells out the letters that formulas use:
        // column 4 shows D.
        for (int col = 1; col <= last; ++col)
            s.setText(1, col, startup::ColumnNumberToLetters(col));
        s.setRowHeight(1, 1, 450);
        s.setRowHeight(FormulaRow, FormulaRow, 900);
        s.setRowCount(FormulaRow);
        s.setActiveCell(FormulaRow, 1);
    } else {
        s.setRowCount(PreviewRows);
        // The two sample rows get a 1 in every visible column, and the description column is then
        // overwritten with a text. In the opposite order the number would replace the text.
        for (int row : {3, 11}) {
            for (int col = FirstLayoutColumn; col <= last; ++col)
                s.setNumber(row, col, 1);
            if (descriptionColumn_ > 0)
                s.setText(row, descriptionColumn_, Text(2702));
        }
        s.setActiveCell(1, 1);
        s.setZoom(75);
    }
    // Comes after all writing; from here on the locked flags of the column formats take effect.
    s.setProtected(true);
    book_->recalc();
}

// Turns row 2 of the edited column into the entry cell and loads it from the definer's text box.
// It relies on BuildTheCols having run, which leaves the sheet protected and automatic
// recalculation off.
void FormulaEditor::PrepareFormulaCell()
{
    // Zero means that no laid out column belongs to the edited slot. Falling back to column 4
    // keeps the cell address valid for the steps below, and the user gets a message.
    if (formulaColumn_ == 0) {
        formulaColumn_ = FirstLayoutColumn;
        ui::MsgBox(Text(2439), ui::vbCritical);
    }
    sheet::Sheet& s = book_->sheet(1);
    s.setProtected(false);
    s.modifyFormat(sheet::Range::cell(FormulaRow, formulaColumn_), [](sheet::CellFormat& f) {
        f.fill.pattern = 1;
        f.fill.foreground = FormulaCellRed;
        f.font.name = QStringLiteral("Arial");
        f.font.size = 18 * 20;
        f.font.bold = true;
        // Unlocked whatever the column's own format says, so the cell accepts typing once
        // protection is back on.
        f.locked = false;
    });
    const QLineEdit* source = mode_ == Mode::GroupFormula ? definer_.Text4 : definer_.Text3;
    QString formula = source->text().trimmed();
    // The leading mark selects the option and is taken off the text: "@ D4" selects SumMark and
    // leaves "D4". A group formula is loaded without looking for a mark and always selects
    // SumMark.
    int kind = PlainFormula;
    if (mode_ == Mode::GroupFormula) {
        kind = SumMark;
    } else if (formula.startsWith(QLatin1Char('@')) || formula.startsWith(QLatin1Char('#'))) {
        kind = formula.startsWith(QLatin1Char('@')) ? SumMark : TotalMark;
        formula = formula.mid(1).trimmed().left(MaxFormulaText);
    }
    Option1[std::size_t(kind)]->setChecked(true);
    // The names the minute sheet defines (rates, estimate variables), so that a formula using them calculates.
    minute::AssignDefinedNamesInTheBookMinutes(*book_, definer_.EstimateSlot());
    // A text that setFormula rejects with an exception is kept in the cell as plain text, so the
    // user still sees the entry and can correct it.
    try {
        s.setFormula(FormulaRow, formulaColumn_, formula);
    } catch (const std::exception&) {
        s.setText(FormulaRow, formulaColumn_, formula);
    }
    s.setActiveCell(FormulaRow, formulaColumn_);
    s.setProtected(true);
    // From now on the sheet recalculates by itself when the user changes the formula.
    book_->setAutoRecalc(true);
    book_->recalc();
}

// Editing starts only the first time the dialog is shown in a formula mode. The preview, and any
// later show, just moves the focus to Command3.
void FormulaEditor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (mode_ == Mode::FormulaSet || editStarted_) {
        Command3->setFocus();
        return;
    }
    editStarted_ = true;
    F1Book1->setFocus();
    F1Book1->ShowActiveCell();
    const sheet::Sheet& s = book_->sheet(1);
    // An empty cell opens with "=" already typed. If nothing is added, Command1_Click treats that
    // lone "=" as no formula.
    if (s.entryText(FormulaRow, formulaColumn_).isEmpty()) {
        if (F1Book1->beginEdit(true, true, false) && F1Book1->cellEditor())
            F1Book1->cellEditor()->setText(QStringLiteral("="));
    } else {
        F1Book1->beginEdit(false, true, false);
    }
    // The caret at the end of the entry, once the window's activation has given the focus.
    QTimer::singleShot(0, this, [this] {
        // The edit may have ended before the timer fires, and then there is no editor to move the
        // caret in. With the dialog as context, the call is dropped if the dialog is destroyed
        // first.
        if (F1Book1->isEditing())
            F1Book1->cellEditor()->end(false);
    });
}

// The kind options are blocked together with apply, but the close button stays usable during an
// edit.
void FormulaEditor::SetEditing(bool editing)
{
    Command1->setEnabled(!editing);
    Label1->setEnabled(!editing);
    for (QRadioButton* option : Option1)
        option->setEnabled(!editing);
}

// The entry is rewritten through the reference, after apply and the kind options have been enabled
// again.
void FormulaEditor::F1Book1_EndEdit(QString& editString, int& /*cancel*/)
{
    SetEditing(false);
    editString = CollapseWholeColumnReferences(editString);
}

void FormulaEditor::Command1_Click()
{
    // The handler is public, so it can be called without the disabled button; text still in the
    // cell editor would be missed.
    if (F1Book1->isEditing())
        return;
    const sheet::Sheet& s = book_->sheet(1);
    // A cell without a formula gives its entry text, which covers what PrepareFormulaCell stored
    // as plain text.
    QString formula = (s.hasFormula(FormulaRow, formulaColumn_) ? s.formula(FormulaRow, formulaColumn_)
                                                                : s.entryText(FormulaRow, formulaColumn_))
                          .trimmed();
    if (formula == QStringLiteral("="))
        formula.clear();
    if (mode_ == Mode::GroupFormula) {
        definer_.Text4->setText(formula);
    } else {
        // Puts back the mark that PrepareFormulaCell took off: with SumMark checked, a formula F
        // becomes "@F". An empty formula gets no mark, so the text box ends up empty and not with
        // a lone "@".
        const bool marked = kindsOffered_ && !formula.isEmpty();
        const QString mark = !marked                           ? QString()
                             : Option1[SumMark]->isChecked()   ? QStringLiteral("@")
                             : Option1[TotalMark]->isChecked() ? QStringLiteral("#")
                                                               : QString();
        definer_.Text3->setText(mark + formula);
    }
    applied_ = true;
    accept();
}

// Unless a set was opened, OK closes the dialog without touching the definer.
void FormulaEditor::Command3_Click()
{
    if (setOpened_) {
        DefinerWork& work = definer_.Work();
        // The assignment replaces the whole work, so the definer's own view flag is saved first
        // and put back after it.
        const bool nomenclature = work.WereFromNoms;
        work = columns_;
        work.WereFromNoms = nomenclature;
        work.ColumnWork[startup::DataTextStringSlot].ShownFieldName = Text(1657);
        validated_ = true;
    }
    accept();
}

// Returns true only for a chosen and accepted path, which is then remembered in the definer and
// gives the next dialog its folder and file name. On cancel or a refused path the remembered one
// stays. With none remembered, the dialog starts in the user settings folder.
bool FormulaEditor::ChooseSetFile(bool save, QString& path)
{
    QString& shared = definer_.SharedPFMFile;
    ui::FileDialogRequest request;
    request.title = Text(save ? 2398 : 1512);
    request.filter = Text(2882);
    request.folder = shared.isEmpty() ? startup::G().UserSettingsFolder : startup::GetFolderPart(shared);
    request.fileName = shared.isEmpty() ? QString() : startup::GetFileNamePart(shared);
    if (save) {
        path = ui::GetSaveFileName(request);
    } else {
        const QStringList files = ui::GetOpenFileNames(request);
        path = files.isEmpty() ? QString() : files.first();
    }
    path = path.trimmed();
    if (path.isEmpty() || !startup::ValidateFilePath(path, QStringLiteral(".PFM")))
        return false;
    shared = path;
    return true;
}

void FormulaEditor::SetSetCaption(const QString& path)
{
    setWindowTitle(Text(1001) + startup::ProperCase(startup::GetFileNamePart(path)) + QLatin1Char(']'));
}

void FormulaEditor::Command5_Click()
{
    QString path;
    if (!ChooseSetFile(false, path))
        return;
    FormulaSetRead read;
    FormulaSetError error;
    // A failed read leaves columns_ unchanged, but the editor still closes after the message, and
    // it does so through reject, so nothing reaches the definer.
    if (!ReadFormulaSet(path, columns_, read, error)) {
        ui::MsgBox(SetFileErrorText(3450, error), ui::vbCritical);
        reject();
        return;
    }
    // In this view, each slot that has a position in the estimate's own column definitions takes
    // its name, list settings, hide flags and group sum kind from there. Position, width, colour
    // and formulas stay as the file gave them.
    if (startup::GetWhereAmIString() == QLatin1String("N")) {
        const auto& minuteHalf = startup::G().Estimates.ColumnDefs[std::size_t(definer_.EstimateSlot())];
        for (int a = 0; a < startup::MinuteFieldCount; ++a) {
            const ColumnDefinition& m = minuteHalf[std::size_t(a)];
            if (m.PositionOfField <= 0)
                continue;
            ColumnDefinition& d = columns_.ColumnWork[std::size_t(a)];
            d.ShownFieldName = m.ShownFieldName;
            d.ListBox = m.ListBox;
            d.SummarySheet = m.SummarySheet;
            d.SummaryDataOne = m.SummaryDataOne;
            d.SummaryDataTwo = m.SummaryDataTwo;
            d.HideInEstimate = m.HideInEstimate;
            d.HideInProgress = m.HideInProgress;
            d.SumGroupsKind = m.SumGroupsKind;
        }
        // Runs after the copy above because that may just have made a slot a list column, and a
        // list column keeps no formulas.
        for (ColumnDefinition& d : columns_.ColumnWork)
            if (d.ListBox) {
                d.ColumnFormula.clear();
                d.FormulaOnGroups.clear();
            }
    }
    SetSetCaption(path);
    Command3->setText(Text(804));
    // Tells Command3_Click that there is now a layout to write back.
    setOpened_ = true;
    // Applies to this one build: a set read without its layout flag loses the positions of its
    // zero-width columns. It is cleared right after, so that a later build keeps them.
    resetPositions_ = !read.LayoutFlag;
    BuildTheCols();
    resetPositions_ = false;
    if (read.DroppedKindColumns)
        ui::MsgBox(Text(4260), ui::vbInformation, Text(3280));
}

// Saving does not set setOpened_, so it has no effect on what OK does. If the write fails, the
// dialog stays open with its old title.
void FormulaEditor::Command6_Click()
{
    QString path;
    if (!ChooseSetFile(true, path))
        return;
    FormulaSetError error;
    if (!WriteFormulaSet(path, columns_, error)) {
        ui::MsgBox(SetFileErrorText(3293, error), ui::vbCritical);
        return;
    }
    SetSetCaption(path);
}

void FormulaEditor::Command7_Click()
{
    ui::MsgBox(Text(2424), ui::vbInformation, Text(3562));
    F1Book1->setFocus();
}

} // namespace columns
