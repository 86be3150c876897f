/*
 * Checks saving and verifying workbooks, the Chinese character set, keypad translation, mouse
 * pointers over the sheet, and number separators. SaveWorkbookToFile returns true on failure and
 * false on success, while VerifyWorkbookFile returns true when the file is accepted. The fixture
 * supplies a filled control and a second one registered as the shared buffer workbook. Several
 * functions also read G(), so tests set the language, separator or cursor mode before calling
 * them.
 */
#include "TestSupport.h"

#include "platform/sheet/view/SheetView.h"
#include "startup/Globals.h"
#include "startup/MainSettings.h"
#include "startup/SpreadsheetServices.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>

using namespace startup;

namespace {

// A control whose own write reports a failure number without writing anything.
class FailingControl : public sheet::SheetView {
public:
    explicit FailingControl(int number) : number_(number) {}
    void WriteEx(const QString&, int) override
    {
        // Counted before the throw, so that a refused write still shows up as an attempt.
        ++writes;
        throw sheet::Error(number_, QStringLiteral("write refused"));
    }
    int writes = 0;

private:
    int number_;
};

class SpreadsheetServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        control.workbook().sheet(1).setText(1, 1, QStringLiteral("devis"));
        // Arguments are row, then column: this fills A2, below the text in A1.
        control.workbook().sheet(1).setNumber(2, 1, 42);
        // A pointer to a member of the fixture is registered globally, so TearDown has to withdraw
        // it before the fixture is destroyed.
        SetBufferWorkbook(&buffer);
        buffer.setObjectName(QStringLiteral("F1BookBuffer"));
        buffer.setIndex(1);
    }
    void TearDown() override
    {
        SetBufferWorkbook(nullptr);
        // Takes away the indicator that the keypad test installs, which would otherwise switch off
        // the translation in later tests.
        SetNumLockIndicator(nullptr);
    }

    static QString CellOf(const QString& path)
    {
        // A separate workbook does the reading, so the text must come from the file and not from
        // what the control holds in memory.
        sheet::Workbook read;
        read.read(path);
        return read.sheet(1).text(1, 1);
    }

    sheet::SheetView control;
    sheet::SheetView buffer;
};

TEST_F(SpreadsheetServicesTest, SavesInOurFormatAndExcelAndReadsBack)
{
    const QString vts = testsupport::Home() + QStringLiteral("book.vts");
    // The target already exists, so the save has to replace its content and not merely create a
    // file.
    testsupport::WriteFile(vts, "old content");
    EXPECT_FALSE(SaveWorkbookToFile(control, vts, 12));
    EXPECT_EQ(CellOf(vts), QStringLiteral("devis"));
    EXPECT_TRUE(VerifyWorkbookFile(control, vts));
    // the buffer workbook is left empty
    EXPECT_EQ(buffer.workbook().sheet(1).lastRow(), 0);

    // format 4 is not written here: the file becomes an Excel workbook
    const QString older = testsupport::Home() + QStringLiteral("older.xlsx");
    EXPECT_FALSE(SaveWorkbookToFile(control, older, 4));
    EXPECT_EQ(CellOf(older), QStringLiteral("devis"));
}

TEST_F(SpreadsheetServicesTest, ReadOnlyOrLockedFilesAreNotReplaced)
{
    const QString path = testsupport::Home() + QStringLiteral("kept.vts");
    testsupport::WriteFile(path, "kept");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // True reports the failure, and the old bytes must still be there afterwards.
    EXPECT_TRUE(SaveWorkbookToFile(control, path, 12));
    EXPECT_EQ(testsupport::ReadFile(path), QByteArray("kept"));
}

TEST_F(SpreadsheetServicesTest, WriteNoticesCountAsWrittenWithoutReadingBack)
{
    // the engine does not write format 5; the control's own write then answers with a number
    for (const int number : {20054, 20061}) {
        FailingControl notice(number);
        const QString path = testsupport::Home() + QStringLiteral("notice.vts");
        // The control throws 20054 or 20061, yet the result is success even though no file exists.
        // This shows that these two numbers end the save without a read-back, which would have
        // failed.
        EXPECT_FALSE(SaveWorkbookToFile(notice, path, 5)) << number;
        EXPECT_EQ(notice.writes, 1);
        EXPECT_FALSE(QFileInfo::exists(path));
    }
    // any other number is a failure; the buffer workbook cannot write format 5 either
    FailingControl failing(20012);
    EXPECT_TRUE(SaveWorkbookToFile(failing, testsupport::Home() + QStringLiteral("failed.vts"), 5));
}

TEST_F(SpreadsheetServicesTest, VerifyAnswersForMissingDamagedAndBufferFiles)
{
    const QString damaged = testsupport::Home() + QStringLiteral("damaged.vts");
    testsupport::WriteFile(damaged, "not a workbook");
    EXPECT_FALSE(VerifyWorkbookFile(control, testsupport::Home() + QStringLiteral("missing.vts")));
    EXPECT_FALSE(VerifyWorkbookFile(control, damaged));
    EXPECT_TRUE(VerifyWorkbookFile(buffer, damaged)); // buffer workbooks are not read back
    sheet::SheetView second;
    // Index 1 is enough to be taken for a buffer workbook; this control has no object name set.
    // The answer is therefore true even for a missing file.
    second.setIndex(1);
    EXPECT_TRUE(VerifyWorkbookFile(second, testsupport::Home() + QStringLiteral("missing.vts")));
}

