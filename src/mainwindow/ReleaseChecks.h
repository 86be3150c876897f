// The main window's checks on the web, run in the background by a chain of timers
// over the hidden browser: a newer release of the program and of its documentation
// on the maker's release pages, and a newer supplier price list on the page a
// supplier configuration names. They never block the user and fail silently.
#pragma once

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class QTimer;

namespace web {
class WebBrowser;
}

namespace mainwindow {

class MDITR;
class NewOne;

// Retries of a web check while its counter is at most this.
constexpr int MostWebCheckRetries = 9;
// The word that marks a beta release in the notice.
constexpr int BetaReleaseText = 1265;

// A release as its version text gives it: one digit of major, two of minor, three of revision.
struct ReleaseNumber {
    int major = 0;
    int minor = 0;
    int revision = 0;
};

// The version text of the last link holding "trsp": its six characters starting two
// after the end of "trsp"; empty when no link holds it.
QString ReleaseVersionText(const QStringList& links);
// A part that is not a number counts as 0.
ReleaseNumber ParseReleaseNumber(const QString& versionText);
ReleaseNumber RunningReleaseNumber();
// Text 5454, 4562 or 4670 when `page` is newer than `running` by its major, minor or
// revision; 0 when it is not newer.
int NewerReleaseReason(const ReleaseNumber& page, const ReleaseNumber& running);
// The reason, " (", the release as 6.10.045 and ")".
QString AvailableRevisionText(int reason, const ReleaseNumber& page);

// A documentation link holding "/DOC1" against docversionEE.inf of the program
// folder: a newer one (or no installed version) writes updatedocEE.inf.
void CheckDocumentationVersion(const QString& link);

// Whether the list dated `dateText` is to be announced for the base named by the
// supplier configuration `configFile` (its last price update read from the .LUD file).
bool PriceListIsNewer(const QString& dateText, const QString& configFile);

class ReleaseChecks : public QObject {
    Q_OBJECT

public:
    explicit ReleaseChecks(MDITR& frame);
    ~ReleaseChecks() override;

    QTimer* TimerStart = nullptr;         // 3 s: creates the browser and loads the release page
    QTimer* ReleaseTimer = nullptr;       // 10 s: reads the release page
    QTimer* BetaTimer = nullptr;          // 10 s: reads the beta release page
    QTimer* CancelReleaseTimer = nullptr; // 30 s: stops the browser
    QTimer* ZuzuvazizTimer = nullptr;     // the price-list check
    web::WebBrowser* WebBrowser1 = nullptr;

    int GlobalCountCheck = 0; // retries of the release checks and of the notice, together
    QString AvailableRevision;
    int ConfigurationGlobalCountCheck = 0; // retries of the price-list check; above 9 it is over
    QString PriceListPageAddress;
    QString PriceListConfigFile;
    QString GlobalConfigShown;
    QString IniFileShown;

    // Creates the hidden browser once; false (and every web check off) when it cannot be.
    bool CreateBrowser();
    void TimerStart_Timer();
    void ReleaseTimer_Timer();
    void BetaTimer_Timer();
    void CancelReleaseTimer_Timer();
    void ZuzuvazizTimer_Timer();
    // A supplier configuration hands over its price-list page: the check starts 50 s later.
    void ArmPriceListCheck(const QString& page, const QString& configFile);
    // The price-list check's timer off; with `over` the check ends until armed again.
    void StopPriceListCheck(bool over);
    // The browser stopped and its page forgotten.
    void QuitBrowser();
    // The release notice while it is shown.
    NewOne* Notice() const;

private:
    void ReadReleasePage(bool beta);
    void GoToBetaStep();
    bool ShowNotice();
    void AnnouncePriceList(const QString& baseName);

    MDITR& frame_;
    QPointer<NewOne> notice_;
};

} // namespace mainwindow
