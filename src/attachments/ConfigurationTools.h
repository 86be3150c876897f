// The tools that the supplier configuration files (TRV-*.INI of the Windows
// folder) add to the main toolbar at start-up: one sub-menu per configurator
// family in the two Tools menus, holding the configurator command and the
// price-list update command.
#pragma once

namespace toolbar {
class ToolBarModel;
}

namespace attachments {

// The most tools of each kind, numbered 00 to 19 after their ID.
inline constexpr int MostConfigurationTools = 20;
inline constexpr char ConfigBranchPrefix[] = "ID_ConfigBranch";
inline constexpr char ConfigMenuPrefix[] = "ID_ConfigMenu";
inline constexpr char ConfigUpgradePrefix[] = "ID_ConfigUpgrade";

// AddConfigurationTools: removes the configuration tools of an earlier run,
// then reads the first 20 configuration files (in name order): a file whose
// [INSTALL] program exists and whose [MENUS] menuhandler is set gets the
// sub-menu of that caption (shared by the files naming it alike), an update
// command when [UPGRADE] allows a local or remote upgrade, and its
// configurator command ([MENUS] menushortcut) with its database G().SupplierConfigs
// entry. Commands carry their configuration file, upper case, as tooltip.
// Running it twice leaves the same tools.
void AddConfigurationTools(toolbar::ToolBarModel& model);

} // namespace attachments
