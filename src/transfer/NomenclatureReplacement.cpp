/*
 * Replaces the article behind one estimate line with the article current in an article window.
 * ReplaceArticleInNoms runs a Replacement, which finds the line, checks that it may change,
 * positions the article, asks through NomArt which fields to take, and writes them in a single
 * edit. The choices are a bit mask in G().NomenclatureReplaceFields, which also presets the boxes
 * next time. DialogParam7 carries the question into NomArt and DialogParam8 brings its "OK" back.
 */
#include "transfer/NomenclatureReplacement.h"

#include "attachments/LineAttachments.h"
#include "database/DirectoryFiles.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LocalWorkFolders.h"
#include "transfer/ArticleTransfer.h"
#include "transfer/ArticleWindowBase.h"
#include "transfer/ArticleWorkbook.h"
#include "transfer/Globals.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace transfer {

using startup::Text;

namespace {

// Counted from 0, so this is the fourth character.
constexpr int StatusPosition = 3;   // the line's status letter in FreeField
constexpr int StoredFileLeast = 11; // a field holding less keeps no file
constexpr int CommentLength = 250;
constexpr int LastCurrency = 99;
constexpr qint32 NomArtWidthTwips = 7095;
constexpr qint32 NomArtHeightTwips = 3060;

// Caption entries of the boxes; the hidden box has none.
constexpr std::array<int, NomenclatureReplaceBoxCount> BoxCaptions = {4197, 3743, 4256, 3909, 4304, 3941, 4297, 4306,
                                                                      3934, 4105, 3863, 4020, 4252, 0,    7265};
// The dialog's three columns of boxes, top to bottom.
constexpr std::array<std::array<int, 5>, 3> BoxColumns = {{{0, 1, 2, 3, 4}, {5, 6, 7, 8, 9}, {10, 11, 12, 14, 13}}};

bool Chosen(qint32 mask, NomenclatureReplaceBox box)
{
    return (mask >> box) & 1;
}

// One replacement: the row, the line behind it, the article and the choices.
class Replacement {
public:
    Replacement(ArticleWindowBase& window, NomenclatureReplaceTarget& target) : window_(window), target_(target) {}
    void Run();

private:
    bool FindLineRow();
    bool SeekLine();
    bool AskChoices();
    bool PositionArticle();
    bool WriteLine();
    void SetField(const char* name, const QVariant& value);
    void SetField(int field, const QVariant& value);
    dao::Field Target(const char* name, int substitute);
    QVariant Article(const char* name) const;
    void WriteCurrency();
    void WriteDiscount(std::optional<double>& netPrice);
    void WriteExtended();
    bool StoreAttachment(const char* field, const QString& file, int extractionMessage, bool drivesValues);
    void Stop();

