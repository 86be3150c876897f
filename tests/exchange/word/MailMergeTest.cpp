// The quotation letter: the data sheet's columns from the estimate's quotation
// record and totals, and merge fields (simple, or split over runs) replaced in
// a template made here.
#include "TestSupport.h"

#include "database/EstimateDatabase.h"
#include "exchange/word/MailMerge.h"
#include "exchange/word/XmlTree.h"
#include "platform/dao/Dao.h"
#include "platform/zip/Members.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

using startup::Text;

QString ValueOf(const word::LetterRecord& record, const QString& heading)
{
    for (const auto& [name, value] : record)
        if (name == heading)
            return value;
    return QStringLiteral("<none>");
}

// Googletest builds a new fixture object for each test, so changes a test makes to the estimate do
// not reach the next one. The decimal separator sits in the global state instead, so the tests
// that read figures set it themselves first.
class LetterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The database file has to be created before the workspace can open it. The estimate's
        // filePath names another folder, and the record is expected to use only the name in it:
        // "letter.DEV" as a column and "letter" as the reference.
        const QString path = testsupport::Home() + "letter.DEV";
        database::CreateEstimateDatabase(path, true, true, false);
        estimate.database = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        estimate.filePath = testsupport::Home() + "Jobs/letter.DEV";
        // The blanks around EUR are deliberate: the amounts must still be spelled in euros and
        // cents.
        estimate.currency = QStringLiteral(" EUR ");
        estimate.total = 1234.5;
        // The text shown for the total, kept apart from the number. The figures come from the
        // number, as the expected "1234,50" has no blank; the text matters when it holds an error
        // such as "#N/A".
        estimate.totalText = QStringLiteral("1 234,50");
        // A percentage: 20 on 1234.5 gives 246.90 of VAT and 1481.40 with VAT.
        estimate.vatRate = 20;
    }
    void TearDown() override { estimate.database.Close(); }

    // Adds one quotation row and clears nothing, so a test that wants another quotation deletes
    // the old one first. The title is the same for each row and holds a single backslash, which
    // the record turns into a carriage return. Columns not named here, such as the quotation
    // number, stay unset.
    void AddQuotation(const QString& contact, const QString& address, int state)
    {
        estimate.database.Execute(
            "INSERT INTO ManagementQuotationTable ([QUO-Contact], [QUO-Address], [QUO-StoredState], [QUO-Title]) "
            "VALUES (?, ?, ?, ?)",
            {contact, address, state, QStringLiteral("Ecole\\Bâtiment B")});
    }

    // A record is a snapshot of this estimate: after changing a field, a test has to build the
    // record again to see the effect.
    word::LetterEstimate estimate;
};

TEST_F(LetterTest, TotalsInFiguresAndWords)
{
    // The figures must follow the user's decimal mark while the amounts in words stay the same, so
    // both marks run through the same checks.
    for (const QString decimal : {",", "."}) {
        startup::G().DecimalSeparator = decimal;
        const word::LetterRecord record = word::QuotationLetterRecord(estimate);
        EXPECT_EQ(ValueOf(record, Text(4553)), "1234" + decimal + "50");
        EXPECT_EQ(ValueOf(record, Text(4554)), "Mille-deux-cent-trente-quatre euros et cinquante cents.");
        EXPECT_EQ(ValueOf(record, Text(6439)), "246" + decimal + "90");
        EXPECT_EQ(ValueOf(record, Text(6440)), "Deux-cent-quarante-six euros et quatre-vingt-dix cents.");
        EXPECT_EQ(ValueOf(record, Text(6437)), "1481" + decimal + "40");
        EXPECT_EQ(ValueOf(record, Text(6438)), "Mille-quatre-cent-quatre-vingt-un euros et quarante cents.");
    }
    // Half a cent of VAT goes to the even cent, in figures and in words alike.
    startup::G().DecimalSeparator = QStringLiteral(",");
    // 100 % of 0.125 is 0.125, which binary floating point holds exactly, so this is a true tie
    // between 0.12 and 0.13. Rounding half up would give "0,13" and thirteen cents.
    estimate.total = 0.125;
    estimate.vatRate = 100;
    word::LetterRecord record = word::QuotationLetterRecord(estimate);
    EXPECT_EQ(ValueOf(record, Text(6439)), "0,12");
    EXPECT_EQ(ValueOf(record, Text(6440)), "Douze cents.");

    // With a currency other than EUR the amount is spelled as a bare number: no unit, no capital,
    // no full stop, and the decimals read after "virgule" without the trailing zero.
    estimate.currency = QStringLiteral("CHF");
    estimate.total = 1234.5;
    record = word::QuotationLetterRecord(estimate);
    EXPECT_EQ(ValueOf(record, Text(4554)), "mille-deux-cent-trente-quatre virgule cinq");

    // The number is still 1234.5 here. The error in the shown text alone must replace all six
    // amounts, figures and words, with the same message.
    estimate.totalText = QStringLiteral("#N/A");
    record = word::QuotationLetterRecord(estimate);
    for (const int heading : {4553, 4554, 6439, 6440, 6437, 6438})
        EXPECT_EQ(ValueOf(record, Text(heading)), Text(5658)) << heading;
}

