/*
 * Finds the path an estimate is to be saved under; the saving itself is left to the caller. SaveAs
 * builds a proposal from the management record and the current file name, cleans it, and offers it
 * in a small choice window when a new version or progress statement is wanted. The reply decides
 * whether the path comes straight from the proposal, from the usual save dialog, or stays empty.
 * The choice window sits behind a replaceable function, so the flow can run without showing it.
 */
#include "estimatefile/SaveAs.h"

#include "estimatefile/EstimateFileTools.h"
#include "estimatefile/EstimateSave.h"
#include "platform/dao/Dao.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/WindowSlots.h"

#include <QDialog>
#include <QFileInfo>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace estimatefile {

using startup::Text;

namespace {

constexpr int TitleLength = 25;
const QString NotInFileNames = QStringLiteral("\\/:*?\"<>|");

// Replaces character for character, so the length stays the same: "a/b" gives "a-b". With
// `pointsAndControls` set, points and codes below 32 are replaced too.
QString ReplaceBadCharacters(QString text, bool pointsAndControls)
{
    for (QChar& c : text)
        if (NotInFileNames.contains(c) || (pointsAndControls && (c == QLatin1Char('.') || c.unicode() < 32)))
            c = QLatin1Char('-');
    return text;
}

// The choice window offered with a proposed name.
class RecordAsForm : public QDialog {
public:
    RecordAsForm(const QString& proposal, const QString& folder) : QDialog(startup::G().MainWindow)
    {
        setWindowTitle(Text(2405));
        auto* layout = new QVBoxLayout(this);
        QFont bold = font();
        bold.setBold(true);
        auto* label1 = new QLabel(Text(8075), this);
        auto* label2 = new QLabel(proposal, this);
        label2->setFont(bold);
        auto* label3 = new QLabel(Text(8076), this);
        auto* label4 = new QLabel(folder, this);
        label4->setFont(bold);
        label4->setWordWrap(true);
        for (QLabel* label : {label1, label2, label3, label4})
            layout->addWidget(label);
        auto* buttons = new QHBoxLayout;
        auto* command2 = new QPushButton(Text(8078), this);
        auto* command1 = new QPushButton(Text(8077), this);
        auto* command3 = new QPushButton(Text(143), this);
        command2->setDefault(true);
        // The reply texts are compared literally in SaveAs, so both places must change together.
        connect(command2, &QPushButton::clicked, this, [this] { Reply(QStringLiteral("RECORDAS")); });
        connect(command1, &QPushButton::clicked, this, [this] { Reply(QStringLiteral("ANOTHERNAME")); });
        connect(command3, &QPushButton::clicked, this, [this] { Reply(QString()); });
        for (QPushButton* button : {command2, command1, command3})
            buttons->addWidget(button);
        layout->addLayout(buttons);
    }
    // Stays empty when the window is closed without a button, which SaveAs treats like the cancel
    // button.
    QString reply;

private:
    void Reply(const QString& text)
    {
        reply = text;
        accept();
    }
};

QString ShowRecordAsForm(const QString& proposal, const QString& folder)
{
    RecordAsForm form(proposal, folder);
    form.exec();
    return form.reply;
}

// Quotation number and title of the estimate's management record; false when it has none.
bool ReadManagementRecord(EstimateFileWindow& window, QString& number, QString& title)
{
    bool found = false;
    dao::Database db = window.EstimateDatabase();
    // A company field still 50 long is widened to 255 on the way. It has an ErrorNumberOf of its
    // own, so a failure here does not stop the reading below.
    dao::ErrorNumberOf([&] {
        dao::Field company =
            db.TableDefs()[QStringLiteral("ManagementQuotationTable")].Fields()[QStringLiteral("QUO-Company")];
        if (company.Size() == 50)
            company.setSize(255);
    });
    dao::Recordset records;
    dao::ErrorNumberOf([&] {
        records = db.OpenRecordset(QStringLiteral("ManagementQuotationTable"), dao::dbOpenTable);
        records.MoveFirst();
        if (records.EOF_())
            return;
        number = records(u"QUO-QuotationNumber").Value().toString().trimmed();
        title = records(u"QUO-Title").Value().toString().trimmed();
        // Set last, so an empty table or an error on either field gives false.
        found = true;
    });
    dao::ErrorNumberOf([&] { records.Close(); });
    return found;
}

} // namespace

QString NextVersionedNumber(const QString& number)
{
    const qsizetype n = number.size();
    // The hyphen must stand fourth from the end with something before it. "DV1234-009" gives
    // "DV1234-010", and "DV1234-ABC" gives "DV1234-001" because an unreadable version counts as 0.
    // The width of 3 is a minimum: "DV-999" gives "DV-1000".
    if (n > 4 && number.at(n - 4) == QLatin1Char('-')) {
        bool ok = false;
        const int version = number.right(3).toInt(&ok);
        return number.left(n - 4) + QLatin1Char('-') +
               QStringLiteral("%1").arg((ok ? version : 0) + 1, 3, 10, QLatin1Char('0'));
    }
    return number + QStringLiteral("-001");
}

