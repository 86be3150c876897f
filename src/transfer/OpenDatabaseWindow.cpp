/*
 * Opens article and group windows on database files. A DatabaseWindowKind bundles what differs
 * between the two sorts, so one routine can check the file, ask before a second window on the same
 * base, reserve a slot, leave directory, path and slot in shared globals, and only then create the
 * window. OpenDatabaseWindow sits above it: in look-up mode it tries the base the caller names, or
 * the estimate's default, and otherwise runs the modal chooser, whose reply in DialogReply,
 * DialogParam1 and DialogParam2 decides what opens. Estimate windows stay disabled from the
 * chooser until that choice has been carried out.
 */
#include "transfer/OpenDatabaseWindow.h"

#include "attachments/ConfiguratorLaunch.h"
#include "attachments/SupplierConfigurations.h"
#include "database/ArticleCheck.h"
#include "database/DirectoryFiles.h"
#include "database/GetDataF.h"
#include "database/Globals.h"
#include "database/GroupDatabase.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/MinuteArticleTarget.h"
#include "startup/ViewState.h"
#include "startup/WindowSlots.h"
#include "transfer/ArticleWindowBase.h"
#include "transfer/DatedBases.h"
#include "transfer/Globals.h"
#include "transfer/TransferFile.h"

#include <QFile>
#include <QFileInfo>

