// Program-wide values of the start-up and shared services.
#pragma once

#include "platform/dao/Dao.h"
#include "startup/MinuteFieldDictionary.h"
#include "startup/WindowSlots.h"

#include <QCursor>
#include <QString>

#include <array>
#include <functional>
#include <map>
#include <optional>

namespace startup {

constexpr int FirstTextNumber = 101;
constexpr int LastTextNumber = 10000;

// The local folders an estimate sets in its own options (empty = none).
struct EstimateLocalFolders {
    QString ESLocalEstimateDirectory;
    QString ESLocalLetterDirectory;
    bool ExtendEstimToUser = false;
    bool ExtendLettertoUser = false;
};

// A server or proxy password line as the settings file holds it (the keyring's
// marker, a placeholder or a clear password left by an older version). `unread`
// when the line names the keyring and the keyring could not be read: the
// password is then unknown and the line is kept as it is.
struct StoredPasswordLine {
    QString line;
    bool unread = false;
};

struct Globals {
    // Language table: entry n is text n (101..10000); entries the file does not reach stay empty.
    std::array<QString, LastTextNumber + 1> LanguageStrings;
    bool ChineseLanguage = false;

    // Start procedure: the command line (the estimate file to open, or empty),
    // the release-check flags of the registry, the user, the shared workspace.
    QString CommandLineFile;
    bool WindowsVistaOrLater = false;
    bool LongFieldsVariant = false;
    qint32 LockingDisplay = 0;
    bool LockingAllow = false;
    QString CurrentUserName;
    dao::Workspace TheWorkspace;

    // Dialog hand-over: the caller sets it, shows the dialog, reads and empties it.
    QString DialogReply;
    QString DialogParam1, DialogParam2, DialogParam3, DialogParam4, DialogParam5, DialogParam6, DialogParam7,
        DialogParam8, DialogParam9, DialogParam10, DialogParam11, DialogParam12, DialogParam13, DialogParam14;
    double DialogValue1 = 0, DialogValue2 = 0, DialogValue3 = 0, DialogValue4 = 0, DialogValue5 = 0,
           DialogValue6 = 0, DialogValue7 = 0, DialogValue8 = 0, DialogValue9 = 0, DialogValue10 = 0,
           DialogValue11 = 0;

    // The selection an outside configurator hands over for a new estimate (at most 255 characters).
    QString ConfiguratorSelection;
    // Percentage the running operation has reached by its own count; the progress bar creeps up to it.
    qint32 ProgressTarget = 0;

    // Decimal separator of the system, "." or ","; its thousands separator.
    QString DecimalSeparator = QStringLiteral(".");
    QString ThousandsSeparator = QStringLiteral(",");

    // Zip service: the archive ZipFilesToArchive writes; where UnzipArchive
    // extracts (a folder when the archive's names are kept, else the exact file).
    QString ZipArchivePath;
    QString UnzippedFilePath;

    // Folders, each with its trailing separator.
    QString SystemFolder;
    QString TempFolder;
    QString WindowsFolder;
    QString UserSettingsFolder;
    bool TerminalServerMode = false;
    // Where the office program is installed when it is not on the search path.
    QString OfficeInstallProgram = QStringLiteral("/usr/lib/libreoffice/program/soffice");

    // Main settings file (TRWINV6.INI): separators, its 99 lines, the order grid widths.
    QString DateSeparator = QStringLiteral("/");
    QString TimeSeparator = QStringLiteral(":");
    QString ProgramFolder;
    QString EstimatesFolder;
    std::array<QString, 11> DatabaseDirectories; // entries 1..10
    int CurrentDatabaseDirectory = 1;
    QString DefaultEstimateFile;
    int DefaultNewDataOptions = 0;
    QString BpuCheckGroupBase;
    QString BpuCheckValue;
    QString WhatsNewShownVersion = QStringLiteral("0");
    QString StoredProgramVersion;
    QString Server1Address, Server1User, Server1Password, Server1Port, Server1Folder;
    QString Server2Address, Server2User, Server2Password, Server2Port, Server2Folder;
    QString CacheDrive = QStringLiteral("#");
    bool UseOwnServer = true;
    int CacheCopiesKept = 50;
    QString ProxyHost, ProxyPort, ProxyUser, ProxyPassword, ProxyKind;
    bool DefaultEstimatePending = false;
    QString ManagementDatabaseFile;
    bool UseManagementDatabase = false;
    QString OrderFormatFile, OrderProgram, OrderProgramArguments, OrderFile;
    qint32 BaseWindowRefreshInterval = 0;
    QString LocalEstimatesFolder, LocalLettersFolder, ManagementFilesFolder;
    QString WordMasterTemplate;
    bool InternetUsesHttp = true;
    bool SkipNewEstimateFileDialog = false;
    bool AlternateServerChoice = false;
    bool ManagementDisabled = false;
    QString GlossaryFileName;
    bool CacheOnOtherDrive = false;
    bool MasterEstimatesEditable = false;
    bool DefaultEstimatesLocked = false;
    QString ApplicationPassword; // salted hash (PasswordHash.h), empty when none
    QString CsvImportLastFile;
    int CsvImportSeparator = 0;
    bool RecordToManagementOnSave = false;
    int DefaultManagementRecordMode = 0;
    bool OpenThroughManagementList = false;
    bool LocalEstimatesPerUser = false;
    bool LocalLettersPerUser = false;
    bool ApplyEstimatePageSetup = false;
    std::map<int, QString> ReservedSettingsLines; // reserved lines by number, kept as read
    std::map<int, StoredPasswordLine> PasswordSettingsLines; // lines 48, 53 and 65 by number
    bool KeyringFailureTold = false;                         // once per session
    std::array<qint32, 31> OrderGridColumnWidths{};

