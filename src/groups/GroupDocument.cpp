/*
 * Lets the user edit a group's Word document outside the program, through a temporary copy of the
 * WinWord field of the Groups table. One session object per window remembers the copy's path, its
 * group and the time and hash it had when last in step with the base. In edit mode, opening
 * another document or closing the window first stores a changed copy, then deletes it and clears
 * the session. That order matters, since storing needs the file and the group index that closing
 * wipes.
 */
#include "groups/GroupDocument.h"

#include "database/FieldFiles.h"
#include "groups/GroupSettings.h"
#include "groups/GroupWorkbook.h"
#include "groups/ListGroupMatrix.h"
#include "platform/dao/Dao.h"
#include "platform/shell/FileHash.h"
#include "platform/shell/Processes.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace groups {

using startup::Text;

namespace {

// The least size in bytes of a stored document: a field of 99 bytes counts as holding none, one of
// 100 is extracted.
constexpr int DocumentLeast = 100;
constexpr char DocumentTemplate[] = "TRGroupDocument.DOT";

// The copy open for editing, kept with the window; stored back when the window closes.
class DocumentSession : public QObject {
public:
    // The window is the parent, so Qt deletes the session with it and Session() can find it among
    // the children.
    explicit DocumentSession(ListGroupMatrix& window) : QObject(&window), window_(window)
    {
        window.installEventFilter(this);
    }

    QString file;
    int index = 0;
    QDateTime time;
    QByteArray hash;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &window_ && event->type() == QEvent::Close && !file.isEmpty()) {
            StoreGroupWordDocument(window_);
            CloseGroupWordDocument(window_);
        }
        // False passes the event on, so the window still handles its own closing.
        return false;
    }

private:
    ListGroupMatrix& window_;
};

DocumentSession& Session(ListGroupMatrix& window)
{
    // The class has no Q_OBJECT macro, so qobject_cast could not pick it out; dynamic_cast can.
    for (QObject* child : window.children())
        if (auto* session = dynamic_cast<DocumentSession*>(child))
            return *session;
    return *new DocumentSession(window);
}

dao::Recordset GroupDocumentRecord(const dao::Database& base, int index)
{
    return base.OpenRecordset(QStringLiteral("SELECT * FROM Groups WHERE MasterGroupIndex = ?"), {index},
                              dao::dbOpenDynaset);
}

bool HasDocumentField(const dao::Database& base)
{
    // Only the lookup matters: error number 0 means that the field exists.
    return dao::ErrorNumberOf(
               [&] { base.TableDefs()[QStringLiteral("Groups")].Fields()[QStringLiteral("WinWord")]; }) == 0;
}

int CurrentIndex(ListGroupMatrix& window)
{
    const int row = window.CurrentRow();
    // 0 stands for no current row, and EditGroupWordDocument refuses it.
    return row < 0 ? 0 : window.List().row(row).group.index;
}

} // namespace

QString GroupDocumentFile(const QString& basePath, int index)
{
    const QString file = QFileInfo(basePath).fileName();
    // Cutting three characters drops the extension but keeps its dot: "Stock.trb" with index 12
    // gives "Stock.12.dot".
    return startup::G().TempFolder + file.left(file.size() - 3) + QString::number(index) + QStringLiteral(".dot");
}

bool CheckGroupWordDocumentChanged(ListGroupMatrix& window)
{
    const DocumentSession& s = Session(window);
    if (s.file.isEmpty() || !QFileInfo::exists(s.file))
        return false;
    const QDateTime time = QFileInfo(s.file).lastModified();
    // The hash catches a rewritten copy whose time is not later than the one remembered.
    return !time.isValid() || time > s.time || shell::FileContentHash(s.file) != s.hash;
}

