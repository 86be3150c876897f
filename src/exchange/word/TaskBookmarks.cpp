#include "exchange/word/TaskBookmarks.h"

#include "exchange/word/Docx.h"
#include "exchange/word/WordDocument.h"
#include "exchange/word/WordDocumentWindow.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <algorithm>
#include <optional>

namespace word {

namespace {

using startup::Text;

const QString TaskOwnerField = QStringLiteral("TheTaskOwner");
constexpr int LongestBookmarkName = 8;
constexpr int TaskKeyLength = 16;
constexpr int LastSheetRow = 65536;

// Seeks the task of `key` on "MasterIndex"; false when it is not there.
bool SeekTask(dao::Recordset& tasks, const QString& key)
{
    if (tasks.Index() != QLatin1String("MasterIndex"))
        tasks.setIndex(QStringLiteral("MasterIndex"));
    tasks.Seek(u"=", {key});
    return !tasks.NoMatch();
}

// Heading sizes 1-2, 3-4, 5-6 and 7 by the deepest level.
struct HeadingSizes {
    int sizes[4];
};

std::optional<HeadingSizes> SizesForLevel(int level)
{
    if (level >= 1 && level <= 3)
        return HeadingSizes{{14, 12, 10, 8}};
    if (level == 4 || level == 5)
        return HeadingSizes{{16, 14, 12, 10}};
    if (level == 6 || level == 7)
        return HeadingSizes{{18, 16, 14, 12}};
    return std::nullopt;
}

} // namespace

QString OwnerWithBookmark(const QString& owner, const QString& name)
{
    const QString marker = QLatin1String(BookmarkMarker);
    const qsizetype at = owner.indexOf(marker);
    if (owner.isEmpty() || at == 0)
        return marker + name;
    if (at > 0)
        return owner.left(at) + marker + name;
    return owner + marker + name;
}

QString BookmarkOfOwner(const QString& owner)
{
    const qsizetype at = owner.indexOf(QLatin1String(BookmarkMarker));
    return at < 0 ? QString() : owner.mid(at + 2, 10).trimmed();
}

void SetTaskWordBookmark(WordDocumentWindow& w, const QString& key, const QString& name)
{
    if (!IsWordVersionSupported(true))
        return;
    if (name.size() > LongestBookmarkName)
        ui::MsgBox(Text(6022), ui::vbCritical, QString());
    dao::Recordset& tasks = w.WordTaskRecords();
    bool found = false;
    dao::ErrorNumberOf([&] { found = SeekTask(tasks, key); });
    if (!found) {
        ui::MsgBox(Text(3340), ui::vbCritical, QString());
        return;
    }
    dao::ErrorNumberOf([&] {
        tasks.Edit();
        tasks(TaskOwnerField).setValue(OwnerWithBookmark(tasks(TaskOwnerField).Value().toString(), name));
        tasks.Update();
    });
    dao::ErrorNumberOf([&] { tasks.CancelUpdate(); });
}

QString GetTaskWordBookmark(WordDocumentWindow& w, const QString& key)
{
    if (!IsWordVersionSupported(true))
        return {};
    QString name;
    dao::Recordset& tasks = w.WordTaskRecords();
    dao::ErrorNumberOf([&] {
        if (SeekTask(tasks, key))
            name = BookmarkOfOwner(tasks(TaskOwnerField).Value().toString());
    });
    return name;
}

int HeadingLevelOfKey(const QString& key)
{
    const int depth = startup::GetTaskIndexDepth(key) - 1;
    return depth >= 1 && depth <= 7 ? depth : 1;
}

int LastTaskRowOf(const sheet::Sheet& tasks)
{
    int row = FirstTaskRow;
    while (row <= LastSheetRow && tasks.text(row, TaskKeyColumn).trimmed().size() == TaskKeyLength)
        ++row;
    return row - 1;
}

int DeepestHeadingLevel(WordDocumentWindow& w)
{
    const sheet::Sheet& tasks = w.WordEstimateBook().sheet(1);
    int deepest = 0;
    const int last = LastTaskRowOf(tasks);
    for (int row = FirstTaskRow; row <= last; ++row)
        deepest = std::max(deepest, startup::GetTaskIndexDepth(tasks.text(row, TaskKeyColumn).trimmed()));
    return deepest - 1;
}

void ApplyHeadingStylesByDepth(WordDocumentWindow& w, WordAutomation& document)
{
    if (!IsWordVersionSupported(true))
        return;
    const int level = DeepestHeadingLevel(w);
    if (w.WordState().TheParmsStringWord.contains(QLatin1Char('I')))
        return;
    const std::optional<HeadingSizes> sizes = SizesForLevel(level);
    if (!sizes)
        return;
    for (int heading = 1; heading <= 7; ++heading) {
        const bool odd = heading % 2 == 1;
        HeadingFont font;
        font.points = sizes->sizes[(heading - 1) / 2];
        font.bold = odd;
        font.underline = odd ? QStringLiteral("single") : QStringLiteral("thick");
        font.color = QStringLiteral("000080");
        font.underlineColor = QStringLiteral("800080");
        document.SetHeadingFont(heading, font);
    }
}

void SelectCurrentTaskInWordDocument(WordDocumentWindow&) {}

} // namespace word