namespace transfer {

using startup::Text;

namespace {

QString CanonicalBasePath(const QString& path)
{
    // canonicalFilePath resolves links but is empty for a file that does not exist. The absolute
    // path then stands in, so two different missing files do not compare as equal.
    const QString canonical = QFileInfo(path.trimmed()).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(path.trimmed()).absoluteFilePath() : canonical;
}

// The windows of one kind of base (article or group): their slots, the check
// of a chosen file, the transfer file a new window must not find, the maker.
struct DatabaseWindowKind {
    bool (*check)(const QString& path);
    // References into the startup globals: storing a window through this bundle changes the
    // program's own slot list, even though the bundle is passed as const.
    std::vector<QPointer<QWidget>>& windows;
    std::vector<bool>& inUse;
    QString leftoverFile;
    int (*allocate)();
    const std::function<QWidget*(QWidget* owner)>& create;
    // Must be written before `create` runs, as the new window gets its slot number through this
    // global.
    int& nextSlot;
};

DatabaseWindowKind ArticleWindowKind()
{
    startup::Globals& g = startup::G();
    return {database::CheckArticleDatabase,   g.ArticleWindows,        g.ArticleWindowInUse,     TransferFilePath(),
            startup::AllocateArticleListSlot, G().CreateArticleWindow, G().NextArticleWindowSlot};
}

DatabaseWindowKind GroupWindowKind()
{
    startup::Globals& g = startup::G();
    return {database::CheckGroupDatabase,
            g.GroupWindows,
            g.GroupWindowInUse,
            g.TempFolder + QStringLiteral("TRGroups.TMP"),
            startup::AllocateGroupListSlot,
            G().CreateGroupWindow,
            G().NextGroupWindowSlot};
}

// A slot counts only when it is marked in use, its QPointer still holds a window and that window
// is a DatabaseWindowBase. The loop stops at the shorter of the two lists. With two windows on one
// base, the lower slot is returned.
QWidget* WindowShowing(const DatabaseWindowKind& kind, const QString& basePath)
{
    const QString wanted = CanonicalBasePath(basePath);
    for (std::size_t slot = 0; slot < kind.inUse.size() && slot < kind.windows.size(); ++slot) {
        QWidget* window = kind.windows[slot].data();
        auto* shown = dynamic_cast<DatabaseWindowBase*>(window);
        if (kind.inUse[slot] && shown && CanonicalBasePath(shown->BasePath()) == wanted)
            return window;
    }
    return nullptr;
}

bool OpenWindowOfKind(const DatabaseWindowKind& kind, const QString& basePath, int directory, QWidget* owner)
{
    if (!kind.create || !kind.check(basePath))
        return false;
    // The window already open comes to the front before the question, so the user sees which one
    // is meant. No is the default button, and anything but Yes opens nothing.
    if (QWidget* open = WindowShowing(kind, basePath)) {
        open->raise();
        open->activateWindow();
        ui::Beep();
        const int answer = ui::MsgBox(Text(3749) + QLatin1Char(' ') + startup::GetFileNamePart(basePath) +
                                          QLatin1Char(' ') + Text(2582) + QStringLiteral("\r\r") + Text(6071),
                                      ui::vbYesNo | ui::vbDefaultButton2 | ui::vbQuestion, Text(1218));
        if (answer != ui::vbYes)
            return false;
    }
    // Done before the new window exists, so that it cannot meet a transfer file of an earlier one.
    // QFile::remove merely returns false when there is no such file.
    QFile::remove(kind.leftoverFile);
    const int slot = kind.allocate();
    // Kept within 1 to 10: directory 0 is handed over as 1, and 12 as 10.
    startup::G().DialogValue7 = std::clamp(directory, 1, 10);
    G().BaseFileToOpen = basePath.trimmed();
    kind.nextSlot = slot;
    QWidget* window = kind.create(owner);
    // The list holds a QPointer, which does not own the window and turns null by itself once the
    // window is destroyed.
    kind.windows[std::size_t(slot)] = window;
    window->show();
    return true;
}

bool IsGroupBase(const QString& path)
{
    return path.trimmed().toUpper().endsWith(QLatin1String("GRP"));
}

// An article or a group window, as the base's name says.
bool OpenBaseWindowOn(const QString& basePath, int directory, QWidget* owner)
{
    return IsGroupBase(basePath) ? OpenGroupWindowOn(basePath, directory, owner)
                                 : OpenArticleWindowOn(basePath, directory, owner);
}

} // namespace

QWidget* ArticleWindowShowing(const QString& basePath)
{
    return WindowShowing(ArticleWindowKind(), basePath);
}

QWidget* GroupWindowShowing(const QString& basePath)
{
    return WindowShowing(GroupWindowKind(), basePath);
}

bool OpenArticleWindowOn(const QString& basePath, int directory, QWidget* owner)
{
    return OpenWindowOfKind(ArticleWindowKind(), basePath, directory, owner);
}

bool OpenGroupWindowOn(const QString& basePath, int directory, QWidget* owner)
{
    startup::Globals& g = startup::G();
    // Any other request, "FILTER:..." included, empties DialogParam8, so a find request of an
    // earlier call is not taken up by this window.
    g.DialogParam8 = g.DialogParam9 == QLatin1String("FORRETRIEVING") ? QStringLiteral("FINDIN4AND5")
                     : g.DialogParam9 == QLatin1String("FORRETRIEVINGANDIMPORT")
                         ? QStringLiteral("FINDIN4AND5ANDIMPORT")
                         : QString();
    return OpenWindowOfKind(GroupWindowKind(), basePath, directory, owner);
}

bool OpenDatabaseWindow(const QString& baseText, bool openDirectly, QWidget* owner)
{
    startup::Globals& g = startup::G();
    const QString request = g.DialogParam9;
    const bool lookUp =
        startup::GetWhereAmIString() == QLatin1String("M") || request == QLatin1String("FORRETRIEVING") ||
        request == QLatin1String("FORRETRIEVINGANDIMPORT") || request.startsWith(QLatin1String("FILTER:"));
    QString preselected;
    if (lookUp && !baseText.trimmed().isEmpty()) {
        // "03 - PARTS.TRB" gives directory 3 and, after trimming, file "PARTS.TRB". Text without a
        // leading number gives 0, which the test for `found` turns down. The clamp keeps the index
        // into DatabaseDirectories between 0 and 10.
        const int directory = std::clamp(baseText.left(2).toInt(), 0, 10);
        QString file = baseText.mid(4).left(255).trimmed();
        // Built before a dated name is exchanged for its newest copy, so the chooser gets the name
        // as the caller gave it.
        preselected = QStringLiteral("%1 - ").arg(directory, 2, 10, QLatin1Char('0')) + file;
        const QString folder = g.DatabaseDirectories[std::size_t(directory)].trimmed();
        const bool configuration = file.toUpper().endsWith(QLatin1String(".CFG"));
        // A dated supplier base: its newest copy.
        if (!configuration && (folder + file).toUpper().contains(QLatin1String("].TRB"))) {
            QString path = folder + file;
            file = FindNewestDatedBase(path, file);
        }
        const bool found =
            directory >= 1 && !folder.isEmpty() && !startup::GetFirstMatchingFile(folder + file).isEmpty();
        // A .CFG name is neither opened directly nor reported as missing; it goes on to the
        // chooser. So does a missing base, once its message has been shown.
        if (!configuration && found && openDirectly)
            return OpenBaseWindowOn(folder + file, directory, owner);
        if (!configuration && !found)
            ui::MsgBox(Text(3801) + QLatin1Char(' ') + folder + file + QLatin1Char(' ') + Text(4938), ui::vbCritical,
                       QString());
    } else if (lookUp) {
        // No base text means no search values either: leftovers of an earlier look-up would
        // otherwise be read by the new window while it loads.
        for (QString* param : {&g.DialogParam3, &g.DialogParam4, &g.DialogParam5, &g.DialogParam6, &g.DialogParam7})
            param->clear();
        // The estimate's default base opens without the chooser.
        int directory = 0;
        QString file;
        startup::EstimateWindowBase* estimate = startup::ActiveEstimateWindow();
        const auto* target = estimate ? estimate->Find<startup::MinuteArticleTarget>() : nullptr;
        if (target && target->DefaultArticleBase(directory, file)) {
            const QString folder = g.DatabaseDirectories[std::size_t(directory)].trimmed();
            if (!startup::GetFirstMatchingFile(folder + file).isEmpty())
                return OpenArticleWindowOn(folder + file, directory, owner);
            // The message does not end the call: the chooser follows with nothing preselected.
            ui::MsgBox(Text(3801) + QLatin1Char(' ') + folder + file + QLatin1Char(' ') + Text(4938), ui::vbCritical,
                       QString());
        }
    }
    g.DialogParam8 = preselected;
    g.DialogParam13.clear();
    // DialogReply and DialogParam1 are emptied so that leaving the chooser without a choice shows
    // below as an empty reply or folder.
    g.DialogReply.clear();
    g.DialogParam1.clear();
    startup::EnableEstimateWindows(false);
    {
        // The inner braces destroy the chooser before the chosen base is opened.
        database::GetDataF chooser(owner);
        database::RunModal(chooser);
    }
    g.DialogParam8.clear();
    bool opened = false;
    // Kept apart from `opened`: a configurator that ran keeps the focus from going back to the
    // estimate, yet the call still returns false because no base window opened.
    bool configured = false;
    if (!g.DialogReply.isEmpty() && !g.DialogParam1.isEmpty()) {
        QString folder = g.DialogParam1;
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        // A supplier configuration: its supplier base made present in
        // directory 9, then its configurator command.
        if (g.DialogReply.trimmed().toUpper().endsWith(QLatin1String(".INI"))) {
            bool failed = false;
            attachments::EnsureConfigurationDatabase(folder + g.DialogReply, failed);
            configured = !failed;
            if (configured)
                attachments::RunConfigurationCommand(folder + g.DialogReply);
        } else {
            // DialogParam2 holds the directory number as text; text that is no number becomes 0,
            // which OpenWindowOfKind raises to 1.
            opened = OpenBaseWindowOn(folder + g.DialogReply, g.DialogParam2.toInt(), owner);
        }
    }
    // Must come before the focus is handed back, since a disabled window cannot take it.
    startup::EnableEstimateWindows(true);
    // Nothing opened: the focus goes back to the estimate.
    if (!opened && !configured && startup::GetWhereAmIString() != QLatin1String("X"))
        if (startup::EstimateWindowBase* estimate = startup::ActiveEstimateWindow())
            estimate->GiveFocusTOActiveControl();
    return opened;
}

} // namespace transfer