TEST_F(SpreadsheetServicesTest, ChineseCharsetAndFonts)
{
    // With the default language both calls must leave the character set at 0.
    SetSheetChineseCharset(control);
    ApplyChineseFontToSheet(control, 1);
    EXPECT_EQ(control.CharSet(), 0);

    G().LanguageStrings[7078] = QStringLiteral("CN");
    G().ChineseLanguage = true;
    SetSheetChineseCharset(buffer);
    EXPECT_EQ(buffer.CharSet(), 134);

    sheet::Workbook& wb = control.workbook();
    // The sheet to be changed is the second one while sheet 1 stays current, so the test can see
    // that the function puts the current sheet back.
    wb.insertSheet(2);
    sheet::Sheet& s = wb.sheet(2);
    s.setText(1, 1, QStringLiteral("texte"));
    s.setNumber(1, 2, 3);
    s.setNumber(2, 1, 0);
    s.setNumberFormat(sheet::Range::cell(2, 2), QStringLiteral("0.00"));
    s.setNumber(2, 2, 0);
    // Font sizes are in twentieths of a point: 230 is 11.5 points, and the expected 240 is 12.
    s.modifyFormat(sheet::Range::cell(1, 1), [](sheet::CellFormat& f) { f.font.size = 230; });
    wb.setCurrentSheet(1);
    ApplyChineseFontToSheet(control, 2);
    EXPECT_EQ(control.CharSet(), 134);
    EXPECT_EQ(s.format(1, 1).font.charset, 134); // text
    EXPECT_EQ(s.format(1, 1).font.size, 240);    // 11.5 points come back as 12
    EXPECT_EQ(s.format(1, 2).font.charset, 0);   // a number
    EXPECT_EQ(s.format(2, 1).font.charset, 0);   // a zero shown "0"
    EXPECT_EQ(s.format(2, 2).font.charset, 134); // a zero shown "0.00"
    EXPECT_EQ(wb.currentSheet(), 1);
    // Repainting must be on again when the function returns, or the control would stop showing
    // changes.
    EXPECT_TRUE(wb.repaint());
}

TEST_F(SpreadsheetServicesTest, KeypadKeysBecomeCharacters)
{
    struct Case {
        int key;
        bool comma;
        const char* separator;
        int expected;
    };
    // Digits shift from 96-105 to the characters '0'-'9', so 96 gives '0' and 105 gives '9'. Key
    // 110 gives the program's decimal separator, unless the comma flag forces ','. Code 65 is not
    // translated and passes through unchanged.
    const Case cases[] = {
        {110, false, ".", '.'}, {110, false, ",", ','}, {110, true, ".", ','},  {188, false, ".", '.'},
        {190, true, ".", ','},  {96, false, ".", '0'},  {105, false, ".", '9'}, {106, false, ".", '*'},
        {107, false, ".", '+'}, {109, false, ".", '-'}, {111, false, ".", '/'}, {65, false, ".", 65},
    };
    for (const Case& c : cases) {
        G().DecimalSeparator = QString::fromLatin1(c.separator);
        int key = c.key;
        // The key is passed by reference and rewritten in place, hence the fresh copy for each
        // row.
        TranslateKeypadKeyCode(key, c.comma);
        EXPECT_EQ(key, c.expected) << c.key << ' ' << c.separator;
    }
    // With the indicator reporting off, code 100 stays as it is, although it lies between the
    // digit keys 96 and 105 translated above. In the loop no indicator was installed, and the keys
    // were translated.
    SetNumLockIndicator([] { return false; });
    int key = 100;
    TranslateKeypadKeyCode(key, false);
    EXPECT_EQ(key, 100);
}