TEST_F(LetterTest, ColumnsOfAnEstimateWithoutVariables)
{
    // The title is recognised whatever its case and split from the name. The address is cut at " |
    // " into street, postcode and town, and the backslash within the street becomes a carriage
    // return. State 27 is expected as "AA", the letters that follow Z, the 26th.
    AddQuotation(QStringLiteral("mADAME Durand"), QStringLiteral("1 rue Haute\\Bât. C | 75001 | Paris"), 27);
    // Names and values pair up by position. The empty name gives no column, so its "x" is dropped
    // and four of the five variables remain; the blanks around "Surface" are trimmed from the
    // heading.
    estimate.variableNames = {QStringLiteral(" Surface "), QString(), QStringLiteral("Nom"),
                              QStringLiteral("Messagerie"), QStringLiteral("Rue")};
    // One value for each treatment: a number whose point becomes the user's mark, a quoted text
    // that loses its quotes, and two texts with full stops that must come through untouched, one
    // of them starting with digits.
    estimate.variableValues = {QStringLiteral("3.5"), QStringLiteral("x"), QStringLiteral("\"Dupont\""),
                               QStringLiteral("contact@exemple.fr"), QStringLiteral("12. rue Haute")};
    startup::G().DecimalSeparator = QStringLiteral(",");
    word::LetterRecord record = word::QuotationLetterRecord(estimate);
    // The Part's 42 columns, the named variables, then the VAT rate, the date and the reference.
    EXPECT_EQ(record.size(), 42 + 4 + 3);
    EXPECT_EQ(record[0].second, "letter.DEV");
    EXPECT_EQ(ValueOf(record, Text(2987)), "Madame");
    EXPECT_EQ(ValueOf(record, Text(2996)), "Durand");
    EXPECT_EQ(ValueOf(record, Text(2985)), "1 rue Haute\rBât. C");
    EXPECT_EQ(ValueOf(record, Text(3014)), "75001");
    EXPECT_EQ(ValueOf(record, Text(3013)), "Paris");
    EXPECT_EQ(ValueOf(record, Text(3006)), "AA");
    EXPECT_EQ(ValueOf(record, Text(2992)), "Ecole\rBâtiment B");
    EXPECT_EQ(ValueOf(record, "Surface"), "3,5");
    EXPECT_EQ(ValueOf(record, "Nom"), "Dupont");
    // A text keeps its full stops and commas: only a number takes the user's decimal mark.
    EXPECT_EQ(ValueOf(record, "Messagerie"), "contact@exemple.fr");
    EXPECT_EQ(ValueOf(record, "Rue"), "12. rue Haute");
    EXPECT_EQ(ValueOf(record, Text(8626)), "20");
    // Without a version or a quotation number: today's date, the estimate's name.
    EXPECT_EQ(ValueOf(record, Text(8627)), QDate::currentDate().toString("dd/MM/yyyy"));
    EXPECT_EQ(ValueOf(record, Text(8628)), "letter");

    // The old row goes first so that the table holds a single quotation, the one the next record
    // must show.
    estimate.database.Execute("DELETE FROM ManagementQuotationTable");
    // The fallbacks: without a known title the whole contact is the name and the title column
    // takes a standard text. An address without " | " stays whole, backslash included, and the
    // town is present but empty. State 9999 reads "CLOTURE" instead of letters.
    AddQuotation(QStringLiteral("Jean Dupont"), QStringLiteral("Place\\Centrale"), 9999);
    record = word::QuotationLetterRecord(estimate);
    EXPECT_EQ(ValueOf(record, Text(2987)), Text(4775));
    EXPECT_EQ(ValueOf(record, Text(2996)), "Jean Dupont");
    EXPECT_EQ(ValueOf(record, Text(2985)), "Place\\Centrale");
    EXPECT_EQ(ValueOf(record, Text(3013)), "");
    EXPECT_EQ(ValueOf(record, Text(3006)), "CLOTURE");

    // With quotation management: its number and its latest version's date; a rate with decimals.
    estimate.database.Execute("UPDATE ManagementQuotationTable SET [QUO-QuotationNumber] = 'D2026-0007'");
    // The version's date is stored with a time, which the letter's date must drop as it changes to
    // day, month and year. It then takes the place of today's date.
    estimate.database.Execute("INSERT INTO ManagementVersionTable ([VS-VersionNumber], [VS-VersionDate]) "
                              "VALUES (1, ?)",
                              {QStringLiteral("2026-03-09 10:15:00")});
    estimate.vatRate = 5.5;
    record = word::QuotationLetterRecord(estimate);
    EXPECT_EQ(ValueOf(record, Text(8628)), "D2026-0007");
    EXPECT_EQ(ValueOf(record, Text(8627)), "09/03/2026");
    EXPECT_EQ(ValueOf(record, Text(8626)), "5,5");
}

