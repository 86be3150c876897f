/*
 * Builds a narrow panel of captions and bold values, and refreshes it from inside a caller's long
 * loop. ShowKeys fills the texts, fits the height and lets the panel paint before the loop goes
 * on. Closing is refused until CloseByCode sets a flag that both closeEvent and reject consult.
 */
#include "transfer/ShowRecord.h"

#include "startup/Globals.h"
#include "startup/WindowSlots.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>

namespace transfer {

using startup::Text;

namespace {

QLabel* ShowRecordValueLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setForegroundRole(QPalette::Highlight);
    return label;
}

// The width is fixed, so long texts wrap and only the height follows them.
constexpr int PanelWidth = 300;

// A path that wraps after its separators, as a long folder does not fit on one line.
QString WrappableAtSeparators(const QString& path)
{
    QString wrappable = path;
    // A zero-width space after each separator allows a line break there without a visible
    // character.
    for (const QChar separator : {QLatin1Char('/'), QLatin1Char('\\')})
        wrappable.replace(separator, QString(separator) + QChar(0x200B));
    return wrappable;
}

} // namespace

QString EstimateUserColumnName()
{
    constexpr std::size_t userFieldColumn = 21;
    const startup::Globals& g = startup::G();
    const auto& defs = g.Estimates.ViewColumnDefs;
    // Without a valid current estimate the name is empty, and the caption in the panel shrinks to
    // " :".
    if (g.CurrentQuotationID < 0 || std::size_t(g.CurrentQuotationID) >= defs.size())
        return QString();
    return defs[std::size_t(g.CurrentQuotationID)][userFieldColumn].ShownFieldName;
}

ShowRecord::ShowRecord(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("ShowRecord"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* grid = new QGridLayout(this);
    Label1 = new QLabel(this);
    grid->addWidget(Label1, 0, 0, 1, 2);
    Label12 = new QLabel(Text(4889), this);
    Label13 = ShowRecordValueLabel(this);
    grid->addWidget(Label12, 1, 0);
    grid->addWidget(Label13, 1, 1);
    // The estimate names its user-defined column itself.
    const QString userColumn = EstimateUserColumnName().left(10).trimmed() + QStringLiteral(" :");
    // The order must match that of the keys passed to ShowKeys, since caption and value are paired
    // by index in rows 2 to 6.
    const QString captions[] = {Text(2079), Text(5723), Text(2769), Text(2757), userColumn};
    for (std::size_t i = 0; i < Values.size(); ++i) {
        grid->addWidget(new QLabel(captions[i], this), int(i) + 2, 0);
        Values[i] = ShowRecordValueLabel(this);
        grid->addWidget(Values[i], int(i) + 2, 1);
    }
    Label16 = ShowRecordValueLabel(this);
    Label17 = ShowRecordValueLabel(this);
    Label18 = ShowRecordValueLabel(this);
    Label16->setWordWrap(true);
    Label17->setWordWrap(true);
    Label18->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The first further text takes two lines, the status under its caption beside the second.
    grid->addWidget(new QLabel(Text(2839), this), 7, 0, Qt::AlignTop);
    grid->addWidget(Label16, 7, 1, 2, 1, Qt::AlignTop);
    grid->addWidget(Label18, 8, 0);
    grid->addWidget(new QLabel(Text(1522), this), 9, 0, Qt::AlignTop);
    grid->addWidget(Label17, 9, 1);
    // The captions take what they need, the values the rest.
    grid->setColumnStretch(1, 1);
    setFixedWidth(PanelWidth);
}

void ShowRecord::ShowKeys(const std::array<QString, 5>& keys, const QString& first, const QString& second)
{
    for (std::size_t i = 0; i < Values.size(); ++i)
        Values[i]->setText(keys[i]);
    // The line number does not carry over from the previous record; a caller that shows one sets
    // it again.
    Label13->clear();
    Label16->setText(first);
    Label17->setText(WrappableAtSeparators(second));
    // As high as the wrapped texts need.
    adjustSize();
    // The caller's loop does not return to the event loop, so pending events are handled here to
    // get the panel painted. Other events run too, so slots may be entered during this call.
    QCoreApplication::processEvents();
}

void ShowRecord::CloseByCode()
{
    closingByCode_ = true;
    close();
}

void ShowRecord::closeEvent(QCloseEvent* event)
{
    // A close event is accepted unless ignored, so with the flag set the panel closes without
    // further work.
    if (!closingByCode_)
        event->ignore();
}

void ShowRecord::reject()
{
    // Escape reaches a dialog through reject and not through closeEvent, so it needs the same
    // guard.
    if (closingByCode_)
        QDialog::reject();
}

} // namespace transfer
