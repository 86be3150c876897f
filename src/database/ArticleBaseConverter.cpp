/*
 * Passes an estimate's currency codes and descriptions to an outside converter by way of a text
 * file. The run writes that file first, then looks up the program and starts it with the file's
 * path as argument. The lookup reads the settings file afresh on each call, under the same section
 * and key that the setter writes. A failed write ends the run before the converter is looked for.
 */
#include "database/ArticleBaseConverter.h"

#include "platform/ini/IniFile.h"
#include "platform/shell/Processes.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/TextFiles.h"
#include "startup/WindowSlots.h"

#include <QFileInfo>

namespace database {

namespace {

using startup::Text;

const QString kSettingsFile = QStringLiteral("TRV.INI");
const QString kSection = QStringLiteral("Programs");
const QString kKey = QStringLiteral("ArticleBaseConverter");
const QString kHandOverFile = QStringLiteral("BaseTemp.Tmp");
// The converter's place when the settings name none.
const QString kProgramFolderConverter = QStringLiteral("TR6BASES.EXE");
constexpr int kPathSize = 1024;

QString SettingsPath()
{
    return startup::G().UserSettingsFolder + kSettingsFile;
}

// A missing key yields the empty default, and a value of blanks is trimmed to the same, so both
// count as no setting.
QString ConfiguredProgram()
{
    return ini::GetPrivateProfileString(kSection, kKey, QString(), kPathSize, SettingsPath()).trimmed();
}

// The converter the settings name, else the one of the program folder.
QString ExpectedProgram()
{
    const QString configured = ConfiguredProgram();
    const QString& folder = startup::G().ProgramFolder;
    // Without a program folder the result stays empty; a bare file name would be searched for
    // relative to the current directory.
    return configured.isEmpty() && !folder.isEmpty() ? folder + kProgramFolderConverter : configured;
}

// Adds one line per element, blank ones included, so that later lines keep their places.
template <class Array> void AppendTexts(QStringList& lines, const Array& texts)
{
    for (const auto& text : texts)
        lines << QString(text);
}

} // namespace

QString ArticleBaseConverterProgram()
{
    // A configured path that is not an executable file gives an empty result; the program folder's
    // converter does not step in for it.
    const QString program = ExpectedProgram();
    const QFileInfo info(program);
    return !program.isEmpty() && info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
}

void SetArticleBaseConverterProgram(const QString& program)
{
    ini::WritePrivateProfileString(kSection, kKey, program, SettingsPath());
}

QStringList ConverterHandOverLines(int slot, const QString& mainCurrency)
{
    const startup::Globals& g = startup::G();
    const startup::EstimateSlotArrays& arrays = g.Estimates;
    // A negative slot wraps to a huge index here, which is why `known` tests the sign first. Its
    // size test looks at CurrencyCodes alone, so the three arrays must have the same length.
    const auto index = std::size_t(slot);
    // Without an estimate in the slot: blank codes and empty descriptions.
    const bool known = slot >= 0 && index < arrays.CurrencyCodes.size();
    const std::array<startup::FixedText<3>, startup::KindCount> noCodes{};
    const std::array<QString, startup::KindCount> noNames{};
    QStringList lines;
    lines << QLatin1Char(' ') + QString::number(g.CurrentDatabaseDirectory);
    AppendTexts(lines, known ? arrays.CurrencyCodes[index] : noCodes);
    lines << mainCurrency;
    AppendTexts(lines, known ? arrays.SupplyKindNames[index] : noNames);
    AppendTexts(lines, known ? arrays.HoursRateNames[index] : noNames);
    return lines;
}

void RunArticleBaseConverter(const QString& mainCurrency)
{
    const startup::Globals& g = startup::G();
    const QString handOver = g.TempFolder + kHandOverFile;
    if (!startup::WriteTextLines(handOver, ConverterHandOverLines(g.CurrentQuotationID, mainCurrency))) {
        ui::MsgBox(Text(3411) + QLatin1Char('\r') + handOver + Text(4950), ui::vbExclamation);
        return;
    }
    const QString program = ArticleBaseConverterProgram();
    // ExpectedProgram supplies the name for the message when the lookup came back empty, so the
    // user sees which path was tried.
    if (program.isEmpty() || !shell::StartProgram(program, {handOver}, g.TempFolder))
        ui::MsgBox(Text(4121) + QLatin1Char(' ') + (program.isEmpty() ? ExpectedProgram() : program) +
                       QLatin1Char('\r') + Text(4937),
                   ui::vbExclamation);
    ui::WaitSeconds(1);
}

} // namespace database
