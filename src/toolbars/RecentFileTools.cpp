/*
 * Fills the numbered recent-file tools of the toolbar control from the saved list.
 * ShowRecentFileTools pairs tool n with entry n - 1 and captions it with the path cut by
 * ShortenRecentFilePath; IsRecentFileTool recognises the same ids without building them.
 */
#include "toolbars/RecentFileTools.h"

#include "startup/Globals.h"
#include "toolbars/ToolbarConfiguration.h"
#include "toolbars/UserInterfaceSettings.h"

namespace toolbars {

namespace {

QString RecentFileToolId(int n)
{
    return QStringLiteral("ID_RecentFile%1").arg(n);
}

} // namespace

bool IsRecentFileTool(const QString& id)
{
    // The prefix and one digit from 1 to the count: asked of every tool at each view change.
    static_assert(RecentFileCount < 10);
    const QLatin1StringView prefix("ID_RecentFile");
    if (id.size() != prefix.size() + 1 || !id.startsWith(prefix))
        return false;
    const char16_t digit = id.back().unicode();
    // Zero is refused, as numbering starts at 1.
    return digit >= u'1' && digit < u'1' + RecentFileCount;
}

QString ShortenRecentFilePath(const QString& path)
{
    constexpr int KeptWhole = 50;
    if (path.size() <= KeptWhole)
        return path;
    if (path.endsWith(QLatin1Char('/')))
        return QString();
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // The tail keeps its slash; without any slash the whole path is the tail, cut to its last 50
    // characters.
    QString tail = slash < 0 ? path : path.mid(slash);
    if (tail.size() > KeptWhole)
        tail = tail.right(KeptWhole);
    // An 80-character path ending in "/report.txt" (11) keeps its first 42 characters: 42 + 4 + 11
    // = 57.
    return path.left(53 - tail.size()) + QStringLiteral(" ...") + tail;
}

void ShowRecentFileTools()
{
    toolbar::ToolBarModel* model = MainToolBarModel();
    if (!model)
        return;
    const QStringList files = ReadRecentFiles();
    for (int n = 1; n <= RecentFileCount; ++n) {
        toolbar::Tool* tool = model->tool(RecentFileToolId(n));
        if (!tool)
            continue;
        // Relies on the list having an entry, possibly empty, for each of the RecentFileCount
        // tools.
        const QString& file = files.at(n - 1);
        if (file.isEmpty()) {
            tool->setVisible(false);
            continue;
        }
        const QString shortened = ShortenRecentFilePath(file);
        tool->setCaptionEverywhere(QStringLiteral("&%1 %2").arg(n).arg(shortened));
        tool->setToolTip(startup::Text(5195) + QLatin1Char(' ') + shortened);
        tool->setCategory(QString::fromUtf8(RecentFileCategory));
        if (tool->tagVariant().toInt() != 1)
            tool->setVisible(true);
    }
}

} // namespace toolbars
