// Minute lines written into article bases: recorded as articles of a base the
// user chose (new articles appended, found ones replaced after a question), or
// written back into the base each line came from (found articles only).
#pragma once

#include "platform/dao/Dao.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QWidget;

namespace transfer {

// The minute lines of one task and what the estimate says of them.
struct MinuteLinesForArticles {
    dao::Database estimate;
    QString taskKey;
    std::vector<int> lines;  // line numbers, ascending
    bool wholeLines = false; // the lines are a selection of whole rows, not the current line alone
    // Minute fields standing for the price, time and forced price (empty: the line's own).
    QString priceField;
    QString timeField;
    QString forcedPriceField;
    QStringList currencyCodes;        // the estimate's, by LocalDouble
    QString databaseLanguage;         // the language of the article descriptions
    bool automaticReferences = false; // a line without reference takes the base's next automatic one
    bool rowsInColumns = false;       // the rows-in-columns display: RECORD articles are left alone
};

// A base written, whose windows show stale rows: its file name and directory number.
struct WrittenBase {
    QString fileName;
    int directory = 1;
};

// The base a line's source ("NN - file") names: its file name and directory 1 to 10;
// nothing when it names no plain file of a numbered database directory.
std::optional<WrittenBase> NumberedBaseOfSource(const QString& source);

struct ArticleRecordingResult {
    bool linesChanged = false; // minute lines were marked with their base or given a reference
    std::vector<WrittenBase> written;
};

// The key check before a recording (`writeBack`: before writing back): false,
// after its warning, when no line is usable.
bool HasLinesToRecord(const MinuteLinesForArticles& lines, bool writeBack);

// The lines recorded into the article or virtual base `basePath` of database
// directory `directory`; every failure and stop is told.
ArticleRecordingResult RecordLinesIntoArticleBase(const MinuteLinesForArticles& lines, const QString& basePath,
                                                  int directory, QWidget* owner);

// The lines written back into the article base each came from, inside the
// numbered database directories; articles that are not found are not added.
ArticleRecordingResult WriteLinesBackToTheirBases(const MinuteLinesForArticles& lines, QWidget* owner);

} // namespace transfer
