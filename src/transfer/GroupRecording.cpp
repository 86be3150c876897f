/*
 * Turns minute lines into the rows of a stored group. RecordLinesAsGroup checks the access right,
 * takes the base's lock, verifies the tables, asks for a name until it is free or its replacement
 * is accepted, and only then writes. The lock is held across the dialog, so the name check and the
 * write belong to one hold. The dialog exchanges its values through the shared Dialog globals,
 * which must be filled before it is shown and read before they are restored.
 */
#include "transfer/GroupRecording.h"

#include "database/GroupDatabase.h"
#include "database/RightsFile.h"
#include "platform/dao/Dao.h"
#include "platform/shell/FileLock.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "transfer/NewGroup.h"

#include <QFile>
#include <QFileInfo>

namespace transfer {

using startup::Text;

namespace {

// A description field of this size or less marks a base that is refused; 250 passes.
constexpr int OldLayoutDescriptionSize = 249;
constexpr int HolderNameSize = 20;
constexpr int SourceFileSize = 35;
// Used for writing and for reading: the reader skips its 15 characters to reach the holder's name,
// so both sides must keep the same text.
constexpr char LockLinePrefix[] = "File locked by ";

// One non-blank key out of the five is enough; a line with none cannot become a row.
bool HasKey(const MinuteLineForGroup& line)
{
    for (const QString* key : {&line.description, &line.reference, &line.family, &line.supplier, &line.userField})
        if (!key->trimmed().isEmpty())
            return true;
    return false;
}

// The group of the base named `name`, else referenced `reference`; which one matched in `byName`.
std::optional<long> ExistingGroup(const dao::Database& base, const QString& name, const QString& reference,
                                  bool& byName)
{
    // The name has priority over the reference. An empty value is skipped, as it would match
    // records whose field is empty.
    for (const bool name_ : {true, false}) {
        const QString value = name_ ? name : reference;
        if (value.isEmpty())
            continue;
        dao::Recordset found = base.OpenRecordset(QStringLiteral("SELECT MasterGroupIndex FROM Groups WHERE %1 = ?")
                                                      .arg(QLatin1String(name_ ? "GroupName" : "GroupReference")),
                                                  {value}, dao::dbOpenSnapshot);
        if (!found.EOF_()) {
            byName = name_;
            return long(found(0).Value().toLongLong());
        }
    }
    return std::nullopt;
}

} // namespace

// The question comes at most once, however many lines lack a key or a source. The loop still runs
// to the end to count the lines with a key.
bool PrecheckLinesForGroup(const std::vector<MinuteLineForGroup>& lines)
{
    bool asked = false, go = true;
    int counted = 0;
    for (const MinuteLineForGroup& line : lines) {
        const bool keyed = HasKey(line);
        if ((!keyed || line.source.trimmed().isEmpty()) && !asked) {
            asked = true;
            go = ui::MsgBox(Text(5226) + QLatin1Char('\r') + Text(2331) + QStringLiteral("\r\r") + Text(6063),
                            ui::vbYesNo | ui::vbQuestion, Text(1382)) == ui::vbYes;
        }
        counted += keyed ? 1 : 0;
    }
    if (!go)
        return false;
    if (counted == 0) {
        ui::MsgBox(Text(3954) + QLatin1Char('\r') + Text(3718), ui::vbExclamation);
        return false;
    }
    return true;
}

// Defined here to keep the platform lock out of the header; the constructor and destructor are
// defaulted below it because unique_ptr needs the complete type to delete it.
struct GroupBaseLock::Hold {
    shell::FileLock lock;
};

GroupBaseLock::GroupBaseLock() = default;
GroupBaseLock::~GroupBaseLock() = default;

bool GroupBaseLock::Take(const QString& basePath)
{
    // Swaps the last four characters, so the base name must end in a dot and three letters:
    // "Walls.trb" gives "Walls.LCK".
    const QString path = basePath.left(basePath.size() - 4) + QStringLiteral(".LCK");
    QFile create(path);
    // Made when missing, never emptied before it is held.
    if (!create.exists() && !create.open(QIODevice::Append)) {
        ui::MsgBox(Text(3789) + startup::ProperCase(QFileInfo(basePath).fileName()), ui::vbInformation, Text(4319));
        return false;
    }
    create.close();
    auto hold = std::make_unique<Hold>();
    // The lock itself decides, not the file's existence: a file that is already there can still be
    // taken.
    if (!hold->lock.lock(path, shell::FileLock::Mode::Exclusive)) {
        QString holder;
        QFile read(path);
        // "File locked by Anna" gives "Anna", shown in capitals; an unreadable file leaves the
        // name blank in the message.
        if (read.open(QIODevice::ReadOnly))
            holder = QString::fromUtf8(read.readLine()).mid(int(sizeof(LockLinePrefix)) - 1, HolderNameSize).trimmed();
        ui::MsgBox(Text(3789) + startup::ProperCase(QFileInfo(basePath).fileName()) + Text(525) + QLatin1Char(' ') +
                       holder.toUpper() + QStringLiteral(".\r\n\r\n") + Text(6937),
                   ui::vbInformation, Text(4319));
        return false;
    }
    QFile write(path);
    // Emptied and written only once the lock is held, so a writer that was turned away cannot
    // overwrite the holder's name. A failed write does not undo the hold.
    if (write.open(QIODevice::WriteOnly | QIODevice::Truncate))
        write.write((QLatin1String(LockLinePrefix) + startup::G().CurrentUserName + QLatin1Char('\n')).toUtf8());
    // Handing the lock to the member makes it last as long as this object instead of ending with
    // the call.
    hold_ = std::move(hold);
    return true;
}

std::optional<long> RecordLinesAsGroup(const GroupRecordingRequest& request)
{
    startup::Globals& g = startup::G();
    const QString folder = QFileInfo(request.basePath).absolutePath() + QLatin1Char('/');
    if (database::GetDatabaseAccessRight(folder, QStringLiteral("GROUPS")) != QLatin1String("RW")) {
        ui::MsgBox(Text(6917), ui::vbExclamation, Text(4319));
        return std::nullopt;
    }
    // Declared at function level so that it covers the dialog, the name check and the write.
    GroupBaseLock lock;
    if (!lock.Take(request.basePath))
        return std::nullopt;
    dao::Database base;
    bool oldLayout = false;
    // Opening both tables here shows that the base has a group layout before the user is asked for
    // anything.
    if (dao::ErrorNumberOf([&] {
            base = g.TheWorkspace.OpenDatabase(request.basePath);
            base.OpenRecordset(QStringLiteral("Groups"), dao::dbOpenTable).Close();
            dao::Recordset rows = base.OpenRecordset(QStringLiteral("ArticlesInGroup"), dao::dbOpenTable);
            oldLayout = rows.Fields(QStringLiteral("ArticleDescription")).Size() <= OldLayoutDescriptionSize;
            rows.Close();
        }) != 0) {
        ui::MsgBox(Text(4184), ui::vbExclamation);
        return std::nullopt;
    }
    if (oldLayout) {
        ui::MsgBox(Text(3798), ui::vbExclamation);
        return std::nullopt;
    }
    // These three globals are given back on every way out after the dialog; later exits must call
    // restore too.
    const QString savedParam2 = g.DialogParam2, savedParam5 = g.DialogParam5;
    const double savedValue8 = g.DialogValue8;
    const auto restore = [&] {
        g.DialogParam2 = savedParam2;
        g.DialogParam5 = savedParam5;
        g.DialogValue8 = savedValue8;
    };
    std::optional<long> replaced;
    // Each pass fills the globals again from the defaults, so declining a replacement brings the
    // dialog back with the proposed name, not the one just typed.
    for (;;) {
        g.DialogParam3 = request.defaults.name.left(50);
        g.DialogParam4 = request.defaults.reference.left(20);
        g.DialogParam5 = request.defaults.unit.left(10);
        g.DialogValue8 = 0;
        g.DialogParam2 = Text(2406);
        g.DialogParam6 = request.basePath;
        g.DialogParam10 = QStringLiteral("0");
        NewGroup dialog(nullptr, request.levels, request.firstLevel, request.structureShown);
        request.runModal(dialog);
        g.DialogParam6.clear();
        // Leaving both name and reference blank counts as cancelling, since the group could not be
        // found again by either.
        if (g.DialogParam2 == QLatin1String("CANCELED") ||
            (g.DialogParam3.trimmed().isEmpty() && g.DialogParam4.trimmed().isEmpty())) {
            restore();
            return std::nullopt;
        }
        bool byName = false;
        std::optional<long> existing;
        dao::ErrorNumberOf([&] {
            existing =
                ExistingGroup(base, g.DialogParam3.trimmed().left(250), g.DialogParam4.trimmed().left(20), byName);
        });
        if (!existing)
            break;
        const QString named = byName ? g.DialogParam3.trimmed() : g.DialogParam4.trimmed();
        if (ui::MsgBox(Text(byName ? 6518 : 6517) + QLatin1Char(' ') + named + QLatin1Char(' ') + Text(2713) +
                           QStringLiteral("\r\r") + Text(2097),
                       ui::vbYesNo | ui::vbQuestion) == ui::vbYes) {
            // The key of the accepted group goes to WriteGroup, which receives no key for a new
            // one.
            replaced = existing;
            break;
        }
    }
    // Name and reference are cut to the same lengths as in the search above, so the values checked
    // are the values written.
    database::NewGroupRecord group{g.DialogParam3.trimmed().left(250), g.DialogParam4.trimmed().left(20),
                                   g.DialogParam5.trimmed().left(10), g.DialogValue8};
    const int level = g.DialogParam10.toInt();
    std::vector<database::NewGroupRow> rows;
    for (const MinuteLineForGroup& line : request.lines) {
        // A level below 1 takes the lines of all levels. With level 2 chosen and the structure
        // shown, a line at level 3 or without a level is left out.
        const bool atLevel = level < 1 || !request.structureShown ||
                             (line.level.isValid() && !line.level.isNull() && line.level.toInt() == level);
        if (!HasKey(line) || line.source.trimmed().isEmpty() || !atLevel)
            continue;
        // "03 - Walls.trb" gives directory 3 and file "Walls.trb"; the cut starts on the blank
        // after the dash, which trimming removes.
        rows.push_back({line.description,
                        line.reference,
                        line.family,
                        line.supplier,
                        line.userField,
                        line.quantity,
                        line.source.left(2).toInt(),
                        line.source.mid(4, SourceFileSize).trimmed(),
                        {}});
    }
    const std::optional<long> key = database::WriteGroup(base, group, rows, replaced);
    dao::ErrorNumberOf([&] { base.Close(); });
    // Safe for the new record only because `group` and `level` were copied from the globals
    // beforehand.
    restore();
    if (!key) {
        ui::MsgBox(Text(4184), ui::vbExclamation);
        return std::nullopt;
    }
    // The key is also left in the globals, besides being returned.
    g.DialogValue9 = double(*key);
    return key;
}

} // namespace transfer
