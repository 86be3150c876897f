/*
 * Writes workbooks as .vts and .xlsx, reads them and CSV files back, and compares values, formulas
 * and formats; Fill supplies the workbook with the most properties set. For input the writer does
 * not produce, tests unpack the .vts body, alter it and pack it again, or swap one part of the
 * .xlsx package through WriteMember and ReplaceInMember. Damaged input has to give an error, and
 * several tests then look for a value set before the read, to see that the target was left as it
 * was. Tests of formulas go on to edit cells after reading, since right values alone do not show
 * that the links between cells were rebuilt.
 */
#include "../SheetTestSupport.h"

#include "platform/sheet/files/Files.h"

#include "TestSupport.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QtEndian>

#include <zip.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>

using namespace sheet;

namespace {

// A 4 x 4 red square as a PNG file's bytes, at `dotsPerMeterX` across when given.
QByteArray RedSquarePng(int dotsPerMeterX = 0)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    // Without a resolution the image keeps Qt's default; the picture test passes one to show that
    // the size in the sheet does not depend on it.
    if (dotsPerMeterX > 0)
        image.setDotsPerMeterX(dotsPerMeterX);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, "PNG");
    return png;
}

// A workbook that sets every property the model holds to something else than its default.
void Fill(Workbook& wb)
{
    // s is still used after insertSheet below, which relies on a sheet reference staying valid
    // when another sheet is added.
    Sheet& s = wb.sheet(1);
    wb.renameSheet(1, QStringLiteral("Prix"));
    Sheet& t = wb.insertSheet(2, QStringLiteral("Autre feuille"));
    s.setNumber(1, 1, 12.5);
    s.setText(2, 1, QStringLiteral("Câble 3G2,5 \"NF\""));
    s.setValue(3, 1, Value::boolean(true));
    s.setValue(4, 1, Value::error(CellError::NA));
    // Taux is defined only near the end of this function, and the formula must pick the name up
    // then. With A1 = 12.5, B2 of the other sheet = 7.5 and Taux = A1 the result is 20 * 12.5 =
    // 250.
    s.setFormula(5, 1, QStringLiteral("SUM(A1, 'Autre feuille'!B2) * Taux"));
    s.setFormula(6, 1, QStringLiteral("A2&\"!\""));
    // Row 1048576 does not fit in 16 bits nor column 256 in 8, so a position stored in too narrow
    // a field would move this lone cell.
    s.setNumber(1048576, 256, 1);
    t.setNumber(2, 2, 7.5);
    CellFormat f;
    f.font = {QStringLiteral("Times New Roman"), 240, true, true, true, true, 0x0000FF, 1};
    f.alignment = {HAlign::CenterAcross, VAlign::Top, true, 45};
    f.fill = {1, 0x00FFFF, 0x808080};
    f.borders.left = {LineStyle::Thin, 0xFF0000};
    f.borders.right = {LineStyle::Medium, AutoColor};
    f.borders.top = {LineStyle::Double, 0x00FF00};
    f.borders.bottom = {LineStyle::Dotted, 0x123456};
    f.numberFormat = QStringLiteral("#,##0.00;[Red]-#,##0.00");
    f.locked = false;
    f.hidden = true;
    // The range takes in B1 and B2, which hold nothing, so formats have to be kept for cells
    // without a value as well.
    s.setFormat(Range{1, 1, 2, 2}, f);
    // Column and row formats belong to no single cell; VtsKeepsEveryProperty reads this one back
    // at row 20, where no cell was set.
    s.setNumberFormat(Range::cols(3, 3), QStringLiteral("0%"));
    s.setNumberFormat(Range::rows(9, 9), QStringLiteral("0.0"));
    s.setRowHeight(2, 3, 600);
    s.setColWidth(2, 2, 2000);
    s.setRowHidden(7, 7, true);
    s.setColHidden(5, 6, true);
    s.setRowHeading(1, QStringLiteral("Un"));
    s.setColHeading(2, QStringLiteral("Désignation"));
    s.setDefaultRowHeight(300);
    s.setDefaultColWidth(1100);
    s.setProtected(true);
    s.setShowGrid(false);
    s.setShowRowHeaders(false);
    s.setShowColHeaders(false);
    s.setZoom(85);
    s.setFrozen(2, 1);
    s.setTopLeft(3, 2);
    Selection sel;
    // Two separate areas, with the active cell on the edge of the first one and not at a corner,
    // so it cannot be derived from the areas.
    sel.areas = {Range{2, 2, 4, 3}, Range::cell(8, 8)};
    sel.active = {3, 2};
    s.setSelection(sel);
    PageSetup& p = s.pageSetup();
    p.landscape = true;
    p.paperSize = 8;
    // The six margins differ from each other, so two fields swapped between writer and reader show
    // up.
    p.marginLeft = 0.5;
    p.marginRight = 0.6;
    p.marginTop = 0.7;
    p.marginBottom = 0.8;
    p.marginHeader = 0.2;
    p.marginFooter = 0.3;
    p.scale = 80;
    p.fitToPages = true;
    p.fitWidth = 1;
    p.fitHeight = 0;
    p.centerHorizontally = p.centerVertically = true;
    p.printGridLines = p.printHeadings = p.blackAndWhite = p.leftToRight = true;
    p.firstPageNumber = 3;
    p.header = QStringLiteral("&L&F&RPage &P de &N");
    p.footer = QStringLiteral("&C&D");
    p.printArea = Range{1, 1, 40, 6};
    p.titleRow1 = 1;
    p.titleRow2 = 2;
    p.titleCol1 = 1;
    p.titleCol2 = 1;
    p.rowBreaks = {20, 40};
    p.colBreaks = {4};
    DrawingObject line;
    line.kind = DrawingObject::Kind::Line;
    line.x1 = 0.5;
    line.y1 = 1.5;
    line.x2 = 3;
    line.y2 = 1.5;
    line.lineColor = 0x0000FF;
    line.lineWeight = 30;
    s.addObject(line);
    DrawingObject box;
    box.kind = DrawingObject::Kind::ListBox;
    box.name = QStringLiteral("Choix");
    box.items = {QStringLiteral("un"), QStringLiteral("deux")};
    box.selectedItem = 2;
    box.x2 = 2;
    box.y2 = 4;
    s.addObject(box);
    DrawingObject pic;
    pic.kind = DrawingObject::Kind::Picture;
    pic.picture = RedSquarePng();
    pic.x1 = 1;
    pic.y1 = 1;
    pic.x2 = 2;
    pic.y2 = 2;
    s.addObject(pic);
    wb.setPaletteColor(10, 0x336699);
    wb.defineName(QStringLiteral("Taux"), QStringLiteral("Prix!$A$1"));
    // This name belongs to sheet 2 only, beside the workbook-wide Taux; lookups pass the sheet
    // number to find it.
    wb.defineName(QStringLiteral("Ici"), QStringLiteral("'Autre feuille'!$B$2"), 2);
    wb.setCurrentSheet(2);
    wb.setShowTabs(false);
    wb.setIteration(true, 50, 0.01);
    // Turned off only once the formulas and names are in place; tests that need live results turn
    // it on again.
    wb.setAutoRecalc(false);
}

TEST(FilesTest, VtsKeepsEveryProperty)
{
    Workbook wb;
    Fill(wb);
    const QString a = testsupport::Home() + QStringLiteral("a.vts");
    const QString b = testsupport::Home() + QStringLiteral("b.vts");
    wb.write(a);
    Workbook back;
    back.read(a);
    back.write(b);
    // written again from what was read: the same bytes, so nothing was lost on the way
    EXPECT_EQ(testsupport::ReadFile(a), testsupport::ReadFile(b));
    const Sheet& s = back.sheet(1);
    EXPECT_EQ(s.name(), QStringLiteral("Prix"));
    EXPECT_EQ(s.formula(5, 1), QStringLiteral("SUM(A1, 'Autre feuille'!B2) * Taux"));
    // 20 * 12.5 = 250 is there right after the read, although the file turns automatic
    // recalculation off.
    EXPECT_TRUE(SameValue(s.value(5, 1), N((12.5 + 7.5) * 12.5)));
    EXPECT_TRUE(SameValue(s.value(4, 1), E(CellError::NA)));
    EXPECT_TRUE(SameValue(s.value(1048576, 256), N(1)));
    EXPECT_EQ(s.format(1, 1), wb.sheet(1).format(1, 1));
    EXPECT_EQ(s.format(20, 3).numberFormat, QStringLiteral("0%"));
    EXPECT_EQ(s.pageSetup(), wb.sheet(1).pageSetup());
    EXPECT_EQ(s.objects(), wb.sheet(1).objects());
    EXPECT_EQ(s.selection(), wb.sheet(1).selection());
    EXPECT_EQ(s.rowInfos(), wb.sheet(1).rowInfos());
    EXPECT_EQ(s.colInfos(), wb.sheet(1).colInfos());
    EXPECT_EQ(back.paletteColor(10), 0x336699u);
    EXPECT_EQ(back.nameDefinition(QStringLiteral("Ici"), 2), QStringLiteral("'Autre feuille'!$B$2"));
    EXPECT_EQ(back.currentSheet(), 2);
    EXPECT_FALSE(back.autoRecalc());
    EXPECT_TRUE(back.iterationEnabled());
    // the formulas still calculate after the read
    back.setAutoRecalc(true);
    // With B2 of the other sheet at 0, A5 becomes 12.5 * 12.5 = 156.25; both the link across
    // sheets and the name have to work for that.
    back.sheet(2).setNumber(2, 2, 0);
    EXPECT_TRUE(SameValue(s.value(5, 1), N(12.5 * 12.5)));
}

TEST(FilesTest, DamagedAndNewerFilesAreRefusedAndChangeNothing)
{
    Workbook wb;
    Fill(wb);
    const QString path = testsupport::Home() + QStringLiteral("w.vts");
    wb.write(path);
    QByteArray bytes = testsupport::ReadFile(path);
    Workbook target;
    // The 99 in A1 is the witness: the damaged files come from a workbook with 12.5 there, so a
    // read applied in part would change it.
    target.sheet(1).setNumber(1, 1, 99);
    const QString cut = testsupport::Home() + QStringLiteral("cut.vts");
    testsupport::WriteFile(cut, bytes.left(bytes.size() / 2));
    const QString newer = testsupport::Home() + QStringLiteral("newer.vts");
    QByteArray future = bytes;
    // Byte 5 is the low byte of the version; 99 lies beyond what the reader knows and is reported
    // with an error number of its own, apart from damage.
    future[5] = char(99);
    testsupport::WriteFile(newer, future);
    const QString garbage = testsupport::Home() + QStringLiteral("garbage.vts");
    testsupport::WriteFile(garbage, QByteArray("ZVTS\x00\x01not compressed at all", 25));
    const QString badSum = testsupport::Home() + QStringLiteral("checksum.vts"); // the packed data's checksum, last
    QByteArray altered = bytes;
    // Flipping one bit in the last byte leaves the packed data before it whole, so it takes the
    // comparison of checksums at the end of the stream to refuse the file.
    altered.back() = char(altered.back() ^ 1);
    testsupport::WriteFile(badSum, altered);
    const std::pair<QString, int> cases[] = {{cut, ErrFileUnreadable},
                                             {newer, ErrFileTooNew},
                                             {garbage, ErrFileUnreadable},
                                             {badSum, ErrFileUnreadable},
                                             {testsupport::Home() + QStringLiteral("none.vts"), ErrFileNotFound}};
    for (const auto& [file, number] : cases) {
        // A try block is used here in place of ErrorOf, so that a file read without an error is
        // reported under its name.
        try {
            target.read(file);
            ADD_FAILURE() << file.toStdString() << " was read";
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), number) << file.toStdString();
        }
        EXPECT_TRUE(SameValue(target.sheet(1).value(1, 1), N(99)));
    }
}