TEST_F(SpreadsheetServicesTest, MouseCursorsFollowThePlaceOverTheSheet)
{
    // Each icon gets a different shape, so the shape found later tells which rule chose the
    // pointer.
    SheetCursorIcons icons;
    icons.InsertIcon = QCursor(Qt::IBeamCursor);
    icons.ArrowIcon = QCursor(Qt::SizeAllCursor);
    icons.ColSelect = QCursor(Qt::SplitHCursor);
    icons.ColMove = QCursor(Qt::OpenHandCursor);
    icons.RowSelect = QCursor(Qt::SplitVCursor);
    icons.defaulticon = QCursor(Qt::PointingHandCursor);
    control.resize(600, 400);
    control.show();
    control.setSelection(QStringLiteral("C3"));
    int x, y, w, h;
    // Position and size of cell C3, the selection, from which the points below are measured.
    control.RangeToTwips(3, 3, 3, 3, x, y, w, h);
    // The pointer is reset to 0 first, and a shape is returned only if the call set it to 99, the
    // custom icon. BlankCursor therefore means that no icon was chosen.
    const auto shown = [&](int px, int py, bool rows = true, bool cols = true, bool fixed = false, bool select = true) {
        control.setMousePointer(0);
        SetSheetMouseCursor(control, px, py, rows, cols, fixed, icons, select);
        return control.MousePointer() == 99 ? control.MouseIcon().shape() : Qt::BlankCursor;
    };

    G().SheetCursorMode = true;
    // In this mode the insert icon appears near the selection's border: 40 past the right edge is
    // still close enough, 60 is not. The point 50 above and left of the corner also counts.
    EXPECT_EQ(shown(x + w + 40, y + 10), Qt::IBeamCursor);
    EXPECT_EQ(shown(x - 50, y - 50), Qt::IBeamCursor);
    EXPECT_NE(shown(x + w + 60, y + 10), Qt::IBeamCursor);
    G().SheetCursorMode = false;
    EXPECT_EQ(shown(x + 10, y + 10), Qt::PointingHandCursor);
    EXPECT_TRUE(control.EnableProtection());

    // Half the header height is a point inside the column header, whatever that height is.
    const int band = control.HdrHeight() / 2;
    EXPECT_EQ(shown(x, band), Qt::SplitHCursor);
    // Over the header, protection is lifted along with the pointer change. The next cases show it
    // coming back once the column header is not allowed to react.
    EXPECT_FALSE(control.EnableProtection());
    // The last argument chooses between the two header icons: true gives the selecting one, false
    // the moving one.
    EXPECT_EQ(shown(x, band, true, true, false, false), Qt::OpenHandCursor);
    EXPECT_EQ(shown(x, band, true, false), Qt::PointingHandCursor);
    EXPECT_TRUE(control.EnableProtection());
    EXPECT_EQ(shown(20, y), Qt::SplitVCursor);
    EXPECT_EQ(shown(20, y, false), Qt::PointingHandCursor);
    // Protection is switched off by hand first. Over a cell the call would normally turn it on, as
    // checked above, but the fixed flag makes it leave the setting alone.
    control.setEnableProtection(false);
    EXPECT_EQ(shown(x + 10, y + 10, true, true, true), Qt::PointingHandCursor);
    EXPECT_FALSE(control.EnableProtection()); // protection fixed
    EXPECT_EQ(shown(control.Width() - 100, y), Qt::SizeAllCursor);
    // Without resizing, the header gives the default icon even with rows and columns allowed.
    control.setAllowResize(false);
    EXPECT_EQ(shown(x, band), Qt::PointingHandCursor);
    EXPECT_EQ(shown(x, control.Height() - 100), Qt::SizeAllCursor);

    // the edit bar and an object selection give the default pointer
    control.setShowEditBar(true);
    // Starting from 99 proves that the 0 found afterwards was set by the call.
    control.setMousePointer(99);
    SetSheetMouseCursor(control, x, 200, true, true, false, icons, true);
    EXPECT_EQ(control.MousePointer(), 0);
    control.setShowEditBar(false);

    // nothing while a unit/total drag runs in the active estimate window
    struct EstimateWindow : QWidget, EstimateWindowBase {};
    EstimateWindow window;
    window.MovingFromTotal = true;
    G().Estimates.EstimateWindows[0] = &window;
    // 5 is neither the default 0 nor the custom 99, so finding it unchanged shows that the
    // function returned without touching the pointer.
    control.setMousePointer(5);
    SetSheetMouseCursor(control, x, y, true, true, false, icons, true);
    EXPECT_EQ(control.MousePointer(), 5);
}

TEST(ProgramSeparators, AmountsShowWithTheSystemSeparatorsAndFormulasStayLocaleFree)
{
    // The group separator is taken from the locale, because the character in Qt's French data is a
    // special space that is easy to mistype.
    const QLocale french(QLocale::French, QLocale::France);
    const struct {
        QLocale locale;
        QString shown;
        QString doubled;
    } cases[] = {
        {french, "1" + french.groupSeparator() + "508,34", "3" + french.groupSeparator() + "770,85"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "1,508.34", "3,770.85"},
    };
    for (const auto& c : cases) {
        // The system separators must be set before ApplyProgramSeparators, which passes them on to
        // the workbook.
        SetSystemSeparators(FormatSamples(c.locale));
        sheet::Workbook book;
        ApplyProgramSeparators(book);
        sheet::Sheet& s = book.sheet(1);
        s.setNumberFormat(sheet::Range::cols(1, 2), QStringLiteral("#,##0.00"));
        s.setNumber(1, 1, 1508.34);
        // The formula is entered with a point in both locales; 1508.34 * 2.5 = 3770.85, and only
        // the displayed result takes the local separators.
        s.setFormula(1, 2, QStringLiteral("A1*2.5"));
        EXPECT_EQ(s.text(1, 1), c.shown);
        EXPECT_EQ(s.text(1, 2), c.doubled);
        EXPECT_EQ(s.entryText(1, 2), QStringLiteral("=A1*2.5"));
    }
}

} // namespace