// A letter template: its text with a simple field and a field whose instruction is
// split over runs, in a .dotx package.
QString WriteLetterTemplate(const QString& path)
{
    // The split instruction joins up as MERGEFIELD "total_ht_Lettres", quoted and in another case
    // than the heading, so the merge must gather the runs and match names without regard to case.
    // The first field carries a formatting switch after its name. Inconnu has no column in the
    // record. The bold and italic runs show whether a replaced text keeps the formatting of its
    // field.
    const QByteArray document = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>
<w:p><w:r><w:t xml:space="preserve">Montant : </w:t></w:r><w:fldSimple w:instr=" MERGEFIELD Total_HT \* MERGEFORMAT "><w:r><w:rPr><w:b/></w:rPr><w:t>«Total_HT»</w:t></w:r></w:fldSimple><w:r><w:t xml:space="preserve"> soit </w:t></w:r><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> MERGE</w:instrText></w:r><w:r><w:instrText xml:space="preserve">FIELD "total_ht_</w:instrText></w:r><w:r><w:instrText>Lettres" </w:instrText></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:rPr><w:i/></w:rPr><w:t>«Total_HT_Lettres»</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>
<w:p><w:r><w:t>TVA </w:t></w:r><w:fldSimple w:instr="MERGEFIELD TVA"><w:r><w:t>«TVA»</w:t></w:r></w:fldSimple><w:r><w:t>, TTC </w:t></w:r><w:fldSimple w:instr="MERGEFIELD Total_TTC"><w:r><w:t>«Total_TTC»</w:t></w:r></w:fldSimple><w:fldSimple w:instr="MERGEFIELD Inconnu"><w:r><w:t>«Inconnu»</w:t></w:r></w:fldSimple></w:p>
<w:p><w:fldSimple w:instr="MERGEFIELD Titre"><w:r><w:t>«Titre»</w:t></w:r></w:fldSimple></w:p>
</w:body></w:document>)";
    // Declares the main part as a template, so that a test can tell whether the merged letter was
    // changed into an ordinary document.
    const QByteArray types =
        R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml"/></Types>)";
    // The mailMerge element ties the document to a data source. Merging into a letter must remove
    // it, while updating the fields in place must keep it.
    const QByteArray settings =
        R"(<?xml version="1.0" encoding="UTF-8"?><w:settings xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:mailMerge><w:mainDocumentType w:val="formLetters"/></w:mailMerge><w:defaultTabStop w:val="708"/></w:settings>)";
    // WriteMembers returns 0 on success. A failed EXPECT does not stop the helper, so the path is
    // returned in either case and the caller's own ASSERT ends the test.
    EXPECT_EQ(
        zip::WriteMembers(
            path, {{"[Content_Types].xml", types}, {"word/document.xml", document}, {"word/settings.xml", settings}}),
        0);
    return path;
}

