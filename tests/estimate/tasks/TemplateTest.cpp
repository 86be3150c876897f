/*
 * Checks that the sheet template installed beside the program holds what BuildPstSheetTemplate
 * makes in memory, by loading the installed file and comparing the two workbooks byte for byte
 * once both are written.
 */
#include "estimate/tasks/EstimateSheet.h"

#include "platform/sheet/Workbook.h"
#include "TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace tasks {
namespace {

QByteArray Written(sheet::Workbook& book, const QString& path)
{
    book.write(path);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The template installed beside the program is the one the code builds
// (ZERADERU_WRITE_TEMPLATE=path writes it again).
TEST(TemplateTest, InstalledTemplateIsTheOneBuiltByCode)
{
    sheet::Workbook built;
    BuildPstSheetTemplate(built);
    if (const QByteArray target = qgetenv("ZERADERU_WRITE_TEMPLATE"); !target.isEmpty())
        built.write(QString::fromLocal8Bit(target));
    // Read only after the optional write above, so a template just written over the installed one
    // is the one compared.
    sheet::Workbook installed;
    installed.read(testsupport::BinaryFolder() + TemplateFileName);
    ASSERT_EQ(installed.sheetCount(), 2);
    EXPECT_EQ(installed.sheet(1).name(), QStringLiteral("Arborescence"));
    EXPECT_EQ(installed.sheet(2).name(), QStringLiteral("Edition"));
    // Both books pass through the same writer, so the comparison is between their loaded contents,
    // not the installed file's raw bytes.
    EXPECT_EQ(Written(installed, testsupport::Home() + QStringLiteral("a.VTS")),
              Written(built, testsupport::Home() + QStringLiteral("b.VTS")));
}

} // namespace
} // namespace tasks
