/*
 * Shows two small windows that exchange their results with the calling code through one global
 * text, DialogReply. WordDocument takes preset option letters from it, clears it and writes the
 * chosen letters back on acceptance; in between, Check1_Click keeps the ticks consistent.
 * ShowPaging puts CANCEL there when its button is clicked, and StopAsked, called from the running
 * work, picks that up and clears it. A chosen master template goes straight into the globals, so
 * cancelling the options dialog does not undo it.
 */
#include "exchange/word/WordDocumentDialogs.h"

#include "platform/ui/ChooserCombo.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LocalWorkFolders.h"
#include "startup/MainSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace word {

namespace {

using startup::Text;

// The caption of each option box, in box order.
constexpr int OptionCaptions[] = {3958, 4349, 4386, 4387, 4355, 6544, 7170, 7573, 8635};
// The boxes from the top down.
constexpr int ShownOrder[] = {0, 1, 2, 3, 8, 4, 5, 6, 7};
constexpr int ShownTemplateLength = 42;
// The paging window sits this far below the screen's centre.
constexpr int PagingOffsetTwips = 2500;

QLabel* BoldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

WordDocument::WordDocument(QWidget* parent) : QDialog(parent)
{
    setModal(true);
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(Text(5059));
    auto* layout = new QVBoxLayout(this);
    Label1 = BoldLabel(Text(3604), this);
    layout->addWidget(Label1);
    // ShownOrder sets only the place on screen; Check1 stays indexed like OptionLetters. Box 8, P,
    // is thus laid out right under box 3, G.
    for (const int i : ShownOrder) {
        Check1[i] = new QCheckBox(Text(OptionCaptions[i]), this);
        Check1[i]->setChecked(i == 0 || OptionLetters[i] == 'S');
        Check1[i]->setVisible(OptionLetters[i] != 'C');
        Check1[i]->setEnabled(OptionLetters[i] != 'P'); // until a table is chosen
        layout->addWidget(Check1[i]);
        // Connected after the first tick is set: Check1_Click reaches all the section boxes, and
        // those not yet made in this loop are still null.
        connect(Check1[i], &QCheckBox::toggled, this, [this, i] { Check1_Click(i); });
    }
    Label2 = new QLabel(Text(1868), this);
    layout->addWidget(Label2);
    Combo1 = new ui::ChooserCombo([this] { Combo1_DropDown(); }, this);
    // The 3 extra characters are for the dots that ShownTemplatePath puts before a shortened path.
    Combo1->setMinimumContentsLength(ShownTemplateLength + 3);
    layout->addWidget(Combo1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Command1 = new QPushButton(Text(200), this);
    Command2 = new QPushButton(Text(143), this);
    Command1->setDefault(true);
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    layout->addLayout(buttons);
    connect(Command1, &QPushButton::clicked, this, &WordDocument::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &WordDocument::Command2_Click);

    startup::Globals& g = startup::G();
    // The preset must be read before the reply is cleared. Clearing it makes Cancel, or closing
    // the window, leave an empty text, since neither writes one.
    Preset(g.DialogReply);
    g.DialogReply.clear();
    if (g.WordMasterTemplate.trimmed().isEmpty())
        g.WordMasterTemplate = g.ProgramFolder + startup::DefaultWordMasterTemplate;
    ShowTemplate();
}

// Turns a letter into its box, D into Check1[2] for example. The callers use the result without a
// null test, so they may pass only letters from OptionLetters.
QCheckBox* WordDocument::Box(char letter) const
{
    for (int i = 0; i < int(OptionLetters.size()); ++i)
        if (OptionLetters[i] == letter)
            return Check1[i];
    return nullptr;
}

void WordDocument::Preset(const QString& letters)
{
    // I, F and T follow the letters; the others are only ticked by them. T comes last.
    for (const char letter : {'I', 'F', 'S', 'X', 'G', 'D', 'P', 'C', 'T'}) {
        const bool present = letters.contains(QLatin1Char(letter));
        if (present || letter == 'I' || letter == 'F' || letter == 'T')
            Box(letter)->setChecked(present);
    }
}

// Applies the rules between the boxes after any toggle. The setChecked calls here emit toggled and
// re-enter this method; that ends because setting a box to the state it already has emits nothing.
void WordDocument::Check1_Click(int index)
{
    const bool sections = Box('T')->isChecked();
    for (const char letter : {'C', 'D', 'G', 'X', 'S'}) {
        if (!sections)
            Box(letter)->setChecked(false);
        Box(letter)->setEnabled(sections);
    }
    // D and G exclude each other, and the one just ticked wins: ticking D clears G, ticking G
    // clears D.
    if (OptionLetters[size_t(index)] == 'D') {
        if (Box('D')->isChecked())
            Box('G')->setChecked(false);
    } else if (Box('G')->isChecked()) {
        Box('D')->setChecked(false);
    }
    // Prices go into the tables of lines.
    const bool tables = Box('D')->isChecked() || Box('G')->isChecked();
    if (!tables)
        Box('P')->setChecked(false);
    Box('P')->setEnabled(tables);
}

QString WordDocument::ShownTemplatePath(const QString& path)
{
    // A path of 50 characters is shown as three dots and its last 42; one of 42 or fewer is shown
    // whole.
    return path.size() > ShownTemplateLength ? QStringLiteral("...") + path.right(ShownTemplateLength) : path;
}

// The list holds just the current template; its tooltip carries the full path that the shown text
// may cut.
void WordDocument::ShowTemplate()
{
    Combo1->clear();
    Combo1->addItem(ShownTemplatePath(startup::G().WordMasterTemplate));
    Combo1->setItemData(0, startup::G().WordMasterTemplate, Qt::ToolTipRole);
    Combo1->setCurrentIndex(0);
}

void WordDocument::Combo1_DropDown()
{
    ui::FileDialogRequest request;
    request.title = Text(5934);
    request.filter = Text(2878);
    request.defaultSuffix = QStringLiteral("docx");
    request.folder = startup::GetFolderPart(startup::G().WordMasterTemplate);
    const QStringList chosen = ui::GetOpenFileNames(request);
    if (!chosen.isEmpty()) {
        QString path = chosen.front().trimmed();
        // A path that fails the check leaves the former template in place, without an update of
        // the list or the settings.
        if (startup::ValidateFilePath(path, QStringLiteral(".DOCX")) && !path.isEmpty()) {
            startup::G().WordMasterTemplate = path;
            ShowTemplate();
            startup::SaveMainSettings();
            QCoreApplication::processEvents();
        }
    }
    // The focus goes to the accept button whether or not a template was chosen.
    Command1->setFocus();
}

// Builds the letters in a fixed order, whatever the order of the clicks: T, G, P and S ticked give
// TGPS.
void WordDocument::Command1_Click()
{
    QString letters;
    const auto add = [&](char letter) {
        if (Box(letter)->isChecked())
            letters += QLatin1Char(letter);
    };
    add('T');
    // The box for C is hidden, so its letter appears only when the preset ticked it and T has
    // stayed ticked.
    add('C');
    if (Box('D')->isChecked())
        add('D');
    else
        add('G');
    for (const char letter : {'P', 'X', 'S', 'F', 'I'})
        add(letter);
    // Z tells an accepted dialog with nothing ticked from a cancelled one, which leaves the text
    // empty.
    startup::G().DialogReply = letters.isEmpty() ? QStringLiteral("Z") : letters;
    accept();
}

void WordDocument::Command2_Click()
{
    reject();
}

ShowPaging::ShowPaging(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    auto* layout = new QVBoxLayout(this);
    Label1 = BoldLabel(Text(6528), this);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setMinimumWidth(360);
    layout->addWidget(Label1);
    Command1 = new QPushButton(Text(432), this);
    Command1->setFlat(true);
    layout->addWidget(Command1);
    connect(Command1, &QPushButton::clicked, this, &ShowPaging::Command1_Click);
    // The size must be settled before the position is worked out from it. With a screen centre at
    // x 960 and a width of 400, the left edge lands at 760.
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center().x() - width() / 2, area.center().y() - height() / 2 + ui::TwipsToPixelsY(PagingOffsetTwips));
    }
}

// This only records the request; the work goes on until it next calls StopAsked. The button is
// disabled against further clicks, and events are run so that its new look is painted before the
// work continues.
void ShowPaging::Command1_Click()
{
    startup::G().DialogReply = QStringLiteral("CANCEL");
    Command1->setText(Text(6528));
    Command1->setEnabled(false);
    QCoreApplication::processEvents();
}

bool StopAsked()
{
    // Events come first, so that a click still waiting in the queue can set the reply before it is
    // read.
    QCoreApplication::processEvents();
    QString& reply = startup::G().DialogReply;
    if (reply != QLatin1String("CANCEL"))
        return false;
    // Clearing makes a request count once: the caller must act on the first true, as the next call
    // answers false unless the button set it again.
    reply.clear();
    return true;
}

} // namespace word
