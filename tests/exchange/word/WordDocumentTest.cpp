// The word processor check, the stored document, the option dialog and the
// progress window, and a stored field written out as a file.
#include "WordTestWindow.h"

#include "database/FieldFiles.h"
#include "exchange/word/DocumentGeneration.h"
#include "exchange/word/ReplaceFile.h"
#include "exchange/word/WordDocument.h"
#include "exchange/word/WordDocumentDialogs.h"
#include "platform/shell/FileLock.h"
#include "platform/ui/ScriptedUi.h"
#include "platform/zip/Members.h"
#include "startup/MainSettings.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include <string_view>

namespace {

using startup::Text;

TEST(WordVersion, WithoutAWordProcessorEveryCallSaysSoUnlessQuiet)
{
    // The second line of this file is the program's path, and nothing exists at this one, so the
    // check has to fail.
    testsupport::WriteFile(startup::KnownUserSettingsFolder() + "TRAPPPath2.INI",
                           "MS WINWORD\r\n/nulle/part/soffice\r\n");
    startup::G().OfficeInstallProgram = "/nulle/part/soffice";
    startup::G().WordVersionChecked = false;
    // The flag is not cleared between the two turns: a failure already found must bring the
    // message up again, not just return false.
    for (int call = 0; call < 2; ++call) {
        testsupport::Ui().expectBox(Text(4666) + "\r" + Text(4370));
        EXPECT_FALSE(word::IsWordVersionSupported(false));
    }
    // No box is queued for the quiet call; it has to answer by its result alone.
    EXPECT_FALSE(word::IsWordVersionSupported(true));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());

    wordtest::UseWordProcessor(wordtest::InstallOfficeDouble());
    EXPECT_TRUE(word::IsWordVersionSupported(false));
    EXPECT_EQ(startup::G().WordVersionLabel, "XP");
}

// WordTable is made on first use; a stored document counts from 100 bytes, a work file always.
TEST(StoredDocument, CountsFromAHundredBytesOrAWorkFile)
{
    wordtest::UseWordProcessor(wordtest::InstallOfficeDouble());
    wordtest::WordTestWindow w({});
    // Looks the table up by name and reads a nonzero error number as absence, so the probe itself
    // does not create the table.
    const auto hasTable = [&w] { return dao::ErrorNumberOf([&w] { w.database.TableDefs()["WordTable"]; }) == 0; };
    EXPECT_FALSE(hasTable());
    EXPECT_FALSE(word::HasEstimateWordDocument(w));
    // The question alone has made the table, although its answer was no, and the estimate is still
    // not marked as needing to be saved.
    EXPECT_TRUE(hasTable());
    EXPECT_FALSE(w.needToSave);

    w.state.TheWordDocLinked = testsupport::Home() + "work.docx";
    for (const int size : {99, 100}) {
        testsupport::WriteFile(w.state.TheWordDocLinked, QByteArray(size, 'x'));
        word::StoreEstimateWordDocument(w);
        // Without the work file only the stored copy can count, so the answer depends on its size:
        // no at 99 bytes, yes at 100.
        QFile::remove(w.state.TheWordDocLinked);
        EXPECT_EQ(word::HasEstimateWordDocument(w), size >= 100) << size;
    }
    EXPECT_TRUE(w.needToSave);
    // With the field emptied, the one-byte work file is all that is left to make the answer yes.
    w.database.Execute("UPDATE WordTable SET WordMemo1 = ''");
    testsupport::WriteFile(w.state.TheWordDocLinked, "x");
    EXPECT_TRUE(word::HasEstimateWordDocument(w));
}

// "Changed": a later time and another content than when this program last left the file.
TEST(StoredDocument, ChangedMeansALaterTimeAndAnotherContent)
{
    wordtest::UseWordProcessor(wordtest::InstallOfficeDouble());
    wordtest::WordTestWindow w({});
    word::WordDocumentState& s = w.state;
    s.TheWordDocLinked = testsupport::Home() + "work.docx";
    // With no file on disk and nothing recorded yet, the answer is no.
    EXPECT_FALSE(word::IsLinkedWordDocumentChanged(w));
    testsupport::WriteFile(s.TheWordDocLinked, "version 1");
    // Notes the file's present time and content, the reference that the later comparisons are made
    // against.
    word::RecordWorkFile(s);
    EXPECT_FALSE(word::IsLinkedWordDocumentChanged(w));

    QFile file(s.TheWordDocLinked);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The time is set by hand, five seconds past the recorded one, so the test neither waits nor
    // depends on how finely the file system keeps times.
    file.setFileTime(s.TheDocumentFileDate.addSecs(5), QFileDevice::FileModificationTime);
    file.close();
    EXPECT_FALSE(word::IsLinkedWordDocumentChanged(w)); // saved again unchanged
    // Writing the file gives it the current time, which may equal the recorded one, so the later
    // time has to be set again afterwards.
    testsupport::WriteFile(s.TheWordDocLinked, "version 2");
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.setFileTime(s.TheDocumentFileDate.addSecs(5), QFileDevice::FileModificationTime);
    file.close();
    EXPECT_TRUE(word::IsLinkedWordDocumentChanged(w));
    // Storing takes the present file as the new reference: the same file that counted as changed a
    // line earlier no longer does.
    word::StoreEstimateWordDocument(w);
    EXPECT_FALSE(word::IsLinkedWordDocumentChanged(w));
}