// A .VTS file made of the header and `body` packed as the writer packs it.
QByteArray VtsBytes(const QByteArray& body)
{
    // The size 6 is passed because the version's first byte is zero and would end a plain string;
    // qCompress adds the 4-byte size that the reader expects before the packed data.
    return QByteArray("ZVTS\x00\x01", 6) + qCompress(body, 6);
}

// The unpacked body cut at every length: each refused as damaged, never read past its end.
TEST(FilesTest, VtsBodyCutAnywhereIsRefused)
{
    Workbook wb;
    // Texts, numbers and formulas here, with a boolean and an error below, let the cuts fall
    // inside cells of each kind.
    for (int r = 1; r <= 40; ++r) {
        wb.sheet(1).setText(r, 1, QStringLiteral("libellé %1").arg(r));
        wb.sheet(1).setNumber(r, 2, r * 1.5);
        wb.sheet(1).setFormula(r, 3, QStringLiteral("B%1*2").arg(r));
    }
    wb.sheet(1).setValue(41, 1, Value::boolean(true));
    wb.sheet(1).setValue(41, 2, Value::error(CellError::NA));
    const QString path = testsupport::Home() + QStringLiteral("whole.vts");
    wb.write(path);
    const QByteArray bytes = testsupport::ReadFile(path);
    const QByteArray body = qUncompress(bytes.mid(6));
    // An empty body would let the loop below end without trying a single cut.
    ASSERT_FALSE(body.isEmpty());
    const QString cut = testsupport::Home() + QStringLiteral("cut.vts");
    Workbook target;
    target.sheet(1).setNumber(1, 1, 99);
    // Five shares no factor with four or eight, so as the loop goes on the cuts fall at each
    // offset within fields of those sizes.
    for (qsizetype size = 0; size < body.size(); size += 5) {
        // The shortened body is packed anew, so its declared size and checksum are right and only
        // the code that reads the records can notice the early end.
        testsupport::WriteFile(cut, bytes.left(6) + qCompress(body.left(size)));
        ASSERT_EQ(ErrorOf([&] { target.read(cut); }), ErrFileUnreadable) << size;
    }
    EXPECT_TRUE(SameValue(target.sheet(1).value(1, 1), N(99)));
    // After all those refusals the same target reads the whole file: row 40 holds 60 in B and so
    // 120 in C.
    target.read(path);
    EXPECT_TRUE(SameValue(target.sheet(1).value(40, 3), N(120)));
    EXPECT_TRUE(SameValue(target.sheet(1).value(7, 1), T("libellé 7")));
}

// The file is unpacked a piece at a time: records and a text longer than a piece read back
// whole, and a workbook that unpacks to another size than the file declares is damaged.
TEST(FilesTest, VtsReadsAcrossThePiecesItIsUnpackedIn)
{
    Workbook wb;
    Sheet& s = wb.sheet(1);
    // At two bytes a character this one text takes 600,000 bytes in the body.
    const QString longText(300000, QChar(u'é'));
    s.setText(1, 1, longText);
    for (int r = 2; r <= 20000; ++r) {
        s.setText(r, 1, QStringLiteral("ligne %1").arg(r));
        // Each formula adds the one above it, so B20000 is the sum of the text lengths in
        // A2:A20000 and ends a chain of 19,999 formulas.
        s.setFormula(r, 2, QStringLiteral("LEN(A%1)+B%2").arg(r).arg(r - 1));
    }
    const QString path = testsupport::Home() + QStringLiteral("pieces.vts");
    wb.write(path);
    Workbook back;
    back.read(path);
    EXPECT_EQ(back.sheet(1).value(1, 1).asText(), longText);
    EXPECT_EQ(back.sheet(1).formula(20000, 2), QStringLiteral("LEN(A20000)+B19999"));
    EXPECT_TRUE(SameValue(back.sheet(1).value(20000, 2), wb.sheet(1).value(20000, 2)));
    back.sheet(1).setText(2, 1, QStringLiteral("l"));
    // "ligne 2" has seven characters and "l" has one, so a difference of 6 has to travel down the
    // whole chain to the last row.
    EXPECT_TRUE(SameValue(back.sheet(1).value(20000, 2), N(wb.sheet(1).value(20000, 2).asNumber() - 6)));
    const QByteArray bytes = testsupport::ReadFile(path);
    // qCompress stores the unpacked size in four big-endian bytes, here at offset 6, behind the
    // tag and the version.
    const quint32 size = qFromBigEndian<quint32>(bytes.constData() + 6);
    ASSERT_EQ(qsizetype(size), qUncompress(bytes.mid(6)).size());
    // One less means that the data go on past the declared end, one more that they stop short of
    // it; the packed data themselves are intact.
    for (const quint32 declared : {size - 1, size + 1}) {
        QByteArray wrong = bytes;
        qToBigEndian<quint32>(declared, wrong.data() + 6);
        testsupport::WriteFile(path, wrong);
        EXPECT_EQ(ErrorOf([&] { back.read(path); }), ErrFileUnreadable) << declared;
    }
}

// A line, a chart and a list box on the first sheet; without `chart`, the chart is added
// and deleted again, so that the other objects and the ids are the same.
void DrawObjectsAroundAChart(Workbook& wb, bool chart)
{
    Sheet& s = wb.sheet(1);
    DrawingObject line;
    line.kind = DrawingObject::Kind::Line;
    line.x2 = 3;
    s.addObject(line);
    DrawingObject totals;
    totals.kind = DrawingObject::Kind::Chart;
    totals.x1 = 4;
    totals.x2 = 9;
    totals.y2 = 16;
    totals.text = QStringLiteral("Totaux par lot");
    totals.source = Range{2, 2, 6, 3};
    totals.chartType = DrawingObject::ChartType::Lines;
    const int id = s.addObject(totals);
    DrawingObject box;
    box.kind = DrawingObject::Kind::ListBox;
    box.items = {QStringLiteral("un")};
    s.addObject(box);
    // Deleted only now, after the list box has its id, so that the box has the same id with and
    // without the chart.
    if (!chart)
        s.deleteObject(id);
}

// A chart reads back in its place among the objects. It is written after everything else,
// so the file of an earlier program reads the same and earlier readers stop before it.
TEST(FilesTest, VtsChartsKeepTheirPlaceAfterWhatEarlierReadersRead)
{
    Workbook withChart, without;
    // The second sheet puts more data behind the objects of the first, so the first sheet's chart
    // has to come after that too for the prefix check below to hold.
    withChart.insertSheet(2, QStringLiteral("Autre"));
    without.insertSheet(2, QStringLiteral("Autre"));
    DrawObjectsAroundAChart(withChart, true);
    DrawObjectsAroundAChart(without, false);
    const QString a = testsupport::Home() + QStringLiteral("chart.vts");
    const QString b = testsupport::Home() + QStringLiteral("plain.vts");
    withChart.write(a);
    without.write(b);
    Workbook back;
    back.read(a);
    ASSERT_EQ(back.sheet(1).objects().size(), 3u);
    const DrawingObject line = back.sheet(1).objects()[0];
    EXPECT_EQ(back.sheet(1).objects()[1].kind, DrawingObject::Kind::Chart);
    EXPECT_EQ(back.sheet(1).objects(), withChart.sheet(1).objects());
    // Three objects were added before the write, so the next free id is 4; an id handed out twice
    // would make two objects answer to it.
    EXPECT_EQ(back.sheet(1).addObject(line), 4) << "the next id";
    const QByteArray chartBody = qUncompress(testsupport::ReadFile(a).mid(6));
    const QByteArray plainBody = qUncompress(testsupport::ReadFile(b).mid(6));
    ASSERT_GT(chartBody.size(), plainBody.size());
    // What does not concern the chart is the same byte for byte and comes first, so a reader that
    // stops where the plain body ends misses just the chart. The deletion in
    // DrawObjectsAroundAChart matters here: a different id would break the match.
    EXPECT_TRUE(chartBody.startsWith(plainBody));
    back.read(b);
    EXPECT_EQ(back.sheet(1).objects(), without.sheet(1).objects());
    // the charts cut short: damaged, not read as far as they go
    testsupport::WriteFile(a, testsupport::ReadFile(b).left(6) + qCompress(chartBody.chopped(3), 6));
    // The plain body is whole in this file; the three missing bytes belong to the chart data
    // behind it.
    EXPECT_EQ(ErrorOf([&] { back.read(a); }), ErrFileUnreadable);
}

TEST(FilesTest, VtsCountsAreBoundedByTheBytesOfTheFile)
{
    QByteArray body;
    {
        QDataStream out(&body, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_4);
        // The body begins with the current sheet, three one-byte switches and the iteration count.
        // They hold ordinary values, so that the reader gets as far as the count of formats.
        out << qint32(1) << true << true << false << qint32(100) << 0.001;
        for (int i = 0; i < 56; ++i)
            out << quint32(0);
        out << quint32(0xFFFFFFF0); // formats: far more than the bytes left
    }
    // The declared unpacked size is 0x7FFFFFFF, or 2,147,483,647 bytes, with 64 bytes of filler
    // behind it that are no zlib stream. Room for the declared size must not be taken for granted.
    QByteArray hugeUnpacked("ZVTS\x00\x01\x7F\xFF\xFF\xFF", 10);
    hugeUnpacked += QByteArray(64, 'x');
    // the items of a list box: far more than the bytes left
    QByteArray listItems;
    {
        Workbook wb;
        DrawingObject box;
        box.kind = DrawingObject::Kind::ListBox;
        box.items = {QStringLiteral("un")};
        wb.sheet(1).addObject(box);
        const QString path = testsupport::Home() + QStringLiteral("box.vts");
        wb.write(path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        listItems = qUncompress(file.readAll().mid(6));
        // A count of 1, then the item's text: a length of 4 bytes and the two characters of "un"
        // as UTF-16 big-endian. The first four of these twelve bytes are the count that is
        // replaced below.
        const QByteArray items("\0\0\0\1\0\0\0\4\0u\0n", 12);
        const qsizetype at = listItems.indexOf(items);
        // Stops the test if the pattern is not found; without a place to put the huge count there
        // would be nothing to try.
        ASSERT_GE(at, 0);
        listItems.replace(at, 4, QByteArray("\xFF\xFF\xFF\xF0", 4));
    }
    for (const QByteArray& bytes : {VtsBytes(body), hugeUnpacked, VtsBytes(listItems)}) {
        const QString path = testsupport::Home() + QStringLiteral("counts.vts");
        testsupport::WriteFile(path, bytes);
        Workbook target;
        try {
            target.read(path);
            ADD_FAILURE() << "read";
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), ErrFileUnreadable);
        }
    }
}

