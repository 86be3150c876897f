#include "TestSupport.h"

#include "attachments/LineAttachments.h"
#include "database/EstimateDatabase.h"
#include "database/FieldFiles.h"
#include "platform/zip/Zip.h"
#include "startup/Globals.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

const QString AttachTask = QStringLiteral("0101000000000000");

// The members of the archive a line's memo holds; empty when the memo is no archive.
QStringList ArchiveMembers(dao::Recordset& line)
{
    const QString archive = testsupport::Home() + QStringLiteral("members.zip");
    QFile::remove(archive);
    database::ExtractFieldToFile(line("DataTextString"), archive);
    QList<zip::Entry> entries;
    QStringList names;
    if (zip::List(archive, entries) == zip::UnzipOk)
        for (const zip::Entry& entry : entries)
            names << entry.name;
    return names;
}

// A document alone is kept as it is; a workbook joins it in one archive and the
// kind letter follows (its family kept when a document comes after a workbook).
TEST(LineAttachments, StoreKeepsBothKindsAndWritesTheKindLetter)
{
    startup::G().TheWorkspace = dao::DBEngine::DefaultWorkspace();
    startup::G().TempFolder = testsupport::Home() + QStringLiteral("Temp/");
    QDir().mkpath(startup::G().TempFolder);
    dao::Database estimate =
        dao::DBEngine::CreateDatabase(testsupport::Home() + QStringLiteral("attach.DEV"), dao::dbLangGeneral);
    database::BuildEstimateTables(estimate, true, false);
    for (int line = 1; line <= 2; ++line)
        estimate.Execute(QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber, FreeField) VALUES (?, ?, ?)"),
                         {AttachTask, line, QStringLiteral("  G")});
    const QString document = testsupport::Home() + QStringLiteral("notice.doc");
    const QString workbook = testsupport::Home() + QStringLiteral("calcul.vts");
    testsupport::WriteFile(document, QByteArray("a Word document"));
    testsupport::WriteFile(workbook, QByteArray("a workbook"));
    dao::Recordset lines = estimate.OpenRecordset(QStringLiteral("Minute"), dao::dbOpenTable);
    lines.setIndex(QStringLiteral("IndexOnTaskAndLine"));
    const auto store = [&](int line, const QString& path, bool drives) {
        lines.Seek("=", {AttachTask, line});
        lines.Edit();
        const QString error =
            attachments::StoreLineAttachment(lines("DataTextString"), lines("FreeField"), path, drives);
        lines.Update();
        lines.Seek("=", {AttachTask, line});
        return error;
    };
    EXPECT_EQ(store(1, document, false), QString());
    EXPECT_EQ(lines("FreeField").Value().toString(), QStringLiteral("  G       "));
    const QString copy = testsupport::Home() + QStringLiteral("copy.doc");
    database::ExtractFieldToFile(lines("DataTextString"), copy);
    EXPECT_EQ(testsupport::ReadFile(copy), QByteArray("a Word document"));

    EXPECT_EQ(store(1, workbook, true), QString());
    EXPECT_EQ(lines("FreeField").Value().toString().at(8), QLatin1Char('Y'));
    EXPECT_EQ(ArchiveMembers(lines), (QStringList{"WDMINFILE.DOC", "XLMINFILE.VTS"}));

    EXPECT_EQ(store(2, workbook, false), QString());
    EXPECT_EQ(lines("FreeField").Value().toString().at(8), QLatin1Char('X'));
    EXPECT_EQ(ArchiveMembers(lines), QStringList{"XLMINFILE.VTS"});
    EXPECT_EQ(store(2, document, false), QString());
    EXPECT_EQ(lines("FreeField").Value().toString().at(8), QLatin1Char('Z'));
    EXPECT_EQ(ArchiveMembers(lines), (QStringList{"XLMINFILE.VTS", "WDMINFILE.DOC"}));

    // A file that cannot be read stores nothing and leaves the letter.
    EXPECT_EQ(store(2, testsupport::Home() + QStringLiteral("missing.doc"), false), QStringLiteral("copy error"));
    EXPECT_EQ(lines("FreeField").Value().toString().at(8), QLatin1Char('Z'));

    // A damaged archive in the memo is told in the zip service's words; nothing changes.
    lines.Seek("=", {AttachTask, 2});
    lines.Edit();
    lines("DataTextString").setValue(QByteArray("PK\x03\x04 no longer an archive"));
    lines.Update();
    const QString failure = store(2, workbook, false);
    EXPECT_FALSE(failure.isEmpty());
    EXPECT_FALSE(failure.startsWith(QStringLiteral("zip error"))) << qPrintable(failure);
    EXPECT_EQ(lines("FreeField").Value().toString().at(8), QLatin1Char('Z'));
    lines.Close();
    estimate.Close();
}

} // namespace
