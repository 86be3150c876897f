// Groups built from the branches of an estimate (tasks without sub-task): one
// group per branch in a target group base, its rows made from the branch's
// minute lines, each row pointing to the article base its line came from or
// to an article found or created in a chosen row article base; optionally the
// branch itself written as a priced article of a target article base, and the
// estimate's chapters filed as family nodes. The estimate is only read, but
// for the lines pointed at the row article base when asked.
#pragma once

#include "platform/dao/Dao.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace transfer {

// A task of the estimate as the builder reads it (WordProc).
struct BuildTask {
    QString key;      // WPRIndex
    int position = 0; // WPRPosOnScreen
    QString label;    // WPRLabel
    QString text;     // its text in the estimate sheet
    QString unit;     // WPRUnit
    double quantity = 0;
    bool byTotal = false; // the minute's quantities are totals for the whole task
    bool isMinute = false;
    double forcedSellingPrice = 0; // per unit
};

// The tasks of the estimate in screen order, the root and the buffer copies
// left out; their texts stay empty for the caller to fill from the sheet.
std::vector<BuildTask> ReadBuildTasks(const dao::Database& estimate);

// The outline code of each task by its key: two hexadecimal digits per level
// below the root, the tasks of one parent numbered from 01 in screen order.
std::map<QString, QString> OutlineCodesOf(const std::vector<BuildTask>& tasks);

// The tasks that have no sub-task, by their index in `tasks`.
std::vector<std::size_t> BranchesOf(const std::vector<BuildTask>& tasks);

// The switches of the building dialog.
struct GroupBuildOptions {
    bool referenceFromOutline = false;  // the group's reference is the branch's outline code
    bool nameWithLabel = false;         // with it: the name is the task label, " - ", the name box
    bool sellingPrice = false;          // the price box becomes the group's selling price
    bool familyNodes = true;            // the first build files the chapters as family nodes
    bool lockGroups = true;             // groups are written locked
    bool rowsKeepOwnBase = true;        // else every row points to the row article base
    bool writeBackSource = false;       // lines get the row article base as their source
    bool onlyCostedLines = true;        // lines without a cost are left out
    bool leaveOutVariants = false;      // lines whose FreeDouble2 is neither 0 nor -1 are left out
    bool groupAndAttachedLines = true;  // lines from groups or with an attachment are always taken
    bool branchArticles = false;        // each branch also becomes an article of the target article base
    bool onlyBranchArticles = false;    // only those: no group, no row
    bool familiesByOutline = false;     // outline codes key the target article base's families
    bool branchArticleFirstRow = false; // the branch article is the group's first row
};

// An article base chosen in the dialog: its path, directory number and file name.
struct BuildBase {
    QString path;
    int directory = 0;
    QString name;
    bool chosen() const { return !path.trimmed().isEmpty(); }
};

// The four boxes proposing a branch's group.
struct BranchProposal {
    QString name;
    QString reference;
    QString unit;
    QString price; // a number with "." or ","
};

// What a build asks of the dialog afterwards.
struct BranchBuildResult {
    enum class Focus { None, Name, Reference };
    bool failed = false; // the branch is not done: the walk stays on it
    bool reset = false;  // the dialog's options are to be unfrozen
    Focus focus = Focus::None;
    bool estimateChanged = false;
    std::optional<long> groupKey;
};

// What the builder reads of the estimate beyond its tables.
struct BuildEstimateFacts {
    QString masterCurrency;
    std::vector<QString> currencyCodes; // by the lines' currency number
    double buildDate = 0;               // day serial of the dialog's opening
};

// One opening of the building dialog: the bases, the switches and what the
// builds remember from one branch to the next.
class GroupBuilder {
public:
    GroupBuilder(dao::Database estimate, std::vector<BuildTask> tasks, BuildEstimateFacts facts);

    GroupBuildOptions options;
    QString targetGroupBase;
    BuildBase rowArticleBase;
    BuildBase targetArticleBase;

    // BuildGroupFromBranch: the branch's group (and article) written; a name
    // already used gets a numbered suffix in `proposal.name`.
    BranchBuildResult Build(const BuildTask& branch, BranchProposal& proposal);

    bool OptionsFrozen() const { return frozen_; }
    void Unfreeze() { frozen_ = false; }
    const std::vector<BuildTask>& Tasks() const { return tasks_; }
    QString OutlineCode(const QString& key) const;

private:
    struct BranchArticle {
        QString description, reference, family, supplier, userField;
    };
    struct Line;

    bool BackUpTargetArticleBase();
    void CreateFamilyNodes();
    bool CreateTargetArticleBase();
    std::optional<BranchArticle> WriteBranchArticle(const BuildTask& branch, const BranchProposal& proposal,
                                                    bool suffixed);
    std::vector<Line> ReadLines(const QString& taskKey) const;
    QString FindOrCreateRowArticle(const dao::Database& rowBase, const Line& line);
    bool AskCoefficient(bool& asked, bool& apply, int question, int explanation);

    dao::Database estimate_;
    std::vector<BuildTask> tasks_;
    std::map<QString, QString> outline_;
    BuildEstimateFacts facts_;
    bool frozen_ = false;
    bool skipNameClashes_ = false;
    std::vector<QString> familyKeys_;
    int substituteCounter_ = 0;
    bool priceCoefficientAsked_ = false, applyPriceCoefficient_ = false;
    bool timeCoefficientAsked_ = false, applyTimeCoefficient_ = false;
};

} // namespace transfer
