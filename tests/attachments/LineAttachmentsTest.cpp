/*
 * Stores, removes and extracts the files attached to a line of an estimate, in databases created
 * for each test. The bytes lie in the memo DataTextString, either as a bare document or as an
 * archive, while one letter in FreeField tells what the memo holds. The two fields must agree, so
 * they are changed together between Edit and Update and read again after a new Seek. The workspace
 * and the temporary folder are global state and are set before the first database is created.
 */
#include "TestSupport.h"

#include "attachments/LineAttachments.h"
#include "database/EstimateDatabase.h"
#include "database/FieldFiles.h"
#include "platform/zip/Zip.h"
#include "startup/Globals.h"

#include <QDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Key of the task that owns the test lines; with the line number it forms the key passed to Seek.
const QString AttachTask = QStringLiteral("0101000000000000");

// The members of the archive a line's memo holds; empty when the memo is no archive.
QStringList ArchiveMembers(dao::Recordset& line)
{
    const QString archive = testsupport::Home() + QStringLiteral("members.zip");
    // An archive left by an earlier call must not be listed in place of the current memo.
    QFile::remove(archive);
    database::ExtractFieldToFile(line("DataTextString"), archive);
    QList<zip::Entry> entries;
    QStringList names;
    // Listing fails on a memo that is a bare document, and the names then stay empty.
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
    // Seek works on the current index of a table-type recordset, so the index is chosen before the
    // first call.
    lines.setIndex(QStringLiteral("IndexOnTaskAndLine"));
    // Seeks the line, stores the file in edit mode and seeks again, so that the checks after a
    // call read the updated line. Update runs even when an error came back: the record stays as it
    // was only because a failing StoreLineAttachment leaves both fields alone.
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
    // The three characters are padded to ten so that the letter has its place at position 8; for a
    // document alone that letter is a blank.
    EXPECT_EQ(lines("FreeField").Value().toString(), QStringLiteral("  G       "));
    const QString copy = testsupport::Home() + QStringLiteral("copy.doc");
    database::ExtractFieldToFile(lines("DataTextString"), copy);
    EXPECT_EQ(testsupport::ReadFile(copy), QByteArray("a Word document"));

    // Adding the workbook turns the bare document into an archive. With drives true the letter for
    // both files is Y; with false it is Z.
    EXPECT_EQ(store(1, workbook, true), QString());
    EXPECT_EQ(lines("FreeField").Value().toString().at(8), QLatin1Char('Y'));
    // Members have fixed names whatever the source file is called, and stand in the order in which
    // they were stored.
    EXPECT_EQ(ArchiveMembers(lines), (QStringList{"WDMINFILE.DOC", "XLMINFILE.VTS"}));

    // A workbook goes into an archive even when it is alone; its letter is X here, or V when
    // drives is true.
    EXPECT_EQ(store(2, workbook, false), QString());
    EXPECT_EQ(lines("FreeField").Value().toString().at(8), QLatin1Char('X'));
    EXPECT_EQ(ArchiveMembers(lines), QStringList{"XLMINFILE.VTS"});
    // X becomes Z when the document joins the workbook, just as V would become Y.
    EXPECT_EQ(store(2, document, false), QString());
    EXPECT_EQ(lines("FreeField").Value().toString().at(8), QLatin1Char('Z'));
    EXPECT_EQ(ArchiveMembers(lines), (QStringList{"XLMINFILE.VTS", "WDMINFILE.DOC"}));

    // A file that cannot be read stores nothing and leaves the letter.
    EXPECT_EQ(store(2, testsupport::Home() + QStringLiteral("missing.doc"), false),
              startup::Text(9002) + QLatin1Char(' ') + testsupport::Home() + QStringLiteral("missing.doc"));
    EXPECT_EQ(lines("FreeField").Value().toString().at(8), QLatin1Char('Z'));

    // A damaged archive in the memo is told in the zip service's words; nothing changes.
    lines.Seek("=", {AttachTask, 2});
    lines.Edit();
    // The memo begins with the signature of a zip file, so it is taken for an archive and not for
    // a bare document, and adding to it has to fail.
    lines("DataTextString").setValue(QByteArray("PK\x03\x04 no longer an archive"));
    lines.Update();
    const QString failure = store(2, workbook, false);
    EXPECT_FALSE(failure.isEmpty());
    // The text must not be the bare fallback with an error number.
    EXPECT_FALSE(failure.startsWith(QStringLiteral("zip error"))) << qPrintable(failure);
    EXPECT_EQ(lines("FreeField").Value().toString().at(8), QLatin1Char('Z'));
    lines.Close();
    estimate.Close();
}