QString NextSituationName(const QString& fileName)
{
    const qsizetype n = fileName.size();
    // Counts back from the end, assuming an extension of four characters with its point. In "Devis
    // - 001.dvz" (15 characters) "- " is at 6 and the digits at 8, so the first 8 characters are
    // kept and "002" follows.
    if (n >= 9 && fileName.mid(n - 9, 2) == QLatin1String("- ")) {
        const QString digits = fileName.mid(n - 7, 3);
        bool ok = false;
        const int number = digits.toInt(&ok);
        // The first character is tested because toInt also accepts a sign, as in "+01".
        if (ok && digits.size() == 3 && digits.at(0).isDigit())
            return fileName.left(n - 7) + QStringLiteral("%1").arg(number + 1, 3, 10, QLatin1Char('0'));
    }
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return (dot > 0 ? fileName.left(dot) : fileName) + QStringLiteral(" - 002");
}

QString CleanProposedName(const QString& proposal)
{
    QString text = ReplaceBadCharacters(startup::RemoveLineBreaksAndQuotes(proposal), true).trimmed();
    // Points have become "-" by now, so "Devis.dvz" arrives as "Devis-dvz" and leaves as "Devis-".
    const QString ending = text.right(3).toUpper();
    if (ending == QLatin1String("DEV") || ending == QLatin1String("DVZ"))
        text.chop(3);
    return text;
}

RecordAsChooser& RecordAsChoice()
{
    // Handed out by reference, so assigning to the result replaces the chooser for all later
    // calls.
    static RecordAsChooser chooser = ShowRecordAsForm;
    return chooser;
}

void SaveAs(EstimateFileWindow& window, QString& chosen, QString& /*unused*/, bool newVersion)
{
    // Cleared first, so each early return below reads as a cancel.
    chosen.clear();
    const EstimateFiles& files = window.SessionFiles();
    const bool archive = files.IsArchive();
    ui::FileDialogRequest request;
    request.filter = Text(archive ? 2178 : 2185);
    request.filterIndex = 1;
    // A DialogParam7 that starts with "/\" carries the dialog title after those two characters;
    // otherwise the standard title is used.
    request.title =
        startup::G().DialogParam7.startsWith(QLatin1String("/\\")) ? startup::G().DialogParam7.mid(2, 255).trimmed() : Text(2404);
    request.folder = EstimateDialogFolder();

    const EstimateOptions& options = window.WindowOptions();
    const bool situation = options.ThisEstimateIsASituation;
    const bool inTemp = IsEstimateInTempFolder();
    QString proposal;
    bool offerChoice = false;
    QString number;
    QString title;
    // The record is read only when a proposal may be needed. Without a record the save dialog
    // opens with no name filled in.
    if ((situation || inTemp || newVersion) && ReadManagementRecord(window, number, title)) {
        title = ReplaceBadCharacters(title.left(TitleLength), false);
        const QString file = startup::GetFileNamePart(files.UserFile());
        if (situation || newVersion) {
            // With 3 or 4 the name is built from the record: number "DV1234" and title "Toiture"
            // give "DV1234-001 Toiture". Otherwise it continues the current file name.
            if (options.TransferGestionMAB == 3 || options.TransferGestionMAB == 4)
                proposal = startup::ProperCase((NextVersionedNumber(number) + QLatin1Char(' ') + title).trimmed());
            else if (situation)
                proposal = NextSituationName(file);
            else
                proposal = QFileInfo(file).completeBaseName() + QStringLiteral(" - 001");
            offerChoice = true;
        } else {
            // An estimate still in the temporary folder gets number and title without a version,
            // and goes straight to the save dialog.
            proposal = startup::ProperCase((number + QLatin1Char(' ') + title).trimmed());
        }
        proposal = CleanProposedName(proposal);
    }

    if (offerChoice && !proposal.isEmpty() &&
        !files.Database().contains(QLatin1String("virazevutempfile"), Qt::CaseInsensitive)) {
        const QString folder = startup::GetFolderPart(files.UserFile());
        const QString reply = RecordAsChoice()(proposal, folder);
        if (reply == QLatin1String("RECORDAS")) {
            // The parts are joined without a separator, so `folder` has to end in one. If the user
            // declines to overwrite an existing file, `chosen` stays empty.
            const QString target = folder + proposal + (archive ? QStringLiteral(".dvz") : QStringLiteral(".DEV"));
            if (!QFileInfo::exists(target) || ui::MsgBox(Text(4121) + QLatin1Char(' ') + proposal + QLatin1Char(' ') +
                                                             Text(2716) + QStringLiteral("\n\n") + Text(2097),
                                                         ui::vbYesNo | ui::vbQuestion, Text(5771)) == ui::vbYes)
                chosen = target;
            return;
        }
        // Only "ANOTHERNAME" goes on to the save dialog; any other reply is a cancel.
        if (reply != QLatin1String("ANOTHERNAME"))
            return;
    }
    request.fileName = proposal;
    chosen = ui::GetSaveFileName(request);
}

} // namespace estimatefile
