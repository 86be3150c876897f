/*
 * Loads the language table that Text() reads, and turns fixed French codes and the system locale
 * into words for display. LoadResourceFile finds the single TRRes*.dll, has ReadLanguageFile fill
 * G().LanguageStrings, then compares the file with the one recorded in LastRes.inf and drops the
 * toolbar layouts when they differ. What depends on the texts, such as the engine's error
 * descriptions and the Qt translations, is set only once the table is filled. CVMULTILANG works
 * apart from the table, on the word list its caller passes.
 */
#include "startup/LanguageTable.h"

#include "platform/dao/Error.h"
#include "platform/shell/Folders.h"
#include "platform/ui/Ui.h"
#include "startup/CodePages.h"
#include "startup/Globals.h"
#include "startup/KeptFiles.h"
#include "startup/StartProcedure.h"
#include "startup/UserSettingsFolder.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QSaveFile>
#include <QTextStream>

#include <utility>

namespace startup {

namespace {

constexpr int SkippedHeaderLines = 29;
constexpr auto RecordFileName = "LastRes.inf";

// Reads one line without its line end; false at the end of the file.
bool ReadLine(QTextStream& in, QString& line)
{
    if (in.atEnd())
        return false;
    line = in.readLine();
    // readLine already drops "\n" or "\r\n"; this takes off one more carriage return left before
    // them.
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return true;
}

// The two lines of LastRes.inf; missing lines are empty.
QStringList ReadRecordFile(const QString& path)
{
    // Starts with two empty entries, so the caller may index both even when the file is absent or
    // short.
    QStringList lines{QString(), QString()};
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        QTextStream in(&file);
        for (QString& line : lines)
            ReadLine(in, line);
    }
    return lines;
}

void WriteRecordFile(const QString& path, const QString& name, const QString& identity)
{
    // QSaveFile replaces the old record only at commit, so a failed write leaves the previous one
    // to be compared again at the next start.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    QTextStream out(&file);
    out << name << "\r\n" << identity << "\r\n";
    // The stream buffers its text; it must reach the file before commit closes it.
    out.flush();
    file.commit();
}

// The database engine's errors by number, and the texts that describe them to the user.
constexpr std::pair<int, int> EngineErrorTexts[] = {
    {9, 9530},    {94, 9531},   {3000, 9532}, {3001, 9533}, {3003, 9534}, {3010, 9535}, {3011, 9536}, {3012, 9537},
    {3015, 9538}, {3019, 9539}, {3020, 9540}, {3021, 9541}, {3022, 9542}, {3024, 9543}, {3026, 9544}, {3027, 9545},
    {3031, 8783}, {3034, 9546}, {3035, 9547}, {3043, 9548}, {3044, 9549}, {3045, 9550}, {3049, 9551}, {3050, 9552},
    {3051, 9553}, {3061, 9554}, {3065, 9555}, {3075, 9556}, {3078, 9557}, {3079, 9558}, {3085, 9559}, {3125, 9560},
    {3142, 9561}, {3159, 9562}, {3163, 9563}, {3164, 9564}, {3167, 9565}, {3191, 9566}, {3204, 9567}, {3211, 9568},
    {3218, 9569}, {3219, 9570}, {3251, 9571}, {3259, 9572}, {3264, 9573}, {3265, 9574}, {3280, 9575}, {3284, 9576},
    {3314, 9577}, {3315, 9578}, {3343, 8784}, {3349, 9579}, {3356, 9580}, {3367, 9581}, {3420, 9582}, {3421, 9583},
    {3464, 9584},
};

// The engine's errors are described in the table's language.
void SetEngineDescriptions()
{
    // The texts are copied at this moment, so this has to run after each load of the table, not
    // before.
    QHash<int, QString> descriptions;
    for (const auto& [number, text] : EngineErrorTexts)
        descriptions.insert(number, Text(text));
    dao::SetDescriptions(std::move(descriptions));
    // With its texts, the engine can tell what it does with a file of the older format.
    InstallOlderFormatConversion();
}

} // namespace