QString StoreGroupWordDocument(ListGroupMatrix& window)
{
    DocumentSession& s = Session(window);
    if (window.SharedModeEdit != EditMode || !CheckGroupWordDocumentChanged(window))
        return {};
    // The session's index is used because the current row may have moved since the copy was
    // opened.
    const QString failure = StoreFileInGroup(window.Base(), s.index, QStringLiteral("WinWord"), s.file);
    if (failure.isEmpty()) {
        // The stored state becomes the new reference, so an untouched copy is not stored twice.
        s.time = QFileInfo(s.file).lastModified();
        s.hash = shell::FileContentHash(s.file);
    }
    return failure;
}

void CloseGroupWordDocument(ListGroupMatrix& window)
{
    DocumentSession& s = Session(window);
    if (window.SharedModeEdit != EditMode)
        return;
    if (!s.file.isEmpty())
        QFile::remove(s.file);
    s.file.clear();
    s.index = 0;
    s.time = {};
    s.hash.clear();
}

void EditGroupWordDocument(ListGroupMatrix& window)
{
    const int index = CurrentIndex(window);
    if (index == 0 || !HasDocumentField(window.Base())) {
        ui::Beep();
        return;
    }
    // An empty text means stored or nothing to store; on a failure the old copy stays open, with
    // its changes.
    if (const QString failure = StoreGroupWordDocument(window); !failure.isEmpty()) {
        ui::MsgBox(Text(2523) + QStringLiteral("\n\n") + failure, ui::vbCritical, Text(2506));
        return;
    }
    CloseGroupWordDocument(window);
    DocumentSession& s = Session(window);
    const QString path = GroupDocumentFile(window.ZeFullBaseName, index);
    // A leftover copy that cannot be removed ends the opening, otherwise its old content would
    // pass for this group's document below.
    if (QFile::exists(path) && !QFile::remove(path))
        return;
    QString failure;
    dao::ErrorNumberOf([&] {
        dao::Recordset group = GroupDocumentRecord(window.Base(), index);
        if (group.EOF_())
            return;
        const QVariant stored = group(QStringLiteral("WinWord")).Value();
        if (stored.toByteArray().size() >= DocumentLeast)
            failure = database::ExtractFieldToFile(group(QStringLiteral("WinWord")), path);
        group.Close();
    });
    if (!failure.isEmpty())
        return;
    // Without an extracted file the group starts from the template.
    if (!QFile::exists(path) && !QFile::copy(startup::G().ProgramFolder + QLatin1String(DocumentTemplate), path)) {
        ui::Beep();
        return;
    }
    // QFile::copy carries permissions over, so a read-only template would give a copy that cannot
    // be saved.
    QFile(path).setPermissions(QFile(path).permissions() | QFileDevice::WriteOwner);
    s.file = path;
    s.index = index;
    // Taken before the document opens, so that a later save shows as a change.
    s.time = QFileInfo(path).lastModified();
    s.hash = shell::FileContentHash(path);
    shell::OpenDocument(path);
}

void KillGroupWordDocument(ListGroupMatrix& window)
{
    if (window.SharedModeEdit != EditMode ||
        ui::MsgBox(Text(2130), ui::vbYesNo | ui::vbQuestion, Text(2132)) != ui::vbYes)
        return;
    // Closing first empties the session, so the window's closing cannot store the old copy back.
    CloseGroupWordDocument(window);
    if (const QString failure = StoreFileInGroup(window.Base(), CurrentIndex(window), QStringLiteral("WinWord"), {});
        !failure.isEmpty())
        ui::MsgBox(failure, ui::vbCritical, Text(2506));
}

bool CurrentGroupHoldsDocument(ListGroupMatrix& window)
{
    const int index = CurrentIndex(window);
    bool holds = false;
    dao::ErrorNumberOf([&] {
        dao::RowReader reader =
            window.Base().ReadRows(QStringLiteral("SELECT WinWord FROM Groups WHERE MasterGroupIndex = ?"), {index});
        // The value is read only once Next() has found a row; on a database error the answer stays
        // false.
        holds = reader.Next() && reader.Value(0).toByteArray().size() >= DocumentLeast;
    });
    return holds;
}

} // namespace groups