// Returns the unpacked bytes of one member, or an empty array when the archive has no member of
// exactly that name.
QByteArray MemberOf(const QString& archive, const QString& name)
{
    QList<zip::Member> members;
    zip::ReadMembers(archive, members);
    for (const zip::Member& member : members)
        if (member.name == name)
            return member.data;
    return {};
}

// The text of the document's paragraphs, breaks as line feeds.
QStringList ParagraphTexts(const QByteArray& document)
{
    // A part that does not parse gives an empty list, which fails a comparison with the expected
    // paragraphs instead of crashing on an empty optional.
    std::optional<word::XmlPart> part = word::ParseXmlPart(document);
    QStringList texts;
    if (!part)
        return texts;
    // The walk reaches a paragraph before its content, so texts.back() is the paragraph being
    // read. Only text whose direct parent is w:t counts, which leaves out the field instructions
    // in w:instrText. Paragraphs in table cells get entries as well.
    word::VisitNodes(part->root, [&](word::XmlNode& node, std::vector<word::XmlNode*>& path) {
        if (node.isElement("w:p"))
            texts.push_back({});
        else if (node.isElement("w:br"))
            texts.back() += '\n';
        else if (node.kind == word::XmlNode::Kind::Text && path.back()->isElement("w:t"))
            texts.back() += node.text;
        return false;
    });
    return texts;
}

TEST_F(LetterTest, FieldsOfTheTemplateMerged)
{
    startup::G().DecimalSeparator = QStringLiteral(",");
    // The contact and address are empty, but the row still supplies the title for the Titre field.
    AddQuotation(QString(), QString(), 0);
    const QString letter = testsupport::Home() + "letter.docx";
    QString error;
    // ASSERT rather than EXPECT, because the checks below read the letter this call writes.
    ASSERT_TRUE(word::MergeLetterFields(WriteLetterTemplate(testsupport::Home() + "Lettre.dotx"), letter,
                                        word::QuotationLetterRecord(estimate), error))
        << error.toStdString();
    const QByteArray document = MemberOf(letter, "word/document.xml");
    // The carriage return in the title comes out as a w:br, read back here as a line feed. The
    // field without a column keeps its placeholder text.
    EXPECT_EQ(ParagraphTexts(document),
              QStringList({"Montant : 1234,50 soit Mille-deux-cent-trente-quatre euros et cinquante cents.",
                           "TVA 246,90, TTC 1481,40«Inconnu»", "Ecole\nBâtiment B"}));
    // The split field is gone altogether, instruction runs included: the letter holds plain text
    // where the template had fields.
    EXPECT_FALSE(document.contains("instrText"));
    EXPECT_TRUE(document.contains("<w:b/>")) << "the field's run keeps its fonts";
    EXPECT_TRUE(document.contains("<w:i/>"));
    // The template's main type must become the document type, and the link to the data source must
    // go, so the letter stands on its own.
    EXPECT_TRUE(MemberOf(letter, "[Content_Types].xml").contains("wordprocessingml.document.main+xml"));
    EXPECT_FALSE(MemberOf(letter, "word/settings.xml").contains("mailMerge"));

    // A file that is not a zip package must make the merge return false with a message, not throw
    // or pass silently.
    testsupport::WriteFile(testsupport::Home() + "broken.dotx", "not a package");
    EXPECT_FALSE(word::MergeLetterFields(testsupport::Home() + "broken.dotx", letter, {}, error));
    EXPECT_TRUE(error.startsWith(Text(9866)));
}