    // User settings folder and first-run files.
    QString AllUsersSetupFolder;
    QString TerminalCacheDrive;
    int TerminalCacheSize = 0;
    int TerminalDisconnectTime = 0;
    int MacroToolbarMask = 0;

    // Local work folders and window metrics (twips).
    QString CacheRoot; // no trailing separator
    qint32 CaptionHeight = 0;
    qint32 FrameWidth = 0;
    qint32 ToolbarDockHeight = 0;
    qint32 ToolbarDockWidth = 0;
    // The local folders of the active estimate; set by the estimate windows,
    // unset or answering nothing when no estimate is open.
    std::function<std::optional<EstimateLocalFolders>()> ActiveEstimateLocalFolders;

    // Window slots: the open estimate, article and group windows (WindowSlots.h).
    EstimateSlotArrays Estimates;
    // The fields of a minute line: built once at start by BuildMinuteFieldTable, read-only afterwards.
    MinuteFieldTable MinuteFieldDictionary;
    std::vector<QPointer<QWidget>> ArticleWindows = std::vector<QPointer<QWidget>>(1);
    std::vector<bool> ArticleWindowInUse = std::vector<bool>(1);
    std::vector<QPointer<QWidget>> GroupWindows = std::vector<QPointer<QWidget>>(1);
    std::vector<bool> GroupWindowInUse = std::vector<bool>(1);
    int CurrentQuotationID = 0;       // slot of the active estimate
    bool EstimateBeingOpened = false; // from the start of an open until its slot is settled

    // Splash window (Presentation.h).
    bool SplashShown = false; // from the splash window's load until its unload
    // Shows the What's New window modeless over the main window; set by the main window.
    std::function<void()> ShowWhatsNewWindow;
    // From the What's New window's load until its unload.
    bool WhatsNewShown = false;
    // Unloads the What's New window when it is shown; set by the main window.
    std::function<void()> CloseWhatsNewWindow;

    // Spreadsheet services: sheets show the insertion cursor at their current cell.
    bool SheetCursorMode = false;
    // The notice after a labour rate typed as a formula, shown once per program run.
    bool RateFormulaNoticeShown = false;

    // View letter and busy state (ViewState.h).
    bool OperationRunning = false;   // a long operation on an estimate runs
    bool FileCommandRunning = false; // a File command of an estimate window runs
    bool MenusReady = false;         // toolbar and menus enabled and up to date
    bool WindowsDisabled = false;    // the busy state holds the estimate windows
    qint16 HighlighterActive = 0;    // highlighter marker in use, 0 none
    // Set by the main window: the frame, its toolbar states, its default sheet pointer.
    QPointer<QWidget> MainWindow;
    std::function<void(bool)> EnableToolbars;
    std::function<QCursor()> DefaultSheetIcon;
    // Starts the main window's one-shot StabiloTimer, which lays the highlighter's mark.
    std::function<void()> StartStabiloTimer;
    // An item of the main window's Help menu (MnuHelpItem_Click).
    std::function<void(qint16)> MainHelpMenu;
    // Puts back the sheet settings the highlighter changed; set when it is switched on.
    std::function<void(sheet::SheetView&)> RestoreHighlighterSettings;

    // The word processor check, run once per program run (cleared by the main window's load).
    bool WordVersionChecked = false;
    bool WordVersionUnsupported = false;
    QString WordVersionLabel; // "97", "2000" or "XP"
};

// The one instance; tests reset it with ResetGlobals.
Globals& G();
void ResetGlobals();

// Text n of the language table; empty outside 101..10000.
QString Text(int n);
// What joins texts within a message, and paragraphs of a message.
inline const QString Space = QStringLiteral(" ");
inline const QString ParagraphGap = QStringLiteral("\n\n");

} // namespace startup