// When the file does not open, the table keeps its former texts. After that point it has been
// emptied, so a later failure leaves it partly filled. The identity and the engine's descriptions
// are set only on success.
LanguageFileRead ReadLanguageFile(const QString& path, QString* identity)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return LanguageFileRead::CannotOpen;
    QTextStream in(&file);
    QString line;
    ReadLine(in, line);
    QString id;
    ReadLine(in, id);
    // The loop's condition does the reading; a file that ends within the header simply yields an
    // empty table.
    for (int i = 0; i < SkippedHeaderLines && ReadLine(in, line); ++i) {
    }
    auto& table = G().LanguageStrings;
    std::fill(table.begin(), table.end(), QString());
    for (int n = FirstTextNumber; ReadLine(in, line); ++n) {
        // Tested only after a line has been read, so a file ending exactly with text 10000 is
        // accepted and one more line, even a blank one, is refused.
        if (n > LastTextNumber)
            return LanguageFileRead::TooManyRows;
        table[std::size_t(n)] = line;
    }
    // ReadLine gives false for a read error as well as for the end of the file; the device's error
    // tells them apart.
    if (file.error() != QFileDevice::NoError)
        return LanguageFileRead::CannotOpen;
    if (identity)
        *identity = id;
    SetEngineDescriptions();
    return LanguageFileRead::Loaded;
}

