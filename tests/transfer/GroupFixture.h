// Group and article bases made on disk for the group tests, and a receiving
// minute that records what it is asked to do.
#pragma once

#include "database/ArticleDatabase.h"
#include "database/GroupDatabase.h"
#include "platform/dao/Dao.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "TestSupport.h"
#include "transfer/GroupExpansion.h"
#include "transfer/TransferFile.h"

#include <QDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace grouptest {

// An article to be inserted by makeArticleBase. The text is taken as UTF-8, so accented literals
// survive, and `family` may be left out of a braced list because it comes last.
struct Article {
    const char* description;
    const char* reference;
    double price;
    const char* family = "";
};

// An article row of a group for addGroup. Its place in the vector gives its order in the group;
// `directory` and `file` together say which article base it comes from, and `flags` goes unchanged
// into ArticleFutureUse.
struct Row {
    double quantity;
    const char* description;
    const char* reference;
    int directory;
    const char* file;
    const char* flags = "";
    const char* family = "";
};

// A line of the minute as the recording target received it.
struct Line {
    QString description;
    QString reference;
    double quantity = 0;
    QString source; // the file of line 1
    double price = 0;
};

// Stands in for the minute during an expansion. A test sets `context` and `labels` beforehand,
// then reads `calls` for the order of events, `requests` for what was asked and `lines` for what
// arrived. Nothing is cleared between two expansions, so a second one appends to the first.
class RecordingTarget : public transfer::GroupInsertTarget {
public:
    transfer::GroupEstimateContext context;
    transfer::ReplacedLineLabels labels;
    std::vector<std::string> calls;
    std::vector<Line> lines;
    std::vector<transfer::MinuteInsertRequest> requests;

    transfer::GroupEstimateContext EstimateContext() const override { return context; }
    int SelectedConfigurationBlocks() const override { return 0; }
    bool SelectionOnAGroup() const override { return false; }
    // Logs the request before reading the file, so a file that cannot be read still shows in
    // `calls` and `requests`, while no line is added and false goes back to the caller.
    bool InsertTransferFile(const transfer::MinuteInsertRequest& request) override
    {
        requests.push_back(request);
        calls.push_back("insert");
        const auto records = transfer::ReadTransferFile(request.file);
        if (!records)
            return false;
        // The description is a record of fixed widths: characters 0 to 9 hold the quantity in
        // local number format, 20 to 99 the origin and 100 onwards the visible text. Changing one
        // offset here shifts what every test reads.
        for (const transfer::TransferArticle& r : *records)
            lines.push_back({r.description.mid(100).trimmed(), r.reference.trimmed(),
                             startup::ParseLocalNumber(r.description.left(10)), r.description.mid(20, 80).trimmed(),
                             r.unitPrice});
        return true;
    }
    // A blank line is kept as a default Line, so it holds its place in `lines` and comes out of
    // quantities() as an empty description with quantity 0.
    void InsertBlankLineAtCursor() override
    {
        calls.push_back("blank");
        lines.push_back({});
    }
    void BeginMinuteUndo(const QString&) override { calls.push_back("undo"); }
    // Two distinct words let a test check that a deferral is lifted again, and when.
    void DeferMinuteRecalculation(bool deferred) override { calls.push_back(deferred ? "defer" : "undefer"); }
    void RecalculateMinute() override { calls.push_back("recalc"); }
    transfer::ReplacedLineLabels CurrentLineLabels() const override { return labels; }

    // Description and quantity of every line received.
    std::vector<std::pair<QString, double>> quantities() const
    {
        std::vector<std::pair<QString, double>> result;
        for (const Line& l : lines)
            result.emplace_back(l.description, l.quantity);
        return result;
    }
};

class GroupFixture : public testing::Test {
protected:
    void SetUp() override
    {
        startup::Globals& g = startup::G();
        g.TheWorkspace = dao::DBEngine::DefaultWorkspace();
        g.TempFolder = testsupport::Home() + QStringLiteral("Temp/");
        QDir().mkpath(g.TempFolder);
        // The index is the directory number itself, so element 0 is not set here. The paths end in
        // a slash because folder() and the helpers append file names directly.
        for (int d = 1; d <= 10; ++d) {
            g.DatabaseDirectories[std::size_t(d)] = testsupport::Home() + QStringLiteral("Bases%1/").arg(d);
            QDir().mkpath(g.DatabaseDirectories[std::size_t(d)]);
        }
        // The globals outlive a test, so this value is put back to 0 before each one.
        g.DialogValue11 = 0;
        target.context.viewLetter = QStringLiteral("M");
    }

    static QString folder(int directory) { return startup::G().DatabaseDirectories[std::size_t(directory)]; }

    // Creates the base, then fills it through a second opening. ASSERT_FALSE leaves only this
    // helper when creation reports an error; the calling test goes on.
    static void makeArticleBase(int directory, const QString& file, const std::vector<Article>& articles)
    {
        ASSERT_FALSE(database::CreateArticleDatabase(folder(directory), file, {}));
        dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(folder(directory) + file);
        for (const Article& a : articles)
            base.Execute(QStringLiteral("INSERT INTO Articles (Description, Reference, HardPrice, Familly, Unit) "
                                        "VALUES (?, ?, ?, ?, 'U')"),
                         {QString::fromUtf8(a.description), QString::fromUtf8(a.reference), a.price,
                          QString::fromUtf8(a.family)});
        base.Close();
    }

    static void makeGroupBase(int directory, const QString& file)
    {
        ASSERT_FALSE(database::CreateGroupDatabase(folder(directory), file, false, false));
    }

    // Adds a group to a base already made by makeGroupBase. The same key is written as
    // MasterGroupIndex of the group and AuxGroupIndex of its rows, which is what ties them
    // together.
    static void addGroup(int directory, const QString& file, long key, const QString& name, const QString& reference,
                         const std::vector<Row>& rows)
    {
        dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(folder(directory) + file);
        base.Execute(QStringLiteral("INSERT INTO Groups (GroupName, MasterGroupIndex, GroupReference, GroupUnit) "
                                    "VALUES (?, ?, ?, 'ENS')"),
                     {name, qlonglong(key), reference});
        // Incremented before use, so three rows are stored with orders 1, 2 and 3.
        int order = 0;
        for (const Row& r : rows)
            base.Execute(QStringLiteral("INSERT INTO ArticlesInGroup (ArticleOrder, ArticleDescription, "
                                        "ArticleReference, ArticleQuantity, ArticlePath, ArticleDatabase, "
                                        "ArticleFutureUse, ArticleFamilly, AuxGroupIndex) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         {++order, QString::fromUtf8(r.description), QString::fromUtf8(r.reference), r.quantity,
                          r.directory, QString::fromUtf8(r.file), QString::fromUtf8(r.flags),
                          QString::fromUtf8(r.family), qlonglong(key)});
        base.Close();
    }

    // Expands the group `key` of a base into `target`. The defaults suit tests that keep their
    // group base in directory 2.
    transfer::GroupExpansionResult insert(long key, double quantity, int directory = 2,
                                          const QString& file = QStringLiteral("Groupes.GRP"))
    {
        transfer::GroupExpansionRun run;
        run.group = {folder(directory) + file, directory, key};
        run.quantity = quantity;
        return transfer::ExpandTheGroup(run, &target);
    }

    // GoogleTest builds a new fixture object for each test, so the recording starts empty every
    // time.
    RecordingTarget target;
};

} // namespace grouptest
