/*
 * Asks for the name, month and year of an article base and joins them into one file name. The
 * startup global DialogReply carries the name in and out: Form_Load takes it apart during
 * construction and OKButton_Click writes it anew, so a caller must fill it before the dialog is
 * built. InstallWebBaseNaming puts a function that runs the dialog into the database globals.
 */
#include "mainwindow/NameAWebBase.h"

#include "database/DirectoryFiles.h"
#include "database/Globals.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <array>

namespace mainwindow {

using startup::Text;

namespace {

// Calendar order matters: the position plus one is the month number written into the file name.
constexpr std::array<int, 12> MonthTexts{3649, 2834, 4597, 1203, 4551, 3659, 3657, 996, 5953, 5103, 5082, 1972};
constexpr int FirstYear = 2000;
constexpr int LastYear = 2050;
constexpr int NameLength = 35;

} // namespace

NameAWebBase::NameAWebBase(QWidget* parent) : QDialog(parent)
{
    setModal(true);
    Label1 = new QLabel(this);
    Label2 = new QLabel(this);
    Text1 = new QLineEdit(this);
    Text1->setMaxLength(NameLength);
    Combo1 = new QComboBox(this);
    Combo2 = new QComboBox(this);
    OKButton = new QPushButton(this);
    CancelButton = new QPushButton(this);
    auto* layout = new QGridLayout(this);
    layout->addWidget(Label1, 0, 0);
    layout->addWidget(Text1, 0, 1, 1, 2);
    layout->addWidget(Label2, 1, 0);
    layout->addWidget(Combo1, 1, 1);
    layout->addWidget(Combo2, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons, 2, 0, 1, 3);
    connect(OKButton, &QPushButton::clicked, this, &NameAWebBase::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    Form_Load();
}

void NameAWebBase::Form_Load()
{
    setWindowTitle(Text(7268));
    Label1->setText(Text(4966));
    Label2->setText(Text(1920));
    OKButton->setText(Text(340));
    OKButton->setDefault(true);
    CancelButton->setText(Text(115));
    for (const int month : MonthTexts)
        Combo1->addItem(Text(month));
    for (int year = FirstYear; year <= LastYear; ++year)
        Combo2->addItem(QString::number(year));
    // "Name [MMYY].ext": the name before the bracket, the month and year between them.
    const QString name = startup::G().DialogReply;
    const qsizetype open = name.indexOf(QLatin1Char('['));
    if (open < 0) {
        Text1->setText(name);
    } else {
        Text1->setText(name.left(open).trimmed());
        // The "]." must stand five places after "[". In "Base [0324].TRB" these are 10 and 5, so
        // "03" selects month index 2 and "24" goes through DatedYear. Otherwise both lists keep
        // their first entries.
        if (name.indexOf(QStringLiteral("].")) == open + 5) {
            const int month = name.mid(open + 1, 2).toInt();
            if (month >= 1 && month <= 12)
                Combo1->setCurrentIndex(month - 1);
            const int year = Combo2->findText(QString::number(database::DatedYear(name.mid(open + 3, 2).toInt())));
            // findText gives -1 for a year outside the list.
            if (year >= 0)
                Combo2->setCurrentIndex(year);
        }
    }
    database::CenterOnScreen(*this);
}

void NameAWebBase::OKButton_Click()
{
    const QString name = Text1->text().trimmed();
    if (name.isEmpty()) {
        ui::Beep();
        Text1->setFocus();
        return;
    }
    startup::Globals& g = startup::G();
    // Index 2 becomes "03"; with 2024 chosen the name ends in " [0324].TRB", which Form_Load can
    // read back.
    const QString month = QStringLiteral("%1").arg(Combo1->currentIndex() + 1, 2, 10, QLatin1Char('0'));
    g.DialogReply = name + QStringLiteral(" [") + month + Combo2->currentText().right(2) + QStringLiteral("].TRB");
    g.DialogParam1 = Combo1->currentText() + QLatin1Char(' ') + Combo2->currentText();
    accept();
}

void InstallWebBaseNaming(QWidget* owner)
{
    // The QPointer turns null when the owner is destroyed, so a later call makes a dialog without
    // a parent instead of using a dead pointer.
    database::G().NameAWebBase = [owner = QPointer<QWidget>(owner)] {
        NameAWebBase dialog(owner.data());
        database::RunModal(dialog);
    };
}

} // namespace mainwindow
