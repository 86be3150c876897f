// Parts lists for the electrical CAD programs: the export settings file, and the
// minute lines turned into the lines each program reads.
#pragma once

#include <QFile>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace cad {

// A settings file (TRSchemelect.INI, TRSeeExpert.INI), upper-cased where it is read.
struct CadExportSettings {
    QString targetFolder;                       // ends with a separator
    QList<QPair<QString, QString>> prefixRules; // supplier, then a prefix or "-"
    QString userFieldFilter;
    QString familyFilter;
    QString manufacturerFilter;
    QString zeroQuantitySwitch; // "YES" lets lines of quantity 0 through
};

enum class SettingsStatus { Read, WrongFormat, Failed };

struct SettingsReading {
    SettingsStatus status = SettingsStatus::Failed;
    CadExportSettings settings;
};

// Failed also for a file without a target folder or with too many prefix rules.
SettingsReading ReadCadExportSettings(const QString& path);

// A minute line as the export finds it, before any rule.
struct CandidateLine {
    double quantity = 0;
    QString reference;
    QString supplier;
    QString userField;
    QString family;
};

enum class CadProgram { Schemelect, SeeExpert };

// A line as it is written: the reference with its prefix, the supplier without accents.
struct ExportedLine {
    qint64 quantity = 0;
    QString reference;
    QString supplier;
};

// A fraction rounds half to even; one that rounds to 0 becomes 1 with its sign.
qint64 WholeQuantity(double quantity);
QString RemoveAccents(const QString& text);
// The line as `program` writes it; none when the filters, its quantity or its reference refuse it.
std::optional<ExportedLine> PrepareLine(const CadExportSettings& settings, const CandidateLine& line,
                                        CadProgram program);

// The text file the first program reads: its header and one fixed-column line each.
inline constexpr char MaterialFileName[] = "material";
QString MaterialHeader();
QString MaterialLine(const ExportedLine& line);

// Writes the material file in the ANSI code page with CRLF lines.
class MaterialFileWriter {
public:
    // Replaces the file; false with error() when it cannot be created.
    bool Open(const QString& path);
    bool Add(const ExportedLine& line);
    // False when a write failed on the way.
    bool Close();
    QString error() const { return error_; }

private:
    bool writeLine(const QString& text);
    QFile file_;
    QString error_;
};

} // namespace cad
