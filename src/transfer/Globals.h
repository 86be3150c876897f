// Program-wide values of the article transfer: the entries of the windows it
// opens and of the minute it fills, set by their owners.
#pragma once

#include "database/ArticleSideTables.h"
#include "transfer/BasePrefixes.h"
#include "transfer/GroupProgress.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace dao {
class Database;
}
namespace sheet {
class Workbook;
}

namespace transfer {

class GroupInsertTarget;
class NomenclatureReplaceTarget;

inline constexpr qint32 NomenclatureReplaceFieldsAtStart = 3903;

// What the minute's insertion receives (MinuteInsertArticles).
struct MinuteInsertRequest {
    QString file;                // the transfer file
    QString baseLabel;           // "NN - Base.trb"
    bool replaceCurrent = false; // the articles replace the current minute line
    int lockMode = 0;            // 3: the lines are locked lines (a locked base)
    bool groupInserting = false; // group records (a group expansion or a configurator)
    bool doNotGrayFirstRow = false;
    bool fromVirtualBase = false; // each record's line 17 names its own source
};

// A group document tag's code ("RQV-", "CET-"...) and argument answered; none when invalid.
using GroupTagValues = std::function<std::optional<QString>(const QString& code, const QString& argument)>;

// What the families editor answers an article window.
struct ArticleFamiliesEdit {
    enum class Outcome { Cancelled, Saved, TreeDeleted };
    Outcome outcome = Outcome::Cancelled;
    std::vector<database::ArticleFamily> families; // as typed, in table order
    int treeField = database::UserFieldTreeField;
};

struct Globals {
    // The active estimate window's insertion of the transfer file into its
    // minute; true when it inserted. Unset until the minute provides it: the
    // transfer then stops once the file is written.
    std::function<bool(const MinuteInsertRequest&)> MinuteInsertArticles;
    // The active estimate window's minute as the target of a group insertion;
    // nullptr when there is none.
    std::function<GroupInsertTarget*()> ActiveGroupTarget;
    // The active estimate window showing view N, as the target of an article
    // replacing a nomenclature article; nullptr when there is none.
    std::function<NomenclatureReplaceTarget*()> ActiveNomenclatureTarget;
    // The supplier's catalogue page of an article (maker code, article code, base date
    // code); unset while the program has none.
    std::function<void(const QString& maker, const QString& code, const QString& date)> OpenSupplierCatalogue;
    // Makes a new article window owned by `owner` (it loads from the
    // hand-over values when shown).
    std::function<QWidget*(QWidget* owner)> CreateArticleWindow;
    // Makes a new group window owned by `owner`; unset while the program has none.
    std::function<QWidget*(QWidget* owner)> CreateGroupWindow;
    // The families editor on an article base's families; unset while the program has none.
    std::function<ArticleFamiliesEdit(const database::ArticleFamilies& current, QWidget* owner)> EditArticleFamilies;
    // The calculation workbook of group `key` of the open group base at
    // `basePath`, read with the estimate's variables; false with the
    // failure's text. Unset while the program has no group window.
    std::function<bool(const dao::Database& base, const QString& basePath, long key, sheet::Workbook& book,
                       QString& error)>
        LoadGroupCalc;
    // FillGroupWordDocumentTags: the tags of the group document at `path`
    // filled with what `values` answers, the document saved.
    std::function<void(const QString& path, const GroupTagValues& values, const GroupStepShown& step)>
        FillGroupDocumentTags;
    // The article keys ticked in the last group window (description, reference,
    // family, supplier, user field); a window opening with none ticks all five.
    std::array<bool, 5> GroupArticleKeys{};
    // The slot the next window takes by the hand-over; -1 once taken.
    int NextArticleWindowSlot = -1;
    int NextGroupWindowSlot = -1;
    QString BaseFileToOpen;
    // The user-column mask of the update dialog, kept for its next opening (120 characters).
    QString UpdateFieldChoices;
    // The boxes ticked in the minute's line refresh (bit i: box i), kept for its next opening.
    int UpdateLinesFieldMask = 0;
    int UpdateLinesMatchMask = 0;
    // The minute lines the price update from the databases rewrote.
    long UpdatedLineCount = 0;
    // The values replaced when an article replaces another in the nomenclature
    // (bit i: box i of the replace dialog), set again by the main window's load.
    qint32 NomenclatureReplaceFields = NomenclatureReplaceFieldsAtStart;
    // Built by LoadBasePrefixes at start and after the base-prefix dialog; a single empty row until then.
    BasePrefixRows BasePrefixTable{BasePrefixRow{}};
};

Globals& G();
void ResetGlobals();

} // namespace transfer