// Caps the address space of the process, while it lives, to what it maps now and
// 1 GiB more: a reader that makes room for a length before checking it fails. Nothing
// under AddressSanitizer, which maps far more.
class AddressSpaceCap {
public:
    // The first number in statm is the mapped size in pages; times the page size it gives bytes.
    // With 200 MiB mapped the limit becomes 1224 MiB. If the file or the present limit cannot be
    // read, nothing is capped and the test runs without a cap.
    AddressSpaceCap()
    {
#ifndef __SANITIZE_ADDRESS__
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly) || getrlimit(RLIMIT_AS, &old_) != 0)
            return;
        const rlim_t mapped = statm.readAll().split(' ').value(0).toULongLong() * rlim_t(sysconf(_SC_PAGESIZE));
        rlimit capped = old_;
        // The soft limit may not go above the hard one, hence the minimum. The hard limit is left
        // alone, which lets the destructor raise the soft one again without special rights.
        capped.rlim_cur = std::min<rlim_t>(old_.rlim_max, mapped + (rlim_t(1) << 30));
        set_ = setrlimit(RLIMIT_AS, &capped) == 0;
#endif
    }
    // The limit covers the whole process, so later tests would run under it if it were not put
    // back. Nothing is done when the constructor did not change it.
    ~AddressSpaceCap()
    {
        if (set_)
            setrlimit(RLIMIT_AS, &old_);
    }
    // With a copy, the first of the two objects destroyed would lift the cap while the other still
    // lives.
    AddressSpaceCap(const AddressSpaceCap&) = delete;
    AddressSpaceCap& operator=(const AddressSpaceCap&) = delete;

private:
    rlimit old_{};
    bool set_ = false;
};

// A text length of 4 GiB in a file of a few hundred bytes, in a cell's value or its
// formula: damaged, refused before any room is made for it.
TEST(FilesTest, VtsTextLengthsAreBoundedByTheBytesOfTheFile)
{
    Workbook wb;
    wb.sheet(1).setText(2, 1, QStringLiteral("Câble"));
    wb.sheet(1).setFormula(3, 1, QStringLiteral("LEN(A2)"));
    const QString path = testsupport::Home() + QStringLiteral("texts.vts");
    wb.write(path);
    const QByteArray written = testsupport::ReadFile(path);
    const QByteArray body = qUncompress(written.mid(6));
    // The same trial is made once for the text of a value and once for the text of a formula.
    for (const QString& text : {QStringLiteral("Câble"), QStringLiteral("LEN(A2)")}) {
        SCOPED_TRACE(text.toStdString());
        // the text as written: its byte count, then UTF-16 big-endian
        QByteArray stored(4 + text.size() * 2, Qt::Uninitialized);
        // For "Câble" the five characters give a length of 10, followed by ten bytes, so fourteen
        // bytes are looked for.
        qToBigEndian<quint32>(quint32(text.size() * 2), stored.data());
        qToBigEndian<char16_t>(text.utf16(), text.size(), stored.data() + 4);
        const qsizetype at = body.indexOf(stored);
        ASSERT_GE(at, 0);
        QByteArray huge = body;
        huge.replace(at, 4, QByteArray("\xFF\xFF\xFF\xF0", 4));
        testsupport::WriteFile(path, written.left(6) + qCompress(huge, 6));
        Workbook target;
        // Set up after the file is written, so that the cap applies to the read; it is lifted
        // again at the end of each turn of the loop.
        const AddressSpaceCap cap;
        EXPECT_EQ(ErrorOf([&] { target.read(path); }), ErrFileUnreadable);
    }
}

TEST(FilesTest, IterationsAreCappedWhetherSetOrRead)
{
    Workbook wb;
    // One million is beyond the cap, and the getter gives the capped figure at once, before any
    // file is involved.
    wb.setIteration(true, 1000000, 0.01);
    EXPECT_EQ(wb.maxIterations(), Workbook::MaxIterations);
    // A modest count goes into the file first, so a huge one after the read can come only from the
    // altered bytes.
    wb.setIteration(true, 5, 0.01);
    const QString path = testsupport::Home() + QStringLiteral("iter.vts");
    wb.write(path);
    // the stored count, past the current sheet and three switches, made huge
    const QByteArray bytes = testsupport::ReadFile(path);
    QByteArray body = qUncompress(bytes.mid(6));
    ASSERT_FALSE(body.isEmpty());
    // Four bytes for the current sheet and one for each of the three switches put the count at
    // offset 7. 2,147,483,647 is a well-formed integer, so the file is read and not refused, and
    // the count is brought down to the cap.
    qToBigEndian<qint32>(std::numeric_limits<qint32>::max(), body.data() + 7);
    testsupport::WriteFile(path, bytes.left(6) + qCompress(body, 6));
    Workbook back;
    back.read(path);
    EXPECT_TRUE(back.iterationEnabled());
    EXPECT_EQ(back.maxIterations(), Workbook::MaxIterations);
}

TEST(FilesTest, XlsxWrittenReadsBackWithTheSameContent)
{
    Workbook wb;
    Fill(wb);
    wb.setAutoRecalc(true);
    const QString path = testsupport::Home() + QStringLiteral("out.xlsx");
    wb.write(path, FileFormat::Xlsx);
    Workbook back;
    back.read(path);
    ASSERT_EQ(back.sheetCount(), 2);
    EXPECT_EQ(back.sheet(2).name(), QStringLiteral("Autre feuille"));
    const Sheet& s = back.sheet(1);
    const Sheet& o = wb.sheet(1);
    // Rows 1 to 6 of column A hold a number, a text, a boolean, an error and two formulas, one of
    // which reads another sheet and a name.
    for (int r = 1; r <= 6; ++r) {
        EXPECT_TRUE(SameValue(s.value(r, 1), o.value(r, 1))) << r;
        EXPECT_EQ(s.formula(r, 1), o.formula(r, 1)) << r;
    }
    EXPECT_TRUE(SameValue(s.value(1048576, 256), N(1)));
    const CellFormat& f = s.format(1, 1);
    const CellFormat& g = o.format(1, 1);
    // A copy is needed because the expected font differs from the one written in a single field.
    Font font = g.font;
    font.charset = 0; // the library writes no character set
    EXPECT_EQ(f.font, font);
    EXPECT_EQ(f.alignment, g.alignment);
    EXPECT_EQ(f.fill, g.fill);
    EXPECT_EQ(f.borders, g.borders);
    EXPECT_EQ(f.numberFormat, g.numberFormat);
    EXPECT_EQ(f.locked, g.locked);
    EXPECT_EQ(f.hidden, g.hidden);
    EXPECT_EQ(s.text(1, 1), QStringLiteral("12.50"));
    EXPECT_EQ(s.rowHeight(2), 600);
    EXPECT_TRUE(s.rowHidden(7));
    EXPECT_TRUE(s.colHidden(5));
    // Widths are stored in another unit in this format and come back rounded; 15 is the width of
    // one pixel, as 1500 makes 100 pixels.
    EXPECT_NEAR(s.colWidth(2), 2000, 15);
    EXPECT_EQ(s.frozenRows(), 2);
    EXPECT_EQ(s.frozenCols(), 1);
    EXPECT_TRUE(s.isProtected());
    EXPECT_EQ(s.zoom(), 85);
    EXPECT_EQ(s.pageSetup().printArea, o.pageSetup().printArea);
    EXPECT_EQ(s.pageSetup().titleRow2, 2);
    EXPECT_EQ(s.pageSetup().rowBreaks, o.pageSetup().rowBreaks);
    EXPECT_EQ(s.pageSetup().header, o.pageSetup().header);
    EXPECT_TRUE(s.pageSetup().landscape);
    EXPECT_EQ(back.nameDefinition(QStringLiteral("Taux")), QStringLiteral("Prix!$A$1"));
    EXPECT_EQ(back.nameDefinition(QStringLiteral("Ici"), 2), QStringLiteral("'Autre feuille'!$B$2"));
    EXPECT_EQ(back.currentSheet(), 2);
}

// A workbook read from a file recalculates: an edit reaches the dependents,
// and a full recalculation evaluates every formula again.
TEST(FilesTest, FormulasReadFromEveryFormatFollowTheirPrecedents)
{
    for (const FileFormat format : {FileFormat::Vts, FileFormat::Xlsx}) {
        Workbook wb;
        wb.setAutoRecalc(true);
        Sheet& s = wb.sheet(1);
        s.setNumber(1, 1, 2);
        s.setNumber(1, 2, 3);
        s.setFormula(1, 3, QStringLiteral("A1*B1"));
        s.setFormula(2, 3, QStringLiteral("C1+1"));
        wb.defineName(QStringLiteral("Rate"), QStringLiteral("Sheet1!$B$1"));
        s.setFormula(1, 4, QStringLiteral("Rate*10"));
        // a long range, a small one (linked cell by cell) and a reference from another sheet
        s.setFormula(3, 3, QStringLiteral("SUM(A1:A40)"));
        s.setFormula(4, 3, QStringLiteral("SUM(A1:B2)"));
        wb.insertSheet(2, QStringLiteral("Other")).setFormula(1, 1, QStringLiteral("Sheet1!A1*2"));
        const QString path = testsupport::Home() +
                             (format == FileFormat::Vts ? QStringLiteral("live.vts") : QStringLiteral("live.xlsx"));
        wb.write(path, format);

        Workbook back;
        back.setAutoRecalc(true);
        back.read(path);
        Sheet& b = back.sheet(1);
        ASSERT_EQ(b.number(1, 3), 6) << int(format);
        // A1 goes from 2 to 10: C1 becomes 10 * 3 = 30, C2 one more, the two sums 10 and 10 + 3 =
        // 13, and the cell on the other sheet 20.
        b.setNumber(1, 1, 10);
        EXPECT_EQ(b.number(1, 3), 30) << int(format);
        EXPECT_EQ(b.number(2, 3), 31) << int(format);
        EXPECT_EQ(b.number(3, 3), 10) << int(format);
        EXPECT_EQ(b.number(4, 3), 13) << int(format);
        EXPECT_EQ(back.sheet(2).number(1, 1), 20) << int(format);
        // A40 is the last cell of the long range and was empty when the file was written, so the
        // range itself has to be watched, not only the cells in it that hold something.
        b.setNumber(40, 1, 5);
        EXPECT_EQ(b.number(3, 3), 15) << int(format);
        // the loaded formulas using names follow a name edit
        EXPECT_EQ(b.number(1, 4), 30) << int(format);
        // Moving the name from B1 to A1 turns 3 * 10 into 10 * 10; the edit of A1 that follows
        // shows that the link moved along with the name.
        back.defineName(QStringLiteral("Rate"), QStringLiteral("Sheet1!$A$1"));
        EXPECT_EQ(b.number(1, 4), 100) << int(format);
        b.setNumber(1, 1, 4);
        EXPECT_EQ(b.number(1, 4), 40) << int(format);

        // A fresh workbook takes the full recalculation: B1 = 5 makes C1 2 * 5 = 10.
        Workbook manual;
        manual.read(path);
        manual.sheet(1).setNumber(1, 2, 5);
        manual.recalcAll();
        EXPECT_EQ(manual.sheet(1).number(1, 3), 10) << int(format);
    }
}