    ArticleWindowBase& window_;
    NomenclatureReplaceTarget& target_;
    NomenclatureEstimate estimate_;
    dao::Recordset article_;
    int row_ = 0;     // the current row R
    int lineRow_ = 0; // the row L of the line
    QString lineDescription_, lineReference_;
    // Bit n stands for box n of NomArt; AskChoices fills it.
    qint32 mask_ = 0;
    bool document_ = false;
    bool workbook_ = false;
};

// Gives the focus back when a replacement ends early. SeekLine, PositionArticle and AskChoices
// call it themselves before returning false, so Run simply returns after them; after a refused
// line or a failed WriteLine, Run calls it.
void Replacement::Stop()
{
    target_.GiveFocusTOActiveControl();
}

void Replacement::Run()
{
    row_ = target_.NomenclatureRow();
    if (!FindLineRow() || !SeekLine())
        return;
    const QString flags = target_.MinuteLines().Fields(u"FreeField").Value().toString();
    if (LineRefusesReplacement(flags, target_.GroupChangeIsLocked())) {
        ui::MsgBox(Text(3474), ui::vbExclamation, Text(1052));
        return Stop();
    }
    // The article comes first because AskChoices builds its question from the article's
    // description and reference.
    if (!PositionArticle() || !AskChoices())
        return;
    if (!SeekLine()) // the dialog let events run
        return;
    estimate_ = target_.Estimate();
    if (!WriteLine())
        return Stop();
    target_.SetNeedToSave();
    // The first argument is true when each row is a line of its own; the other two tell whether a
    // document and a workbook were stored with the line.
    target_.ReportAllValues(target_.NomGroupTheRows() == NomOneRowPerLine, document_, workbook_);
}

bool Replacement::FindLineRow()
{
    int offset = 0;
    switch (target_.NomGroupTheRows()) {
    case NomOneRowPerLine: break;
    case NomGroupedRows:
        // In the grouped view the line sits one row above the current one, so row 5 leads to row
        // 4. Rows below 2 are refused with a beep.
        if (row_ < 2) {
            ui::Beep();
            Stop();
            return false;
        }
        offset = -1;
        break;
    default:
        ui::MsgBox(Text(1419), ui::vbExclamation, Text(4628));
        Stop();
        return false;
    }
    lineRow_ = row_ + offset;
    // The same offset goes along with the two texts that AskChoices later shows as the line being
    // replaced.
    return target_.SetTheNomRecordset(lineDescription_, lineReference_, offset);
}

// Moves the minute lines to the record with the row's task key and line number. Run calls it again
// after the dialog, so that WriteLine edits this line and not one reached in the meantime.
bool Replacement::SeekLine()
{
    dao::Recordset& lines = target_.MinuteLines();
    const QString key = target_.RowTaskKey(lineRow_);
    const double number = target_.RowLineNumber(lineRow_);
    bool found = false;
    // An error in Seek leaves found false, so it ends with the same message as a line that is not
    // there.
    dao::ErrorNumberOf([&] {
        lines.Seek(u"=", {key, int(number)});
        found = !lines.NoMatch();
    });
    if (!found) {
        ui::MsgBox(Text(6560), ui::vbCritical);
        Stop();
    }
    return found;
}

bool Replacement::PositionArticle()
{
    if (window_.PositionCurrentRow()) {
        article_ = window_.ArticleRecordset();
        // Reading the first field is a test: it fails when the recordset has no usable current
        // record, and the article is then reported as not available.
        if (dao::ErrorNumberOf([&] { article_.Fields(0).Value(); }) == 0)
            return true;
    }
    ui::MsgBox(Text(6559), ui::vbCritical);
    Stop();
    return false;
}

bool Replacement::AskChoices()
{
    startup::Globals& g = startup::G();
    // This must be set before NomArt is built, because its constructor copies the text into the
    // label.
    g.DialogParam7 = Text(2645) + lineDescription_ + QStringLiteral(" / ") + lineReference_ + Text(729) +
                     startup::RemoveCarriageReturns(Article("Description").toString()) + QStringLiteral(" / ") +
                     Article("Reference").toString() + QStringLiteral("} ?");
    {
        NomArt dialog(nullptr);
        database::RunModal(dialog);
    }
    // NomArt empties this value when it is built and its Command1_Click sets "OK", so any other
    // way of closing reads as refused.
    const bool accepted = g.DialogParam8 == QLatin1String("OK");
    g.DialogParam8.clear();
    mask_ = G().NomenclatureReplaceFields;
    // Confirming with no box ticked leaves nothing to write and ends like a cancel.
    if (!accepted || mask_ == 0) {
        Stop();
        return false;
    }
    return true;
}

QVariant Replacement::Article(const char* name) const
{
    return TransferField(article_, QLatin1String(name));
}

// A write the line refuses leaves that field as it was.
void Replacement::SetField(const char* name, const QVariant& value)
{
    dao::ErrorNumberOf([&] { target_.MinuteLines().Fields(QLatin1String(name)).setValue(value); });
}

void Replacement::SetField(int field, const QVariant& value)
{
    dao::ErrorNumberOf([&] { target_.MinuteLines().Fields(field).setValue(value); });
}

// An estimate may keep a value in another field. A substitute of 1 or more is that field's number,
// so 12 writes to field 12; 0 or less uses the field called name. Callers keep the lookup inside
// their error guard, as it can fail as well as the write.
dao::Field Replacement::Target(const char* name, int substitute)
{
    dao::Recordset& line = target_.MinuteLines();
    return substitute >= 1 ? line.Fields(substitute) : line.Fields(QLatin1String(name));
}

bool Replacement::WriteLine()
{
    dao::Recordset& line = target_.MinuteLines();
    // From here on the changes gather in the edit buffer and reach the estimate only with Update
    // below, so one refusal drops them all.
    line.Edit();
    // Fields copied without conversion: the box that asks for it, the line's field and the
    // article's field. The last two differ for the time kind, which comes from KindOfWork.
    const struct {
        NomenclatureReplaceBox box;
        const char* field;
        const char* from;
    } plain[] = {{ReplaceUnit, "Unit", "Unit"},
                 {ReplaceSupplyKind, "SupplyKind", "SupplyKind"},
                 {ReplaceTimeKind, "TimeKind", "KindOfWork"},
                 {ReplaceReference, "Reference", "Reference"},
                 {ReplaceSupplier, "Supplier", "Supplier"},
                 {ReplaceFamilly, "Familly", "Familly"},
                 {ReplaceUserField, "UserDefinedField", "UserDefinedField"}};
    if (Chosen(mask_, ReplaceDescription))
        SetField("Description", startup::RemoveCarriageReturns(Article("Description").toString()));
    for (const auto& p : plain)
        if (Chosen(mask_, p.box))
            SetField(p.field, Article(p.from));
    if (Chosen(mask_, ReplaceCurrency))
        WriteCurrency();
    // The article's workbook gives its values unless they are fixed (-1).
    const QVariant fixed = Article("RealDotHeight");
    const bool workbookValues = !fixed.isValid() || fixed.toInt() != -1;
    const bool fromWorkbook = window_.SendsWorkbooks() && workbookValues;
    const LineUpdateSubstitutes& substitutes = estimate_.Substitutes;
    // Time and price are also written with their boxes unticked when the article's workbook
    // supplies the values.
    if (Chosen(mask_, ReplaceTime) || fromWorkbook)
        dao::ErrorNumberOf([&] { Target("TimePerUnit", substitutes.TimePerUnit).setValue(Article("WorkTime")); });
    // The discount has to be handled before the price, because WriteDiscount may supply a net
    // price. With a net price of 80 and a HardPrice of 100 the line gets 80; without the discount
    // box it gets 100.
    std::optional<double> netPrice;
    if (Chosen(mask_, ReplaceDiscount))
        WriteDiscount(netPrice);
    if (Chosen(mask_, ReplacePrice) || fromWorkbook) {
        const QVariant price = netPrice ? QVariant(*netPrice) : Article("HardPrice");
        dao::ErrorNumberOf([&] { Target("PricePerUnit", substitutes.PricePerUnit).setValue(price); });
    }
    if (Chosen(mask_, ReplaceExtended) && window_.IsExtended())
        WriteExtended();
    // These three are written whatever was ticked, since they record which article and base the
    // line now comes from. The names shift: the article's AlterDate goes to ArticleDate, and its
    // BaseDate to the line's AlterDate.
    SetField("ArticleDate", Article("AlterDate"));
    SetField("AlterDate", Article("BaseDate"));
    SetField("DatabaseSource", BaseLabel(window_.BasePath(), window_.BaseDirectory()));
    if (window_.SendsDocuments())
        document_ = StoreAttachment("DataTextString", QStringLiteral("TRTempDOC.DOC"), 3471, false);
    if (window_.SendsWorkbooks())
        workbook_ = StoreAttachment("SpreadSheet", QStringLiteral("TRTempVTS.VTS"), 7306, workbookValues);
    if (Chosen(mask_, ReplaceForcedPrice) && window_.IsForcedPrice()) {
        const double forced = Article("SellingPriceForced").toDouble(); // 0 when it holds none
        dao::ErrorNumberOf([&] { Target("FreeDouble2", substitutes.FreeDouble2).setValue(forced); });
    }
    // A line the estimate refuses to store keeps its values and is not carried on.
    dao::Error failure(0, QString());
    if (dao::ErrorNumberOf([&] { line.Update(); }, &failure) == 0)
        return true;
    // The edit is dropped under a guard of its own, so an error here cannot replace the reason
    // already held in failure.
    dao::ErrorNumberOf([&] { line.CancelUpdate(); });
    ui::MsgBox(failure.Description(), ui::vbCritical);
    return false;
}

// The article's currency as the estimate's number of it; an unknown code keeps the line's.
void Replacement::WriteCurrency()
{
    // If the field's type cannot be read, this stays false and the currency is treated as a text
    // code.
    bool numeric = false;
    dao::ErrorNumberOf([&] { numeric = article_.Fields(u"Currencies").Type() != dao::dbText; });
    const QVariant value = Article("Currencies");
    // A numeric currency field already holds the number, which is copied as it is; without a value
    // the line keeps its own.
    if (numeric) {
        if (value.isValid())
            SetField("LocalDouble", value.toInt());
        return;
    }
    const QString code = value.toString().trimmed().toUpper();
    if (code.isEmpty())
        return;
    const QStringList& codes = estimate_.CurrencyCodes;
    // Place 0 is not searched, and entries that are not three characters long are passed over.
    // With "EUR" at 1 and "USD" at 2, an article holding "usd " gives 2.
    for (int i = 1; i <= std::min(LastCurrency, int(codes.size()) - 1); ++i) {
        const QString known = codes.at(i).trimmed();
        if (known.size() == 3 && known.toUpper() == code)
            return SetField("LocalDouble", i);
    }
}

// A base taking its discounts from the discount base gives the family's rate, and a
// discount context's net price; without a rate the discount becomes 0 (told).
void Replacement::WriteDiscount(std::optional<double>& netPrice)
{
    // A base without a linked discount base, and a price book in any case, uses the article's own
    // PriceOff. The net price then stays unset and WriteLine takes HardPrice.
    if (!window_.DiscountBaseLinked() || window_.IsPriceBook())
        return SetField("PriceOff", Article("PriceOff"));
    const BaseDiscount discount = DiscountOfBase(window_, Article("Familly").toString());
    if (!discount.found) {
        SetField("PriceOff", 0);
        ui::MsgBox(Text(851), ui::vbExclamation);
        return;
    }
    SetField("PriceOff", discount.rate);
    netPrice = discount.contextPrice;
}

// Each named user column takes the extended field of the same name; the comment goes along.
void Replacement::WriteExtended()
{
    for (const auto& [column, name] : estimate_.NamedUserColumns) {
        const QString wanted = name.trimmed().toUpper();
        // Names are compared without case or outer spaces, and the first extended field that
        // matches wins. A column without a match keeps its value.
        for (int field = FirstExtendedNumberField; field <= LastExtendedNumberField; ++field)
            if (window_.ExtendedFieldName(field).trimmed().toUpper() == wanted) {
                SetField(column, TransferField(article_, field));
                break;
            }
    }
    const QVariant comment = Article("Comment");
    // The comment is cut to 250 characters before it is trimmed, so the stored text can be shorter
    // than that.
    if (comment.isValid() && !comment.toString().isEmpty())
        SetField("FreeUSERTextField", startup::RemoveCarriageReturns(comment.toString().left(CommentLength).trimmed()));
}

// The article's file written out and stored into the line; true when it was.
bool Replacement::StoreAttachment(const char* field, const QString& file, int extractionMessage, bool drivesValues)
{
    if (Article(field).toByteArray().size() < StoredFileLeast)
        return false;
    const bool workbook = file.endsWith(QLatin1String(".VTS"));
    // Swaps the three letters of the extension: "TRTempVTS.VTS" gives "TRTempVTS.ZIP".
    const QString archive = file.left(file.size() - 3) + QStringLiteral("ZIP");
    const DumpedArticleFile dumped = DumpArticleFile(article_, QLatin1String(field), file, extractionMessage, archive);
    if (dumped.name.isEmpty())
        return false;
    // A workbook is of use only once it has been unzipped, so failing that stops here with a
    // message. A document goes on either way.
    if (workbook && !dumped.unzipped) {
        ui::MsgBox(Text(7306), ui::vbCritical);
        return false;
    }
    dao::Recordset& line = target_.MinuteLines();
    QString error;
    dao::ErrorNumberOf([&] {
        error = attachments::StoreLineAttachment(line.Fields(u"DataTextString"), line.Fields(u"FreeField"),
                                                 startup::G().TempFolder + dumped.name, drivesValues);
    });
    if (!error.isEmpty()) {
        ui::MsgBox(error, ui::vbExclamation);
        return false;
    }
    return true;
}

} // namespace