// A letter with a block of fields, a line of text and fields, and a table whose second row
// holds the fields of a bill line.
QString WriteLinesTemplate(const QString& path)
{
    // Builds a simple field whose shown text is its name in guillemets, so an unmerged field is
    // easy to spot in the result.
    const auto field = [](const char* name) {
        return QByteArray(R"(<w:fldSimple w:instr=" MERGEFIELD )") + name + R"( "><w:r><w:t>«)" + name +
               "»</w:t></w:r></w:fldSimple>";
    };
    // A table cell in WordprocessingML must hold at least one paragraph, hence the w:p around the
    // content.
    const auto cell = [](const QByteArray& content) { return "<w:tc><w:p>" + content + "</w:p></w:tc>"; };
    QByteArray lineRow;
    // The field names come from the program's own texts, one cell each, in the order number,
    // description, unit, quantity, price and total. The temporary byte array lives until the end
    // of the statement, so the pointer passed to field stays valid during the call.
    for (int text = 8629; text <= 8634; ++text)
        lineRow += cell(field(Text(text).toUtf8().constData()));
    const QByteArray document = QByteArray(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)") +
                                "<w:p>" + field("Societe") + "</w:p><w:p>" + field("Civilite") +
                                "<w:r><w:t xml:space=\"preserve\"> </w:t></w:r>" + field("Contact") +
                                "</w:p><w:p><w:r><w:t xml:space=\"preserve\">Objet : devis </w:t></w:r>" +
                                field("Numero_Devis") + "</w:p><w:tbl><w:tr>" + cell("<w:r><w:t>N°</w:t></w:r>") +
                                "</w:tr><w:tr>" + lineRow + "</w:tr></w:tbl><w:p>" + field("Total_HT") +
                                "</w:p></w:body></w:document>";
    // The package holds the document part alone, so the merge must also cope without content types
    // or settings.
    EXPECT_EQ(zip::WriteMembers(path, {{"word/document.xml", document}}), 0);
    return path;
}

// The rows of the document's tables, cells joined by "|".
QStringList TableRows(const QByteArray& document)
{
    // A part that does not parse and a part without a table both give an empty list. Only the w:tc
    // children of a row are joined, so its properties add no column.
    std::optional<word::XmlPart> part = word::ParseXmlPart(document);
    QStringList rows;
    if (part)
        word::VisitNodes(part->root, [&](word::XmlNode& node, std::vector<word::XmlNode*>&) {
            if (!node.isElement("w:tr"))
                return false;
            QStringList cells;
            for (const word::XmlNode& cell : node.children)
                if (cell.isElement("w:tc"))
                    cells.push_back(cell.innerText());
            rows.push_back(cells.join('|'));
            return false;
        });
    return rows;
}

TEST_F(LetterTest, TheRowOfALineIsRepeatedPerLineAndEmptyBlocksGo)
{
    startup::G().DecimalSeparator = QStringLiteral(",");
    AddQuotation(QString(), QString(), 0);
    // The first line has its flag off, so its quantity and amounts must stay blank although they
    // are filled in. The second shows the formats: 2.5 becomes "2,5", while 100.1 is padded to two
    // decimals as "100,10".
    estimate.lines = {{"1", "Tableau", "", false, 1, 500, 500},
                      {"1.1", "Tableau équipé", "u", true, 2.5, 100.1, 250.25}};
    const QString templatePath = WriteLinesTemplate(testsupport::Home() + "Lignes.docx");
    const QString letter = testsupport::Home() + "lignes-fusion.docx";
    QString error;
    ASSERT_TRUE(word::MergeLetterFields(templatePath, letter, word::QuotationLetterRecord(estimate), error,
                                        word::LetterLineRecords(estimate)))
        << error.toStdString();
    QByteArray document = MemberOf(letter, "word/document.xml");
    EXPECT_EQ(TableRows(document), QStringList({"N°", "1|Tableau||||", "1.1|Tableau équipé|u|2,5|100,10|250,25"}));
    // The customer's block without a customer goes; a line of text with an empty field stays.
    EXPECT_FALSE(document.contains("MERGEFIELD"));
    // Rows were copied and paragraphs removed, so this makes sure the result is still well-formed
    // XML.
    EXPECT_TRUE(word::ParseXmlPart(document).has_value());
    const QStringList texts = ParagraphTexts(document);
    // Being first, the subject line proves that both paragraphs above it went, even the one with a
    // blank between its two fields.
    EXPECT_EQ(texts.first(), "Objet : devis ") << texts.join('/').toStdString();
    EXPECT_EQ(texts.last(), "1234,50");

    // No line: the row goes, the table keeps its heading.
    ASSERT_TRUE(word::MergeLetterFields(templatePath, letter, word::QuotationLetterRecord(estimate), error, {}));
    document = MemberOf(letter, "word/document.xml");
    EXPECT_EQ(TableRows(document), QStringList({"N°"}));
}

} // namespace

