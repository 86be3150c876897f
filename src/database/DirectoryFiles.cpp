/*
 * Turns directory numbers and file names into paths, and looks after the small files that go with
 * a base. DirectoryPath is the root of most of it: an empty result stands for a directory that is
 * not set, and callers test for that. The names of side files carry their directory number at
 * fixed positions, so LastUseFilePath, which builds such a name, and RemoveOrphanBaseFiles, which
 * takes it apart, must keep the same layout. Two window helpers at the end centre a window and run
 * a dialog.
 */
#include "database/DirectoryFiles.h"

#include "database/Globals.h"
#include "platform/shell/Folders.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScreen>

namespace database {

QString DirectoryPath(int n)
{
    if (n < 1 || n > 10)
        return QString();
    // The number is used directly as the index, so entries 1 to 10 are read and entry 0 is not.
    const QString folder = startup::G().DatabaseDirectories[std::size_t(n)].trimmed();
    return folder.isEmpty() ? QString() : shell::WithSeparator(folder);
}

QString TwoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

std::optional<QString> PathInDirectory(const QString& folder, const QString& fileName)
{
    if (folder.isEmpty() || fileName.isEmpty() || fileName == u"." || fileName == u".." || fileName.contains(u'/') ||
        fileName.contains(u'\\') || fileName.contains(QChar(0)))
        return std::nullopt;
    const QString path = shell::WithSeparator(folder) + fileName;
    // A link in the folder must not lead elsewhere.
    const QFileInfo target(path);
    // A name that does not exist yet passes on its spelling alone. An existing one is resolved,
    // and its real parent must be the real folder; a link with no target resolves to an empty path
    // and is refused.
    if (target.exists() || target.isSymLink()) {
        const QString root = QFileInfo(folder).canonicalFilePath();
        const QString real = target.canonicalFilePath();
        if (root.isEmpty() || real.isEmpty() || QFileInfo(real).absolutePath() != root)
            return std::nullopt;
    }
    return path;
}

// A file that already has this name is emptied and deleted, so the name must be one that nothing
// else uses.
bool DirectoryWriteTest(const QString& folder, const QString& name)
{
    const std::optional<QString> path = PathInDirectory(folder, name);
    if (!path || !QFileInfo(folder).isDir())
        return false;
    QFile file(*path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool written = file.write("A\r\n") == 3;
    file.close();
    // The removal stands first so that it is also tried after a short write.
    return QFile::remove(*path) && written;
}

std::optional<DatedName> ReadDatedName(const QString& fileName)
{
    const qsizetype length = fileName.size();
    // The last ten characters must be "[MMYY].EXT". "Base [0324].TRB" has 15 characters, with
    // brackets at 5 and 10, and gives "Base", month 3, year 2024. The month is not limited to 12
    // here.
    if (length <= 10 || fileName[length - 10] != u'[' || fileName[length - 5] != u']')
        return std::nullopt;
    const QString digits = fileName.mid(length - 9, 4);
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    DatedName dated;
    dated.baseName = fileName.left(length - 10).trimmed();
    dated.month = digits.left(2).toInt();
    dated.year = DatedYear(digits.mid(2).toInt());
    return dated;
}

QString GetLocalizedMonthName(int month)
{
    static constexpr int Texts[12] = {3649, 2834, 4597, 1203, 4551, 3659, 3657, 996, 5953, 5103, 5082, 1972};
    if (month < 1 || month > 12)
        return QStringLiteral("error");
    return startup::Text(Texts[month - 1]);
}

QString LastUseFilePath(int directory, const QString& fileName)
{
    return startup::G().UserSettingsFolder + TwoDigits(directory) + QStringLiteral(" - ") +
           fileName.left(fileName.size() - 4) + QStringLiteral(".tim");
}

void RemoveOrphanBaseFiles(const QString& kind)
{
    const QString settings = startup::G().UserSettingsFolder;
    const QString suffix = kind.toLower();
    if (settings.isEmpty())
        return;
    const bool lastUse = suffix == u"tim";
    const QStringList names = QDir(settings).entryList({QStringLiteral("*.") + suffix}, QDir::Files, QDir::Name);
    // One call looks at no more than the first 2001 names, in name order.
    for (const QString& name : names.mid(0, 2001)) {
        // "Base - 03.sts" or "03 - Base.tim"
        if (name.size() <= 9)
            break;
        bool numbered = false;
        // Both "Base - 03.sts" and "03 - Base.tim" have 13 characters: the number is at 7 or at 0,
        // and the base name is the 4 characters left after taking off 9.
        const int directory = (lastUse ? name.left(2) : name.mid(name.size() - 6, 2)).toInt(&numbered);
        const QString base = lastUse ? name.mid(5, name.size() - 9) : name.left(name.size() - 9);
        const QString folder = DirectoryPath(directory);
        // A directory out of reach (an offline share) keeps its bases' settings.
        if (numbered && !folder.isEmpty() && !QFileInfo(folder).isDir())
            continue;
        bool found = false;
        if (numbered && !folder.isEmpty())
            for (const char* extension : {".TRB", ".GRP", ".VDB"})
                found = found || !startup::GetFirstMatchingFile(folder + base + QLatin1String(extension)).isEmpty();
        if (!found)
            QFile::remove(settings + name);
    }
}

void CenterOnScreen(QWidget& window)
{
    if (const QScreen* screen = QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Centred at the size it will show at, which the screen bounds.
        if (!window.testAttribute(Qt::WA_Resized))
            window.adjustSize();
        // The size is settled before the move, because the position is worked out from the final
        // width and height.
        window.resize(window.size().boundedTo(area.size()));
        window.move(startup::GetCenteredLeft(area.left(), area.width(), window.width()),
                    startup::GetCenteredTop(area.top(), area.height(), window.height()));
    }
}

void RunModal(QDialog& dialog)
{
    if (G().RunModal)
        G().RunModal(dialog);
    else
        dialog.exec();
}

} // namespace database
