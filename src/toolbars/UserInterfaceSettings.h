// TRV.INI, the user's interface settings: the recent files, the tools the
// user has hidden, the toolbar options of the customise dialog, the default
// fonts of the estimate window and the labels of new tasks.
#pragma once

#include "platform/toolbar/ToolBarModel.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace toolbars {

inline constexpr char RecentFilesSection[] = "Virazevu";
inline constexpr char HiddenToolsSection[] = "NoVisibleMenu";
inline constexpr char HiddenToolKey[] = "NoVisibleItem";
inline constexpr char ToolbarOptionsSection[] = "PersonalizedMenu";
inline constexpr int RecentFileCount = 4;

// UserSettingsFolder + "TRV.INI"; an existing file whose name differs only in
// letter case is taken instead.
QString UserInterfaceSettingsPath();

// One value of the file, at most 254 characters; empty when absent.
QString ReadUserInterfaceValue(const QString& section, const QString& key);
// False when the file could not be written; it is then left as it was.
bool WriteUserInterfaceValue(const QString& section, const QString& key, const QString& value);

// RecentFile1 (the most recent) to RecentFile4; empty entries stay in place.
QStringList ReadRecentFiles();

// The hidden tools: NoVisibleItem1, 2, ... up to the first empty value.
QStringList ReadHiddenToolsList();
// Writes the whole list and an empty key after it as the end mark.
void WriteHiddenToolsList(const QStringList& toolIds);

// A Boolean text as the program converts it: "True"/"False" in any case or a
// number (0 False); nothing for any other text.
std::optional<bool> ParseBooleanText(const QString& text);

// Section PersonalizedMenu: each option that the file holds in a form that converts.
struct ToolbarOptions {
    std::optional<bool> largeIcons;
    std::optional<bool> showToolTips;
    std::optional<bool> showShortcutsInToolTips;
    std::optional<int> menuAnimations;
};
ToolbarOptions ReadToolbarOptions();
// Writes the five keys from the control's present options.
void WriteToolbarOptions(const toolbar::ToolBarModel& model);

// Default font of font slot 0..7 of the estimate window (section Police).
struct DefaultFont {
    QString name;
    int size = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int alignment = 0;
    qint32 color = 0;
};
DefaultFont ReadDefaultFont(int slot);

// Texts of a new task and a new sub-task (section NewTask): "A" and ".1" when absent.
struct NewTaskLabels {
    QString task;
    QString subTask;
};
NewTaskLabels ReadNewTaskLabels();

// Drops section NoVisibleMenu and every NoVisibleItem line from TRV.INI, keeping
// every other line, after copying the file to Temp.Ini beside it. False when
// there is no TRV.INI or it could not be rewritten (the file is then unchanged).
bool RemoveHiddenToolsFromSettings();

} // namespace toolbars
