// The name dialog's binding mode with no variable to offer: it says so for the
// workbook it was opened on.
#include "sheetdialogs/PasteName.h"

#include "platform/sheet/Workbook.h"
#include "platform/ui/ScriptedUi.h"
#include "startup/Globals.h"
#include "TestSupport.h"

#include <QListWidget>

#include <gtest/gtest.h>

namespace sheetcommands {
namespace {

TEST(PasteName, WithoutAVariableToWriteSaysSoForTheEstimateOrTheGroup)
{
    const std::pair<const char*, int> cases[] = {{"", 1179}, {"INGROUPS", 1158}};
    startup::Globals& g = startup::G();
    for (const auto& [destination, text] : cases) {
        SCOPED_TRACE(destination);
        sheet::Workbook book;
        book.defineName(QStringLiteral("AUTRE"), QStringLiteral("1"));
        g.DialogParam4 = QString::fromLatin1(destination);
        g.DialogParam5 = QStringLiteral("TOWRITE");
        testsupport::Ui().expectBox(startup::Text(text));
        PasteName dialog(book, book, [] {});
        EXPECT_EQ(dialog.List1->count(), 0);
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
        EXPECT_EQ(testsupport::Ui().shownBoxes().constLast().prompt, startup::Text(text));
    }
    g.DialogParam4.clear();
    g.DialogParam5.clear();
}

} // namespace
} // namespace sheetcommands
