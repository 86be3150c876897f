// The export of a generated group base of 10,000 groups of 20 rows in the
// article form (every row resolved to its article, amounts as formulas),
// against a raw libxlsxwriter write of the same cells, the framed blanks of
// columns A to CJ on the total rows and the range formats framing the other
// rows included, five of each in turn. The bar, on the medians, prints as
// "BAR <what>: <value> <= <limit>".
#include "database/ArticleDatabase.h"
#include "database/GroupDatabase.h"
#include "groups/GroupExcelExport.h"
#include "platform/dao/Dao.h"
#include "platform/dao/SqlFunctions.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"

#include "../BarLine.h"
#include "../BenchApplication.h"
#include "../DatabaseFolders.h"
#include "../InTurn.h"
#include "../TimingReporter.h"

#include <sqlite3.h>
#include <xlsxwriter.h>

#include <QCoreApplication>
#include <QDir>

#include <bitset>
#include <cstdio>
#include <initializer_list>
#include <string>

namespace {

// Together 200,000 rows over 20,000 articles. These sizes drive both the generated base and the
// raw write, so the two sides stay comparable when one is changed.
constexpr int kGroups = 10000;
constexpr int kRows = 20;
constexpr int kArticles = 20000;
constexpr int kRounds = 5; // of each, in turn

// Formats one number into a short text; anything past 47 characters would be cut. The result is a
// temporary, so a c_str() taken from it is good only within the same full expression, which is why
// the binds below have SQLite copy it.
std::string Text(const char* format, int i)
{
    char text[48];
    std::snprintf(text, sizeof text, format, i);
    return text;
}

void Exec(sqlite3* db, const char* sql)
{
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Builds the article base and the group base on disk, and keeps in memory the list of groups that
// the export is asked for. The folders have to be prepared before DatabaseDirectories is read.
struct Bases {
    QString articlePath;
    QString groupPath;
    std::vector<groups::GroupRecord> groups;

    explicit Bases(const QString& home)
    {
        benchsupport::PrepareDatabaseFolders(home);
        startup::Globals& g = startup::G();
        database::CreateArticleDatabase(g.DatabaseDirectories[1], QStringLiteral("Bench.TRB"), {});
        articlePath = g.DatabaseDirectories[1] + QStringLiteral("Bench.TRB");
        database::CreateGroupDatabase(g.DatabaseDirectories[2], QStringLiteral("Bench.GRP"), false, false);
        groupPath = g.DatabaseDirectories[2] + QStringLiteral("Bench.GRP");
        Fill(articlePath,
             "INSERT INTO Articles (Description, Reference, Familly, Supplier, UserDefinedField, HardPrice, Unit, "
             "Currencies, WorkTime, KindOfWork) VALUES (?, ?, 'F', 'SUP', '', ?, 'U', 'EUR', 0.5, 1)",
             kArticles, [](sqlite3_stmt* s, int i) {
                 sqlite3_bind_text(s, 1, Text("ARTICLE %07d", i).c_str(), -1, SQLITE_TRANSIENT);
                 sqlite3_bind_text(s, 2, Text("R%07d", i).c_str(), -1, SQLITE_TRANSIENT);
                 sqlite3_bind_double(s, 3, i * 0.01);
             });
        Fill(groupPath,
             "INSERT INTO Groups (GroupName, MasterGroupIndex, GroupReference, GroupUnit) VALUES (?, ?, ?, 'U')",
             kGroups, [](sqlite3_stmt* s, int i) {
                 sqlite3_bind_text(s, 1, Text("GROUP %05d", i).c_str(), -1, SQLITE_TRANSIENT);
                 sqlite3_bind_int(s, 2, i + 1);
                 sqlite3_bind_text(s, 3, Text("G%05d", i).c_str(), -1, SQLITE_TRANSIENT);
             });
        // Path 1 and file Bench.TRB in the statement name the directory entry and the file in
        // which the article base was created above, so that the rows can be resolved to articles.
        Fill(groupPath,
             "INSERT INTO ArticlesInGroup (ArticleOrder, ArticleDescription, ArticleReference, ArticleQuantity, "
             "ArticlePath, ArticleDatabase, AuxGroupIndex) VALUES (?, ?, ?, 2, 1, 'Bench.TRB', ?)",
             kGroups * kRows, [](sqlite3_stmt* s, int i) {
                 // Spreads the rows over the articles instead of walking them in order. 4999
                 // shares no factor with 20,000, so any 20,000 consecutive rows name every article
                 // once, and the 200,000 rows name each one ten times.
                 const int article = int((i * 4999LL + 17) % kArticles);
                 // Row numbers turn into a group and an order within it, both from 1: i = 25 is
                 // order 6 of group 2 and names article 4992.
                 sqlite3_bind_int(s, 1, i % kRows + 1);
                 sqlite3_bind_text(s, 2, Text("ARTICLE %07d", article).c_str(), -1, SQLITE_TRANSIENT);
                 sqlite3_bind_text(s, 3, Text("R%07d", article).c_str(), -1, SQLITE_TRANSIENT);
                 sqlite3_bind_int(s, 4, i / kRows + 1);
             });
        // Has to mirror the rows inserted into Groups above: same name, same reference, same unit
        // and the same key i + 1.
        for (int i = 0; i < kGroups; ++i)
            groups.push_back({QString::fromStdString(Text("GROUP %05d", i)), QString::fromStdString(Text("G%05d", i)),
                              QStringLiteral("U"), 0, i + 1, false});
    }

    // Runs one insert statement count times, with bind setting the parameters of pass i. The whole
    // fill is one transaction without journal or syncs, and WAL is switched on after COMMIT
    // because it cannot be changed inside a transaction.
    template <class Bind> static void Fill(const QString& path, const char* sql, int count, Bind bind)
    {
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        dao::RegisterSqlFunctions(db);
        Exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN");
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &insert, nullptr);
        for (int i = 0; i < count; ++i) {
            bind(insert, i);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        // The statement has to be finalized before the connection is closed, since sqlite3_close
        // refuses to close while one is left.
        sqlite3_finalize(insert);
        Exec(db, "COMMIT; PRAGMA journal_mode=WAL");
        sqlite3_close(db);
    }
};

// A benchmark function receives nothing but its state, so the bases reach it through this pointer.
// They belong to main, which keeps them alive until the runs have ended.
Bases* TheBases = nullptr;

// The request is put together once outside the loop, so only the writing is timed. An empty result
// from WriteGroupExport counts as success, and each pass writes to the same target file.
void ExportArticleForm(benchmark::State& state)
{
    groups::GroupExportRun run;
    run.basePath = TheBases->groupPath;
    run.form = groups::ExportForm::Articles;
    run.groups = TheBases->groups;
    const QString target = startup::G().TempFolder + QStringLiteral("export.xlsx");
    for (auto _ : state)
        if (!groups::WriteGroupExport(run, target).isEmpty())
            state.SkipWithError("the export failed");
}

// The columns the export frames: A to CJ.
constexpr lxw_col_t kFramedColumns = 88;
using FramedColumns = std::bitset<kFramedColumns>;

// A column of 88 or more would make set() throw std::out_of_range.
FramedColumns Columns(std::initializer_list<lxw_col_t> columns)
{
    FramedColumns set;
    for (lxw_col_t col : columns)
        set.set(col);
    return set;
}

// The framed blanks of a row's columns left empty.
void WriteBlanks(lxw_worksheet* ws, lxw_row_t row, const FramedColumns& written, lxw_format* framed)
{
    for (lxw_col_t col = 0; col < kFramedColumns; ++col)
        if (!written.test(col))
            worksheet_write_blank(ws, row, col, framed);
}

// The same cells written straight through libxlsxwriter: per group a header
// row, 20 rows of 9 texts, 8 numbers and 3 formulas, a total row; the cells in
// one border format, the empty ones of columns A to CJ as blanks on the total
// row, under an always-true conditional format of that border on the others.
void RawXlsxWrite(benchmark::State& state)
{
    const std::string target = (startup::G().TempFolder + QStringLiteral("raw.xlsx")).toStdString();
    // The label column and the three sum columns of the total row. This has to match what is
    // written on that row below.
    const FramedColumns totalCells = Columns({0, 7, 10, 13});
    for (auto _ : state) {
        lxw_workbook_options options{};
        // In this mode libxlsxwriter keeps just the current row in memory and flushes it when a
        // later one starts. Rows therefore have to be written in ascending order, while the
        // columns within a row may come in any order.
        options.constant_memory = LXW_TRUE;
        lxw_workbook* book = workbook_new_opt(target.c_str(), &options);
        lxw_worksheet* ws = workbook_add_worksheet(book, nullptr);
        lxw_format* framed = workbook_add_format(book);
        format_set_left(framed, LXW_BORDER_THIN);
        format_set_right(framed, LXW_BORDER_THIN);
        lxw_row_t row = 2;
        // Each group takes 22 rows: the first has its header on row 2, its articles on rows 3 to
        // 22 and its total on row 23, and the loop's ++row puts the next header on row 24. All
        // groups together use 220,000 rows, within the sheet limit of 1,048,576.
        for (int g = 0; g < kGroups; ++g, ++row) {
            worksheet_write_string(ws, row, 0, Text("GROUP %05d", g).c_str(), framed);
            worksheet_write_string(ws, row, 1, Text("G%05d", g).c_str(), framed);
            worksheet_write_string(ws, row, 2, "U", framed);
            worksheet_write_number(ws, row, 12, 0, framed);
            lxw_conditional_format always{};
            always.type = LXW_CONDITIONAL_TYPE_FORMULA;
            always.value_string = const_cast<char*>("TRUE");
            always.format = framed;
            // Covers the header and the 20 article rows but not the total row, which gets real
            // blanks instead. One range per group takes the place of a blank in each empty cell.
            worksheet_conditional_format_range(ws, row, 0, row + kRows, kFramedColumns - 1, &always);
            for (int r = 1; r <= kRows; ++r) {
                const lxw_row_t k = row + lxw_row_t(r);
                // Row indexes count from 0 while references in formulas count from 1: index 3 is
                // written as row 4, giving E4, F4 and so on.
                const std::string n = std::to_string(k + 1);
                worksheet_write_string(ws, k, 0, Text("ARTICLE %07d", r).c_str(), framed);
                worksheet_write_string(ws, k, 1, Text("R%07d", r).c_str(), framed);
                worksheet_write_string(ws, k, 2, "U", framed);
                for (lxw_col_t col : {3, 4, 5, 8, 9, 11, 18})
                    worksheet_write_number(ws, k, col, r * 0.5, framed);
                worksheet_write_string(ws, k, 6, "EUR", framed);
                for (lxw_col_t col : {14, 15, 16})
                    worksheet_write_string(ws, k, col, "F", framed);
                worksheet_write_string(ws, k, 17, "Bench", framed);
                // libxlsxwriter stores a formula as text and does not calculate it, so the cost
                // measured here is building and writing the string.
                worksheet_write_formula(
                    ws, k, 7,
                    ("=(E" + n + "*(1-F" + n + "/100))*D" + n + "*VLOOKUP(G" + n + ",'R'!$A$4:$B$103,2,0)").c_str(),
                    framed);
                worksheet_write_formula(ws, k, 10, ("=J" + n + "*D" + n + "*INDIRECT(\"'L'!C\"&L" + n + "+4)").c_str(),
                                        framed);
                worksheet_write_formula(ws, k, 13, ("=K" + n + "*INDIRECT(\"'L'!B\"&L" + n + "+4)+H" + n).c_str(),
                                        framed);
            }
            // Moves from the header past the 20 article rows to the total row.
            row += kRows + 1;
            const std::string t = std::to_string(row + 1);
            worksheet_write_string(ws, row, 0, "Total >", framed);
            for (lxw_col_t col : {7, 10, 13})
                worksheet_write_formula(ws, row, col, ("=SUM(H3:H" + t + ")").c_str(), framed);
            WriteBlanks(ws, row, totalCells, framed);
        }
        // Closing assembles the file and frees the workbook with its sheets and formats, so it
        // belongs inside the timed loop and the next pass has to create them all again.
        workbook_close(book);
    }
}

class ExportReporter : public benchsupport::TimingReporter {
    void PrintSummary() override
    {
        if (ran("ExportArticleForm"))
            benchsupport::PrintBar("article-form export of 10,000 groups of 20 rows (s, median): %.2f\n",
                                   medianSeconds("ExportArticleForm"));
        // The ratio needs both medians, and a raw median of zero is kept out of the division. The
        // limit of 2 stands in the text itself, so a new bar means editing this string.
        if (ran("ExportArticleForm") && ran("RawXlsxWrite") && medianSeconds("RawXlsxWrite") > 0)
            benchsupport::PrintBar("BAR group export / raw libxlsxwriter write of its cells (medians): %.2f <= 2\n",
                                   medianSeconds("ExportArticleForm") / medianSeconds("RawXlsxWrite"));
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchsupport::BenchApplication app(argc, argv);
    if (!app.argumentsKnown())
        return 1;
    startup::ReadLanguageFile(QCoreApplication::applicationDirPath() + QStringLiteral("/TRResFR.dll"));
    startup::G().ProgramFolder = QCoreApplication::applicationDirPath() + QLatin1Char('/'); // the templates
    // The bases are built before the benchmarks are registered and run, so their generation is not
    // part of any measured time. Being a local of main, they outlive every use of TheBases.
    Bases bases(app.folder());
    TheBases = &bases;
    benchsupport::RegisterInTurn(kRounds, {{"ExportArticleForm", ExportArticleForm}, {"RawXlsxWrite", RawXlsxWrite}},
                                 benchmark::kSecond);
    ExportReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
