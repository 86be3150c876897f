// Program-wide values of the minute sheet.
#pragma once

#include <QString>

namespace minute {

struct Globals {
    // Text colour of cell A1 of a minute workbook right after its set-up; the
    // sheet's edit handlers compare cell text colours with it.
    quint32 MinuteDefaultTextColor = 0;
    // The answer of the dialog InsertDeleteLine: the lines asked, 0 when cancelled.
    int InsertDeleteLineCount = 0;
    // The criteria of the minute searches, kept for F3 and F9 (MinuteSearch.h).
    int MinuteFindOptions = 1;
    int MinuteAnomalySearchFlags = 35;
    // The value of one minute cell copied for a paste into another (MinuteCellClipboard).
    QString MinuteCellClipboard;
    // The text of the last nomenclature cell copied (NomenclatureCellClipboard).
    QString NomenclatureCellClipboard;
    // The glossary window's order (GlossarySortOrder), kept between uses.
    int GlossarySortMode = 0;
    // An entry was written or deleted since the glossary file was saved or switched in.
    bool GlossaryIsModified = false;
};

// The one instance; tests reset it with ResetGlobals.
Globals& G();
void ResetGlobals();

} // namespace minute