void LoadResourceFile()
{
    CheckWindowsVersion();

    const QString folder = shell::RunningProgramFolder();
    // QDir matches name filters without regard to case, so "trres" files count too.
    const QStringList found =
        QDir(folder).entryList({QStringLiteral("TRRes*.dll")}, QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    // The steps below count on FatalBox not returning: front() needs a non-empty list, and the
    // TooManyRows case has no break.
    if (found.isEmpty())
        ui::FatalBox(QStringLiteral("Cannot find any ressource file (TRRes*.dll) in ") + folder,
                 QStringLiteral("NO RESSOURCE FILE"));
    if (found.size() > 1)
        ui::FatalBox(QStringLiteral("More than one ressource file (TRRes*.dll) was found in the installation path !"),
                 QStringLiteral("TOO MANY RESSOURCE FILES"));

    const QString name = found.front();
    QString identity;
    switch (ReadLanguageFile(folder + name, &identity)) {
    case LanguageFileRead::Loaded: break;
    case LanguageFileRead::TooManyRows:
        ui::FatalBox(QStringLiteral("Too many rows in ressource file"), QStringLiteral("TOO MANY ROWS"));
    case LanguageFileRead::CannotOpen:
        ui::FatalBox(QStringLiteral("Cannot load ressource file ") + name, QStringLiteral("CANNOT LOAD RESSOURCE"));
    }

    const QString settings = GetUserSettingsFolder();
    const QStringList record = ReadRecordFile(settings + QLatin1String(RecordFileName));
    // On a first run the record is empty, so the layouts are deleted then too. The name is stored
    // in upper case, hence a change of case alone does not count as another file.
    if (name.toUpper() != record[0] || identity != record[1])
        DeleteToolbarLayouts(settings);
    WriteRecordFile(settings + QLatin1String(RecordFileName), name.toUpper(), identity);

    // "CN" is mapped by hand because lower-casing it would not give a language code; other values
    // are used directly, "FR" becoming "fr".
    G().ChineseLanguage = Text(7078) == QLatin1String("CN");
    // Qt's own buttons and dialogs speak the table's language when Qt has it.
    ui::LoadQtTranslations(G().ChineseLanguage ? QStringLiteral("zh_CN") : Text(7078).trimmed().toLower());
    // The type words of the file dialogs, which Qt's catalogues leave in English, and the
    // sheet engine's refusals of a file missing or that cannot be opened.
    const QString iconProvider = QStringLiteral("QAbstractFileIconProvider|");
    ui::SetQtSupplement({{iconProvider + QStringLiteral("Folder"), Text(9971)},
                         {iconProvider + QStringLiteral("Drive"), Text(9972)},
                         {iconProvider + QStringLiteral("Unknown"), Text(9973)},
                         {QStringLiteral("sheet|Cannot open %1: %2"), Text(9974)},
                         {QStringLiteral("sheet|File not found: %1"), Text(9975)}});
    CheckSupportedCodePage();
}

namespace {

// The order of the words matters: a code's ordinal here selects the word at the same place in the
// caller's list.
const QString TimeUnitWords = QStringLiteral("/Heure/Minute/Seconde/Jour/Semaine/Mois/An/");
const QString ColumnWords = QStringLiteral("/Colonne/Totaux OUI/Totaux NON/cf COL. H/");

// The code's place in a "/a/b/c/" reference: its 1-based ordinal, 0 when absent.
int OrdinalIn(const QString& reference, const QString& code)
{
    const QStringList words = reference.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // indexOf gives -1 for an unknown code, which becomes 0 and reads as false in the callers'
    // tests.
    return int(words.indexOf(code)) + 1;
}

// The word of the list after its k-th slash, up to the next slash; empty when
// the list has fewer than k slashes.
QString WordAfterSlash(const QString& list, int k)
{
    // Starting at -1 lets the first search begin at character 0. With "/h/min/s/" and k = 2, pos
    // stops at 2, end is 6, and the result is "min". The list needs its leading slash, or each
    // word is off by one.
    qsizetype pos = -1;
    for (int i = 0; i < k; ++i) {
        pos = list.indexOf(QLatin1Char('/'), pos + 1);
        if (pos < 0)
            return {};
    }
    const qsizetype end = list.indexOf(QLatin1Char('/'), pos + 1);
    return list.mid(pos + 1, end < 0 ? -1 : end - pos - 1);
}

} // namespace

// Tries the code as a five-character kind code, then as the "+" form of one, then as a time unit,
// then as a column word. An empty list means no translation, and an unknown code is reported and
// returned unchanged.
QString CVMULTILANG(const QString& code, const QString& list)
{
    if (list.isEmpty())
        return code;
    // The slashes around the code make only whole entries match. The position found is reused in
    // the list, which must therefore have the same layout as KindColumnCodes: a match at 6 returns
    // the list's characters 7 to 11.
    const qsizetype kindPos = code.size() == 5 ? KindColumnCodes.indexOf(QLatin1Char('/') + code + QLatin1Char('/')) : -1;
    if (kindPos >= 0)
        return list.mid(kindPos + 1, 5);
    // The reference may hold only the "-" form. That form is translated and its middle character
    // put back to "+", so "ab-cd" gives "ab+cd". The call goes one level deep, since the "-" form
    // was just found in the reference.
    if (code.size() == 5 && code[2] == QLatin1Char('+')) {
        QString minus = code;
        minus[2] = QLatin1Char('-');
        if (KindColumnCodes.contains(QLatin1Char('/') + minus + QLatin1Char('/'))) {
            const QString word = CVMULTILANG(minus, list);
            return word.left(2) + QLatin1Char('+') + word.right(2);
        }
    }
    if (const int k = OrdinalIn(TimeUnitWords, code))
        return WordAfterSlash(list, k);
    if (const int k = OrdinalIn(ColumnWords, code))
        return WordAfterSlash(list, k);
    ui::MsgBox(QStringLiteral("Bad parameter passed in CVMULTILANG !\n") + code + QStringLiteral(" - ") + list,
               ui::vbCritical);
    return code;
}

namespace {

// Windows language identifiers of the locales users of the program have.
int WindowsLanguageId(const QLocale& locale)
{
    struct Entry {
        QLocale::Language language;
        QLocale::Territory territory;
        int id;
    };
    static const Entry table[] = {
        {QLocale::French, QLocale::France, 0x040C},       {QLocale::French, QLocale::Belgium, 0x080C},
        {QLocale::French, QLocale::Canada, 0x0C0C},       {QLocale::French, QLocale::Switzerland, 0x100C},
        {QLocale::French, QLocale::Luxembourg, 0x140C},   {QLocale::English, QLocale::UnitedStates, 0x0409},
        {QLocale::English, QLocale::UnitedKingdom, 0x0809}, {QLocale::German, QLocale::Germany, 0x0407},
        {QLocale::German, QLocale::Switzerland, 0x0807},  {QLocale::German, QLocale::Austria, 0x0C07},
        {QLocale::Italian, QLocale::Italy, 0x0410},       {QLocale::Spanish, QLocale::Spain, 0x0C0A},
        {QLocale::Portuguese, QLocale::Portugal, 0x0816}, {QLocale::Portuguese, QLocale::Brazil, 0x0416},
        {QLocale::Dutch, QLocale::Netherlands, 0x0413},   {QLocale::Dutch, QLocale::Belgium, 0x0813},
        {QLocale::Chinese, QLocale::China, 0x0804},
    };
    // Identifier of the language's first entry, used when the territory is not listed. Row order
    // thus matters: French of an unlisted territory gives 0x040C. A language without a row gives
    // 0x0409.
    int languageOnly = 0;
    for (const Entry& e : table) {
        if (e.language != locale.language())
            continue;
        if (e.territory == locale.territory())
            return e.id;
        if (!languageOnly)
            languageOnly = e.id;
    }
    return languageOnly ? languageOnly : 0x0409;
}

} // namespace

QString GetSystemLanguage(int mode)
{
    const QLocale locale = QLocale::system();
    if (mode == 1) {
        const int id = WindowsLanguageId(locale);
        // For French in France, 0x040C, this gives "&H40C / 1036".
        return QStringLiteral("&H") + QString::number(id, 16).toUpper().right(3) + QStringLiteral(" / ") +
               QString::number(id);
    }
    if (mode == 2)
        return (QLocale::languageToString(locale.language()) + QStringLiteral(" (") +
                QLocale::territoryToString(locale.territory()) + QLatin1Char(')')).left(255);
    return {};
}

} // namespace startup