// Formulas moved by row edits, or whose references moved, write and read back as they
// show: the same texts and values whichever format, and the cells they read still reach them.
TEST(FilesTest, FormulasAfterRowEditsReadBackAsTheyShow)
{
    for (const FileFormat format : {FileFormat::Vts, FileFormat::Xlsx}) {
        SCOPED_TRACE(int(format));
        Workbook wb;
        Sheet& s = wb.sheet(1);
        Sheet& o = wb.insertSheet(2, QString::fromUtf8("Tâches 2"));
        for (int r = 1; r <= 30; ++r) {
            o.setNumber(r, 1, r * 1.25);
            // The first sheet reads the second, and the second reads back from the first, so an
            // edit of rows in either one has to change texts in the other.
            s.setFormula(r, 2, QString::fromUtf8("'Tâches 2'!A%1*2").arg(r));
            s.setFormula(r, 3, QStringLiteral("B%1+ROW()").arg(r));
            o.setFormula(r, 2, QStringLiteral("Sheet1!C%1+0").arg(r));
        }
        s.setFormula(31, 2, QStringLiteral("SUM(B1:B30)"));
        // Rows 5 and below move down by three. The deletion then takes rows 20 and 21, which were
        // 17 and 18 at first, and the last insertion moves rows 2 and below of the other sheet
        // down by one.
        s.insertRows(5, 3);
        s.deleteRows(20, 2);
        o.insertRows(2, 1);
        // Row 8 was row 5 and read A5, which the insertion on the other sheet made A6.
        EXPECT_EQ(s.formula(8, 2), QString::fromUtf8("'Tâches 2'!A6*2"));
        // Row 9 was row 8 and read C8, which is now C11.
        EXPECT_EQ(o.formula(9, 2), QStringLiteral("Sheet1!C11+0"));
        // Row 18 was row 17; the cell it read moved from C17 to C20 and was then deleted.
        EXPECT_EQ(o.formula(18, 2), QStringLiteral("#REF!+0"));
        const QString path = testsupport::Home() +
                             (format == FileFormat::Vts ? QStringLiteral("moved.vts") : QStringLiteral("moved.xlsx"));
        wb.write(path, format);
        Workbook back;
        back.read(path);
        // Goes through the cells of wb and looks each one up in back, so it finds what was lost or
        // changed on the way, by text and by value. It runs again after the edits, when equal
        // values depend on the links between the cells read from the file.
        const auto sameCells = [&] {
            for (int n = 1; n <= 2; ++n)
                wb.sheet(n).visitCells(Range::wholeSheet(), [&](int row, const Cell& cell) {
                    SCOPED_TRACE(CellName(row, cell.col).toStdString());
                    EXPECT_EQ(back.sheet(n).formula(row, cell.col), wb.sheet(n).formula(row, cell.col));
                    EXPECT_TRUE(SameValue(back.sheet(n).value(row, cell.col), cell.value));
                });
        };
        sameCells();
        for (Workbook* book : {&wb, &back})
            book->sheet(2).setNumber(10, 1, 99);
        // Row 12 was row 9 and reads row 10 of the other sheet: 99 * 2 + 12 = 210. ROW() gives the
        // row where the formula stands now, not the one where it was entered.
        EXPECT_EQ(s.number(12, 3), 99 * 2 + 12);
        sameCells();
    }
}

// A handle held on a sheet outlives a read, a copy, a take-over and a clear: the
// sheets take the new content by position, and formulas and names across sheets
// follow them.
TEST(FilesTest, SheetHandlesOutliveEveryReplacementOfTheContent)
{
    Workbook source;
    source.renameSheet(1, QStringLiteral("Un"));
    source.insertSheet(2, QStringLiteral("Deux"));
    source.insertSheet(3, QStringLiteral("Trois"));
    source.sheet(1).setNumber(1, 1, 2);
    source.sheet(2).setFormula(1, 1, QStringLiteral("Un!A1*10"));
    // Base belongs to sheet 2, so sheet 3 has to reach it as Deux!Base. With A1 = 2 the third
    // sheet gives 20 + 2 = 22.
    source.defineName(QStringLiteral("Base"), QStringLiteral("Un!$A$1"), 2);
    source.sheet(3).setFormula(1, 1, QStringLiteral("Deux!A1+Deux!Base"));
    const QString vts = testsupport::Home() + QStringLiteral("handles.vts");
    const QString xlsx = testsupport::Home() + QStringLiteral("handles.xlsx");
    source.write(vts);
    source.write(xlsx, FileFormat::Xlsx);

    // Each entry replaces the whole content of the workbook it is given, so the checks below serve
    // for the four ways alike.
    const std::vector<std::pair<const char*, std::function<void(Workbook&)>>> replacements = {
        {"read .VTS", [&](Workbook& wb) { wb.read(vts); }},
        {"read .xlsx", [&](Workbook& wb) { wb.read(xlsx); }},
        {"copyFrom", [&](Workbook& wb) { wb.copyFrom(source); }},
        {"takeOver",
         [&](Workbook& wb) {
             // aside is gone when the lambda returns, before the checks run, so wb may not depend
             // on it for what it took over.
             Workbook aside;
             aside.copyFrom(source);
             wb.takeOver(aside);
         }},
    };
    for (const auto& [what, replace] : replacements) {
        SCOPED_TRACE(what);
        Workbook wb;
        // Two sheets before and three after: the first two have to be reused under their handles
        // while a third is added.
        wb.insertSheet(2);
        Sheet& first = wb.sheet(1);
        Sheet& second = wb.sheet(2);
        // The source has nothing in E5, so this cell has to be gone after the replacement.
        first.setNumber(5, 5, 1);
        replace(wb);
        ASSERT_EQ(wb.sheetCount(), 3);
        EXPECT_EQ(&wb.sheet(1), &first);
        EXPECT_EQ(&wb.sheet(2), &second);
        EXPECT_EQ(first.name(), QStringLiteral("Un"));
        EXPECT_EQ(second.index(), 2);
        EXPECT_EQ(first.cellAt(5, 5), nullptr);
        // The edit goes through the handle taken before the replacement: 3 * 10 = 30 on the second
        // sheet and 30 + 3 = 33 on the third.
        first.setNumber(1, 1, 3);
        EXPECT_EQ(second.number(1, 1), 30);
        EXPECT_EQ(wb.sheet(3).number(1, 1), 33);
        EXPECT_EQ(wb.nameDefinition(QStringLiteral("Base"), 2), QStringLiteral("Un!$A$1"));

        wb.clear();
        ASSERT_EQ(wb.sheetCount(), 1);
        // One sheet is left after a clear, and it is the first one under its old handle; second is
        // not used from here on.
        EXPECT_EQ(&wb.sheet(1), &first);
        EXPECT_EQ(first.name(), QStringLiteral("Sheet1"));
        EXPECT_EQ(first.cellAt(1, 1), nullptr);
        // The formula is set before its input, so 5 appears only if edits still reach formulas in
        // the cleared workbook.
        first.setFormula(1, 2, QStringLiteral("A1+1"));
        first.setNumber(1, 1, 4);
        EXPECT_EQ(first.number(1, 2), 5);
    }
}

TEST(FilesTest, XlsxSharedFormulasAndInlineStrings)
{
    // a minimal package such as other programs write, built by hand
    Workbook wb;
    // The formulas are one formula moved down the column, and each has to come back with its own
    // row: row 3 reads A3*2, which is 6.
    for (int r = 1; r <= 3; ++r) {
        wb.sheet(1).setNumber(r, 1, r);
        wb.sheet(1).setFormula(r, 2, QStringLiteral("A%1*2").arg(r));
    }
    const QString path = testsupport::Home() + QStringLiteral("shared.xlsx");
    wb.write(path, FileFormat::Xlsx);
    Workbook back;
    back.read(path);
    EXPECT_EQ(back.sheet(1).formula(3, 2), QStringLiteral("A3*2"));
    EXPECT_TRUE(SameValue(back.sheet(1).value(3, 2), N(6)));
    // The text begins with the two letters of a zip package but holds none; the content from the
    // read before has to remain.
    testsupport::WriteFile(testsupport::Home() + QStringLiteral("bad.xlsx"), "PK not really");
    EXPECT_THROW(back.read(testsupport::Home() + QStringLiteral("bad.xlsx")), Error);
    EXPECT_TRUE(SameValue(back.sheet(1).value(3, 2), N(6)));
}

// Characters the XML cannot hold come back as they were written.
TEST(FilesTest, XlsxTextsKeepTheirControlCharacters)
{
    Workbook wb;
    // An XML reader turns a bare carriage return into a line feed, and the character U+0001 is not
    // allowed in XML 1.0 at all, so both need an escape in the file.
    const QStringList texts = {QStringLiteral("Ecole\rBâtiment B"), QStringLiteral("a\tb\x01")};
    for (int r = 0; r < int(texts.size()); ++r)
        wb.sheet(1).setText(r + 1, 1, texts[r]);
    const QString path = testsupport::Home() + QStringLiteral("controls.xlsx");
    wb.write(path, FileFormat::Xlsx);
    Workbook back;
    back.read(path);
    for (int r = 0; r < int(texts.size()); ++r)
        EXPECT_EQ(back.sheet(1).text(r + 1, 1), texts[r]) << r;
}

