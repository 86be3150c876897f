/*
 * Builds toolbar sub-menus and commands out of the TRV-*.INI files of the Windows folder and
 * records the data of each configurator command in database::G().SupplierConfigs.
 * AddConfigurationTools first takes out the tools of all possible numbers and empties the entries,
 * then feeds one file after the other to a maker that lives for that single run. The maker holds
 * the counters and the captions already used, and a command can be made only once its sub-menu
 * exists. An entry sits at its file's position in name order, while tool numbers follow creation,
 * so the two can differ.
 */
#include "attachments/ConfigurationTools.h"

#include "attachments/SupplierConfigurations.h"
#include "database/Globals.h"
#include "platform/toolbar/ToolBarModel.h"
#include "startup/Globals.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QSet>

#include <algorithm>

namespace attachments {

namespace {

constexpr int UpdateCommandText = 4655;
// Stands between the two captions of a command's key, so that AB with C and A with BC give
// different keys.
const QString ChildKeySeparator = QStringLiteral("\\\\\\");

// Pads to two digits: prefix ID_ConfigMenu and number 7 give ID_ConfigMenu07. Making and removing
// tools both rely on this form.
QString NumberedToolId(const char* prefix, int number)
{
    return QString::fromLatin1(prefix) + QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

void SetPictureFromFile(toolbar::Tool& tool, const QString& path)
{
    if (!path.trimmed().isEmpty() && QFileInfo(path.trimmed()).isFile())
        tool.setPicture(QIcon(path.trimmed()));
}

// The tools made so far: the next number of each kind, the sub-menus by key
// and the keys of the commands already in them.
class ConfigurationToolMaker {
public:
    explicit ConfigurationToolMaker(toolbar::ToolBarModel& model) : model_(model) {}

    // The sub-menu captioned `caption`, made in both Tools menus when new; null past 20.
    toolbar::Tool* subMenu(const QString& caption, const QString& iconPath)
    {
        // Files whose captions differ just in case or outer spaces share a sub-menu; the first of
        // them sets its shown caption and icon.
        const QString key = caption.trimmed().toUpper();
        if (const auto it = branches_.constFind(key); it != branches_.constEnd())
            return model_.tool(*it);
        toolbar::Tool* branch = make(ConfigBranchPrefix, branchCount_, toolbar::ToolKind::Menu, caption);
        if (!branch)
            return nullptr;
        SetPictureFromFile(*branch, iconPath);
        for (const char* menu : {"ID_OutilsMDI", "ID_Outils"})
            if (toolbar::Tool* tools = model_.tool(QString::fromLatin1(menu)); tools && tools->menuBand())
                tools->menuBand()->appendTool(branch->id());
        branches_.insert(key, branch->id());
        return branch;
    }

    // A command of `branch` captioned `caption`, unless the sub-menu holds one so captioned.
    toolbar::Tool* command(toolbar::Tool& branch, const char* prefix, int& count, const QString& caption,
                           const QString& configName)
    {
        const QString key = branch.caption().trimmed().toUpper() + ChildKeySeparator + caption.trimmed().toUpper();
        if (children_.contains(key))
            return nullptr;
        toolbar::Tool* tool = make(prefix, count, toolbar::ToolKind::Button, caption);
        if (!tool)
            return nullptr;
        tool->setToolTip(configName);
        branch.menuBand()->appendTool(tool->id());
        children_.insert(key);
        return tool;
    }

    int menuCount = 0;
    int upgradeCount = 0;

private:
    toolbar::Tool* make(const char* prefix, int& count, toolbar::ToolKind kind, const QString& caption)
    {
        if (count >= MostConfigurationTools)
            return nullptr;
        toolbar::Tool* tool = model_.addTool(NumberedToolId(prefix, count), kind);
        if (!tool)
            return nullptr;
        // Counted after the model took the tool, so a failed addTool uses up no number.
        ++count;
        tool->setCaption(caption);
        return tool;
    }

    toolbar::ToolBarModel& model_;
    int branchCount_ = 0;
    QHash<QString, QString> branches_;
    QSet<QString> children_;
};

} // namespace

void AddConfigurationTools(toolbar::ToolBarModel& model)
{
    for (const char* prefix : {ConfigBranchPrefix, ConfigMenuPrefix, ConfigUpgradePrefix})
        for (int number = 0; number < MostConfigurationTools; ++number)
            model.removeTool(NumberedToolId(prefix, number));
    // Emptied before the folder test, so that no entry of an earlier run survives when there is no
    // Windows folder. One slot per file read is needed, thus at least MostConfigurationTools.
    auto& configs = database::G().SupplierConfigs;
    configs.fill({});
    if (startup::G().WindowsFolder.isEmpty())
        return;

    const QFileInfoList files =
        QDir(startup::G().WindowsFolder)
            .entryInfoList({QStringLiteral("TRV-*.INI")}, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    ConfigurationToolMaker maker(model);
    const QString updateCaption = startup::Text(UpdateCommandText);
    // The limit counts files, not tools: a file skipped below still uses up one of the 20 places
    // and leaves its slot empty.
    for (qsizetype i = 0; i < std::min<qsizetype>(files.size(), MostConfigurationTools); ++i) {
        const QString file = files.at(i).absoluteFilePath();
        const QString program = ConfigurationValue(QStringLiteral("INSTALL"), QStringLiteral("program"), file);
        const auto menus = [&file](const char* key) {
            return ConfigurationValue(QStringLiteral("MENUS"), QString::fromLatin1(key), file);
        };
        if (program.isEmpty() || !QFileInfo::exists(program) || menus("menuhandler").isEmpty())
            continue;
        toolbar::Tool* branch = maker.subMenu(menus("menuhandler"), menus("handlericonpath"));
        if (!branch)
            continue;
        const QString configName = files.at(i).fileName().trimmed().toUpper();
        // The update commands share one caption, so a sub-menu named by several files gets a
        // single one, carrying the name of the first file that allows an upgrade. It is made first
        // and so comes before that file's own configurator command.
        if (ConfigurationSwitch(QStringLiteral("UPGRADE"), QStringLiteral("allowlocalupgrade"), file) ||
            ConfigurationSwitch(QStringLiteral("UPGRADE"), QStringLiteral("allowremoteupgrade"), file))
            if (toolbar::Tool* update =
                    maker.command(*branch, ConfigUpgradePrefix, maker.upgradeCount, updateCaption, configName))
                if (const toolbar::Tool* data = model.tool(QStringLiteral("ID_AccessData")))
                    update->setPicture(data->picture());
        // Without a shortcut the file may still have given an update command, but it gets no
        // entry.
        const QString shortcut = menus("menushortcut");
        if (shortcut.isEmpty())
            continue;
        toolbar::Tool* run = maker.command(*branch, ConfigMenuPrefix, maker.menuCount, shortcut, configName);
        if (!run)
            continue;
        SetPictureFromFile(*run, menus("menuiconpath"));
        configs[size_t(i)] = {
            shortcut, configName,
            ConfigurationValue(QStringLiteral("EXCHANGE"), QStringLiteral("shortname"), file).toUpper(),
            ConfigurationValue(QStringLiteral("UPGRADE"), QStringLiteral("databasename"), file).toUpper()};
    }
}

} // namespace attachments