// A line holding a workbook, a document or both, in a fresh estimate.
class AttachedLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        startup::G().TheWorkspace = dao::DBEngine::DefaultWorkspace();
        startup::G().TempFolder = testsupport::Home() + QStringLiteral("Temp/");
        QDir().mkpath(startup::G().TempFolder);
        estimate = dao::DBEngine::CreateDatabase(testsupport::Home() + QStringLiteral("line.DEV"), dao::dbLangGeneral);
        database::BuildEstimateTables(estimate, true, false);
        // U stands at position 3, before the letter, and lets the tests see that a change of
        // letter leaves its neighbours as they were.
        estimate.Execute(QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber, FreeField) VALUES (?, 1, ?)"),
                         {AttachTask, QStringLiteral("  GU")});
        lines = estimate.OpenRecordset(QStringLiteral("Minute"), dao::dbOpenTable);
        lines.setIndex(QStringLiteral("IndexOnTaskAndLine"));
        testsupport::WriteFile(document, QByteArray("the text of the line"));
        testsupport::WriteFile(workbook, QByteArray("the workbook of the line"));
    }
    void TearDown() override
    {
        lines.Close();
        estimate.Close();
    }

    // Runs `change` on the line in edit mode and gives its result after the update.
    QString Edit(const std::function<QString()>& change)
    {
        lines.Seek("=", {AttachTask, 1});
        lines.Edit();
        const QString result = change();
        lines.Update();
        lines.Seek("=", {AttachTask, 1});
        return result;
    }
    QString Store(const QString& path, bool drives)
    {
        return Edit([&] {
            return attachments::StoreLineAttachment(lines("DataTextString"), lines("FreeField"), path, drives);
        });
    }
    QString Remove(attachments::AttachedFile file)
    {
        return Edit(
            [&] { return attachments::RemoveLineAttachment(lines("DataTextString"), lines("FreeField"), file); });
    }
    // Fails on a FreeField that was never padded, so it is called only after a store or a removal.
    QChar Kind() { return lines("FreeField").Value().toString().at(attachments::AttachmentKindPosition); }
    // The attachment of kind `file` taken out of the line; empty when there is none.
    QByteArray Extracted(attachments::AttachedFile file)
    {
        const QString target = testsupport::Home() + QStringLiteral("extracted");
        QFile::remove(target);
        QByteArray memo;
        // Extraction works on a copy of the bytes and on the FreeField text, so the line need not
        // be in edit mode.
        database::ReadFieldBytes(lines("DataTextString"), memo);
        if (!attachments::ExtractLineAttachment(memo, lines("FreeField").Value().toString(), file, target))
            return {};
        return testsupport::ReadFile(target);
    }

    dao::Database estimate;
    dao::Recordset lines;
    const QString document = testsupport::Home() + QStringLiteral("texte.dot");
    const QString workbook = testsupport::Home() + QStringLiteral("calcul.VTS");
};