namespace {

// Replaces one member of a zip package by `content`.
void WriteMember(const QString& path, const char* member, const QByteArray& content)
{
    int err = 0;
    // Opens a package that is already there; without the create flag a missing file is an error.
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), 0, &err);
    ASSERT_NE(zip, nullptr);
    // libzip releases this block with free, as the last argument 1 asks, so it has to come from
    // malloc. It must also live until zip_close, which is when the bytes are read and the package
    // is written.
    char* copy = static_cast<char*>(malloc(size_t(content.size())));
    memcpy(copy, content.constData(), size_t(content.size()));
    zip_source_t* source = zip_source_buffer(zip, copy, zip_uint64_t(content.size()), 1);
    // The overwrite flag replaces a member of that name; where there is none, the member is added.
    ASSERT_GE(zip_file_add(zip, member, source, ZIP_FL_OVERWRITE), 0);
    ASSERT_EQ(zip_close(zip), 0);
}

// One member of a zip package; empty when it has none of that name.
QByteArray ReadMember(const QString& path, const char* member)
{
    int err = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), 0, &err);
    if (!zip)
        return {};
    QByteArray content;
    zip_stat_t st;
    // The size reported is the unpacked one, which is also what zip_fread delivers.
    if (zip_stat(zip, member, 0, &st) == 0) {
        content.resize(qsizetype(st.size));
        zip_file_t* file = zip_fopen(zip, member, 0);
        // A partial read gives an empty result, as a missing member does, so that a caller does
        // not go on with half a part.
        if (!file || zip_fread(file, content.data(), st.size) != zip_int64_t(st.size))
            content.clear();
        if (file)
            zip_fclose(file);
    }
    // Closes the package without writing, so reading leaves its bytes as they are.
    zip_discard(zip);
    return content;
}

// Replaces the text `from` by `to` in one member of a zip package.
void ReplaceInMember(const QString& path, const char* member, const QByteArray& from, const QByteArray& to)
{
    QByteArray content = ReadMember(path, member);
    // Fails if the writer no longer produces this text; otherwise the file would stay unaltered
    // and the test would check nothing. The assertion leaves only this helper, and the calling
    // test goes on.
    ASSERT_TRUE(content.contains(from));
    // Replaces each occurrence in the member, so the text passed has to be specific to the cell
    // that is meant.
    content.replace(from, to);
    WriteMember(path, member, content);
}

} // namespace

// Each text goes into the file as QString::toUtf8 gives it: a short text after a long one whole
// and alone, accents and pairs of surrogates encoded, a lone surrogate as '?'.
TEST(FilesTest, XlsxTextsAreWrittenAsTheirUtf8)
{
    const QString texts[] = {QStringLiteral("Fourniture et pose du câble de l'ouvrage 12"),
                             QStringLiteral("m"),
                             QStringLiteral("Bâtiment \u00e9t\u00e9 \U0001F527 fin"),
                             QStringLiteral("ab") + QChar(0xD83D) + QStringLiteral("cd"),
                             QStringLiteral("lone low ") + QChar(0xDC00),
                             QStringLiteral("ends high ") + QChar(0xD83D)};
    Workbook wb;
    for (int r = 0; r < int(std::size(texts)); ++r)
        wb.sheet(1).setText(r + 1, 1, texts[r]);
    const QString path = testsupport::Home() + QStringLiteral("utf8.xlsx");
    wb.write(path, FileFormat::Xlsx);
    const QByteArray strings = ReadMember(path, "xl/sharedStrings.xml");
    // The tags on both sides are part of what is looked for, so remains of the long first text
    // behind the "m" would be noticed.
    for (const QString& text : texts)
        EXPECT_TRUE(strings.contains("<t>" + text.toUtf8() + "</t>")) << text.toStdString();
}

TEST(FilesTest, XlsxPicturesFillTheirRectanglesAndHiddenOnesStayOut)
{
    Workbook wb;
    Sheet& s = wb.sheet(1);
    s.setColWidth(1, 4, 1500); // 100 pixels
    s.setRowHeight(1, 6, 300); // 20 pixels
    DrawingObject pic;
    pic.kind = DrawingObject::Kind::Picture;
    pic.picture = RedSquarePng(7559); // 192 dots an inch: 2 pixels shown across
    // Positions are counted in cells from zero, so 1.5 is the middle of column B. From 1.5 to 3
    // are one and a half columns, 150 pixels; from 1 to 4 are three rows, 60 pixels.
    pic.x1 = 1.5;
    pic.y1 = 1;
    pic.x2 = 3;
    pic.y2 = 4;
    s.addObject(pic);
    // The same picture is added again, hidden; the single picture element expected at the end is
    // the visible one.
    pic.visible = false;
    s.addObject(pic);
    const QString path = testsupport::Home() + QStringLiteral("images.xlsx");
    wb.write(path, FileFormat::Xlsx);

    const QByteArray drawing = ReadMember(path, "xl/drawings/drawing1.xml");
    // 150 x 60 pixels of 9525 EMU, from half-way into column B.
    EXPECT_TRUE(drawing.contains("<a:ext cx=\"1428750\" cy=\"571500\"/>")) << drawing.constData();
    // Half of column B is 50 pixels, and 50 * 9525 = 476250.
    EXPECT_TRUE(drawing.contains("<xdr:colOff>476250</xdr:colOff>")) << drawing.constData();
    EXPECT_EQ(drawing.count("<xdr:pic>"), 1);
}

// A loaded formula whose text does not compile reads no cell, yet its text still follows a row
// edit of the sheet it names, as every other formula's does.
TEST(FilesTest, XlsxFormulasThatDoNotCompileFollowRowEditsOfTheSheetTheyName)
{
    Workbook wb;
    wb.renameSheet(1, QStringLiteral("Data"));
    Sheet& other = wb.insertSheet(2, QStringLiteral("Other"));
    wb.sheet(1).setNumber(5, 1, 3);
    other.setFormula(1, 1, QStringLiteral("Data!A5*2"));
    other.setFormula(2, 1, QStringLiteral("Data!A5*3"));
    const QString path = testsupport::Home() + QStringLiteral("uncompiled.xlsx");
    wb.write(path, FileFormat::Xlsx);
    // The extra closing parenthesis gives A1 a text that cannot be compiled, while A2 keeps a
    // sound formula to compare with.
    ReplaceInMember(path, "xl/worksheets/sheet2.xml", "Data!A5*2", "Data!A5*2)");
    Workbook back;
    back.read(path);
    // The cell shows a name error but keeps its text, extra parenthesis included, as the checks
    // after the row edits show.
    EXPECT_TRUE(SameValue(back.sheet(2).value(1, 1), E(CellError::Name)));
    // Three rows go in above row 2, so A5 becomes A8 in both formulas; deleting row 1 afterwards
    // makes it A7.
    back.sheet(1).insertRows(2, 3);
    EXPECT_EQ(back.sheet(2).formula(1, 1), QStringLiteral("Data!A8*2)"));
    EXPECT_EQ(back.sheet(2).formula(2, 1), QStringLiteral("Data!A8*3"));
    back.sheet(1).deleteRows(1, 1);
    EXPECT_EQ(back.sheet(2).formula(1, 1), QStringLiteral("Data!A7*2)"));
}

TEST(FilesTest, XlsxInfinitiesAndNaNsAreNumErrors)
{
    Workbook wb;
    // These two numbers are distinct enough for the replacements below to find each in the sheet's
    // XML.
    wb.sheet(1).setNumber(1, 1, 12345.25);
    wb.sheet(1).setNumber(2, 1, 54321.75);
    // The cells also carry a scientific number format, which must not hide the error: #NUM! is
    // shown as it is.
    wb.sheet(1).setNumberFormat(Range::cols(1, 1), QStringLiteral("0.00E+00"));
    const QString path = testsupport::Home() + QStringLiteral("inf.xlsx");
    wb.write(path, FileFormat::Xlsx);
    ReplaceInMember(path, "xl/worksheets/sheet1.xml", "12345.25", "inf");
    ReplaceInMember(path, "xl/worksheets/sheet1.xml", "54321.75", "nan");
    Workbook back;
    back.read(path);
    for (int row : {1, 2}) {
        EXPECT_TRUE(SameValue(back.sheet(1).value(row, 1), E(CellError::Num))) << row;
        EXPECT_EQ(back.sheet(1).text(row, 1), QStringLiteral("#NUM!")) << row;
    }
}

// Error results are stored as errors, as spreadsheet programs store them, so that a program
// recalculating the formulas that read them finds the error; a text that reads like one stays text.
TEST(FilesTest, XlsxErrorResultsAreStoredAsErrors)
{
    Workbook wb;
    Sheet& s = wb.sheet(1);
    // A1 gets an error from a function and A2 passes it on; A3 is an error entered as a value. A4
    // is a formula giving a text that looks like an error, and A5 is a plain text of that kind.
    s.setFormula(1, 1, QStringLiteral("NA()"));
    s.setFormula(2, 1, QStringLiteral("A1*2"));
    s.setValue(3, 1, E(CellError::Div0));
    s.setFormula(4, 1, QStringLiteral("\"#N/A\""));
    s.setText(5, 1, QStringLiteral("#VALUE!"));
    wb.recalcAll();
    const QString path = testsupport::Home() + QStringLiteral("errors.xlsx");
    wb.write(path, FileFormat::Xlsx);

    const QByteArray xml = ReadMember(path, "xl/worksheets/sheet1.xml");
    // The plain error value of A3 is also written with a formula element, which holds just the
    // error constant; the reader turns it back into a value.
    for (const char* formula : {"NA()", "A1*2", "#DIV/0!"})
        EXPECT_TRUE(xml.contains(QByteArray("t=\"e\"><f>") + formula + "</f>")) << formula << xml.constData();
    // The type str marks a text result, which keeps the "#N/A" of A4 apart from the real error in
    // A1.
    EXPECT_TRUE(xml.contains("t=\"str\"><f>\"#N/A\"</f>")) << xml.constData();
    Workbook back;
    back.read(path);
    EXPECT_TRUE(SameValue(back.sheet(1).value(1, 1), E(CellError::NA)));
    EXPECT_TRUE(SameValue(back.sheet(1).value(2, 1), E(CellError::NA)));
    EXPECT_TRUE(SameValue(back.sheet(1).value(3, 1), E(CellError::Div0)));
    EXPECT_EQ(back.sheet(1).text(4, 1), QStringLiteral("#N/A"));
    EXPECT_FALSE(back.sheet(1).value(4, 1).isError());
    EXPECT_EQ(back.sheet(1).text(5, 1), QStringLiteral("#VALUE!"));
}

