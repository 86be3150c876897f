#include "exchange/excel/RowsImportWindow.h"

#include <gtest/gtest.h>

namespace {

// A heading row is taken only when every cell it fills names a known label, whole or by
// its bracketed part, whatever the case and the blanks around it.
TEST(RowsImportHeadings, EveryFilledCellMustNameAKnownLabel)
{
    const QStringList known{QStringLiteral("[Désignation]"), QStringLiteral("[Quantité]"),
                            QStringLiteral("[Poids] - colonne utilisateur")};
    struct Case {
        QStringList cells;
        std::optional<QStringList> labels;
    };
    const Case cases[] = {
        {{" [désignation] ", "", "[Poids]"}, QStringList{"[Désignation]", "", "[Poids] - colonne utilisateur"}},
        {{"[Poids] - COLONNE UTILISATEUR"}, QStringList{"[Poids] - colonne utilisateur"}},
        {{"[Désignation]", "[Inconnu]"}, std::nullopt},
        {{"[Désignation]", "Quantité"}, std::nullopt},
        {{"", ""}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cells.join('|').toStdString());
        EXPECT_EQ(excel::RecogniseHeadings(c.cells, known), c.labels);
    }
}

} // namespace
