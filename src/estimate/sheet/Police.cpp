/*
 * Edits one text style for each of the eight task depths in a dialog and stamps the resulting
 * fonts onto the label cells of the bordereau. The constructor loads the styles through access_
 * into styles_; the boxes and tool buttons then change the one at current_ and redraw its sample
 * label. The flag ready_ keeps signals raised while the toolbar is being filled from being taken
 * for user clicks. OK only works out the rows to process and closes the dialog; storing and
 * stamping are left to the caller.
 */
#include "estimate/sheet/Police.h"

#include "platform/sheet/Workbook.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "sheetdialogs/CharColor.h"
#include "sheetdialogs/SheetDialogParts.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace sheetcommands {

namespace {

using startup::Text;

constexpr int PoliceCaptionText = 1011;
constexpr int PoliceFrameText = 5329;
constexpr int PoliceFirstSampleText = 2703;
constexpr int PoliceNotWholeRowsText = 6898;
constexpr int PoliceAskAllTasksText = 6814;

constexpr int PoliceSampleWidth = 4635, PoliceSampleHeight = 495; // twips
constexpr int PolicePaletteBelowTop = 3280, PolicePaletteRightOfLeft = 2450;

constexpr int PoliceFirstTaskRow = 3;
// Read on both sheets: on the task sheet it holds the key of the row's task, on the bordereau a
// filled cell starts the next task and so ends the one before.
constexpr int PoliceKeyColumn = 10;      // J: the task key
constexpr int PoliceLabelColumn = 2;     // B
constexpr int PoliceLastUsedColumn = 11; // K1: the last row of the bordereau
constexpr int PoliceTaskRowColumn = 13;  // M: the task's first bordereau row; M1 the grand total
constexpr int PoliceFullKeyLength = 16;

struct PoliceTool {
    const char* id;
    int tip;
    const char* icon;
};
// The order here is the order on the toolbar. Each id becomes the button's object name, and ids
// are compared as text in PolicePaintedIcon, ToolClick and ShowSampleInToolbar, so a renamed id
// has to change there too. A null icon means the picture is painted.
constexpr PoliceTool PoliceButtons[] = {
    {"ID_Bold", 5280, "TRBold.ico"},
    {"ID_Italic", 3639, "TRItalic.ico"},
    {"ID_Underline", 6117, "TRUnderline.ico"},
    {"ID_AlignLeft", 970, nullptr},
    {"ID_Center", 1377, nullptr},
    {"ID_AlignRight", 969, nullptr},
    {"ID_Couleurdecaracteres", 1821, nullptr},
};

QString PoliceSizeText(double size)
{
    return QString::number(std::lround(size));
}

constexpr int PoliceIconSize = 16;

// A tool picture drawn here when the program folder has none.
QIcon PolicePaintedIcon(const QString& id, const QColor& colour)
{
    QPixmap pixmap(PoliceIconSize, PoliceIconSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const auto letter = [&](const char* glyph, auto style) {
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(PoliceIconSize - 2);
        style(font);
        painter.setFont(font);
        painter.drawText(pixmap.rect(), Qt::AlignCenter, QLatin1String(glyph));
    };
    if (id == QLatin1String("ID_Bold"))
        letter("G", [](QFont& f) { f.setBold(true); });
    else if (id == QLatin1String("ID_Italic"))
        letter("I", [](QFont& f) { f.setItalic(true); });
    else if (id == QLatin1String("ID_Underline"))
        letter("S", [](QFont& f) { f.setUnderline(true); });
    else if (id == QLatin1String("ID_Couleurdecaracteres"))
        painter.fillRect(pixmap.rect().adjusted(1, 1, -1, -1), colour);
    else
        // The alignment tools: four lines set left, centred or right.
        for (int line = 0; line < 4; ++line) {
            // Long and short lines alternate. In the 16-pixel square the long ones start at 1 for
            // every alignment, the short ones at 1, 3 or 6 for left, centre and right; the tops
            // lie at 2, 6, 10 and 14.
            const int width = line % 2 ? 9 : 14;
            const int left = id == QLatin1String("ID_AlignLeft") ? 1
                             : id == QLatin1String("ID_Center")  ? (PoliceIconSize - width) / 2
                                                                 : PoliceIconSize - 1 - width;
            painter.fillRect(left, 2 + 4 * line, width, 2, Qt::black);
        }
    return QIcon(pixmap);
}

} // namespace

void StampDepthStyles(sheet::Workbook& book, const std::array<DepthStyle, DepthCount>& styles, int first, int last,
                      const std::function<void(int row, const QString& key)>& record)
{
    const sheet::Sheet& taskSheet = book.sheet(1);
    sheet::Sheet& bill = book.sheet(2);
    const int grandTotal = int(bill.number(1, PoliceTaskRowColumn));
    const int lastUsed = int(bill.number(1, PoliceLastUsedColumn));
    for (int row = first; row <= last; ++row) {
        const QString key = taskSheet.text(row, PoliceKeyColumn).trimmed();
        if (key.isEmpty())
            break;
        const int start = int(taskSheet.number(row, PoliceTaskRowColumn));
        if (key.size() != PoliceFullKeyLength || start < PoliceFirstTaskRow)
            continue;
        int end = start;
        // The label cells run from the start to the row before the next key or the grand total:
        // with a start of 10 and the next key on row 13, end is 12. If neither is met by the last
        // used row, end falls back to the start and just that row is stamped.
        for (int r = start + 1; r != grandTotal && bill.text(r, PoliceKeyColumn).trimmed().isEmpty(); ++r) {
            if (r > lastUsed) {
                end = start;
                break;
            }
            end = r;
        }
        // Depths count from 1 and the array from 0, so depth 3 takes styles[2]. The max turns a
        // depth of 0 into 1, which keeps the index from going below 0.
        const DepthStyle& style = styles[std::size_t(std::max(startup::GetTaskIndexDepth(key), 1) - 1)];
        bill.modifyFormat({start, PoliceLabelColumn, end, PoliceLabelColumn}, [&style](sheet::CellFormat& f) {
            f.font.name = style.name;
            // The cell font counts in twentieths of a point: 8.25 points become 165.
            f.font.size = int(std::lround(style.size * 20));
            f.font.bold = style.bold;
            f.font.italic = style.italic;
            f.font.underline = style.underline;
            // A DepthStyle has no strikeout, outline or shadow, so these are cleared to make the
            // cell look the same whatever its font was before.
            f.font.strikeout = false;
            f.font.color = style.color;
            f.font.outline = false;
            f.font.shadow = false;
        });
        record(start, key);
    }
}

// The bordereau is kept by reference and its selection is read when OK is pressed, so the sheet
// must outlive the dialog.
Police::Police(DepthStyleAccess access, const sheet::Sheet& bordereau, std::function<void(QDialog&)> runModal,
               QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      access_(std::move(access)), bordereau_(bordereau), runModal_(std::move(runModal))
{
    setWindowTitle(Text(PoliceCaptionText));
    auto* layout = new QVBoxLayout(this);
    SSFrame20 = new QFrame(this);
    SSFrame20->setFrameShape(QFrame::StyledPanel);
    auto* frameLayout = new QVBoxLayout(SSFrame20);
    frameLayout->addWidget(new QLabel(Text(PoliceFrameText), SSFrame20));
    QFont initial(QStringLiteral("Arial"));
    initial.setPointSizeF(8.25);
    for (int i = 0; i < DepthCount; ++i) {
        QLabel* sample = new QLabel(QLatin1Char(' ') + Text(PoliceFirstSampleText + i) + QLatin1Char(' '), SSFrame20);
        sample->setFrameShape(QFrame::Box);
        sample->setFixedSize(ui::TwipsToPixelsX(PoliceSampleWidth), ui::TwipsToPixelsY(PoliceSampleHeight));
        sample->setFont(initial);
        // A label does not fill its background by default, and the background colour is how
        // Label34_Click marks the chosen sample.
        sample->setAutoFillBackground(true);
        sample->installEventFilter(this);
        frameLayout->addWidget(sample);
        Label34[std::size_t(i)] = sample;
    }
    layout->addWidget(SSFrame20);
    BuildToolbar();
    layout->addWidget(SSActiveToolBars1);
    AddDialogButtons(*this, *layout, Command3, Command2);
    // The direct route from OK to accept is cut, because Command3_Click has to settle rows_ first
    // and calls accept itself.
    disconnect(Command3, &QPushButton::clicked, this, &QDialog::accept);
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    adjustSize();
    setFixedSize(size());

    ready_ = true;
    QApplication::processEvents();
    Label34_Click(0);
    for (int i = 0; i < DepthCount; ++i) {
        DepthStyle& style = styles_[std::size_t(i)];
        const auto get = [&](const char* code) { return access_.get(QLatin1String(code), i); };
        // An empty name or a size of 0 leaves the sample's own.
        if (const QString name = get(DepthFontName).toString(); !name.isEmpty())
            style.name = name;
        if (const int size = get(DepthFontSize).toInt(); size > 0)
            style.size = size;
        style.bold = get(DepthFontBold).toBool();
        style.italic = get(DepthFontItalic).toBool();
        style.underline = get(DepthFontUnderline).toBool();
        style.alignment = qint16(get(DepthAlignment).toInt());
        style.color = sheet::Color(std::abs(get(DepthForeColor).toLongLong()));
        ShowSample(i);
    }
}

// The boxes use textActivated, which fires only on the user's choice, while the two-state buttons
// use toggled, which also fires on setChecked. That is why ToolClick needs the ready_ check and
// the boxes do not.
void Police::BuildToolbar()
{
    SSActiveToolBars1 = new QToolBar(this);
    FontBox = new QComboBox(SSActiveToolBars1);
    FontBox->setEditable(true);
    FontBox->addItems(QFontDatabase::families());
    FontBox->setToolTip(Text(1538));
    SizeBox = new QComboBox(SSActiveToolBars1);
    SizeBox->setEditable(true);
    for (int size : {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        SizeBox->addItem(QString::number(size));
    SizeBox->setToolTip(Text(6229));
    SSActiveToolBars1->addWidget(FontBox);
    SSActiveToolBars1->addWidget(SizeBox);
    // The name and size apply at once, also while a sample is shown in the boxes.
    connect(FontBox, &QComboBox::textActivated, this, [this](const QString& name) {
        styles_[std::size_t(current_)].name = name;
        ShowSample(current_);
    });
    // The number is read with a decimal point: "10.5" is taken, while "10,5", other text and sizes
    // of 0 or less leave the style as it was.
    connect(SizeBox, &QComboBox::textActivated, this, [this](const QString& text) {
        bool ok = false;
        const float size = text.toFloat(&ok);
        if (ok && size > 0) {
            styles_[std::size_t(current_)].size = size;
            ShowSample(current_);
        }
    });
    const QString folder = startup::G().ProgramFolder;
    for (const PoliceTool& t : PoliceButtons) {
        auto* button = new QToolButton(SSActiveToolBars1);
        const QString id = QLatin1String(t.id);
        button->setObjectName(id);
        button->setToolTip(Text(t.tip));
        button->setText(Text(t.tip));
        const QIcon picture = t.icon ? QIcon(folder + QLatin1String(t.icon)) : QIcon();
        button->setIcon(picture.availableSizes().isEmpty() ? PolicePaintedIcon(id, Qt::black) : picture);
        const bool twoState = id != QLatin1String("ID_Couleurdecaracteres");
        button->setCheckable(twoState);
        SSActiveToolBars1->addWidget(button);
        if (twoState)
            connect(button, &QToolButton::toggled, this, [this, id](bool pressed) { ToolClick(id, pressed); });
        else
            connect(button, &QToolButton::clicked, this, [this] {
                if (ready_)
                    ChooseColor();
            });
    }
}

// Finds the button by the object name set in BuildToolbar and gives null for an unknown id.
// ShowSampleInToolbar uses the result unchecked, so its ids must stay in PoliceButtons.
QToolButton* Police::Tool(const QString& id) const
{
    return SSActiveToolBars1->findChild<QToolButton*>(id);
}

// The alignment buttons are not grouped by Qt; this handler keeps them exclusive. Pressing Center
// while Right is down sets the alignment to 2, and ShowSampleInToolbar then releases Right with
// ready_ off, so that release does not come back here and reset it to left. Releasing a pressed
// button falls back to left, and Left itself is simply checked again.
void Police::ToolClick(const QString& id, bool pressed)
{
    if (!ready_)
        return;
    DepthStyle& style = styles_[std::size_t(current_)];
    if (id == QLatin1String("ID_Bold"))
        style.bold = pressed;
    else if (id == QLatin1String("ID_Italic"))
        style.italic = pressed;
    else if (id == QLatin1String("ID_Underline"))
        style.underline = pressed;
    else if (id == QLatin1String("ID_AlignLeft"))
        style.alignment = DepthAlignLeft;
    else if (id == QLatin1String("ID_Center"))
        style.alignment = pressed ? DepthAlignCenter : DepthAlignLeft;
    else if (id == QLatin1String("ID_AlignRight"))
        style.alignment = pressed ? DepthAlignRight : DepthAlignLeft;
    ShowSample(current_);
    ShowSampleInToolbar();
}

void Police::ChooseColor()
{
    startup::Globals& g = startup::G();
    DepthStyle& style = styles_[std::size_t(current_)];
    // DialogValue10 takes the present colour in and brings the answer out; values 8 and 9 give the
    // palette's position in twips, counted from the dialog's own.
    g.DialogValue10 = style.color;
    g.DialogValue9 = ui::PixelsToTwipsY(y()) + PolicePaletteBelowTop;
    g.DialogValue8 = ui::PixelsToTwipsX(x()) + PolicePaletteRightOfLeft;
    g.DialogValue7 = 0; // the palette only returns the colour
    CharColor palette(nullptr, this);
    runModal_(palette);
    if (g.DialogValue10 != NoColorChosen) {
        style.color = sheet::Color(std::llabs(std::llround(g.DialogValue10)));
        ShowSample(current_);
        ShowSampleInToolbar();
    }
}

void Police::Label34_Click(int index)
{
    current_ = index;
    ready_ = false;
    for (int i = 0; i < DepthCount; ++i) {
        QPalette palette = Label34[std::size_t(i)]->palette();
        palette.setColor(QPalette::Window, i == index ? QColor(Qt::white) : QApplication::palette().button().color());
        Label34[std::size_t(i)]->setPalette(palette);
    }
    ShowSampleInToolbar();
    ready_ = true;
}

void Police::ShowSampleInToolbar()
{
    // The former value is put back at the end instead of true, so a call made while ready_ is
    // already off, as from Label34_Click, does not switch it on early.
    const bool ready = ready_;
    ready_ = false;
    const DepthStyle& style = styles_[std::size_t(current_)];
    FontBox->setCurrentText(style.name);
    SizeBox->setCurrentText(PoliceSizeText(style.size));
    Tool(QStringLiteral("ID_Bold"))->setChecked(style.bold);
    Tool(QStringLiteral("ID_Italic"))->setChecked(style.italic);
    Tool(QStringLiteral("ID_Underline"))->setChecked(style.underline);
    Tool(QStringLiteral("ID_AlignLeft"))->setChecked(style.alignment == DepthAlignLeft);
    Tool(QStringLiteral("ID_Center"))->setChecked(style.alignment == DepthAlignCenter);
    Tool(QStringLiteral("ID_AlignRight"))->setChecked(style.alignment == DepthAlignRight);
    Tool(QStringLiteral("ID_Couleurdecaracteres"))
        ->setIcon(PolicePaintedIcon(QStringLiteral("ID_Couleurdecaracteres"), sheet::ToQColor(style.color)));
    ready_ = ready;
}

void Police::ShowSample(int index)
{
    const DepthStyle& style = styles_[std::size_t(index)];
    QLabel* sample = Label34[std::size_t(index)];
    QFont font(style.name);
    font.setPointSizeF(style.size);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    sample->setFont(font);
    const Qt::Alignment horizontal = style.alignment == DepthAlignCenter  ? Qt::AlignHCenter
                                     : style.alignment == DepthAlignRight ? Qt::AlignRight
                                                                          : Qt::AlignLeft;
    sample->setAlignment(horizontal | Qt::AlignVCenter);
    // Starting from the sample's own palette keeps the background set by Label34_Click when the
    // text colour changes.
    QPalette palette = sample->palette();
    palette.setColor(QPalette::WindowText, sheet::ToQColor(style.color));
    sample->setPalette(palette);
}

bool Police::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress)
        for (int i = 0; i < DepthCount; ++i)
            if (watched == Label34[std::size_t(i)]) {
                Label34_Click(i);
                return true;
            }
    return QDialog::eventFilter(watched, event);
}

// Edits stay in styles_ until this runs, so the window's styles survive a cancelled dialog if the
// caller runs it only after OK.
void Police::StoreStyles() const
{
    for (int i = 0; i < DepthCount; ++i) {
        const DepthStyle& style = styles_[std::size_t(i)];
        const auto write = [&](const char* code, const QVariant& value) {
            access_.write(QLatin1String(code), i, value);
        };
        write(DepthFontName, style.name);
        // Sizes are stored in whole points: the default 8.25 goes out as 8.
        write(DepthFontSize, int(std::lround(style.size)));
        write(DepthFontBold, style.bold);
        write(DepthFontItalic, style.italic);
        write(DepthFontUnderline, style.underline);
        write(DepthAlignment, style.alignment);
        write(DepthForeColor, qint32(style.color));
    }
}

// Accepts in either case and leaves in rows_ what is to be stamped. Two or more whole rows are
// taken as selected; anything else, a single whole row included, asks whether to process all
// tasks. Yes gives row 3 to the last row, no leaves rows_ empty. No is the default button, so a
// hasty Enter does not stamp everything.
void Police::Command3_Click()
{
    // Only the first area of a multiple selection counts, and there must be at least one. The min
    // and max below put its rows in order, so 12 to 5 becomes 5 to 12.
    const sheet::Range selected = bordereau_.selection().areas.front();
    const int first = std::min(selected.row1, selected.row2);
    const int last = std::max(selected.row1, selected.row2);
    if (selected.isWholeRows() && last > first)
        rows_ = std::pair(first, last);
    else if (ui::MsgBox(Text(PoliceNotWholeRowsText) + QStringLiteral("\n\n") + Text(PoliceAskAllTasksText),
                        ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2) == ui::vbYes)
        rows_ = std::pair(PoliceFirstTaskRow, bordereau_.lastRow());
    accept();
}

} // namespace sheetcommands