// A worksheet part as other programs write it: a namespace prefix, comments, entities and
// character references, CDATA sections, shared formulas, inline strings, typed cells.
TEST(FilesTest, XlsxCellDataAsOtherProgramsWriteIt)
{
    Workbook wb;
    wb.sheet(1).setNumber(1, 1, 1);
    const QString path = testsupport::Home() + QStringLiteral("others.xlsx");
    // The writer supplies the rest of the package; only the worksheet part is then replaced by
    // markup written by hand.
    wb.write(path, FileFormat::Xlsx);
    // Row 9 with its cell Z9 stands inside a comment, the cached result of C1 is out of date, and
    // D2 and D3 give just the index of the shared formula that D1 defines.
    WriteMember(path, "xl/worksheets/sheet1.xml", R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<x:sheetFormatPr defaultRowHeight="15"/>
<x:sheetData>
<!-- <x:row r="9"><x:c r="Z9"><x:v>1</x:v></x:c></x:row> -->
<x:row r="1" spans="1:4" ht="30" customHeight="1">
  <x:c r="A1"><x:v>1.5</x:v></x:c>
  <x:c r="B1" t="inlineStr"><x:is><x:t>a &amp; b &lt;c&gt; &#233;&#x20AC;</x:t></x:is></x:c>
  <x:c r="C1" t="str"><x:f>LEN("a&lt;b")&amp;"&gt;"</x:f><x:v>stale</x:v></x:c>
  <x:c r="D1"><x:f t="shared" ref="D1:D3" si="0">_xlfn.ROUND(A1*2,0)</x:f><x:v>3</x:v></x:c>
</x:row>
<x:row r="2"><x:c r="A2"><x:v>2</x:v></x:c><x:c r="D2"><x:f t="shared" si="0"/></x:c></x:row>
<x:row r="3" hidden="1"><x:c r="A3"><x:v>7</x:v></x:c><x:c r="D3"><x:f t="shared" si="0"></x:f></x:c><x:c r="E3" t="b"><x:v>1</x:v></x:c><x:c r="F3" t="e"><x:v>#DIV/0!</x:v></x:c><x:c r="G3"/><x:c r="H3"><x:f>#N/A</x:f><x:v>0</x:v></x:c><x:c r="I3"><x:f>_xlfn.IFERROR(1/0,"z")</x:f></x:c></x:row>
<x:row r="4"><x:c r="A4"><x:v><![CDATA[12]]></x:v></x:c><x:c r="B4" t="inlineStr"><x:is><x:t><![CDATA[<b> & </b>]]></x:t></x:is></x:c></x:row>
</x:sheetData>
<x:pageMargins left="0.5" right="0.5" top="1" bottom="1" header="0.3" footer="0.3"/>
</x:worksheet>)");
    Workbook back;
    back.read(path);
    const Sheet& s = back.sheet(1);
    EXPECT_TRUE(SameValue(s.value(1, 1), N(1.5)));
    EXPECT_TRUE(SameValue(s.value(1, 2), T("a & b <c> é€")));
    EXPECT_EQ(s.formula(1, 3), QStringLiteral("LEN(\"a<b\")&\">\""));
    // The quoted text in LEN has three characters once its entity is resolved, so the result
    // begins with 3; the cached "stale" is not used.
    EXPECT_TRUE(SameValue(s.value(1, 3), T("3>")));
    // A1 to A3 hold 1.5, 2 and 7, so doubling and rounding gives 3, 4 and 14.
    const std::pair<int, double> shared[] = {{1, 3}, {2, 4}, {3, 14}};
    for (const auto& [row, value] : shared) {
        // The shared text moves with the row and has lost its _xlfn. prefix in the cells that
        // refer to it too.
        EXPECT_EQ(s.formula(row, 4), QStringLiteral("ROUND(A%1*2,0)").arg(row));
        EXPECT_TRUE(SameValue(s.value(row, 4), N(value))) << row;
    }
    EXPECT_TRUE(SameValue(s.value(3, 5), B(true)));
    EXPECT_TRUE(SameValue(s.value(3, 6), E(CellError::Div0)));
    // an error constant is a value; a function new to the format loses its prefix
    EXPECT_TRUE(SameValue(s.value(3, 8), E(CellError::NA)));
    EXPECT_FALSE(s.hasFormula(3, 8));
    EXPECT_EQ(s.formula(3, 9), QStringLiteral("IFERROR(1/0,\"z\")"));
    EXPECT_TRUE(SameValue(s.value(3, 9), T("z")));
    EXPECT_TRUE(SameValue(s.value(4, 1), N(12)));
    EXPECT_TRUE(SameValue(s.value(4, 2), T("<b> & </b>")));
    EXPECT_EQ(s.cellAt(9, 26), nullptr);
    // The file gives heights in points and the sheet holds twentieths of a point: 30 becomes 600.
    EXPECT_EQ(s.rowHeight(1), 600);
    EXPECT_TRUE(s.rowHidden(3));
    EXPECT_DOUBLE_EQ(s.pageSetup().marginLeft, 0.5);
    // 10 * 2 = 20: a cell that took its formula from D1 follows its own input, not that of D1.
    back.sheet(1).setNumber(2, 1, 10);
    EXPECT_TRUE(SameValue(s.value(2, 4), N(20)));

    // cell data cut short: refused, the workbook unchanged
    ReplaceInMember(path, "xl/worksheets/sheet1.xml", "<x:v>7</x:v></x:c>", "<x:v>7");
    // The value of A3 is left without its end tags, so the markup no longer nests.
    EXPECT_EQ(ErrorOf([&] { back.read(path); }), ErrFileUnreadable);
    EXPECT_TRUE(SameValue(back.sheet(1).value(2, 4), N(20)));
}

// Cells without prefixes in each shape their content takes: plain formulas and values, and
// content in any other order or form, read alike.
TEST(FilesTest, XlsxCellContentInEveryShape)
{
    struct Case {
        const char* cell; // after <c r="..."
        const char* formula;
        double value;
    };
    // Each case fills one column of row 1, so A1 = 4 from the first feeds the formulas of the
    // others. Their cached results are 0, empty or absent, so the expected values have to come
    // from calculating. The last case gives t twice and adds a second r: the first of each counts,
    // which makes it the number 3 in its own column.
    const Case cases[] = {
        {"><v>4</v></c>", "", 4},
        {" t=\"str\"><f>A1*2</f><v></v></c>", "A1*2", 8},
        {"><f>A1+1</f><v/></c>", "A1+1", 5},
        {"><f>A1*5</f></c>", "A1*5", 20},
        {"> <f>A1*3</f> <v>0</v> </c>", "A1*3", 12},
        {"><v>0</v><f>A1*4</f></c>", "A1*4", 16},
        {"><v><![CDATA[7]]></v></c>", "", 7},
        {"><f>A1-1</f><v>0</v><extLst/></c>", "A1-1", 3},
        {"><f t=\"shared\" ref=\"J1:J1\" si=\"0\">A1*6</f><v>0</v></c>", "A1*6", 24},
        {"><v>2</v></c>", "", 2},
        // the start tag's attributes in every form
        {" s=\"0\" t=\"str\"><f>A1*7</f><v></v></c>", "A1*7", 28},
        {" t='str'><f>A1*8</f><v></v></c>", "A1*8", 32},
        {"\tt=\"str\"\n><f>A1*9</f><v></v></c>", "A1*9", 36},
        {" cm=\"1\"><f>A1*10</f><v/></c>", "A1*10", 40},
        {" t=\"n\" t=\"str\" r=\"Z9\"><v>3</v></c>", "", 3},
    };
    QByteArray cells;
    // The loop writes the cell's r attribute, and the case supplies the rest of the start tag
    // along with the content.
    for (size_t i = 0; i < std::size(cases); ++i)
        cells += "<c r=\"" + ColumnName(int(i) + 1).toLatin1() + "1\"" + cases[i].cell;
    Workbook wb;
    wb.sheet(1).setNumber(1, 1, 1);
    const QString path = testsupport::Home() + QStringLiteral("shapes.xlsx");
    wb.write(path, FileFormat::Xlsx);
    // Kept apart from the cells because the end of the test builds a second worksheet on the same
    // beginning.
    const QByteArray head =
        R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1">)";
    WriteMember(path, "xl/worksheets/sheet1.xml", head + cells + "</row></sheetData></worksheet>");
    Workbook back;
    back.read(path);
    const Sheet& s = back.sheet(1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const int col = int(i) + 1;
        EXPECT_EQ(s.formula(1, col), QLatin1String(cases[i].formula)) << cases[i].cell;
        EXPECT_TRUE(SameValue(s.value(1, col), N(cases[i].value))) << cases[i].cell;
    }
    // There are fifteen cases, so the last column is 15; had the r="Z9" of the last case counted,
    // it would be 26.
    EXPECT_EQ(s.lastCol(), int(std::size(cases)));

    // a cell left open: refused
    WriteMember(path, "xl/worksheets/sheet1.xml",
                head + "<c r=\"A1\"><f>1+1</f><v>2</v></row></sheetData></worksheet>");
    // The row's end tag arrives while the cell is still open.
    EXPECT_EQ(ErrorOf([&] { back.read(path); }), ErrFileUnreadable);
}

// Texts kept in the shared-strings part: read when the part is whole, the workbook refused
// when the part is damaged, never read as empty texts.
TEST(FilesTest, XlsxDamagedSharedStringsAreRefused)
{
    Workbook wb;
    wb.sheet(1).setNumber(1, 1, 1);
    const QString path = testsupport::Home() + QStringLiteral("strings.xlsx");
    wb.write(path, FileFormat::Xlsx);
    // Cells of type s hold an index into the shared strings, here 0 and 1, in place of the text.
    WriteMember(path, "xl/worksheets/sheet1.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>
<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row>
</sheetData></worksheet>)");
    const QByteArray strings = R"(<?xml version="1.0" encoding="UTF-8"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="2" uniqueCount="2">
<si><t>Câble</t></si><si><t>Gaine</t></si></sst>)";
    WriteMember(path, "xl/sharedStrings.xml", strings);
    Workbook back;
    back.read(path);
    EXPECT_TRUE(SameValue(back.sheet(1).value(1, 1), T("Câble")));
    EXPECT_TRUE(SameValue(back.sheet(1).value(1, 2), T("Gaine")));
    // Cutting 12 bytes takes the last two end tags and the closing bracket of the one before them.
    // The other copy leaves the first si element open, so the second is nested in it. The letters
    // of both texts are still present in either copy, yet neither may be read.
    for (const QByteArray& damaged : {strings.chopped(12), QByteArray(strings).replace("</t></si><si>", "</t><si>")}) {
        WriteMember(path, "xl/sharedStrings.xml", damaged);
        EXPECT_EQ(ErrorOf([&] { back.read(path); }), ErrFileUnreadable) << damaged.constData();
        EXPECT_TRUE(SameValue(back.sheet(1).value(1, 2), T("Gaine")));
    }
}

