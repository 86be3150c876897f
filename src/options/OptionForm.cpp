/*
 * Builds the options dialog entirely in code: a tab widget whose pages hold group boxes, which in
 * turn hold the fields, check boxes and radio buttons. Small factories create and name each
 * control, and one build method per page places them. Check boxes and radio buttons are also
 * entered in the hash `buttons_` under names such as "Option4(1)", and the small accessors at the
 * end read, set and enable them through those names. The constructor builds the pages first, then
 * connects handlers, then loads values. A last building pass walks the option map and adds a box
 * for each entry that no page method has placed.
 */
#include "options/OptionForm.h"

#include "database/DirectoryFiles.h"
#include "options/OptionsWindow.h"
#include "startup/Globals.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace options {

using startup::Text;

namespace {

// Captions of the pages, in tab order.
constexpr int PageCaptions[PageCount] = {160, 7583, 5916, 152, 1022, 219, 321, 5812, 7646, 2366, 7891, 4647};

// Gives the name of one element of a control array: "Option4" and 1 make "Option4(1)". These
// strings are lookup keys, so building and reading code must both spell them in this form.
QString ArrayName(const QString& array, int index)
{
    return array + QLatin1Char('(') + QString::number(index) + QLatin1Char(')');
}

QLineEdit* NewEdit(QWidget* parent, const QString& name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

QPushButton* NewButton(QWidget* parent, const QString& name, int caption)
{
    auto* button = new QPushButton(caption ? Text(caption) : QString(), parent);
    button->setObjectName(name);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then click
    // the focused one. Turning this off leaves Enter to the default button that the constructor
    // names.
    button->setAutoDefault(false);
    return button;
}

// Caption 0 leaves the label empty without a text lookup, for labels that serve as colour boxes or
// are filled later. Wrapping keeps long captions from widening the page.
QLabel* NewLabel(QWidget* parent, const QString& name, int caption)
{
    auto* label = new QLabel(caption ? Text(caption) : QString(), parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

QComboBox* NewCombo(QWidget* parent, const QString& name)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    return combo;
}

// A row of a frame: a label and a control.
void AddRow(QGroupBox* frame, QWidget* label, QWidget* control)
{
    // The cast is unchecked, so the frame must have a grid layout, as the ones made by Frame do.
    auto* grid = static_cast<QGridLayout*>(frame->layout());
    // An empty QGridLayout already reports one row, so the first control of a frame lands in row 1
    // and row 0 stays empty. Later calls append below whatever is there, including widgets placed
    // by hand.
    const int row = grid->rowCount();
    grid->addWidget(label, row, 0);
    grid->addWidget(control, row, 1);
}

// Appends a widget across both columns that AddRow uses, so single controls and label pairs can
// alternate in one frame.
void AddWide(QGroupBox* frame, QWidget* widget)
{
    auto* grid = static_cast<QGridLayout*>(frame->layout());
    grid->addWidget(widget, grid->rowCount(), 0, 1, 2);
}

} // namespace

OptionForm::OptionForm(OptionsWindow* window, QWidget* parent) : QDialog(parent), window_(window)
{
    setObjectName(QStringLiteral("OptionForm"));
    setModal(true);
    setWindowTitle(Text(5138));
    // Kept as a replaceable function so that a colour can be supplied without opening the system
    // dialog. QColorDialog returns an invalid colour on Cancel, which callers must test for.
    ChooseColor = [this](const QColor& initial) { return QColorDialog::getColor(initial, this); };
    auto* layout = new QVBoxLayout(this);
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    layout->addWidget(SSTab1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Command1 = NewButton(this, QStringLiteral("Command1"), 340);
    Command2 = NewButton(this, QStringLiteral("Command2"), 143);
    Command1->setDefault(true);
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    layout->addLayout(buttons);
    // This order matters: the control pointers are null and `buttons_` is empty until BuildPages
    // has run, so nothing can be connected or loaded earlier.
    BuildPages();
    ConnectHandlers();
    Form_Load();
}

// Answers null for a name that was never registered. On, Set and Enable check for that; code that
// uses the result directly must know that the control exists.
QAbstractButton* OptionForm::Button(const QString& name) const
{
    return buttons_.value(name);
}

// Refuses to close while ApplyingOptions is set, so the window does not go away halfway through
// applying.
void OptionForm::closeEvent(QCloseEvent* event)
{
    if (ApplyingOptions)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

// The enum value is the index, so the order of the enum, of PageCaptions and of the tabs must stay
// the same. The parameter type is written with its namespace because inside the class the plain
// name finds this method instead.
QWidget* OptionForm::Page(options::Page page)
{
    return pages_[std::size_t(page)];
}

QGroupBox* OptionForm::Frame(QWidget* page, int caption)
{
    auto* frame = new QGroupBox(Text(caption), page);
    frame->setLayout(new QGridLayout);
    // Frames fill two columns, row by row.
    const int index = int(page->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly).size()) - 1;
    // The new frame is already a child of the page when the frames are counted, hence the minus
    // one above. The third frame gets index 2 and so goes to row 1, column 0. The order of the
    // Frame calls therefore decides the arrangement of the page.
    static_cast<QGridLayout*>(page->layout())->addWidget(frame, index / 2, index % 2, Qt::AlignTop);
    return frame;
}

// Places a box of the option map in a chosen frame, with the caption from the map. Once
// registered, it is skipped by the final pass of BuildPages. A name that the map lacks adds
// nothing.
void OptionForm::AddMappedCheck(QGroupBox* frame, const char* name)
{
    for (const OptionBit& b : OptionBits())
        if (qstrcmp(b.control, name) == 0)
            AddCheck(frame, QLatin1String(name), b.caption);
}

// The name must be unique in the dialog: a second insert under the same key replaces the first,
// and the earlier box would stay visible but be out of reach of Button.
QAbstractButton* OptionForm::AddCheck(QGroupBox* frame, const QString& name, int caption)
{
    auto* box = new QCheckBox(caption ? Text(caption) : QString(), frame);
    box->setObjectName(name);
    AddWide(frame, box);
    buttons_.insert(name, box);
    return box;
}

// Each array gets a widget and a button group of its own, so several arrays can share a frame
// without clearing each other's choice. The position of a caption in the list fixes both the
// number in the name and the group id: {1186, 3627} for "Option3" gives Option3(0) and Option3(1)
// with ids 0 and 1. Inserting a caption in the middle renumbers those after it.
QWidget* OptionForm::RadioBox(QWidget* parent, const QString& array, std::initializer_list<int> captions,
                              Qt::Orientation orientation)
{
    auto* box = new QWidget(parent);
    QBoxLayout* layout = orientation == Qt::Vertical ? static_cast<QBoxLayout*>(new QVBoxLayout(box))
                                                     : static_cast<QBoxLayout*>(new QHBoxLayout(box));
    layout->setContentsMargins(0, 0, 0, 0);
    auto* group = new QButtonGroup(box);
    int index = 0;
    for (int caption : captions) {
        const QString name = ArrayName(array, index);
        auto* radio = new QRadioButton(caption ? Text(caption) : QString(), box);
        radio->setObjectName(name);
        group->addButton(radio, index++);
        layout->addWidget(radio);
        buttons_.insert(name, radio);
    }
    // Takes up the spare room, so the buttons stay together at the start when the neighbouring
    // column is taller.
    layout->addStretch();
    groups_.insert(array, group);
    return box;
}

void OptionForm::AddRadios(QGroupBox* frame, const QString& array, std::initializer_list<int> captions)
{
    AddWide(frame, RadioBox(frame, array, captions));
}

void OptionForm::BuildPages()
{
    // Every page is created before any is filled, so Page answers a real widget throughout the
    // build and the tabs follow the enum, whatever the order of the calls below.
    for (int p = 0; p < PageCount; ++p) {
        auto* page = new QWidget(SSTab1);
        page->setObjectName(QStringLiteral("Page%1").arg(p));
        auto* grid = new QGridLayout(page);
        grid->setAlignment(Qt::AlignTop);
        pages_[std::size_t(p)] = page;
        SSTab1->addTab(page, Text(PageCaptions[p]));
    }
    BuildCalculationPage();
    BuildDisplayPage();
    BuildSecurityPage();
    BuildRoundingPage();
    BuildTreePage();
    BuildDataPage();
    BuildUpdatePage();
    BuildFoldersPage();
    BuildContractPage();
    BuildEnvironmentPage();
    BuildManagementPage();
    BuildMethodPage();
    // The boxes of the option map not placed above go in their page's last frame.
    for (const OptionBit& b : OptionBits()) {
        const QString name = QLatin1String(b.control);
        // A box that a page method has already placed keeps its frame and the caption given there.
        // For this reason the pass must come after all page methods.
        if (buttons_.contains(name))
            continue;
        auto* page = Page(b.page);
        // On a page without frames the index is -1, for which `value` answers null, and a frame is
        // then made. The next leftover box of that page finds this frame and joins it.
        auto* frame = page->findChildren<QGroupBox*>().value(page->findChildren<QGroupBox*>().size() - 1);
        AddCheck(frame ? frame : Frame(page, 0), name, b.caption);
    }
}

void OptionForm::BuildCalculationPage()
{
    QWidget* page = Page(CalculationPage);
    QGroupBox* vat = Frame(page, 7803);
    vat->setObjectName(QStringLiteral("SSFrame12"));
    AddCheck(vat, QStringLiteral("SSCheck2"), 912);
    AddCheck(vat, QStringLiteral("SSCheck3"), 6994);
    Label1Vat = NewLabel(vat, QStringLiteral("Label1(0)"), 4494);
    Text3 = NewEdit(vat, QStringLiteral("Text3"));
    Text3->setMaxLength(3);
    AddRow(vat, Label1Vat, Text3);
    TVA = NewEdit(vat, QStringLiteral("TVA"));
    // As event filter, the dialog sees the events of these two fields before they do and can
    // refuse a key. The length limits below and above hold regardless.
    Text3->installEventFilter(this);
    TVA->installEventFilter(this);
    TVA->setMaxLength(8);
    AddRow(vat, NewLabel(vat, QStringLiteral("Label13"), 6234), TVA);
    QGroupBox* prices = Frame(page, 1181);
    prices->setObjectName(QStringLiteral("SSFrame4"));
    AddWide(prices, NewLabel(prices, QStringLiteral("Label35"), 4543));
    AddRadios(prices, QStringLiteral("Option1"), {5964, 771, 5347});
    AddCheck(prices, QStringLiteral("SSCheck4"), 7559);
    AddCheck(prices, QStringLiteral("SSCheck5"), 1667);
    AddCheck(prices, QStringLiteral("SSCheck8"), 7675);
    AddCheck(prices, QStringLiteral("SSCheck6"), 7587);
}

void OptionForm::BuildDisplayPage()
{
    QWidget* page = Page(DisplayPage);
    QGroupBox* colours = Frame(page, 1829);
    colours->setObjectName(QStringLiteral("SSFrame27"));
    const int captions[3] = {1825, 1826, 1823};
    const char* boxes[3] = {"HeaderBackColor", "ForcedBackColor", "NonForcedBackColor"};
    // One index ties together the caption, the box, its button and the entry in Colors: 0 header,
    // 1 forced, 2 unforced. The button takes the name of its box with "Btn" in front, for example
    // "BtnHeaderBackColor".
    for (int i = 0; i < 3; ++i) {
        ColorBox[std::size_t(i)] = NewLabel(colours, QLatin1String(boxes[i]), 0);
        ColorBox[std::size_t(i)]->setMinimumSize(60, 20);
        // A label does not paint its own background by default. With this on, a colour set in its
        // palette shows, and the minimum size keeps the empty label visible.
        ColorBox[std::size_t(i)]->setAutoFillBackground(true);
        ColorButton[std::size_t(i)] = NewButton(colours, QStringLiteral("Btn") + QLatin1String(boxes[i]), captions[i]);
        AddRow(colours, ColorButton[std::size_t(i)], ColorBox[std::size_t(i)]);
    }
    Command6 = NewButton(colours, QStringLiteral("Command6"), 410);
    AddWide(colours, Command6);
    QGroupBox* rows = Frame(page, 7584);
    rows->setObjectName(QStringLiteral("SSFrame13"));
    AddCheck(rows, QStringLiteral("DisplayDoubleBorders"), 8336);
    AddCheck(rows, QStringLiteral("Check3"), 7585);
    AddRadios(rows, QStringLiteral("Option8"), {7381, 7382});
    QGroupBox* defaults = Frame(page, 6645);
    defaults->setObjectName(QStringLiteral("SSFrame10"));
    CUList = NewCombo(defaults, QStringLiteral("CUList"));
    MTList = NewCombo(defaults, QStringLiteral("MTList"));
    WFList = NewCombo(defaults, QStringLiteral("WFList"));
    AddRow(defaults, NewLabel(defaults, QStringLiteral("Label38"), 6450), CUList);
    AddRow(defaults, NewLabel(defaults, QStringLiteral("Label39"), 6456), MTList);
    AddRow(defaults, NewLabel(defaults, QStringLiteral("Label40"), 4434), WFList);
}

void OptionForm::BuildSecurityPage()
{
    QWidget* page = Page(SecurityPage);
    QGroupBox* passwords = Frame(page, 1484);
    passwords->setObjectName(QStringLiteral("SSFrame2"));
    // All fields are created first because their numbers do not follow their places on the page.
    // Rows and locks below then pick them by index.
    for (int i = 0; i < int(Password.size()); ++i) {
        Password[std::size_t(i)] = NewEdit(passwords, ArrayName(QStringLiteral("Password"), i));
        Password[std::size_t(i)]->setEchoMode(QLineEdit::Password);
    }
    // Each row: title, current, new, confirmation, button.
    struct Row {
        int title, current, fresh, confirm, button;
    };
    // The numbers after the title are indexes into Password and, last, into Command4. The first
    // row reads: current in Password(4), new in Password(0), confirmation in Password(1), button
    // Command4(0). Together with fields 7 and 10 in the locks frame, the table uses each field
    // once.
    const Row rows[4] = {{5066, 4, 0, 1, 0}, {981, 5, 3, 2, 1}, {2175, 6, 9, 8, 7}, {736, 11, 12, 13, 9}};
    auto* grid = static_cast<QGridLayout*>(passwords->layout());
    grid->addWidget(NewLabel(passwords, QStringLiteral("Label16"), 1702), 0, 2);
    grid->addWidget(NewLabel(passwords, QStringLiteral("Label43"), 3065), 0, 3);
    // Row 0 holds the two column headings, so the password rows start at 1. The current-password
    // column has no heading and shows its caption as placeholder text instead.
    int r = 1;
    for (const Row& row : rows) {
        Command4[std::size_t(row.button)] =
            NewButton(passwords, ArrayName(QStringLiteral("Command4"), row.button), 1295);
        grid->addWidget(NewLabel(passwords, QString(), row.title), r, 0);
        Password[std::size_t(row.current)]->setPlaceholderText(Text(4817));
        grid->addWidget(Password[std::size_t(row.current)], r, 1);
        grid->addWidget(Password[std::size_t(row.fresh)], r, 2);
        grid->addWidget(Password[std::size_t(row.confirm)], r, 3);
        grid->addWidget(Command4[std::size_t(row.button)], r, 4);
        ++r;
    }
    QGroupBox* locks = Frame(page, 6692);
    locks->setObjectName(QStringLiteral("SSFrame8"));
    auto* lockGrid = static_cast<QGridLayout*>(locks->layout());
    lockGrid->addWidget(NewLabel(locks, QStringLiteral("Label23"), 4817), 0, 0);
    // Fields 7 and 10 were created as children of the passwords frame. Adding them to this grid
    // makes them children of the locks frame, so they are enabled and disabled with it.
    lockGrid->addWidget(Password[7], 0, 1);
    lockGrid->addWidget(NewLabel(locks, QStringLiteral("Label26"), 4817), 3, 0);
    lockGrid->addWidget(Password[10], 3, 1);
    Label22 = NewLabel(locks, QStringLiteral("Label22"), 2435);
    Label36 = NewLabel(locks, QStringLiteral("Label36"), 1471);
    Label44 = NewLabel(locks, QStringLiteral("Label44"), 609);
    // Pairs each lock label with the index of its button in Command4. With the four password
    // buttons this fills 0, 1, 2, 6, 7, 8 and 9; entries 3, 4 and 5 stay null, so a loop over the
    // array has to skip them.
    const std::array<std::pair<QLabel*, int>, 3> lockRows{{{Label22, 2}, {Label36, 6}, {Label44, 8}}};
    // Grid rows of the three locks. Row 0 has Password(7) with two locks under it, and row 3 has
    // Password(10) with one lock under it. Command7 and Command8 stand beside the locks in rows 1
    // and 4.
    const int lockRowOf[3] = {1, 2, 4};
    for (int i = 0; i < 3; ++i) {
        const int index = lockRows[std::size_t(i)].second;
        Command4[std::size_t(index)] = NewButton(locks, ArrayName(QStringLiteral("Command4"), index), 2173);
        lockGrid->addWidget(lockRows[std::size_t(i)].first, lockRowOf[i], 0);
        lockGrid->addWidget(Command4[std::size_t(index)], lockRowOf[i], 1);
    }
    Command7 = NewButton(locks, QStringLiteral("Command7"), 7386);
    Command8 = NewButton(locks, QStringLiteral("Command8"), 7513);
    lockGrid->addWidget(Command7, 1, 2);
    lockGrid->addWidget(Command8, 4, 2);
}

void OptionForm::BuildRoundingPage()
{
    QWidget* page = Page(RoundingPage);
    QGroupBox* bordereau = Frame(page, 1029);
    bordereau->setObjectName(QStringLiteral("SSFrame3"));
    AddWide(bordereau, NewLabel(bordereau, QStringLiteral("Label10"), 6655));
    // Two radio columns side by side: the quantity choices take the place of the label, the
    // rounding choices that of the control.
    AddRow(bordereau, RadioBox(bordereau, QStringLiteral("QteBord"), {5563, 5565, 5560, 5566, 5564, 5562, 5567}),
           RadioBox(bordereau, QStringLiteral("Rounded"),
                    {5238, 5521, 5522, 5515, 5519, 5517, 5523, 5520, 5518, 5524, 8118}));
    // Hidden but still registered and in the group, so it can be the checked one while no visible
    // choice is marked. It also holds index 0: caption 5521 is Rounded(1) here but
    // RoundedMinute(0) below, so an index of one array does not fit the other.
    Button(QStringLiteral("Rounded(0)"))->hide();
    AutoRounding = NewCombo(bordereau, QStringLiteral("AutoRounding"));
    AddWide(bordereau, AutoRounding);
    QGroupBox* minute = Frame(page, 1030);
    minute->setObjectName(QStringLiteral("SSFrame23"));
    AddWide(minute, NewLabel(minute, QStringLiteral("Label41"), 6654));
    AddRow(minute, RadioBox(minute, QStringLiteral("QteMin"), {5553, 5549, 5551, 5547, 5550, 5548, 5552}),
           RadioBox(minute, QStringLiteral("RoundedMinute"), {5521, 5522, 5516, 5519, 5517}));
    QGroupBox* shown = Frame(page, 968);
    shown->setObjectName(QStringLiteral("SSFrame28"));
    AddCheck(shown, QStringLiteral("Check5"), 956);
    ShowDecQty = NewCombo(shown, QStringLiteral("ShowDecQty"));
    ShowDecPrice = NewCombo(shown, QStringLiteral("ShowDecPrice"));
    AddRow(shown, NewLabel(shown, QStringLiteral("Label7"), 5574), ShowDecQty);
    AddRow(shown, NewLabel(shown, QStringLiteral("Label53"), 5457), ShowDecPrice);
    Label56 = NewLabel(shown, QStringLiteral("Label56"), 0);
    Label54 = NewLabel(shown, QStringLiteral("Label54"), 0);
    // Both sample labels start without text; the border shows where the sample will appear.
    Label56->setFrameShape(QFrame::Box);
    Label54->setFrameShape(QFrame::Box);
    AddRow(shown, NewLabel(shown, QStringLiteral("Label57"), 748), Label56);
    AddRow(shown, NewLabel(shown, QStringLiteral("Label55"), 747), Label54);
    // The alignment pickers of the two samples: left, centred, right.
    const std::array arrows{QStyle::SP_ArrowLeft, QStyle::SP_ArrowUp, QStyle::SP_ArrowRight};
    // Caption 0 gives radio buttons without text, so the icon is their only mark. Index 1, the
    // centred choice, has the upward arrow. Each array has its own group, so the two samples are
    // aligned independently.
    for (const char* array : {"Image1", "Image2"}) {
        AddRow(shown, NewLabel(shown, QString(), 2701),
               RadioBox(shown, QLatin1String(array), {0, 0, 0}, Qt::Horizontal));
        for (int i = 0; i < 3; ++i)
            Button(ArrayName(QLatin1String(array), i))->setIcon(style()->standardIcon(arrows[std::size_t(i)]));
    }
}

void OptionForm::BuildTreePage()
{
    QWidget* page = Page(TreePage);
    QGroupBox* tree = Frame(page, 6161);
    tree->setObjectName(QStringLiteral("SSFrame5"));
    AddRadios(tree, QStringLiteral("SSOption1"), {4501, 4496, 3219, 6305});
    AddCheck(tree, QStringLiteral("SSCheck14"), 6693);
    AddCheck(tree, QStringLiteral("SSCheck1"), 3629);
    AddCheck(tree, QStringLiteral("SSCheck18"), 8256);
    QGroupBox* labels = Frame(page, 5097);
    labels->setObjectName(QStringLiteral("SSFrame26"));
    Text6 = NewEdit(labels, QStringLiteral("Text6"));
    Text7 = NewEdit(labels, QStringLiteral("Text7"));
    // The dialog filters the events of both fields, as it does for the VAT fields of the
    // calculation page.
    for (QLineEdit* typed : {Text6, Text7})
        typed->installEventFilter(this);
    AddRow(labels, NewLabel(labels, QStringLiteral("Label4"), 485), Text6);
    AddRow(labels, NewLabel(labels, QStringLiteral("Label33"), 500), Text7);
}

void OptionForm::BuildDataPage()
{
    QWidget* page = Page(DataPage);
    QGroupBox* language = Frame(page, 4000);
    language->setObjectName(QStringLiteral("SSFrame7"));
    Combo1 = NewCombo(language, QStringLiteral("Combo1"));
    AddRow(language, NewLabel(language, QStringLiteral("Label5"), 7802), Combo1);
    QGroupBox* marks = Frame(page, 1830);
    marks->setObjectName(QStringLiteral("SSFrame29"));
    AddRadios(marks, QStringLiteral("Option7"), {5276, 3651, 6708, 1270, 5886, 5149, 4630});
    QGroupBox* single = Frame(page, 5193);
    single->setObjectName(QStringLiteral("SSFrame1"));
    BasePathText = NewEdit(single, QStringLiteral("BasePathText"));
    BaseNameText = NewEdit(single, QStringLiteral("BaseNameText"));
    // Read-only stops typing, so the text comes from code. The event filter lets the dialog react
    // to the field itself, which is how it can serve as a picker without a button beside it.
    for (QLineEdit* picker : {BasePathText, BaseNameText}) {
        picker->setReadOnly(true);
        picker->installEventFilter(this);
        AddWide(single, picker);
    }
    BasePathText->setPlaceholderText(Text(1238));
    BaseNameText->setPlaceholderText(Text(1237));
    AddMappedCheck(single, "MonoBaseSSCheck");
    QGroupBox* articles = Frame(page, 3023);
    articles->setObjectName(QStringLiteral("SSFrame6"));
    AddCheck(articles, QStringLiteral("NetsPrices"), 3250);
    // Placed here by name; otherwise these boxes would end up in the last frame of their page.
    for (const char* name : {"AutoNumReference", "CloseArticleManager", "DoNotReplaceDescription"})
        AddMappedCheck(articles, name);
    // Nothing is added to this frame here. As the last one on the page, it receives the remaining
    // map boxes of the data page, so a frame added after it would take them instead.
    QGroupBox* groups = Frame(page, 3032);
    groups->setObjectName(QStringLiteral("SSFrame15"));
}

void OptionForm::BuildUpdatePage()
{
    QWidget* page = Page(UpdatePage);
    QGroupBox* allow = Frame(page, 6170);
    AddRadios(allow, QStringLiteral("Option3"), {1186, 3627});
    QGroupBox* display = Frame(page, 914);
    AddRadios(display, QStringLiteral("Option2"), {2073, 2074, 4942});
    Label31 = NewLabel(page, QStringLiteral("Label31"), 6860);
    auto* grid = static_cast<QGridLayout*>(page->layout());
    // The two frames share row 0, so the row count is 1 and the label goes in row 1 across both
    // columns. It must be added after the frames for this to hold.
    grid->addWidget(Label31, grid->rowCount(), 0, 1, 2);
}

void OptionForm::BuildFoldersPage()
{
    QWidget* page = Page(FoldersPage);
    QGroupBox* folders = Frame(page, 5815);
    folders->setObjectName(QStringLiteral("SSFrame9(2)"));
    const int captions[5] = {5400, 5401, 7949, 7947, 7946};
    // Only tested for zero: a non-zero entry gives the folder a check box in the fourth column.
    // Folder 2 has none, so Button answers null for "Check4(2)".
    const int perUser[5] = {5400, 5401, 0, 5401, 5400};
    auto* grid = static_cast<QGridLayout*>(folders->layout());
    for (int i = 0; i < 5; ++i) {
        Text2[std::size_t(i)] = NewEdit(folders, ArrayName(QStringLiteral("Text2"), i));
        Command5[std::size_t(i)] = NewButton(folders, ArrayName(QStringLiteral("Command5"), i), 5706);
        grid->addWidget(NewLabel(folders, ArrayName(QStringLiteral("Label32"), i), captions[i]), i, 0);
        grid->addWidget(Text2[std::size_t(i)], i, 1);
        grid->addWidget(Command5[std::size_t(i)], i, 2);
        if (perUser[i]) {
            const QString name = ArrayName(QStringLiteral("Check4"), i);
            auto* box = new QCheckBox(Text(5006), folders);
            box->setObjectName(name);
            // Registered by hand because AddCheck would put the box in a row of its own instead of
            // beside its folder.
            buttons_.insert(name, box);
            grid->addWidget(box, i, 3);
        }
    }
    QGroupBox* program = Frame(page, 5223);
    program->setObjectName(QStringLiteral("SSFrame9(3)"));
    AddCheck(program, QStringLiteral("Check1"), 5385);
    AddCheck(program, QStringLiteral("Check2"), 730);
    AddCheck(program, QStringLiteral("Check6"), 8104);
    // These three controls are children of the page and not of a frame, so disabling a frame does
    // not disable them.
    Label58 = NewLabel(page, QStringLiteral("Label58"), 7948);
    Text4 = NewEdit(page, QStringLiteral("Text4"));
    Text4->setEchoMode(QLineEdit::Password);
    Command5[5] = NewButton(page, QStringLiteral("Command5(5)"), 5106);
    auto* unlock = new QHBoxLayout;
    unlock->addWidget(Label58);
    unlock->addWidget(Text4);
    unlock->addWidget(Command5[5]);
    auto* pageGrid = static_cast<QGridLayout*>(page->layout());
    pageGrid->addLayout(unlock, pageGrid->rowCount(), 0, 1, 2);
}

void OptionForm::BuildContractPage()
{
    QWidget* page = Page(ContractPage);
    QGroupBox* contract = Frame(page, 3034);
    contract->setObjectName(QStringLiteral("SSFrame24"));
    AddCheck(contract, QStringLiteral("SSCheck12"), 849);
    // Option5 and Option6 stand in the same frame but keep separate choices, since each has its
    // own button group.
    AddRadios(contract, QStringLiteral("Option5"), {1185, 4849});
    AddWide(contract, NewLabel(contract, QStringLiteral("Frame2"), 2961));
    AddRadios(contract, QStringLiteral("Option6"), {900, 902});
    QGroupBox* transfer = Frame(page, 7645);
    transfer->setObjectName(QStringLiteral("SSFrame14"));
    AddWide(transfer, NewLabel(transfer, QStringLiteral("Label3"), 7644));
    AddRadios(transfer, QStringLiteral("Option9"), {7642, 5029, 7643, 7836, 7837});
}

void OptionForm::BuildEnvironmentPage()
{
    QWidget* page = Page(EnvironmentPage);
    QGroupBox* sheets = Frame(page, 6719);
    sheets->setObjectName(QStringLiteral("SSFrame11"));
    auto* grid = static_cast<QGridLayout*>(sheets->layout());
    int n = 0;
    for (int k = 0; k <= 37; ++k) {
        // The numbers 9 to 19 have no box, which leaves 27: Envir0 to Envir8 and Envir20 to
        // Envir37. Code that loops over the numbers must expect null from Button for the gap.
        if (k > 8 && k < 20)
            continue;
        const QString name = QStringLiteral("Envir%1").arg(k);
        auto* box = new QCheckBox(sheets);
        box->setObjectName(name);
        box->installEventFilter(this);
        buttons_.insert(name, box);
        // Counts placed boxes, not box numbers, so the gap leaves no hole. Each column takes 14:
        // Envir20 is the tenth box (n = 9) and goes to row 9, column 0, while Envir25 (n = 14)
        // starts column 1. The boxes get no caption here.
        grid->addWidget(box, n % 14, n / 14);
        ++n;
    }
    // The user cannot toggle these two, but Set still changes them and On still reads them.
    Button(QStringLiteral("Envir2"))->setEnabled(false);
    Button(QStringLiteral("Envir3"))->setEnabled(false);
    QGroupBox* summary = Frame(page, 7180);
    for (const char* name : {"Disp", "Naming", "RefreshOptions", "RefreshHat", "DecimalsAmounts", "DecimalsTimes"})
        AddMappedCheck(summary, name);
    Label12 = NewLabel(summary, QStringLiteral("Label12"), 4975);
    Text1 = NewEdit(summary, QStringLiteral("Text1"));
    Command3 = NewButton(summary, QStringLiteral("Command3"), 145);
    AddRow(summary, Label12, Text1);
    AddWide(summary, Command3);
}

void OptionForm::BuildManagementPage()
{
    QWidget* page = Page(ManagementPage);
    QGroupBox* management = Frame(page, 3024);
    management->setObjectName(QStringLiteral("SSFrame16"));
    AddCheck(management, QStringLiteral("SSCheck17"), 7892);
    Combo2 = NewCombo(management, QStringLiteral("Combo2"));
    // Lets the dialog see the events of the combo box before the box handles them.
    Combo2->installEventFilter(this);
    AddRow(management, NewLabel(management, QStringLiteral("Label2(2)"), 1214), Combo2);
    AddCheck(management, QStringLiteral("SSCheck9"), 3263);
    AddCheck(management, QStringLiteral("SSCheck10"), 7629);
    AddRadios(management, QStringLiteral("Optx"), {7631, 7632, 7633});
    Command9 = NewButton(management, QStringLiteral("Command9"), 5098);
    AddWide(management, Command9);
    Text5 = NewEdit(management, QStringLiteral("Text5"));
    AddRow(management, NewLabel(management, QStringLiteral("Label24"), 8205), Text5);
}

void OptionForm::BuildMethodPage()
{
    QWidget* page = Page(MethodPage);
    QGroupBox* method = Frame(page, 4649);
    method->setObjectName(QStringLiteral("SSFrame25"));
    AddRadios(method, QStringLiteral("Option4"), {2187, 2188});
    // The loop bound and the caption list must stay the same length, since the list is indexed
    // without a check.
    for (int i = 0; i < 6; ++i)
        AddWide(method, NewLabel(method, ArrayName(QStringLiteral("Label45"), i),
                                 std::array{1536, 1305, 1433, 1537, 1432, 5583}[std::size_t(i)]));
}

// An unknown name counts as unchecked, so a misspelt name reads as false without any warning.
bool OptionForm::On(const QString& name) const
{
    const QAbstractButton* b = Button(name);
    return b && b->isChecked();
}

// Ignores unknown names. A change of state emits the toggled signal, so connected handlers run as
// they do for a click that toggles. Qt does not uncheck the chosen button of an exclusive group,
// so false has no effect on it; check another one instead.
void OptionForm::Set(const QString& name, bool checked)
{
    if (QAbstractButton* b = Button(name))
        b->setChecked(checked);
}

// Tries the registered buttons first, then a label with that object name. Other kinds of control,
// such as edits and combo boxes, are not reached and must be enabled through their pointers.
void OptionForm::Enable(const QString& name, bool enabled)
{
    if (QAbstractButton* b = Button(name))
        b->setEnabled(enabled);
    else if (auto* label = findChild<QLabel*>(name))
        label->setEnabled(enabled);
}

// Answers the first checked index below `count`, or -1 when none is checked. With Option3(1)
// checked and a count of 2 the answer is 1; a choice at or beyond `count` is not seen, so the
// count must cover the whole array.
int OptionForm::Chosen(const QString& array, int count) const
{
    for (int i = 0; i < count; ++i)
        if (On(ArrayName(array, i)))
            return i;
    return -1;
}

// An index without a button, such as the -1 that Chosen can answer, leaves the present choice as
// it is. The group clears the previous button by itself.
void OptionForm::Choose(const QString& array, int index)
{
    Set(ArrayName(array, index), true);
}

// The constructor has already built and loaded the dialog before it is run. It lives on the stack,
// so its controls are gone on return and anything needed from them must be stored before it
// closes.
void ShowOptionForm(OptionsWindow* window, QWidget* parent)
{
    OptionForm dialog(window, parent);
    database::RunModal(dialog);
}

} // namespace options
