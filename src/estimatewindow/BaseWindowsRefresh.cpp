/*
 * Finds the open windows that show a given base file and makes them read it again.
 * RefreshBaseWindowsOfFile picks the article or the group window slots by the file's extension,
 * and WindowShowsBaseFile decides for each slot in use by comparing directory numbers and the
 * start of the file names. The slots are the shared ones in startup::Globals.
 */
#include "estimatewindow/BaseWindowsRefresh.h"

#include "articles/ListArtMatrix.h"
#include "groups/ListGroupMatrix.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <QPointer>

namespace estimatewindow {

// Apart from the other files of the folder, which share one unity build.
namespace basewindows {

// One character and a four-character extension, as in "A.TRB".
constexpr int LeastFileNameLength = 5;
constexpr int DirectoryCount = 10;
constexpr int StampLength = 4; // "[MMYY]"

// The file name that every copy of the base begins with.
QString BaseNamePrefix(const QString& fileName)
{
    QString name = fileName.trimmed().toUpper();
    // The opening bracket stays in the prefix: in "NAME [0324].TRB" the match is at 10, and 10 - 4
    // leaves "NAME [". A name without a stamp is kept whole, extension included.
    const int close = name.indexOf(QLatin1String("].TRB"));
    if (close >= 0)
        name = name.left(close - StampLength);
    return name;
}

} // namespace basewindows

bool WindowShowsBaseFile(const QString& windowPath, int windowDirectory, const QString& fileName, int directory)
{
    using namespace basewindows;
    const QString prefix = BaseNamePrefix(fileName);
    // The test for an empty prefix is needed because every string starts with the empty one.
    return windowDirectory == directory && !prefix.isEmpty() &&
           startup::GetFileNamePart(windowPath).trimmed().toUpper().startsWith(prefix);
}

void RefreshBaseWindowsOfFile(const QString& fileName, int directoryNumber, bool forAdding)
{
    using namespace basewindows;
    const QString name = fileName.trimmed().toUpper();
    if (name.size() < LeastFileNameLength || directoryNumber < 1 || directoryNumber > DirectoryCount)
        return;
    startup::Globals& g = startup::G();
    if (name.endsWith(QLatin1String(".TRB"))) {
        // The cast gives null for an empty slot or a window of another class, and such a slot is
        // passed over.
        for (std::size_t slot = 0; slot < g.ArticleWindows.size() && slot < g.ArticleWindowInUse.size(); ++slot)
            if (auto* w = qobject_cast<articles::ListArtMatrix*>(g.ArticleWindows[slot].data());
                w && g.ArticleWindowInUse[slot] &&
                WindowShowsBaseFile(w->ZeFullBaseName, w->MyPathNum, name, directoryNumber))
                w->RefreshTheScreen(forAdding);
    } else if (name.endsWith(QLatin1String(".GRP"))) {
        for (std::size_t slot = 0; slot < g.GroupWindows.size() && slot < g.GroupWindowInUse.size(); ++slot)
            if (auto* w = qobject_cast<groups::ListGroupMatrix*>(g.GroupWindows[slot].data());
                w && g.GroupWindowInUse[slot] &&
                WindowShowsBaseFile(w->ZeFullBaseName, w->MyPathNum, name, directoryNumber))
                w->RefreshTheScreen();
    }
}

} // namespace estimatewindow