// Formula texts one after another in a row: entities and character references resolved, a
// short text after a longer one, text beyond ASCII.
TEST(FilesTest, XlsxFormulaTextsResolved)
{
    struct Case {
        const char* written;
        const char* text;
        const char* value;
    };
    // A null value marks a formula whose result is a number; those two are checked after the loop.
    // The other results show that the resolved text is also what gets calculated, not just what is
    // displayed.
    const Case cases[] = {
        {"IF(A1&gt;0,&quot;&lt;&amp;&gt;&quot;,A1)", "IF(A1>0,\"<&>\",A1)", "<&>"},
        {"A1", "A1", nullptr},
        {"\"&apos;\"&amp;A1", "\"'\"&A1", "'2"},
        {"\"&#233;&#x20AC;\"&amp;A1", "\"é€\"&A1", "é€2"},
        {"\"\xc3\xa9\"&amp;A1&amp;\"&gt;\"", "\"é\"&A1&\">\"", "é2>"},
        {"LEN(\"a&amp;b\")", "LEN(\"a&b\")", nullptr},
        {"\"\xff\"&amp;A1", "\"\uFFFD\"&A1", "\uFFFD2"}, // not UTF-8: replaced
    };
    // A1 holds the 2 that the formulas read, so the cases start in column B, hence the + 2 in the
    // column numbers.
    QByteArray cells = "<c r=\"A1\"><v>2</v></c>";
    for (size_t i = 0; i < std::size(cases); ++i)
        cells += "<c r=\"" + ColumnName(int(i) + 2).toLatin1() + "1\" t=\"str\"><f>" + cases[i].written + "</f></c>";
    Workbook wb;
    wb.sheet(1).setNumber(1, 1, 1);
    const QString path = testsupport::Home() + QStringLiteral("texts.xlsx");
    wb.write(path, FileFormat::Xlsx);
    WriteMember(
        path, "xl/worksheets/sheet1.xml",
        R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1">)" +
            cells + "</row></sheetData></worksheet>");
    Workbook back;
    back.read(path);
    const Sheet& s = back.sheet(1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const int col = int(i) + 2;
        EXPECT_EQ(s.formula(1, col), QString::fromUtf8(cases[i].text)) << cases[i].written;
        if (cases[i].value) {
            EXPECT_TRUE(SameValue(s.value(1, col), T(cases[i].value))) << cases[i].written;
        }
    }
    // Columns C and G are the second and the sixth case: A1 itself is 2, and the LEN is 3 because
    // the entity counts as one character.
    EXPECT_TRUE(SameValue(s.value(1, 3), N(2)));
    EXPECT_TRUE(SameValue(s.value(1, 7), N(3)));
}

// A worksheet part of megabytes is read while it is inflated, a piece of rows at a time:
// markup that may hold a row's end tag (comments, CDATA, instructions) is not cut through.
TEST(FilesTest, XlsxLargeSheetsReadAsTheyAreInflated)
{
    constexpr int rows = 60000;
    // The markup is placed by this figure, 262,144 bytes, so the test meets the end of a piece
    // only while the reader inflates in pieces of the same size.
    constexpr qsizetype piece = 256 << 10; // the bytes inflated at a time
    // In each of these the first row end tag is not markup: it stands in a comment, an instruction
    // or a CDATA section. Only the third contains a real row 9 with a cell Z9.
    const char* const markups[] = {"<!-- </x:row><x:row r=\"9\"><x:c r=\"Z9\"><x:v>1</x:v></x:c></x:row> -->",
                                   "<?note </x:row><x:row r=\"9\"><x:c r=\"Z9\"><x:v>1</x:v></x:c></x:row>?>",
                                   "<x:row r=\"9\"><x:c r=\"Z9\" t=\"inlineStr\"><x:is><x:t><![CDATA[</x:row>]]>"
                                   "</x:t></x:is></x:c></x:row>"};
    Workbook wb;
    wb.sheet(1).setNumber(1, 1, 1);
    const QString path = testsupport::Home() + QStringLiteral("large.xlsx");
    wb.write(path, FileFormat::Xlsx);
    for (const char* markup : markups) {
        QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:sheetData>)";
        // the markup's first row end tag placed where the first piece ends
        const qsizetype cut = piece - QByteArray(markup).indexOf("</x:row>") - 8;
        int marked = 0;
        for (int r = 1; r <= rows; ++r) {
            const QByteArray row =
                QStringLiteral(
                    R"(<x:row r="%1"><x:c r="A%1"><x:v>%1</x:v></x:c><x:c r="B%1"><x:f>A%1*2</x:f></x:c></x:row>)")
                    .arg(r)
                    .toLatin1();
            // Spaces fill the part up to cut, so that the end tag finishes on the last byte of the
            // first piece: in the comment it starts 5 bytes in, and 262131 + 5 + 8 = 262144. This
            // is done once, before the first row that would reach past cut, and marked keeps that
            // row's number.
            if (!marked && xml.size() + row.size() > cut) {
                xml += QByteArray(cut - xml.size(), ' ') + markup;
                marked = r;
            }
            xml += row;
        }
        xml +=
            R"(</x:sheetData><x:pageMargins left="0.25" right="0.5" top="1" bottom="1" header="0" footer="0"/></x:worksheet>)";
        WriteMember(path, "xl/worksheets/sheet1.xml", xml);
        Workbook back;
        back.read(path);
        const Sheet& s = back.sheet(1);
        // The rows on both sides of the markup are the ones that a cut in the wrong place would
        // lose.
        for (const int r : {1, marked - 1, marked, rows}) {
            EXPECT_TRUE(SameValue(s.value(r, 1), N(r))) << markup << r;
            EXPECT_TRUE(SameValue(s.value(r, 2), N(2 * r))) << markup << r;
        }
        EXPECT_EQ(s.lastRow(), rows) << markup;
        EXPECT_EQ(s.cellAt(9, 26) != nullptr, QByteArray(markup).contains("CDATA")) << markup;
        EXPECT_DOUBLE_EQ(s.pageSetup().marginLeft, 0.25) << markup;

        // the rows' element left open: refused, whatever was read of it
        xml.replace("</x:sheetData>", "");
        WriteMember(path, "xl/worksheets/sheet1.xml", xml);
        EXPECT_EQ(ErrorOf([&] { back.read(path); }), ErrFileUnreadable) << markup;
        // The refused part held the same 60,000 rows, but the value is that of the read before it:
        // 60000 * 2 = 120000 in the last row.
        EXPECT_TRUE(SameValue(back.sheet(1).value(rows, 2), N(2 * rows)));
    }
}

// A row longer than several pieces of the inflated part is gathered whole before it is read,
// and the rows after it are read as before.
TEST(FilesTest, XlsxRowLongerThanAPieceIsReadWhole)
{
    Workbook wb;
    wb.sheet(1).setNumber(1, 1, 1);
    const QString path = testsupport::Home() + QStringLiteral("long-row.xlsx");
    wb.write(path, FileFormat::Xlsx);
    // Seven bytes repeated 150,000 times make 1,050,000, just over four pieces of 256 KiB.
    const QByteArray text = QByteArray("a&amp;b").repeated(150000); // "a&b", 450,000 characters
    QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)";
    for (int r = 1; r <= 20000; ++r) {
        xml += QStringLiteral(R"(<row r="%1"><c r="A%1"><v>%1</v></c>)").arg(r).toLatin1();
        if (r == 3)
            xml += R"(<c r="B3" t="inlineStr"><is><t>)" + text + "</t></is></c>";
        xml += "</row>";
    }
    xml += "</sheetData></worksheet>";
    WriteMember(path, "xl/worksheets/sheet1.xml", xml);
    Workbook back;
    back.read(path);
    const Sheet& s = back.sheet(1);
    EXPECT_TRUE(SameValue(s.value(3, 2), Value::text(QStringLiteral("a&b").repeated(150000))));
    // Row 3 is the long one: its first cell comes before the text, row 4 is the first to be read
    // after it, and row 20000 is the end of the part.
    for (const int r : {1, 3, 4, 20000})
        EXPECT_TRUE(SameValue(s.value(r, 1), N(r))) << r;
    EXPECT_EQ(s.lastRow(), 20000);
}