namespace {

TEST_F(LetterTest, TheDocumentsFieldsShowTheDataSheetAndStayFields)
{
    startup::G().DecimalSeparator = QStringLiteral(",");
    AddQuotation(QString(), QString(), 0);
    // The template is updated in place here, with no separate letter. The values also take another
    // route: they go into a workbook and are read back from it, yet must show the same text as a
    // direct merge.
    const QString document = WriteLetterTemplate(testsupport::Home() + "Devis.docx");
    const QString dataSheet = testsupport::Home() + "Devis.xlsx";
    ASSERT_TRUE(word::WriteLetterDataSheet(estimate, dataSheet, false));
    ASSERT_TRUE(word::UpdateMergeFieldResults(document, dataSheet));
    const QStringList merged = {"Montant : 1234,50 soit Mille-deux-cent-trente-quatre euros et cinquante cents.",
                                "TVA 246,90, TTC 1481,40«Inconnu»", "Ecole\nBâtiment B"};
    EXPECT_EQ(ParagraphTexts(MemberOf(document, "word/document.xml")), merged);

    // The fields are kept, with their fonts, so that the next merge updates them again.
    estimate.total = 10;
    // Only the number changed, not the shown text of the total, and the amounts follow it: 10.00,
    // 20 % of it is 2.00, and 12.00 together. A round amount is spelled without cents.
    ASSERT_TRUE(word::WriteLetterDataSheet(estimate, dataSheet, false));
    ASSERT_TRUE(word::UpdateMergeFieldResults(document, dataSheet));
    const QByteArray part = MemberOf(document, "word/document.xml");
    EXPECT_EQ(ParagraphTexts(part),
              QStringList({"Montant : 10,00 soit Dix euros.", "TVA 2,00, TTC 12,00«Inconnu»", "Ecole\nBâtiment B"}));
    // All five simple fields remain, the unknown one included, as do the three instruction runs of
    // the split field and the mark between its instruction and its result.
    EXPECT_EQ(part.count("<w:fldSimple"), 5);
    EXPECT_EQ(part.count("<w:instrText"), 3);
    EXPECT_EQ(part.count("w:fldCharType=\"separate\""), 1);
    EXPECT_TRUE(part.contains("<w:b/>"));
    EXPECT_TRUE(part.contains("<w:i/>"));
    // Still attached to its data source, still a template's type.
    EXPECT_TRUE(MemberOf(document, "word/settings.xml").contains("mailMerge"));

    // Without its workbook the update must report failure.
    EXPECT_FALSE(word::UpdateMergeFieldResults(document, testsupport::Home() + "absent.xlsx"));
}

} // namespace
