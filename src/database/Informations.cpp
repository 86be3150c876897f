/*
 * Builds a modal dialog that shows the first record of a base's Header table beside fixed labels.
 * The constructor makes the widgets and calls Form_Load, which writes the labels and starts a 100
 * ms single-shot timer; the timer then runs ShowBaseInformation, which opens the base and fills
 * column 2. The row numbers used there must agree with those in Labels, since nothing else ties a
 * value to its label.
 */
#include "database/Informations.h"

#include "database/DirectoryFiles.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace database {

namespace {

using startup::Text;

// Rows of the labels and their texts.
constexpr std::pair<int, int> Labels[] = {{1, 4977}, {2, 6445}, {3, 5958},  {5, 4898},  {6, 1335},
                                          {7, 5498}, {9, 1924}, {10, 1922}, {12, 4993}, {13, 868},
                                          {14, 6259}, {15, 6257}, {17, 1658}};

} // namespace

Informations::Informations(const QString& fileName, QWidget* parent) : QDialog(parent), fileName_(fileName)
{
    setModal(true);
    F1Book1 = new sheet::SheetView(this);
    Command1 = new QPushButton(this);
    Command1->setDefault(true);
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(100);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(F1Book1, 1);
    layout->addWidget(Command1);
    resize(560, 420);
    connect(Timer1, &QTimer::timeout, this, &Informations::Timer1_Timer);
    connect(Command1, &QPushButton::clicked, this, &Informations::Command1_Click);
    Form_Load();
}

void Informations::Form_Load()
{
    setWindowTitle(Text(3575));
    Command1->setText(Text(340));
    sheet::Sheet& sheet = F1Book1->sheet();
    for (const auto& [row, text] : Labels)
        sheet.setText(row, 1, Text(text));
    sheet.setColWidth(1, 1, 2400);
    sheet.setProtected(true);
    CenterOnScreen(*this);
    // Reading waits for the event loop, so a rejection for a bad name happens in the running
    // dialog and not in the constructor, where reject() could not end a later exec().
    Timer1->start();
}

void Informations::ShowBaseInformation()
{
    Timer1->stop();
    const QString name = fileName_.trimmed();
    const std::optional<QString> path = PathInDirectory(DirectoryPath(startup::G().CurrentDatabaseDirectory), name);
    if (name.isEmpty() || !path) {
        ui::Beep();
        reject();
        return;
    }
    sheet::Sheet& sheet = F1Book1->sheet();
    const auto text = [](const dao::Recordset& header, const char* field) {
        return header(field).Value().toString().trimmed();
    };
    dao::Database database;
    dao::Recordset header;
    // One guard covers the opening and the reads: the first error skips the rest, and rows already
    // written keep their values. Both objects are declared outside it so that they can still be
    // closed afterwards.
    const int error = dao::ErrorNumberOf([&] {
        database = startup::G().TheWorkspace.OpenDatabase(*path, false, true);
        header = database.OpenRecordset(QStringLiteral("Header"), dao::dbOpenTable);
        header.MoveFirst();
        sheet.setText(1, 2, text(header, "DatabaseName"));
        const QString type = header("DatabaseType").Value().toString();
        // The test is case-sensitive and the first match wins; a type with neither phrase leaves
        // the cell empty.
        sheet.setText(2, 2, type.contains(u"CODE REMISE")     ? Text(7277)
                            : type.contains(u"DISCOUNT CODE") ? Text(7289)
                                                              : QString());
        sheet.setText(3, 2, text(header, "Origin"));
        sheet.setText(5, 2, text(header, "NumTarif"));
        sheet.setText(6, 2, text(header, "NumCatalogue"));
        sheet.setNumber(7, 2, header("ExpiryDate").Value().toDouble());
        sheet.setNumber(9, 2, header("DataDate").Value().toDouble());
        sheet.setNumber(10, 2, header("TransferDate").Value().toDouble());
        sheet.setText(12, 2, text(header, "SupplierName") + QStringLiteral(" - [") + text(header, "SupplierCode") +
                                 QLatin1Char(']'));
        sheet.setText(13, 2, text(header, "Adresse"));
        sheet.setText(14, 2, text(header, "Telephone"));
        sheet.setText(15, 2, text(header, "Fax"));
        sheet.setText(17, 2, text(header, "Comment"));
    });
    if (error != 0) {
        // These texts replace whatever was read into the same rows before the failure; row 8 has
        // no label and is used only here.
        sheet.setText(6, 2, Text(1403));
        sheet.setText(7, 2, Text(1669));
        sheet.setText(8, 2, Text(6149));
        sheet.setText(10, 2, Text(3201));
    }
    // Each close has its own guard, so an error from closing the header does not keep the database
    // from being closed.
    dao::ErrorNumberOf([&] { header.Close(); });
    dao::ErrorNumberOf([&] { database.Close(); });
    sheet.setColWidth(2, 2, 6000);
    sheet.autoFitRows(1, 17);
}

void Informations::Command1_Click()
{
    accept();
}

} // namespace database