// Removing one of two keeps the other with its own bytes; removing what the
// line does not hold beeps and changes nothing; other positions stay.
TEST_F(AttachedLine, RemoveKeepsTheOtherFileAndItsFamily)
{
    using attachments::AttachedFile;
    // `documentFirst` and `withWorkbook` say what is stored before the removal, `drives` picks the
    // family of the workbook, and the two letters are those expected before and after.
    struct Case {
        bool documentFirst, withWorkbook, drives;
        AttachedFile removed;
        char kindBefore, kindAfter;
        bool beeps;
    };
    // The family outlives the document: Y falls back to V and Z to X. Once the workbook goes, the
    // letter is blank whether a document remains or not, so a blank letter alone does not tell
    // that the line is empty.
    const Case cases[] = {
        {true, true, true, AttachedFile::Document, 'Y', 'V', false},
        {true, true, false, AttachedFile::Document, 'Z', 'X', false},
        {false, true, true, AttachedFile::Workbook, 'Y', ' ', false},
        {true, true, false, AttachedFile::Workbook, 'Z', ' ', false},
        {true, false, false, AttachedFile::Document, ' ', ' ', false},
        {true, false, false, AttachedFile::Workbook, ' ', ' ', true},
        {false, true, true, AttachedFile::Workbook, 'V', ' ', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 -> %2").arg(c.kindBefore).arg(c.kindAfter).toStdString());
        Edit([&] {
            lines("DataTextString").setValue(QVariant());
            lines("FreeField").setValue(QStringLiteral("  GU"));
            return QString();
        });
        if (c.documentFirst) {
            ASSERT_EQ(Store(document, false), QString());
        }
        if (c.withWorkbook) {
            ASSERT_EQ(Store(workbook, c.drives), QString());
        }
        // Y without the document first means that it comes second. It is stored with drives false
        // after a workbook stored with true, and the letter must still be Y: the workbook already
        // there decides the family. In the V case no document is stored at all.
        if (!c.documentFirst && c.kindBefore == 'Y') {
            ASSERT_EQ(Store(document, false), QString());
        }
        ASSERT_EQ(Kind(), QLatin1Char(c.kindBefore));
        const QByteArray memoBefore = lines("DataTextString").Value().toByteArray();
        // The counter runs on through the cases, so only the difference counts.
        const int beeps = testsupport::Ui().beeps();

        EXPECT_EQ(Remove(c.removed), QString());
        EXPECT_EQ(Kind(), QLatin1Char(c.kindAfter));
        // Four characters, four blanks, the letter at position 8 and a last blank: ten in all.
        EXPECT_EQ(lines("FreeField").Value().toString(), QStringLiteral("  GU    %1 ").arg(c.kindAfter));
        EXPECT_EQ(testsupport::Ui().beeps() - beeps, c.beeps ? 1 : 0);
        // Removing a file that is not there is no error: the returned text is empty as on success,
        // and only the beep tells. The memo must keep the same bytes.
        if (c.beeps) {
            EXPECT_EQ(lines("DataTextString").Value().toByteArray(), memoBefore);
            continue;
        }
        // What should remain follows from the letter before and the file removed. Both files are
        // then extracted, so the check also catches a removed file that is still there.
        const bool keepsDocument = c.removed == AttachedFile::Workbook && QByteArray(" ZY").contains(c.kindBefore);
        const bool keepsWorkbook = c.removed == AttachedFile::Document && QByteArray("XVZY").contains(c.kindBefore);
        EXPECT_EQ(Extracted(AttachedFile::Document), keepsDocument ? QByteArray("the text of the line") : QByteArray());
        EXPECT_EQ(Extracted(AttachedFile::Workbook),
                  keepsWorkbook ? QByteArray("the workbook of the line") : QByteArray());
        // When the last file goes, the memo becomes Null, not an empty value.
        if (!keepsDocument && !keepsWorkbook) {
            EXPECT_TRUE(lines("DataTextString").Value().isNull());
        }
    }
}

// A memo of ten bytes or less holds nothing: removing from it leaves a Null memo
// and a blank letter; the header of a configuration block never gives its files out.
TEST_F(AttachedLine, EmptyMemoAndBlockHeaderGiveNothing)
{
    using attachments::AttachedFile;
    Edit([&] {
        // Exactly ten bytes, the longest memo that still counts as empty, although the X set below
        // claims a workbook.
        lines("DataTextString").setValue(QStringLiteral("0123456789"));
        lines("FreeField").setValue(QStringLiteral("   T    X "));
        return QString();
    });
    EXPECT_EQ(Remove(AttachedFile::Workbook), QString());
    EXPECT_TRUE(lines("DataTextString").Value().isNull());
    // Only position 8 is blanked; the T at position 3 stays and matters for the next step.
    EXPECT_EQ(lines("FreeField").Value().toString(), QStringLiteral("   T      "));

    // The document is really stored, yet extraction gives nothing while the T marks the line as a
    // block header.
    ASSERT_EQ(Store(document, false), QString());
    EXPECT_EQ(Extracted(AttachedFile::Document), QByteArray());
    // Clearing FreeField without touching the memo makes the same bytes available, which shows
    // that the mark alone held them back.
    Edit([&] {
        lines("FreeField").setValue(QStringLiteral("          "));
        return QString();
    });
    EXPECT_EQ(Extracted(AttachedFile::Document), QByteArray("the text of the line"));
}

} // namespace
