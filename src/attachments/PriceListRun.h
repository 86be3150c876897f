// One update of a supplier configuration's article base from its price
// lists: the files fetched from a local folder or the supplier's web page
// into the temporary folder, a work base filled there, then committed into
// database directory 9 with a backup of the previous base, and the dates
// recorded in the base's last-update file (.LUD). The base in directory 9 is
// replaced only once the new one is complete.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

namespace dao {
class Database;
}
namespace sheet {
class Workbook;
}

namespace attachments {

// What the caller hands over: a web run, or a local run on the file
// `folder` + `fileName` (the folder ends with its separator).
struct PriceListSource {
    QString configFile; // the configuration's bare name (TRV-*.INI)
    bool local = false;
    QString folder;
    QString fileName;
};

// The message a run ends with.
struct PriceListMessage {
    QString text; // empty: the failure was already reported
    QString title;
    int icon = 0; // a ui:: icon flag
};

// Where a run stands, for its window.
struct PriceListProgress {
    std::function<void(int stage)> stage; // 1 to LastPriceListStage
    std::function<void(int percent)> step;
    std::function<void(const QString&)> caption;
    // Asked at each waitTickMs of a part download still under way: false stops the run.
    std::function<bool()> keepWaiting;
    int waitTickMs = 60000;
};
inline constexpr int LastPriceListStage = 24;

// The texts of the run the window shows (texts of the language table).
enum PriceListText : int {
    TxtSkippedLines = 9256,
    TxtPartTooLarge = 9257,
    TxtNoPriceColumns = 9258,
    TxtNoPriceFile = 9259,
    TxtNotANumber = 9260,
    TxtTooManySeparators = 9261,
    TxtBadDivisor = 9262,
    TxtTooManyParts = 9263,
    TxtBadBaseName = 9264,
    TxtDownloadFailed = 9266,
};

class PriceListRun {
public:
    PriceListRun(PriceListSource source, PriceListProgress progress);

    // Reads the configuration and works out which files the run takes.
    void Prepare();
    // The captions of the run's window: what kind of update, and from where.
    QString KindCaption() const;
    QString SourceCaption() const;
    // The whole run; the message it ended with when it failed. Lines that were
    // skipped go to Warning().
    std::optional<PriceListMessage> Run();
    std::optional<PriceListMessage> Warning() const;

    // The run's state after Prepare() and Run().
    const QString& ReferencesFile() const { return referencesFile_; }
    const QString& PricesFile() const { return pricesFile_; }
    bool PricesFileIsExcel() const { return pricesFileIsExcel_; }
    bool ReferencesWereImported() const { return referencesWereImported_; }

private:
    struct Stop {
        PriceListMessage message;
    };
    [[noreturn]] static void Fail(const QString& text, const QString& title, int icon);
    [[noreturn]] static void FailGeneral(const QString& error);

    void checkWriting();
    void clearLeftovers();
    void fetchLocal();
    void fetchWeb();
    void fetchParts(const QStringList& parts);
    bool unpackParts(int partCount);
    // Cuts line `lineNumber` of `fileName` into `fields`; the run ends on a line with
    // too many or too few separators.
    void splitLine(const QString& line, int lineNumber, QChar separator, int minimumSeparators, const QString& fileName,
                   QList<QStringView>& fields) const;
    void fill();
    void buildFromReferences();
    void copyCurrentBase();
    void applyPricesFile();
    void applyPriceWorkbook();
    void readPriceWorkbook(sheet::Workbook& workbook, const QString& path);
    void commit();
    void mergeWithPrevious();
    // The new articles that find a previous one: [new row, previous row, take its
    // price, take its discount] as a JSON array, and the places in the previous
    // base's reference order of the previous articles found.
    struct PreviousMatches {
        QByteArray updates;
        QSet<qint64> matched;
    };
    PreviousMatches matchPrevious(const dao::Database& base) const;
    void keepUnmatched(const dao::Database& base, const dao::Database& previousBase, const QSet<qint64>& matched) const;
    void putInPlace();
    void writeLastUpdateFile();
    QString workBase() const;

    PriceListSource source_;
    PriceListProgress progress_;
    QString baseName_;
    QString baseFile_;
    QString referencesFile_;
    QString pricesFile_;
    QString chosenLocalFile_;
    QString pageAddress_;
    QString filesFolder_; // where the fetched files lie
    bool referencesFileFound_ = false;
    bool pricesFileIsExcel_ = false;
    bool referencesWereImported_ = false;
    bool pricesApplied_ = false;
    bool discountGroupsMatched_ = false;
    QDate referencesDate_;
    QDate pricesDate_;
    QList<int> skippedLines_;
    QString skippedFile_;
};

} // namespace attachments