// Status T, S or R always refuses; U and V refuse only while group changes are locked. Case does
// not matter, so flags "ABCs" are refused for the "s" at position 3. Flags too short to hold a
// status give a null character, which is in neither set.
bool LineRefusesReplacement(const QString& flags, bool groupChangeIsLocked)
{
    const QChar status = flags.size() > StatusPosition ? flags.at(StatusPosition).toUpper() : QChar();
    if (QStringView(u"TSR").contains(status))
        return true;
    return groupChangeIsLocked && QStringView(u"UV").contains(status);
}

void ReplaceArticleInNoms(ArticleWindowBase& window, NomenclatureReplaceTarget& target)
{
    // The window is disabled while the replacement runs, as its dialogs let events through and the
    // current article must not change underneath. DAO errors are caught before the last line, so
    // the window is enabled again after them too.
    window.EnableDisable(false);
    try {
        Replacement(window, target).Run();
    } catch (const dao::Error& failure) {
        ui::MsgBox(Text(6560) + QStringLiteral("\r\r") + failure.Description(), ui::vbCritical);
    }
    window.EnableDisable(true);
}

NomArt::NomArt(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("NomArt"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(Text(5772));
    startup::Globals& g = startup::G();
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(g.DialogParam7, this);
    Label1->setTextFormat(Qt::PlainText);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    layout->addWidget(Label1);
    auto* frame = new QGroupBox(Text(5770), this);
    auto* grid = new QGridLayout(frame);
    const qint32 mask = G().NomenclatureReplaceFields;
    // BoxColumns decides where a box appears, while SSCheck1 is filled by box number. The layout
    // can therefore change without moving any bit of the mask.
    for (std::size_t column = 0; column < BoxColumns.size(); ++column)
        for (std::size_t place = 0; place < BoxColumns[column].size(); ++place) {
            const int box = BoxColumns[column][place];
            auto* check =
                new QCheckBox(BoxCaptions[std::size_t(box)] ? Text(BoxCaptions[std::size_t(box)]) : QString(), frame);
            // The hidden box is preset from the mask like the others, so Command1_Click writes its
            // bit back unchanged.
            check->setChecked((mask >> box) & 1);
            check->setVisible(box != ReplaceUnused);
            grid->addWidget(check, int(place), int(column));
            SSCheck1[std::size_t(box)] = check;
        }
    layout->addWidget(frame);
    auto* buttons = new QHBoxLayout;
    Command1 = new QPushButton(Text(398), this);
    Command1->setDefault(true);
    Command2 = new QPushButton(Text(143), this);
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    layout->addLayout(buttons);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    qint32 width = NomArtWidthTwips, height = NomArtHeightTwips;
    startup::TwipsToPixels(width, height);
    setMinimumSize(width, height);
    adjustSize();
    database::CenterOnScreen(*this);
    // An "OK" left from an earlier run would make AskChoices take a closed dialog for a confirmed
    // one.
    g.DialogParam8.clear();
}

void NomArt::Command1_Click()
{
    // Built from zero, so unticked boxes drop out of the stored choice: boxes 0 and 3 give 1 + 8 =
    // 9.
    qint32 mask = 0;
    for (int box = 0; box < NomenclatureReplaceBoxCount; ++box)
        if (SSCheck1[std::size_t(box)]->isChecked())
            mask |= qint32(1) << box;
    G().NomenclatureReplaceFields = mask;
    startup::G().DialogParam8 = QStringLiteral("OK");
    accept();
}

} // namespace transfer