TEST(ReplaceFileFromField, WritesTheFieldOrTellsWhyTheOldFileStays)
{
    wordtest::UseWordProcessor(wordtest::InstallOfficeDouble());
    wordtest::WordTestWindow w({});
    word::PrepareWordTable(w);
    const QString stored = testsupport::Home() + "stored.bin";
    // The length is given because of the zero byte in the middle: 7 + 1 + 7 = 15. Without it the
    // array would end at that byte and the test would not show that binary content survives.
    testsupport::WriteFile(stored, QByteArray("contenu\0binaire", 15));
    dao::Recordset record = w.database.OpenRecordset("WordTable", dao::dbOpenTable);
    record.Edit();
    ASSERT_EQ(database::StoreFileInField(record("WordMemo1"), stored), "");
    record.Update();
    // Makes the updated record current again, so that the field handed over below is the stored
    // one.
    record.MoveFirst();

    const QString target = testsupport::Home() + "out.bin";
    testsupport::WriteFile(target, "ancien");
    // Starts as true, so the false expected below must have been set by the call.
    bool failed = true;
    word::ReplaceFileFromField(record("WordMemo1"), target, failed);
    EXPECT_FALSE(failed);
    EXPECT_EQ(testsupport::ReadFile(target), testsupport::ReadFile(stored));

    // A file another holder has: the message with its path, the file untouched.
    shell::FileLock lock;
    ASSERT_TRUE(lock.lock(target, shell::FileLock::Mode::Exclusive));
    testsupport::Ui().expectBox(Text(3436) + " " + target);
    word::ReplaceFileFromField(record("WordMemo1"), target, failed);
    EXPECT_TRUE(failed);
    // The lock has to go before the next case, which removes the same file.
    lock.unlock();

    // An empty field: no file afterwards, and a success.
    record.Edit();
    record("WordMemo2").setValue(QString());
    record.Update();
    record.MoveFirst();
    // `failed` is still true from the locked file; the call must reset it on success.
    word::ReplaceFileFromField(record("WordMemo2"), target, failed);
    EXPECT_FALSE(failed);
    EXPECT_FALSE(QFileInfo::exists(target));
    record.Close();
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

// The letters the options dialog gives back for a preset and the boxes then clicked.
TEST(WordDocumentDialog, GivesTheLettersByItsRules)
{
    struct Case {
        QString preset;
        QString clicked; // letters of the boxes clicked, in order
        QString reply;
    };
    // D and G exclude each other: TDGS comes back as TDS, and clicking G on TDS gives TGS. S alone
    // counts as nothing and gives Z, the reply when no section is left. Unticking T takes the
    // letters under it away, so TDPS ends as Z, while TSF keeps its F.
    const Case cases[] = {
        {"TS", "", "TS"},    {"TDGS", "", "TDS"}, {"TSF", "T", "F"}, {"TS", "TS", "Z"}, {"S", "", "Z"},
        {"TGX", "", "TGXS"}, {"TSI", "SI", "T"},  {"TS", "DX", "TDXS"},
        {"TDS", "G", "TGS"}, {"TS", "F", "TSF"}, {"S", "F", "F"},
        // Prices go with a table of lines: D or G, under T.
        {"TDS", "P", "TDPS"}, {"TGPXS", "", "TGPXS"}, {"TS", "P", "TS"}, {"TDPS", "D", "TS"}, {"TDPS", "T", "Z"},
        {"TDPS", "G", "TGPS"},
    };
    for (const Case& c : cases) {
        // The dialog takes its preset from DialogReply while it is being built and empties it, so
        // the preset must be set before the constructor runs.
        startup::G().DialogReply = c.preset;
        word::WordDocument dialog;
        EXPECT_EQ(startup::G().DialogReply, "");
        for (const QChar letter : c.clicked) {
            // A letter's place in this string is its index in Check1: T is 0, S is 5, P is 8. The
            // clicked column may hold only these nine letters, since one not found would give an
            // index outside the array.
            const int index = int(std::string_view("TCDGXSFIP").find(char(letter.unicode())));
            dialog.Check1[size_t(index)]->click();
        }
        dialog.Command1->click();
        EXPECT_EQ(startup::G().DialogReply, c.reply) << c.preset.toStdString() << " " << c.clicked.toStdString();
    }
    // The preset has no T, so the boxes that depend on it, C, D, G, X, S and P, must be disabled
    // from the start.
    startup::G().DialogReply = "S";
    word::WordDocument withoutSections;
    for (const int box : {1, 2, 3, 4, 5, 8})
        EXPECT_FALSE(withoutSections.Check1[size_t(box)]->isEnabled());
    EXPECT_TRUE(withoutSections.Check1[1]->isHidden());
}

TEST(WordDocumentDialog, TheTemplateChosenIsKeptEvenWhenCancelled)
{
    startup::Globals& g = startup::G();
    g.ProgramFolder = testsupport::Home() + "program/";
    startup::SaveMainSettings();
    // A slash and 41 letters make 42 characters, the longest path shown whole. The next one has 43
    // and is shown as three dots and its last 42 characters.
    const QString exact = "/" + QString(41, 'm');
    const QString longer = "/a" + QString(41, 'm');
    EXPECT_EQ(word::WordDocument::ShownTemplatePath(exact), exact);
    EXPECT_EQ(word::WordDocument::ShownTemplatePath(longer), "..." + longer.right(42));

    // An empty template setting is filled with the default from the program folder as soon as the
    // dialog is built.
    g.WordMasterTemplate.clear();
    word::WordDocument dialog;
    EXPECT_EQ(g.WordMasterTemplate, g.ProgramFolder + startup::DefaultWordMasterTemplate);
    const QString chosen = testsupport::Home() + "modeles/Mon modèle.docx";
    testsupport::WriteFile(chosen, "modèle");
    testsupport::Ui().expectOpenFiles({chosen});
    // Opening the list brings up the file selection, which the scripted answer queued above
    // replies to; without that answer nothing would be chosen.
    dialog.Combo1->showPopup();
    EXPECT_EQ(dialog.Combo1->currentText(), word::WordDocument::ShownTemplatePath(chosen));
    // Leaves the dialog with an empty reply, the cancelled case, and yet the settings read below
    // must already hold the chosen path.
    dialog.Command2->click();
    EXPECT_EQ(g.DialogReply, "");
    const QString settings =
        QString::fromUtf8(testsupport::ReadFile(startup::KnownUserSettingsFolder() + startup::SettingsFileName));
    // The settings file has one value a line and the template is at index 78, the 79th line.
    // Should the file be shorter, value() gives an empty string, so the comparison fails without
    // reading out of range.
    EXPECT_EQ(settings.split("\r\n").value(78), chosen);
}

TEST(ShowPaging, TheFirstClickAsksToStopAndDisablesThePanel)
{
    // DialogReply is shared by the whole program, so a value left by an earlier dialog must not
    // pass for this one's answer.
    startup::G().DialogReply.clear();
    word::ShowPaging paging;
    EXPECT_EQ(paging.Command1->text(), Text(432));
    // Makes a picture only on request; the checks that follow do not depend on the panel having
    // been shown.
    if (qEnvironmentVariableIsSet("ZERADERU_SCREENSHOTS")) {
        paging.show();
        paging.grab().save("/tmp/ShowPaging.png");
    }
    paging.Command1->click();
    EXPECT_EQ(startup::G().DialogReply, "CANCEL");
    EXPECT_EQ(paging.Command1->text(), Text(6528));
    EXPECT_FALSE(paging.Command1->isEnabled());
    // With the reply emptied, a second request to stop would be seen. Qt ignores click() on a
    // disabled button, so the reply stays empty.
    startup::G().DialogReply.clear();
    paging.Command1->click();
    EXPECT_EQ(startup::G().DialogReply, "");
}

// A document stored in the older binary format is converted by the office program on
// opening; without a conversion the stored document stays as it was.
TEST(OldDocument, IsConvertedByTheOfficeProgramOrLeftAsItWas)
{
    startup::G().TempFolder = testsupport::Home() + "Temp/";
    QDir().mkpath(startup::G().TempFolder);
    wordtest::WordTestWindow w(QList<QPair<QString, QString>>{{"0101000000000000", "Lot 1"}});
    // 304 bytes in all, over the 100 from which a stored document counts.
    const QByteArray old = QByteArray("\xD0\xCF\x11\xE0", 4) + QByteArray(300, 'd');
    // This office program fails at once and writes no file, which stands for a conversion that did
    // not work.
    wordtest::UseWordProcessor(wordtest::InstallOfficeDouble("exit 1\n"));
    w.state.TheWordDocLinked = testsupport::Home() + "old.doc";
    testsupport::WriteFile(w.state.TheWordDocLinked, old);
    word::StoreEstimateWordDocument(w);
    // Opening must now bring the document out of the database, since no work file is left to use.
    QFile::remove(w.state.TheWordDocLinked);
    // Copies the field into a file of its own and reads that, so the comparison is with what the
    // database holds and not with the work file.
    const auto stored = [&w] {
        const QString copy = testsupport::Home() + "stored.copy";
        dao::Recordset record = w.database.OpenRecordset("WordTable", dao::dbOpenTable);
        database::ExtractFieldToFile(record("WordMemo1"), copy);
        record.Close();
        return testsupport::ReadFile(copy);
    };

    testsupport::Ui().expectBox(Text(9485));
    word::OpenEstimateWordDocument(w, true);
    EXPECT_FALSE(QFileInfo::exists(w.state.TheWordDocLinked));
    EXPECT_EQ(stored(), old);

    // The template plays the converted document; its content differs from the old bytes, so the
    // check below can tell which of the two was opened.
    const QString converted = testsupport::BinaryFolder() + "/" + startup::DefaultWordMasterTemplate;
    // The script keeps the value that follows --outdir and shifts until one argument is left, the
    // source file. It then puts the template in that folder under the same base name, so x.doc
    // gives x.docx, where the conversion's result is looked for.
    wordtest::UseWordProcessor(
        wordtest::InstallOfficeDouble("while [ $# -gt 1 ]; do [ \"$1\" = --outdir ] && out=$2; shift; done\n"
                                      "cp '" +
                                      converted.toUtf8() + "' \"$out/$(basename \"$1\" .doc).docx\"\n"));
    word::OpenEstimateWordDocument(w, true);
    EXPECT_EQ(testsupport::ReadFile(w.state.TheWordDocLinked), testsupport::ReadFile(converted));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

// The template with its main part made of `depth` nested elements in the body.
QByteArray NestedDocument(int depth)
{
    QList<zip::Member> members;
    // The template's other members are kept as they are, so the result is still a complete package
    // and differs only in its main part.
    EXPECT_EQ(zip::ReadMembers(wordtest::MasterTemplate(), members), 0);
    QByteArray body = "<w:p><w:r><w:t>Texte</w:t></w:r></w:p>";
    // The paragraph sits inside as many open tables as asked for, each closed again, so the XML is
    // well formed at any depth and depth is the one unusual thing about it.
    body = QByteArray("<w:tbl>").repeated(depth) + body + QByteArray("</w:tbl>").repeated(depth);
    for (zip::Member& member : members)
        if (member.name == "word/document.xml")
            member.data = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:document "
                          "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
                          body + "</w:body></w:document>";
    const QString path = testsupport::Home() + "nested.docx";
    EXPECT_EQ(zip::WriteMembers(path, members), 0);
    return testsupport::ReadFile(path);
}

// A stored document nested deeper than the tree walks follow is refused with a message when
// the text-document tool opens it; a document nested a few hundred levels opens.
TEST(StoredDocument, ADocumentNestedTooDeepIsRefused)
{
    startup::G().TempFolder = testsupport::Home() + "Temp/";
    QDir().mkpath(startup::G().TempFolder);
    wordtest::UseWordProcessor(wordtest::InstallOfficeDouble());
    // The refused document comes first, so the second turn also shows that a refusal does not
    // hinder the opening of the next one.
    for (const int depth : {200000, 400}) {
        wordtest::WordTestWindow w(QList<QPair<QString, QString>>{{"0101000000000000", "Lot 1"}});
        w.state.TheWordDocLinked = testsupport::Home() + "stored.docx";
        const QByteArray nested = NestedDocument(depth);
        // At 200000 levels the tags alone make 200000 x 15 = 3,000,000 bytes, but such repetition
        // packs to under 8000: the size of the stored file gives no hint of its depth.
        EXPECT_LT(nested.size(), 8000);
        testsupport::WriteFile(w.state.TheWordDocLinked, nested);
        word::StoreEstimateWordDocument(w);
        QFile::remove(w.state.TheWordDocLinked);
        // The 1000 here merely tells the two cases of this loop apart; it is not the limit that
        // the program applies.
        if (depth > 1000)
            testsupport::Ui().expectBox(Text(9863) + " " + word::WorkFilePath(w));
        word::OpenEstimateWordDocument(w, true);
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty()) << depth;
        // The refused document must not leave a work file behind, while the one that opened must
        // have one.
        EXPECT_EQ(QFileInfo::exists(word::WorkFilePath(w)), depth < 1000) << depth;
        QFile::remove(word::WorkFilePath(w));
    }
}

} // namespace
