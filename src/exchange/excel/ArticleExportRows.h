// The articles' sheet of the export workbook: one article per row under the
// template's headings (rows 1 to 4), row 5 the model of their look; and the
// families sheet. A field the base lacks, or a Null one, leaves its cell as
// the template has it.
#pragma once

#include "platform/dao/Dao.h"

#include <vector>

namespace sheet {
class Sheet;
}

namespace excel {

class ArticleExportWindow;

inline constexpr int FirstArticleRow = 5;
inline constexpr int MaxExportedArticles = 50000;

// What decides the columns of a row.
struct ArticleExportKind {
    bool extended = false;
    bool priceBook = false;
    bool forcedPrice = false;
    bool directCurrency = false;
    bool wholeBase = false; // the whole-base export (else the filter or the selection)
};

// Writes rows from the current record of a recordset whose fields are looked
// up once.
class ArticleRowWriter {
public:
    ArticleRowWriter(const dao::Recordset& records, const ArticleExportKind& kind);
    void Write(sheet::Sheet& sheet, int row) const;

private:
    struct Source {
        int col;
        int field;
        bool trimmed;
    };
    dao::Recordset records_;
    std::vector<Source> sources_; // in the order they are written
};

// Room for `count` articles: rows inserted below the model row, which gives
// them its look.
void MakeRoomForArticles(sheet::Sheet& sheet, int count);

// Row 4 of the extended columns: the names the user gave them, "Language 01"
// to "Language 05" for the language texts left with their first name.
void WriteExtendedHeadings(sheet::Sheet& sheet, const ArticleExportWindow& window);

// The families of TreeTable from row 6 (label, code), and the "X" of the tree
// field's marker in column 5 of rows 6 to 9.
void WriteFamiliesSheet(sheet::Sheet& sheet, const dao::Database& base);

} // namespace excel
