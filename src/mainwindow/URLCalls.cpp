/*
 * Opens help pages, web pages and the supplier catalogue for the user through the desktop's
 * handler. Each target is first worked out here: local pages from ProgramFolder, web addresses
 * from an ini file with built-in defaults, the catalogue query coded into letters. Both local help
 * functions unpack an archive they find in the program folder and then open the page, so control
 * runs from the file check through UnpackHelpArchive to OpenDocument. The program folder and the
 * unzip target are shared through startup::G(), and a local help page that fails to open is
 * reported in a message box.
 */
#include "mainwindow/URLCalls.h"

#include "platform/sheet/Entry.h"
#include "platform/shell/Processes.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/ViewState.h"
#include "startup/ZipService.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace mainwindow {

using startup::Text;

namespace {

constexpr char MakerAddressesFile[] = "WebAddresses.ini";
constexpr char MakerSection[] = "Maker";
constexpr char EnterpriseHelpPage[] = "HelpEnterprise.htm";
constexpr char EnterpriseHelpArchive[] = "HelpEnterprise.zip";
constexpr char WhatsNewPage[] = "wn.htm";
constexpr char WhatsNewArchive[] = "wn.zip";
constexpr char DocumentationUpdateMarker[] = "updatedocEE.inf";
constexpr char CatalogueFile[] = "Catalogue.ini";
// The base letters of the letter-pair coding, shared with the catalogue site.
constexpr char16_t HighBaseLetter = u'A';
constexpr char16_t LowBaseLetter = u'a';

// Appends the name directly, so ProgramFolder must already end with its separator.
QString ProgramFolderFile(const char* name)
{
    return startup::G().ProgramFolder + QLatin1String(name);
}

QString MakerValue(const char* key, const char* fallback)
{
    // Trimmed before the test, so a value of blanks alone counts as empty and gives the fallback.
    const QString value =
        startup::ReadIniValue(QLatin1String(MakerSection), QLatin1String(key), ProgramFolderFile(MakerAddressesFile))
            .trimmed();
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

QString DocumentationInstallPage()
{
    return ReadMakerAddresses().DocumentationSite + QStringLiteral("/documentation/installdoc.htm");
}

bool AskToInstallDocumentation(int text, int title)
{
    return ui::MsgBox(Text(text) + startup::ParagraphGap + Text(7602), ui::vbYesNo | ui::vbQuestion, Text(title)) ==
           ui::vbYes;
}

// Unpacks a help archive of the program folder into it, the estimate windows
// held meanwhile; the archive goes once every page is out, else stays for the next try.
void UnpackHelpArchive(const QString& archive)
{
    startup::EnableEstimateWindows(false);
    // UnzipArchive is given no folder, so the target is set in the shared state before the call.
    startup::G().UnzippedFilePath = startup::G().ProgramFolder;
    if (startup::UnzipArchive(archive, -1, false, QStringLiteral("*.*"), true).isEmpty())
        QFile::remove(archive);
    startup::EnableEstimateWindows(true);
}

} // namespace

MakerAddresses ReadMakerAddresses()
{
    // The values meet the members of MakerAddresses by position, so a new or moved member needs
    // the same change here. Nothing is kept between calls: each call asks for all nine keys again.
    return {MakerValue("ProductSite", "https://www.zeraderu.fr"),
            MakerValue("MakerSite", "https://www.virazevu.fr"),
            MakerValue("FormerMakerSite", "https://www.virazevu.com"),
            MakerValue("DocumentationSite", "https://doc.virazevu.fr"),
            MakerValue("UpdateSite", "https://www.virazevu.fr"),
            MakerValue("Forum", "https://forum.virazevu.fr"),
            MakerValue("SupportMail", "support@virazevu.fr"),
            MakerValue("SecondSupportMail", "assistance@virazevu.fr"),
            MakerValue("TenderService", "https://www.spigao.fr")};
}

QString MakerUpgradePage(const QString& page)
{
    // With "news" as the page and "FR" as text 7078, the address ends in "/upgrade/newsfr.htm".
    return ReadMakerAddresses().UpdateSite + QStringLiteral("/upgrade/") + page +
           startup::Text(7078).trimmed().toLower() + QStringLiteral(".htm");
}

bool OpenDocument(const QString& target)
{
    return shell::OpenDocument(target);
}

void OpenEnterpriseHelp()
{
    const QString marker = ProgramFolderFile(DocumentationUpdateMarker);
    const bool newerDocumentation = QFileInfo::exists(marker);
    const QString page = ProgramFolderFile(EnterpriseHelpPage);
    const QString archive = ProgramFolderFile(EnterpriseHelpArchive);
    // With an archive but no page the work goes on, since the archive is to supply the page.
    if (!QFileInfo::exists(page) && !QFileInfo::exists(archive)) {
        if (AskToInstallDocumentation(7601, 7603))
            OpenDocument(DocumentationInstallPage());
        return;
    }
    if (newerDocumentation && AskToInstallDocumentation(7604, 7605))
        OpenDocument(DocumentationInstallPage());
    // The archive alone decides: it is unpacked even when the page already exists, and before the
    // page is opened.
    if (QFileInfo::exists(archive))
        UnpackHelpArchive(archive);
    if (!OpenDocument(page))
        ui::MsgBox(Text(3500) + startup::Space + startup::G().ProgramFolder + QLatin1String(EnterpriseHelpPage) +
                       QStringLiteral(" !"),
                   ui::vbCritical, QString());
    // The marker goes whatever the user answered, so each marker leads to one offer only.
    QFile::remove(marker);
    QCoreApplication::processEvents();
}

void ShowWhatsNewPage()
{
    const QString archive = ProgramFolderFile(WhatsNewArchive);
    if (QFileInfo::exists(archive))
        UnpackHelpArchive(archive);
    if (!OpenDocument(ProgramFolderFile(WhatsNewPage))) {
        const QString& folder = startup::G().ProgramFolder;
        ui::MsgBox(Text(3500) + startup::Space + folder + Text(6979) + startup::Space + folder +
                       QLatin1String(WhatsNewPage) + QStringLiteral(" !"),
                   ui::vbCritical, QString());
    }
}

void OpenOnlineDocumentation()
{
    OpenDocument(ReadMakerAddresses().DocumentationSite + QStringLiteral("/documentation/documentation.htm"));
}

void OpenMakerWebSite()
{
    OpenDocument(ReadMakerAddresses().MakerSite);
}

void OpenSupplierCatalogue(const QString& manufacturer, const QString& code, const QString& date)
{
    QFile file(ProgramFolderFile(CatalogueFile));
    QString base;
    // Only the first line of the file counts. A file that cannot be opened leaves the base empty
    // and ends in the same beep as a blank line.
    if (file.open(QIODevice::ReadOnly | QIODevice::Text))
        base = QString::fromUtf8(file.readLine()).trimmed();
    if (base.isEmpty()) {
        ui::Beep();
        return;
    }
    if (!base.endsWith(QLatin1Char('?')))
        base += QLatin1Char('?');
    const ui::BusyCursor hourglass;
    // The whole query is coded, names and separators included, so the address shows letters only
    // after "TR=": "FAB=" becomes "EgEbEcDn".
    const QString query =
        QStringLiteral("FAB=") + manufacturer + QStringLiteral("&CODE=") + code + QStringLiteral("&DATE=") + date;
    OpenDocument(base + QStringLiteral("TR=") + EncodeLetterPairs(query));
    // Keeps the function, and with it the busy cursor, going for one more second after the
    // opening.
    ui::WaitSeconds(1);
}

QString EncodeLetterPairs(const QString& text)
{
    QString coded;
    // toUcs4 joins a surrogate pair into one code point, so a character above 0xFFFF gives one "?"
    // and not two.
    for (const char32_t point : text.toUcs4()) {
        int code = point <= 0xFFFF ? sheet::Cp1252Code(QChar(char16_t(point))) : -1;
        if (code < 0)
            code = '?'; // as the code page conversion writes a character it lacks
        // Each half runs from 0 to 15, so the first letter lies in 'A' to 'P' and the second in
        // 'a' to 'p'. For example 0xE9 splits into 14 and 9 and becomes "Oj"; the replacement "?",
        // 0x3F, becomes "Dp".
        coded += QChar(char16_t(HighBaseLetter + (code >> 4)));
        coded += QChar(char16_t(LowBaseLetter + (code & 0x0F)));
    }
    return coded;
}

} // namespace mainwindow
