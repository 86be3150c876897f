/*
 * Builds a complete .docx package in memory and writes it in one go. Small helpers turn texts into
 * WordprocessingML strings: runs and fields go into paragraphs, paragraphs into blocks, and
 * DocumentPart joins the blocks in reading order. The French wording is fixed here, while the
 * field names come from the language table through Text, so that table has to be loaded before a
 * letter is written. Text is escaped once, in Run and Field; the other helpers expect content that
 * is already XML.
 */
#include "exchange/word/LetterTemplate.h"

#include "platform/zip/Members.h"
#include "platform/zip/Zip.h"
#include "startup/GeneralUtilities.h"

#include <QStringList>

namespace word {

namespace {

using startup::Text;

// Texts of the merge fields the letter uses.
constexpr int AddressField = 2985, CivilityField = 2987, ContactField = 2996, CompanyField = 3007, TownField = 3013,
              PostcodeField = 3014, CurrencyField = 2993, TitleField = 2992;
// The merge record files an amount in words under the text number that follows the amount's own,
// which is why 6438 comes right after 6437.
constexpr int TotalField = 4553, VatField = 6439, TotalWithVatField = 6437, TotalWithVatWordsField = 6438;
// MailMerge.cpp repeats these numbers for the values it supplies. Both sides must change together,
// or the letter asks for field names that carry no value.
constexpr int VatRateField = 8626, DateField = 8627, ReferenceField = 8628, FirstLineField = 8629;

// An A4 page with margins of 2 cm, in twips, and the width of its text.
constexpr int PageWidth = 11906, PageHeight = 16838, Margin = 1134, TextWidth = PageWidth - 2 * Margin;
// Where the customer's block and the date start.
constexpr int CustomerIndent = 5103;

// Set before a colon or a percent sign, it stops a line break from separating the mark from its
// word.
const QString NoBreak = QStringLiteral("\u00a0");

// Replaces the characters <, >, & and the double quote. The quote matters because Field also puts
// escaped names inside an attribute value.
QString Escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

// The preserve attribute keeps blanks at the ends of a run, without which "Le " would run into the
// date. Both strings go through a single arg call, so a "%1" inside the text is not taken for a
// place marker.
QString Run(const QString& text, bool bold = false)
{
    return QStringLiteral("<w:r>%1<w:t xml:space=\"preserve\">%2</w:t></w:r>")
        .arg(bold ? QStringLiteral("<w:rPr><w:b/></w:rPr>") : QString(), Escaped(text));
}

// A merge field named by text `field`, showing its name until merged.
QString Field(int field, bool bold = false)
{
    // The name is written without quotes, so it must hold no blank: the merge reads an unquoted
    // name up to the first one.
    const QString name = Text(field).trimmed();
    // The placeholder run also carries the formatting, because the merge copies its run properties
    // to the value. A bold field therefore gives a bold value.
    return QStringLiteral("<w:fldSimple w:instr=\" MERGEFIELD %1 \">%2</w:fldSimple>")
        .arg(Escaped(name), Run(QStringLiteral("«") + name + QStringLiteral("»"), bold));
}

// A paragraph of `content` (runs and fields); `properties` go into its w:pPr.
QString Paragraph(const QString& content, const QString& properties = {})
{
    // The properties element has to be the first child of a paragraph. With no properties it is
    // left out altogether.
    return QStringLiteral("<w:p>%1%2</w:p>")
        .arg(properties.isEmpty() ? QString() : QStringLiteral("<w:pPr>") + properties + QStringLiteral("</w:pPr>"),
             content);
}

// Measures are in twips, 567 to the centimetre, so the customer's indent of 5103 stands 9 cm from
// the margin.
QString Indented(int left)
{
    return QStringLiteral("<w:ind w:left=\"%1\"/>").arg(left);
}

// The argument is written as it is, so it must be a value that w:jc knows, such as left, center or
// right.
QString Aligned(const char* alignment)
{
    return QStringLiteral("<w:jc w:val=\"%1\"/>").arg(QLatin1String(alignment));
}

// Twenty twips make a point: 240 gives 12 points. Where properties are combined, spacing comes
// first, then the indent, then the alignment, as the schema orders them.
QString SpaceBefore(int twips)
{
    return QStringLiteral("<w:spacing w:before=\"%1\"/>").arg(twips);
}

// The six names are consecutive texts, and their values arrive through the estimate variables that
// bear the same names. The first three paragraphs hold nothing but a field, so the merge drops
// them when the value is empty; the labelled ones keep their label and stay.
QString FirmBlock()
{
    QString block = Paragraph(Field(FirstFirmVariableText, true));
    block += Paragraph(Field(FirstFirmVariableText + 1));
    block += Paragraph(Field(FirstFirmVariableText + 2));
    block += Paragraph(Run(QStringLiteral("Tél.") + NoBreak + QStringLiteral(": ")) + Field(FirstFirmVariableText + 3));
    block +=
        Paragraph(Run(QStringLiteral("Courriel") + NoBreak + QStringLiteral(": ")) + Field(FirstFirmVariableText + 4));
    block +=
        Paragraph(Run(QStringLiteral("SIRET") + NoBreak + QStringLiteral(": ")) + Field(FirstFirmVariableText + 5));
    return block;
}

// A customer without a contact or a postcode and town leaves no gap, since a paragraph with just a
// blank between two empty fields is dropped by the merge. The date line always stays because of
// its fixed "Le ".
QString CustomerBlock()
{
    const QString indent = Indented(CustomerIndent);
    QString block = Paragraph(Field(CompanyField, true), SpaceBefore(480) + indent);
    block += Paragraph(Field(CivilityField) + Run(QStringLiteral(" ")) + Field(ContactField), indent);
    block += Paragraph(Field(AddressField), indent);
    block += Paragraph(Field(PostcodeField) + Run(QStringLiteral(" ")) + Field(TownField), indent);
    block += Paragraph(Run(QStringLiteral("Le ")) + Field(DateField), SpaceBefore(360) + indent);
    return block;
}

// A table cell must hold at least one paragraph, which is why the content is wrapped here even
// when it is a single run. The shading is for the heading row.
QString Cell(int width, const QString& content, const char* alignment, bool header)
{
    return QStringLiteral("<w:tc><w:tcPr><w:tcW w:w=\"%1\" w:type=\"dxa\"/>%2</w:tcPr>%3</w:tc>")
        .arg(QString::number(width),
             header ? QStringLiteral("<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"D9D9D9\"/>") : QString(),
             Paragraph(content, Aligned(alignment)));
}

// The bill's lines: a heading row, then one row of line fields that the merge repeats.
QString LinesTable()
{
    // The designation takes what the other columns leave: 9638 - 5600 = 4038 twips. The six widths
    // then add up to the width of the text exactly.
    const int widths[] = {800, TextWidth - 800 - 800 - 1000 - 1500 - 1500, 800, 1000, 1500, 1500};
    // Widths, alignments, headings and line fields share one index. A new column means changing
    // all of them, both loops to 6, and the field count in MailMerge.cpp.
    const char* alignments[] = {"left", "left", "center", "right", "right", "right"};
    const QStringList headings = {QStringLiteral("N°"),      QStringLiteral("Désignation"),
                                  QStringLiteral("Unité"),   QStringLiteral("Quantité"),
                                  QStringLiteral("P.U. HT"), QStringLiteral("Total HT")};
    // The table's width is the sum of its columns, so changing one fixed width moves the
    // designation's and not the table's edge.
    QString table = QStringLiteral("<w:tbl><w:tblPr><w:tblW w:w=\"%1\" w:type=\"dxa\"/><w:tblBorders>").arg(TextWidth);
    for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"})
        table += QStringLiteral("<w:%1 w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"808080\"/>")
                     .arg(QLatin1String(side));
    // The fixed layout holds the columns at their widths, so a long designation wraps instead of
    // squeezing the price columns.
    table += QStringLiteral("</w:tblBorders><w:tblLayout w:type=\"fixed\"/></w:tblPr><w:tblGrid>");
    for (const int width : widths)
        table += QStringLiteral("<w:gridCol w:w=\"%1\"/>").arg(width);
    // Marks the first row as a table header, which the word processor repeats at the top of every
    // page the table runs over.
    table += QStringLiteral("</w:tblGrid><w:tr><w:trPr><w:tblHeader/></w:trPr>");
    for (int i = 0; i < 6; ++i)
        table += Cell(widths[i], Run(headings[i], true), alignments[i], true);
    table += QStringLiteral("</w:tr><w:tr>");
    // The merge recognises this row by its line fields and puts one copy per bill line in its
    // place. With no lines the row goes and the headings remain.
    for (int i = 0; i < 6; ++i)
        table += Cell(widths[i], Field(FirstLineField + i), alignments[i], false);
    return table + QStringLiteral("</w:tr></w:tbl>");
}

// Every amount stands between fixed words, so these paragraphs stay even when a field is merged
// empty.
QString Totals()
{
    const QString right = Aligned("right");
    const QString currency = Run(QStringLiteral(" ")) + Field(CurrencyField);
    QString totals =
        Paragraph(Run(QStringLiteral("Total HT") + NoBreak + QStringLiteral(": ")) + Field(TotalField) + currency,
                  SpaceBefore(240) + right);
    // The rate field gives a bare number such as 20, so the percent sign is part of the fixed
    // text.
    totals +=
        Paragraph(Run(QStringLiteral("TVA à ")) + Field(VatRateField) +
                      Run(NoBreak + QStringLiteral("%") + NoBreak + QStringLiteral(": ")) + Field(VatField) + currency,
                  right);
    // The currency is built again here because the shared one is not bold.
    totals += Paragraph(Run(QStringLiteral("Total TTC") + NoBreak + QStringLiteral(": "), true) +
                            Field(TotalWithVatField, true) + Run(QStringLiteral(" ")) + Field(CurrencyField, true),
                        right);
    totals +=
        Paragraph(Run(QStringLiteral("Arrêté le présent devis à la somme TTC de") + NoBreak + QStringLiteral(": ")) +
                      Field(TotalWithVatWordsField),
                  SpaceBefore(240));
    return totals;
}

// Holds no field, so the merge leaves these paragraphs as they are. The signature block starts at
// the same indent as the customer's address.
QString Acceptance()
{
    QString text =
        Paragraph(Run(QStringLiteral("Ce devis est valable trois mois à compter de sa date.")), SpaceBefore(240));
    text += Paragraph(Run(QStringLiteral("Nous restons à votre disposition pour tout renseignement et vous prions "
                                         "d'agréer, Madame, Monsieur, l'expression de nos salutations distinguées.")),
                      SpaceBefore(240));
    text += Paragraph(Run(QStringLiteral("Bon pour accord"), true), SpaceBefore(480) + Indented(CustomerIndent));
    text += Paragraph(Run(QStringLiteral("Date, signature et cachet du client, précédés de la mention manuscrite "
                                         "«") +
                          NoBreak + QStringLiteral("Bon pour accord") + NoBreak + QStringLiteral("»")),
                      Indented(CustomerIndent));
    return text;
}

// The blocks are joined in the order they are read. The section properties must close the body,
// after the last paragraph.
QByteArray DocumentPart()
{
    QString body = FirmBlock() + CustomerBlock();
    body += Paragraph(Run(QStringLiteral("Objet") + NoBreak + QStringLiteral(": devis n° "), true) +
                          Field(ReferenceField, true),
                      SpaceBefore(360));
    // The title stands alone in its paragraph, so a quotation without one shows no empty line
    // here.
    body += Paragraph(Field(TitleField));
    body += Paragraph(Run(QStringLiteral("Madame, Monsieur,")), SpaceBefore(240));
    body += Paragraph(Run(QStringLiteral("Nous avons le plaisir de vous adresser notre proposition pour les travaux "
                                         "décrits ci-dessous.")),
                      SpaceBefore(120));
    body += LinesTable() + Totals() + Acceptance();
    // The marker %3 occurs four times and one arg call fills them all, giving four equal margins.
    body +=
        QStringLiteral("<w:sectPr><w:pgSz w:w=\"%1\" w:h=\"%2\"/><w:pgMar w:top=\"%3\" w:right=\"%3\" "
                       "w:bottom=\"%3\" w:left=\"%3\" w:header=\"709\" w:footer=\"709\" w:gutter=\"0\"/></w:sectPr>")
            .arg(PageWidth)
            .arg(PageHeight)
            .arg(Margin);
    // The body is joined by concatenation and not through arg, as it contains a literal percent
    // sign of its own.
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                           "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                           "<w:body>") +
            body + QStringLiteral("</w:body></w:document>"))
        .toUtf8();
}

// Sizes are in half points, so 20 means 10-point text, and a line value of 264 out of 240 is a
// spacing of 1.1. Space after paragraphs is zero, which leaves the vertical gaps to SpaceBefore.
const QByteArray StylesPart =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Liberation Sans" w:hAnsi="Liberation Sans" w:cs="Liberation Sans"/><w:sz w:val="20"/><w:lang w:val="fr-FR"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:spacing w:after="0" w:line="264" w:lineRule="auto"/></w:pPr></w:pPrDefault></w:docDefaults><w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style></w:styles>)";

// Part names begin with a slash here, unlike the member names in the package. Each Override must
// name a part that is written under that path.
const QByteArray ContentTypesPart =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/><Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/></Types>)";

// The entry point of the package: the relation leads a reader from the root to the main document.
const QByteArray PackageRelationsPart =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>)";

// This target is relative to the word folder, hence the bare file name. Without the relation the
// document would not find its styles.
const QByteArray DocumentRelationsPart =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)";

} // namespace

bool WriteQuotationLetterTemplate(const QString& path, QString& error)
{
    // These names are tied to the Override and Target entries of the parts above; renaming a
    // member means changing them too.
    const QList<zip::Member> members = {{QStringLiteral("[Content_Types].xml"), ContentTypesPart},
                                        {QStringLiteral("_rels/.rels"), PackageRelationsPart},
                                        {QStringLiteral("word/document.xml"), DocumentPart()},
                                        {QStringLiteral("word/_rels/document.xml.rels"), DocumentRelationsPart},
                                        {QStringLiteral("word/styles.xml"), StylesPart}};
    // The error text is set on this path alone; a successful write leaves the caller's string as
    // it was.
    if (zip::WriteMembers(path, members) != zip::ZipOk) {
        error = QStringLiteral("the letter cannot be written at ") + path;
        return false;
    }
    return true;
}

} // namespace word
