// The window's choices kept in the view settings file: the two transfer
// check boxes, the keep mode of a virtual base and the description language
// of an extended base.
#include "articles/ListArtMatrix.h"

#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "startup/Globals.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

namespace articles {

using startup::Text;

namespace {

// Captions of the keep modes of a virtual base, by mode 0 to 7.
constexpr std::array<int, VirtualKeepModeCount> VirtualKeepModeTexts = {6371, 6270, 5527, 6283, 4359, 6282, 5528, 6284};

// Columns 88 to 92 carry the five description languages, numbered 1 to 5: column 90 is language 3.
constexpr int FirstLanguageColumn = 88;
constexpr int LastLanguageColumn = 92;

QCheckBox* MakeTransferCheckBox(QWidget* parent, const char* name, int caption)
{
    auto* box = new QCheckBox(Text(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    QFont font = box->font();
    font.setBold(true);
    box->setFont(font);
    return box;
}

} // namespace

// The items are added in the order of the modes, so the index of Combo2 is the keep mode itself.
// Combo2 and Command3 stay hidden until ApplyBaseKindToChoices finds a virtual base.
void ListArtMatrix::BuildChoiceControls(QWidget* parent)
{
    SSCheck3 = MakeTransferCheckBox(parent, "SSCheck3", 3226);
    SSCheck1 = MakeTransferCheckBox(parent, "SSCheck1", 3531);
    Combo2 = new QComboBox(parent);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    for (int caption : VirtualKeepModeTexts)
        Combo2->addItem(Text(caption));
    Combo2->setCurrentIndex(0);
    Command3 = new QPushButton(Text(6619), parent);
    Command3->setObjectName(QStringLiteral("Command3"));
    Combo2->hide();
    Command3->hide();
    connect(Command3, &QPushButton::clicked, this, &ListArtMatrix::Command3_Click);
}

bool ListArtMatrix::TransferCheckBoxesOffered() const
{
    return !base_.kind.priceBook && !base_.kind.virtualBase;
}

// Takes the stored choices without looking at the kind of the base. ApplyBaseKindToChoices has to
// follow, since it withdraws those that the kind does not allow.
void ListArtMatrix::ApplyChoiceSettings(const ViewSettings& settings)
{
    // A stored mode outside 0 to 7 is ignored and the combo keeps its current entry.
    if (settings.virtualMode >= 0 && settings.virtualMode < VirtualKeepModeCount)
        Combo2->setCurrentIndex(settings.virtualMode);
    SSCheck3->setChecked(settings.withDocuments);
    SSCheck1->setChecked(settings.withWorkbooks);
    DescriptionLanguage = settings.language;
}

// After the base is open: what its kind allows of the stored choices.
void ListArtMatrix::ApplyBaseKindToChoices()
{
    if (!TransferCheckBoxesOffered()) {
        DescriptionLanguage = 0;
        SetTransferCheckBoxes(false, false);
    }
    // BuildLanguageList also checks the stored language against the names of this base and falls
    // back to 0 when that language has no name.
    if (!base_.kind.extended)
        DescriptionLanguage = 0;
    else
        BuildLanguageList();
    Combo2->setVisible(base_.kind.virtualBase);
    Command3->setVisible(base_.kind.virtualBase);
}

// Shows or hides and enables or disables both boxes; a price book or a
// virtual base also clears them.
void ListArtMatrix::SetTransferCheckBoxes(bool shown, bool enabled)
{
    // For a base that offers the boxes, hiding them keeps their checked state, so the choice is
    // still there when browse mode shows them again.
    for (QCheckBox* box : {SSCheck3, SSCheck1}) {
        box->setVisible(shown);
        box->setEnabled(enabled);
        if (!TransferCheckBoxesOffered())
            box->setChecked(false);
    }
}

void ListArtMatrix::ShowChoicesForMode()
{
    toolbar::Tool* lang = SSActiveToolBars1->tool(QStringLiteral("ID_Lang"));
    const bool offered = TransferCheckBoxesOffered();
    if (SharedModeEdit == BrowseMode) {
        const bool languages = base_.kind.extended && BuildLanguageList();
        lang->setVisible(languages);
        lang->setEnabled(languages);
        SetTransferCheckBoxes(offered, offered);
    } else {
        // The list is rebuilt although its tool is hidden in edit mode, because the rebuild also
        // corrects DescriptionLanguage and may set articlesByReference.
        if (SharedModeEdit == EditMode && base_.kind.extended)
            BuildLanguageList();
        lang->setVisible(false);
        lang->setEnabled(false);
        SetTransferCheckBoxes(false, false);
    }
}

// Refills the language tool from the column names and returns true when at least one language has
// a name of its own. As a side effect DescriptionLanguage ends as a listed language or 0.
bool ListArtMatrix::BuildLanguageList()
{
    if (!base_.kind.extended)
        return false;
    toolbar::Tool* lang = SSActiveToolBars1->tool(QStringLiteral("ID_Lang"));
    // Changing the list can raise the combo's change event; the flag makes
    // SSActiveToolBars1_ComboChange ignore it. The former value is put back at the end, so a
    // caller that had already set it stays guarded.
    const bool avoiding = std::exchange(AvoidRecursivity, true);
    lang->clearItems();
    lang->addItem(Text(7796));
    int selected = 0;
    for (int col = FirstLanguageColumn; col <= LastLanguageColumn; ++col) {
        QString heading = base_.extended.names[std::size_t(col)];
        while (heading.endsWith(QLatin1Char('\n')))
            heading.chop(1);
        // Blank and default names are left out, so an entry's place in the list is not its
        // language number. If only column 90 is named, as "Deutsch", the list holds "03 - Deutsch"
        // at index 1.
        if (heading.trimmed().isEmpty() || heading.startsWith(QLatin1String("Text Field")) ||
            heading.startsWith(QLatin1String("Language")))
            continue;
        const int language = col - FirstLanguageColumn + 1;
        lang->addItem(QStringLiteral("%1 - %2").arg(language, 2, 10, QLatin1Char('0')).arg(heading));
        if (language == DescriptionLanguage)
            selected = lang->itemCount() - 1;
    }
    // The first entry is the general one, so a named language exists only from two entries on.
    const bool named = lang->itemCount() > 1;
    if (named)
        base_.articlesByReference = true;
    lang->setListIndex(selected);
    // The number is read back from the two digits that open the entry: "03 - Deutsch" gives 3.
    DescriptionLanguage = selected == 0 ? 0 : lang->item(selected).left(2).toInt();
    AvoidRecursivity = avoiding;
    return named;
}

void ListArtMatrix::SSActiveToolBars1_ComboChange(const QString& id)
{
    if (AvoidRecursivity || id != QLatin1String("ID_Lang"))
        return;
    const toolbar::Tool* lang = SSActiveToolBars1->tool(id);
    const int index = lang->listIndex();
    // No selection (-1) and the general entry (0) both mean language 0.
    DescriptionLanguage = index <= 0 ? 0 : lang->item(index).left(2).toInt();
    SizeColumns();
}

void ListArtMatrix::Command3_Click()
{
    // The timer is stopped while the mode changes and set up again afterwards. The modulo leads
    // from mode 7 back to 0.
    Timer10->stop();
    Combo2->setCurrentIndex((Combo2->currentIndex() + 1) % VirtualKeepModeCount);
    ReinitTimer10();
}

void ListArtMatrix::EnableChoices(bool enable)
{
    // Only the enabled state changes for a base that offers the boxes. For a price book or a
    // virtual base they are hidden and cleared even when enable is true.
    if (TransferCheckBoxesOffered()) {
        SSCheck3->setEnabled(enable);
        SSCheck1->setEnabled(enable);
    } else {
        SetTransferCheckBoxes(false, false);
    }
    Combo2->setEnabled(base_.kind.virtualBase && enable);
    Command3->setEnabled(base_.kind.virtualBase && enable);
}

} // namespace articles