// A worksheet whose checksum or packed bytes were altered is refused, not read as other cells.
TEST(FilesTest, XlsxWorksheetAlteredInThePackageIsRefused)
{
    Workbook wb;
    for (int r = 1; r <= 3000; ++r)
        wb.sheet(1).setNumber(r, 1, r);
    const QString path = testsupport::Home() + QStringLiteral("altered.xlsx");
    wb.write(path, FileFormat::Xlsx);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    file.close();
    // the sheet's checksum in its local and central headers, and the middle of its packed bytes
    const QByteArray name = "xl/worksheets/sheet1.xml";
    std::vector<qsizetype> checksums;
    qsizetype packedStart = 0, packedSize = 0;
    // The name stands 30 bytes into the local header and 46 bytes into the entry of the central
    // directory; the signature at that distance in front tells which one was found. Matches with
    // neither are passed over.
    for (qsizetype at = good.indexOf(name); at >= 0; at = good.indexOf(name, at + 1)) {
        if (at >= 46 && good.mid(at - 46, 4) == "PK\1\2") {
            checksums.push_back(at - 46 + 16);
            // The packed size is taken from the central entry, since a local header may leave it
            // at zero.
            packedSize = qFromLittleEndian<quint32>(good.constData() + at - 46 + 20);
        } else if (at >= 30 && good.mid(at - 30, 4) == "PK\3\4") {
            checksums.push_back(at - 30 + 14);
            // The packed bytes begin behind the name and an extra field, whose length is at offset
            // 28 of the local header.
            packedStart = at + name.size() + qFromLittleEndian<quint16>(good.constData() + at - 30 + 28);
        }
    }
    // Both headers have to be found first; without them the offsets used below would point
    // elsewhere in the file.
    ASSERT_EQ(checksums.size(), 2u);
    const qsizetype packedMiddle = packedStart + packedSize / 2;
    const std::function<void(QByteArray&)> alterations[] = {
        [&](QByteArray& bytes) {
            // Both copies get the same change, so they still agree with each other and only a
            // comparison with the unpacked bytes reveals it.
            for (const qsizetype at : checksums)
                bytes[at] = char(bytes[at] ^ 0x40);
        },
        [&](QByteArray& bytes) { bytes[packedMiddle] = char(bytes[packedMiddle] ^ 0x5A); }};
    for (const auto& alter : alterations) {
        // Starts from the good bytes each time, so that one alteration is not laid over the other.
        QByteArray bytes = good;
        alter(bytes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        Workbook back;
        EXPECT_EQ(ErrorOf([&] { back.read(path); }), ErrFileUnreadable);
    }
}

// The cells of a shared formula take the code of the cell defining it, unless a reference
// falls off the sheet in theirs.
TEST(FilesTest, XlsxSharedFormulaCellsShareTheOriginsCode)
{
    Workbook wb;
    wb.sheet(1).setNumber(1, 1, 1);
    const QString path = testsupport::Home() + QStringLiteral("shared-code.xlsx");
    wb.write(path, FileFormat::Xlsx);
    // The formula in D1 mixes a relative A1, an absolute $IV$1 and a relative IV1 in the last
    // column. Moved down, its references stay on the sheet; moved right to E1, IV1 falls off it
    // while $IV$1 stays.
    WriteMember(path, "xl/worksheets/sheet1.xml", R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>
<row r="1"><c r="A1"><v>1</v></c><c r="B1"><v>2</v></c><c r="D1"><f t="shared" ref="D1:E3" si="4">A1*10+$IV$1+IV1</f></c><c r="E1"><f t="shared" si="4"/></c><c r="IV1"><v>100</v></c></row>
<row r="2"><c r="A2"><v>3</v></c><c r="D2"><f t="shared" si="4"/></c></row>
<row r="3"><c r="A3"><v>5</v></c><c r="D3"><f t="shared" si="4"/></c></row>
</sheetData></worksheet>)");
    Workbook back;
    back.read(path);
    Sheet& s = back.sheet(1);
    EXPECT_EQ(s.formula(2, 4), QStringLiteral("A2*10+$IV$1+IV2"));
    // 3 * 10 + 100 + 0 = 130, as IV2 is empty.
    EXPECT_TRUE(SameValue(s.value(2, 4), N(130)));
    EXPECT_TRUE(SameValue(s.value(3, 4), N(150)));
    // One code serves both rows, so its relative references have to be resolved from the cell that
    // is being calculated.
    EXPECT_EQ(s.cellAt(3, 4)->formula->code, s.cellAt(1, 4)->formula->code);
    // E1 needs a text of its own meaning: A1 has become B1, and the reference that fell off the
    // sheet is an error, which is also the cell's result.
    EXPECT_EQ(s.formula(1, 5), QStringLiteral("B1*10+$IV$1+#REF!"));
    EXPECT_TRUE(SameValue(s.value(1, 5), E(CellError::Ref)));
    s.setNumber(3, 1, 7);
    EXPECT_TRUE(SameValue(s.value(3, 4), N(170)));
}

// A file read is calculated as the links of its formulas are made: no cell is told changed
// before the views are refreshed, and then a changed cell reaches every formula reading it, by
// a cell, a long range, another sheet or a name, the workbook's former formulas forgotten.
TEST(FilesTest, XlsxReadIsCalculatedAndEditsReachEveryFormulaAfter)
{
    Workbook wb;
    wb.insertSheet(2, QStringLiteral("Other")).setNumber(1, 3, 1);
    wb.defineName(QStringLiteral("Rate"), QStringLiteral("Sheet1!$A$2"));
    const QString path = testsupport::Home() + QStringLiteral("read-then-edit.xlsx");
    wb.write(path, FileFormat::Xlsx);
    // cached results all stale
    const char* const formulas[] = {"SUM(A1:A40)", "A1*2", "Other!C1+1", "Rate*10", "B2+B1"};
    QByteArray rows;
    for (int r = 1; r <= 40; ++r) {
        rows += QStringLiteral("<row r=\"%1\"><c r=\"A%1\"><v>%1</v></c>").arg(r).toUtf8();
        if (r <= int(std::size(formulas)))
            rows += QStringLiteral("<c r=\"B%1\"><f>%2</f><v>0</v></c>").arg(r).arg(formulas[r - 1]).toUtf8();
        rows += "</row>";
    }
    WriteMember(path, "xl/worksheets/sheet1.xml",
                R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
                    rows + "</sheetData></worksheet>");
    Workbook back;
    // This formula in B1 gives way to the one in the file, and its link from A1 has to go with it,
    // since A1 is edited below.
    back.sheet(1).setFormula(1, 2, QStringLiteral("A1+1"));
    // Connected before the read, so that a signal sent during it is counted.
    QSignalSpy cells(&back, &Workbook::cellsChanged);
    back.read(path);
    EXPECT_EQ(cells.count(), 0);
    Sheet& s = back.sheet(1);
    // Compares column B from row 1 down with the list, one value a row.
    const auto expect = [&](std::initializer_list<double> values) {
        int row = 0;
        for (const double v : values) {
            ++row;
            EXPECT_TRUE(SameValue(s.value(row, 2), N(v))) << "B" << row;
        }
    };
    // The numbers 1 to 40 add up to 820; B2 = 1 * 2, B3 = 1 + 1, B4 = 2 * 10 and B5 = 2 + 820. The
    // zeros cached in the file are not used.
    expect({820, 2, 2, 20, 822});
    struct Edit {
        int sheet, row, col;
        double number;
        std::initializer_list<double> after;
    };
    // The edits build on each other. A1 = 11 adds 10 to the sum and makes B2 22; C1 = 5 on the
    // other sheet touches B3 alone; A2 = 3 adds 1 to the sum and makes B4 30 through Rate; A40 = 0
    // takes 40 off the sum. B5 follows B1 and B2 each time.
    const Edit edits[] = {{1, 1, 1, 11, {830, 22, 2, 20, 852}},
                          {2, 1, 3, 5, {830, 22, 6, 20, 852}},
                          {1, 2, 1, 3, {831, 22, 6, 30, 853}},
                          {1, 40, 1, 0, {791, 22, 6, 30, 813}}};
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.row);
        back.sheet(e.sheet).setNumber(e.row, e.col, e.number);
        expect(e.after);
    }
}

// Formulas read down a column take the code of the one above when they are that formula
// moved, and only then: constants, absolute rows, texts and row numbers that change width
// keep each formula's own meaning, whichever format.
TEST(FilesTest, FormulasDownAColumnKeepTheirOwnMeaning)
{
    // A%1*2 is one formula moved down. In A%1*%1 the constant changes with the row, in SUM(A1:A%1)
    // the first corner stays while the last one moves, and a quoted A%1 is a text, so such rows
    // cannot take the code of the row above.
    const char* const columns[] = {"A%1*2",
                                   "A%1*%1",
                                   "$A$1+A%1",
                                   "A$1+A%1",
                                   "SUM(A1:A%1)",
                                   "Other!B%1+A%1",
                                   "'Sheet 9'!A%1*3",
                                   "SUM(Other!%1:%1)",
                                   "IF(A%1>5,\"A%1\",\"x\")",
                                   "IF(A%1>5,\"é\"&A%1,\"€\"&A%1)"};
    for (const FileFormat format : {FileFormat::Vts, FileFormat::Xlsx}) {
        SCOPED_TRACE(int(format));
        Workbook wb;
        wb.setAutoRecalc(true);
        Sheet& s = wb.sheet(1);
        Sheet& other = wb.insertSheet(2, QStringLiteral("Other"));
        Sheet& nine = wb.insertSheet(3, QStringLiteral("Sheet 9"));
        // Twelve rows take the row numbers from one digit to two, so the texts of rows 9 and 10
        // differ in length.
        for (int r = 1; r <= 12; ++r) {
            s.setNumber(r, 1, r * 1.5);
            other.setNumber(r, 2, r * 10);
            nine.setNumber(r, 1, -r);
            // Columns C to L take the ten patterns, and column M the pair that alternates.
            for (int c = 0; c < int(std::size(columns)); ++c)
                s.setFormula(r, c + 3, QString::fromUtf8(columns[c]).arg(r));
            // every other row another formula
            s.setFormula(r, 13, QString::fromLatin1(r % 2 ? "A%1+1" : "B%1+1").arg(r));
        }
        const QString path = testsupport::Home() +
                             (format == FileFormat::Vts ? QStringLiteral("down.vts") : QStringLiteral("down.xlsx"));
        wb.write(path, format);
        Workbook back;
        back.setAutoRecalc(true);
        back.read(path);
        back.recalcAll();
        const auto sameCells = [&] {
            wb.sheet(1).visitCells(Range::wholeSheet(), [&](int row, const Cell& cell) {
                SCOPED_TRACE(CellName(row, cell.col).toStdString());
                EXPECT_EQ(back.sheet(1).formula(row, cell.col), wb.sheet(1).formula(row, cell.col));
                EXPECT_TRUE(SameValue(back.sheet(1).value(row, cell.col), cell.value));
            });
        };
        sameCells();
        // Both workbooks get the same edits: A1 is read by the absolute references, A11 lies past
        // the change in width, and the last two cells are read from other sheets.
        for (Workbook* book : {&wb, &back}) {
            book->sheet(1).setNumber(1, 1, 100);
            book->sheet(1).setNumber(11, 1, 7);
            book->sheet(2).setNumber(10, 2, 0.5);
            book->sheet(3).setNumber(12, 1, 4);
        }
        sameCells();
        // a column of one formula moved down is compiled once
        EXPECT_EQ(back.sheet(1).cellAt(12, 3)->formula->code, back.sheet(1).cellAt(2, 3)->formula->code);
    }
}

TEST(FilesTest, CsvWithQuotesSeparatorsAndLocalNumbers)
{
    const QString path = testsupport::Home() + QStringLiteral("in.csv");
    // Lines end in \r\n or in \n, and the quoted fields hold a separator, doubled quotes and a
    // line break that must not end the row.
    testsupport::WriteFile(path, QByteArray("Ref;Prix;Date;Note\r\n"
                                            "A1;1 234,50;31/01/2024;\"dit \"\"bien\"\"; ok\"\n"
                                            "\"007\";12%;;\"deux\nlignes\"\n"));
    Workbook wb;
    // Has to be set before the read, as it decides how 1 234,50 is understood.
    wb.setDecimalSeparator(QLatin1Char(','));
    wb.read(path);
    const Sheet& s = wb.sheet(1);
    EXPECT_TRUE(SameValue(s.value(1, 4), T("Note")));
    EXPECT_TRUE(SameValue(s.value(2, 1), T("A1")));
    EXPECT_TRUE(SameValue(s.value(2, 2), N(1234.5)));
    // 45322 is the day number of 31 January 2024; the cell also gets a date format, so it is shown
    // as it was written.
    EXPECT_TRUE(SameValue(s.value(2, 3), N(45322)));
    EXPECT_EQ(s.text(2, 3), QStringLiteral("31/01/2024"));
    EXPECT_TRUE(SameValue(s.value(2, 4), T("dit \"bien\"; ok")));
    // The quotes in the file keep 007 a text with its zeros.
    EXPECT_TRUE(SameValue(s.value(3, 1), T("007")));
    EXPECT_TRUE(SameValue(s.value(3, 2), N(0.12)));
    EXPECT_TRUE(s.value(3, 3).isEmpty());
    EXPECT_TRUE(SameValue(s.value(3, 4), T("deux\nlignes")));
    // Latin-1 text from older programs
    testsupport::WriteFile(path, QByteArray("caf\xe9,\x80\n"));
    // The byte E9 before a comma is not valid UTF-8, so the text is taken as single bytes, and 80
    // as the euro sign follows Windows-1252. The comma splits the fields here although it is still
    // the decimal separator.
    wb.read(path);
    EXPECT_TRUE(SameValue(wb.sheet(1).value(1, 1), T("café")));
    EXPECT_TRUE(SameValue(wb.sheet(1).value(1, 2), T("€")));
}

} // namespace
