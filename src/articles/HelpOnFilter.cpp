/*
 * Builds the dialog that explains the filter wildcards, one grid row per entry of a constant
 * table, with two buttons below. Closing rejects the dialog. The erase button only records the
 * wish and accepts, so the caller has to read trashRequested() afterwards and erase the history
 * itself.
 */
#include "articles/HelpOnFilter.h"

#include "platform/ui/Twips.h"
#include "startup/Globals.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace articles {

using startup::Text;

namespace {

// The wildcards from the top row down: the symbol (a text number when 0 < symbol) and its explanation.
struct WildcardRow {
    const char* symbol;
    int symbolText;
    int explanation;
};
// A row with a symbolText of 0 shows its literal symbol; the last row shows text 539 instead, so
// its empty symbol is never displayed.
constexpr WildcardRow WildcardRows[] = {
    {"*", 0, 6358},     {"?", 0, 6360},      {"#", 0, 6362},  {"[5-8]", 0, 6361},
    {"[K-S]", 0, 6357}, {"[!K-S]", 0, 6359}, {"", 539, 4324},
};

} // namespace

HelpOnFilter::HelpOnFilter(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("HelpOnFilter"));
    setWindowTitle(Text(919));
    auto* frame = new QGroupBox(Text(2921), this);
    auto* grid = new QGridLayout(frame);
    int row = 0;
    for (const WildcardRow& r : WildcardRows) {
        auto* symbol = new QLabel(r.symbolText ? Text(r.symbolText) : QString::fromLatin1(r.symbol), frame);
        QFont bold = symbol->font();
        bold.setBold(true);
        // Only the first symbol, the "*", is enlarged by half.
        if (row == 0)
            bold.setPointSizeF(bold.pointSizeF() * 1.5);
        symbol->setFont(bold);
        auto* explanation = new QLabel(Text(r.explanation), frame);
        explanation->setWordWrap(true);
        grid->addWidget(symbol, row, 0);
        grid->addWidget(explanation, row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    Command2 = new QPushButton(Text(373), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command1 = new QPushButton(Text(244), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(Command2);
    layout->addWidget(Command1);
    setMinimumWidth(ui::TwipsToPixelsX(5670));
    connect(Command1, &QPushButton::clicked, this, &QDialog::reject);
    connect(Command2, &QPushButton::clicked, this, [this] {
        // The flag is set before accept(), because accepting ends the dialog and the caller may
        // read the flag at once.
        trash_ = true;
        accept();
    });
}

} // namespace articles
