#include "estimate/nomenclature/CatalogueEntry.h"

#include <gtest/gtest.h>

namespace {

// The catalogue query of a line: only a dated base of directory 9 with a maker code and a
// reference gives one; the stamp's years 00 to 89 are this century's.
TEST(CatalogueEntry, QueryOfADatedSupplierLine)
{
    struct Case {
        const char* source;
        const char* userField;
        const char* reference;
        const char* query; // nullptr: none
    };
    const Case cases[] = {
        {"09 - Tarif [0612].TRB", " sch01 ", " a9f74210 ", "SCH|A9F74210|20120601"},
        {"09-Legr [1240]", "leg", "x", "LEG|X|20401201"},
        {"09-Old [0395]", "abc", "x", "ABC|X|19950301"},
        {"09 - Tarif.TRB", "SCH", "A9", nullptr},          // undated
        {"10 - Tarif [0612].TRB", "SCH", "A9", nullptr},   // another directory
        {"09 - Tarif [612].TRB", "SCH", "A9", nullptr},    // "]" not five characters after "["
        {"09 - Tarif [06a2].TRB", "SCH", "A9", nullptr},   // not a date
        {"09 - Tarif [0612].TRB", " SC ", "A9", nullptr},  // maker code too short
        {"09 - Tarif [0612].TRB", "SCH", "   ", nullptr},  // no reference
        {"", "SCH", "A9", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const std::optional<nomview::CatalogueQuery> query =
            nomview::CatalogueQueryOfLine(c.source, c.userField, c.reference);
        ASSERT_EQ(query.has_value(), c.query != nullptr);
        if (query) {
            EXPECT_EQ(query->manufacturer + "|" + query->reference + "|" + query->date, c.query);
        }
    }
}

} // namespace
