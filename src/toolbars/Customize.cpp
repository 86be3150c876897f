/*
 * Lets the user change the display options of the main toolbar, reset its layout, or go on to the
 * personalized menus dialog. The toolbar model holds the settings: a click writes to it at once,
 * and DisplayForm reads the check boxes back from it. Closing the dialog passes through done,
 * which saves the options, so there is no cancel that restores the former ones. RunCustomization
 * is the entry point: it checks the password, runs the dialogs one after the other and then
 * reloads the toolbars and menus. The model may be null, and the handlers then skip the parts that
 * need it.
 */
#include "toolbars/Customize.h"

#include "platform/ui/Ui.h"
#include "startup/ApplicationPassword.h"
#include "startup/Globals.h"
#include "startup/PasswordHash.h"
#include "toolbars/PersoMenu.h"
#include "toolbars/ToolbarConfiguration.h"
#include "toolbars/UserInterfaceSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace toolbars {

namespace {

// Items of the animation list, by the control's animation style.
constexpr int AnimationTexts[] = {480, 962, 2056, 2197, 2718, 1948};
// At most this many layout files are deleted per reset.
constexpr int LayoutFilesDeleted = 11;
// Written to the settings folder when a reset could not delete one of the saved layouts.
constexpr char LayoutFileMarker[] = "MustKillATB.INF";

// Deletes the saved layouts of the settings folder; false when one could not be deleted.
bool DeleteSavedLayouts()
{
    const QDir folder(startup::G().UserSettingsFolder);
    // Sorted by name without regard to case, so the files that fall within the limit are
    // predictable. Hidden files are included.
    const QStringList files =
        folder.entryList({QStringLiteral("*.atb")}, QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    bool deleted = true;
    // The removal stands before `&& deleted` so that one failure does not keep the remaining files
    // from being tried. Files beyond the limit are left without making the result false.
    for (const QString& file : files.mid(0, LayoutFilesDeleted))
        deleted = QFile::remove(folder.filePath(file)) && deleted;
    return deleted;
}

void WriteLayoutFileMarker()
{
    // The name is appended directly, so UserSettingsFolder must end with a separator. QSaveFile
    // puts the marker in place only on commit; if opening or writing fails, nothing is reported
    // and no partial file remains.
    QSaveFile marker(startup::G().UserSettingsFolder + QLatin1String(LayoutFileMarker));
    if (marker.open(QIODevice::WriteOnly) && marker.write("Kill ATB Flag\r\n") > 0)
        marker.commit();
}

} // namespace

Customize::Customize(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    SSFrame1 = new QGroupBox(this);
    SSCommand2 = new QPushButton(SSFrame1);
    SSCommand3 = new QPushButton(SSFrame1);
    SSCheck1 = new QCheckBox(SSFrame1);
    SSCheck2 = new QCheckBox(SSFrame1);
    // These two boxes stay hidden and outside the layout, though DisplayForm still sets their
    // state.
    SSCheck1->setVisible(false);
    SSCheck2->setVisible(false);
    auto* layoutCommands = new QHBoxLayout(SSFrame1);
    layoutCommands->addWidget(SSCommand3);
    layoutCommands->addWidget(SSCommand2);

    SSFrame2 = new QGroupBox(this);
    SSCheck3 = new QCheckBox(SSFrame2);
    SSCheck4 = new QCheckBox(SSFrame2);
    SSCheck5 = new QCheckBox(SSFrame2);
    Label1 = new QLabel(SSFrame2);
    Combo1 = new QComboBox(SSFrame2);
    auto* display = new QVBoxLayout(SSFrame2);
    display->addWidget(SSCheck3);
    display->addWidget(SSCheck4);
    display->addWidget(SSCheck5);
    auto* animation = new QHBoxLayout;
    animation->addWidget(Label1);
    animation->addWidget(Combo1, 1);
    display->addLayout(animation);

    SSCommand1 = new QPushButton(this);
    auto* close = new QHBoxLayout;
    close->addStretch();
    close->addWidget(SSCommand1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SSFrame1);
    layout->addWidget(SSFrame2);
    layout->addLayout(close);

    // The signals `clicked` and, for the list, `activated` come from the user's actions only.
    // DisplayForm can therefore set the controls without calling these handlers again, which
    // `toggled` or `currentIndexChanged` would do.
    connect(SSCheck3, &QCheckBox::clicked, this, &Customize::SSCheck3_Click);
    connect(SSCheck4, &QCheckBox::clicked, this, &Customize::SSCheck4_Click);
    connect(SSCheck5, &QCheckBox::clicked, this, &Customize::SSCheck5_Click);
    connect(Combo1, &QComboBox::activated, this, &Customize::Combo1_Click);
    connect(SSCommand1, &QPushButton::clicked, this, &Customize::SSCommand1_Click);
    connect(SSCommand2, &QPushButton::clicked, this, &Customize::SSCommand2_Click);
    connect(SSCommand3, &QPushButton::clicked, this, &Customize::SSCommand3_Click);
    // Comes last because it fills and sets the controls created above.
    Form_Load();
}

void Customize::SetCustomizeCaptions()
{
    setWindowTitle(startup::Text(5300));
    SSFrame1->setTitle(startup::Text(4637));
    SSCommand2->setText(startup::Text(392));
    SSCommand3->setText(startup::Text(355));
    SSCheck1->setText(startup::Text(895));
    SSCheck2->setText(startup::Text(907));
    SSFrame2->setTitle(startup::Text(1194));
    SSCheck3->setText(startup::Text(265));
    SSCheck4->setText(startup::Text(906));
    SSCheck5->setText(startup::Text(124));
    Label1->setText(startup::Text(800));
    SSCommand1->setText(startup::Text(244));
}

void Customize::Form_Load()
{
    SetCustomizeCaptions();
    // The position in the list is the animation number given to the model, so the order of
    // AnimationTexts matters. The items must be in place before DisplayForm, which compares the
    // model's number with their count.
    for (const int text : AnimationTexts)
        Combo1->addItem(startup::Text(text));
    DisplayForm();
}

// Copies the model's settings into the controls. Without a model the controls keep the state they
// have.
void Customize::DisplayForm()
{
    const toolbar::ToolBarModel* model = MainToolBarModel();
    if (!model)
        return;
    // 0 clears the first box and disables the second, 1 checks both, and 2 checks only the first;
    // another value leaves both as they are.
    switch (model->personalizedMenus()) {
    case 0:
        SSCheck1->setChecked(false);
        SSCheck2->setEnabled(false);
        break;
    case 1:
        SSCheck1->setChecked(true);
        SSCheck2->setEnabled(true);
        SSCheck2->setChecked(true);
        break;
    case 2:
        SSCheck1->setChecked(true);
        SSCheck2->setEnabled(true);
        SSCheck2->setChecked(false);
        break;
    default: break;
    }
    SSCheck3->setChecked(model->largeIcons());
    SSCheck4->setChecked(model->showToolTips());
    // Shortcut keys only in tooltips that are shown; the control keeps its setting.
    SSCheck5->setEnabled(SSCheck4->isChecked());
    SSCheck5->setChecked(SSCheck4->isChecked() && model->showShortcutsInToolTips());
    // With the six items of the list, animation 5 selects the last one, while 6 or more selects
    // none instead of a wrong entry.
    Combo1->setCurrentIndex(model->menuAnimation() < Combo1->count() ? model->menuAnimation() : -1);
}

void Customize::SSCheck3_Click(bool value)
{
    if (toolbar::ToolBarModel* model = MainToolBarModel())
        model->setLargeIcons(value);
    DisplayForm();
}

void Customize::SSCheck4_Click(bool value)
{
    if (toolbar::ToolBarModel* model = MainToolBarModel())
        model->setShowToolTips(value);
    // Needed because SSCheck5 depends on this setting: switching tooltips off clears and disables
    // it, and switching them on again brings back the value the model has kept.
    DisplayForm();
}

void Customize::SSCheck5_Click(bool value)
{
    if (toolbar::ToolBarModel* model = MainToolBarModel())
        model->setShowShortcutsInToolTips(value);
    DisplayForm();
}

void Customize::Combo1_Click(int index)
{
    // An index of -1 means no item and is not passed on. No other control depends on the
    // animation, so the form is not redisplayed.
    if (toolbar::ToolBarModel* model = MainToolBarModel(); model && index >= 0)
        model->setMenuAnimation(index);
}

void Customize::SSCommand1_Click()
{
    // QDialog::reject calls the virtual done, so this button saves the options too, as do Escape
    // and the title bar's close button.
    reject();
}

// Resets the toolbar: the model's layout, the recorded hidden tools and the saved layout files,
// then the tools themselves. Without a model the settings and files are still cleared and the
// menus still refreshed.
void Customize::SSCommand2_Click()
{
    toolbar::ToolBarModel* model = MainToolBarModel();
    if (model)
        model->resetLayout();
    RemoveHiddenToolsFromSettings();
    // The result is kept until the end, so a file that cannot be deleted does not stop the rest of
    // the reset.
    const bool layoutsDeleted = DeleteSavedLayouts();
    if (model) {
        // Drawing is off while the tools change one by one and must be switched on again
        // afterwards. ShowRightMenus follows the loop so that making every tool visible cannot
        // undo what it sets.
        model->setRedraw(false);
        for (toolbar::Tool* tool : model->tools()) {
            tool->setTagVariant(0);
            tool->setVisible(true);
        }
        ShowRightMenus();
        model->setRedraw(true);
    }
    RefreshHiddenItemsAndRecentFiles();
    RebuildWindowListMenu();
    UpdateMenusForCurrentView(0);
    if (!layoutsDeleted)
        WriteLayoutFileMarker();
    reject();
}

void Customize::SSCommand3_Click()
{
    // Only records the request: RunCustomization opens the PersoMenu dialog once this one has
    // closed.
    PersonalizedMenusAsked = true;
    reject();
}

// The common end of every way of closing, whatever the result code. After a reset it therefore
// saves the options as the reset model holds them.
void Customize::done(int result)
{
    if (const toolbar::ToolBarModel* model = MainToolBarModel())
        WriteToolbarOptions(*model);
    QDialog::done(result);
}

// `runModal` must return only when the dialog has closed, since PersonalizedMenusAsked is read
// straight after it. Without the password nothing is opened or reloaded.
void RunCustomization(QWidget* owner, const std::function<void(QDialog&)>& runModal)
{
    if (!startup::ApplicationPasswordGiven())
        return;
    bool personalizedMenus = false;
    {
        Customize dialog(owner);
        runModal(dialog);
        // Copied out because the dialog is destroyed at the end of this block, before the second
        // one is created.
        personalizedMenus = dialog.PersonalizedMenusAsked;
    }
    if (personalizedMenus) {
        PersoMenu dialog(owner);
        runModal(dialog);
    }
    // Done after every run, even when the user changed nothing. The toolbars are loaded first so
    // that the two menu updates work on the loaded state.
    LoadPersonalizedToolBars();
    ShowRightMenus();
    UpdateMenusForCurrentView(0);
}

} // namespace toolbars
