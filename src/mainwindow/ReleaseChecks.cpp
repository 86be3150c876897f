/*
 * Looks for newer releases, documentation and supplier price lists by steering one hidden browser
 * from timers. The start tick loads the release page and a later tick reads its links; when that
 * yields nothing newer and LockingDisplay is 1, the beta page is tried the same way. The
 * price-list check is armed from outside and waits while a release or beta read is pending,
 * because the browser is shared. Counters limit the retries while a page is loading or windows are
 * disabled, and NoWebChecks stops new steps.
 */
#include "mainwindow/ReleaseChecks.h"

#include "attachments/ConfiguratorLaunch.h"
#include "attachments/PriceListStamp.h"

#include "mainwindow/Globals.h"
#include "mainwindow/MDITR.h"
#include "mainwindow/NoticeWindows.h"
#include "mainwindow/URLCalls.h"
#include "platform/web/WebBrowser.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/TextFiles.h"
#include "startup/UserSettingsFolder.h"

#include <QFileInfo>
#include <QTimer>

namespace mainwindow {

namespace {

using startup::Text;

constexpr int StartMs = 3000;
constexpr int PageReadMs = 10000;
constexpr int CancelMs = 30000;
constexpr int PriceListDesignMs = 10000;
constexpr int PriceListArmedMs = 50000;
constexpr int PriceListRetryMs = 5000;
constexpr int MajorText = 5454;
constexpr int MinorText = 4562;
constexpr int RevisionText = 4670;
const QString kReleaseMark = QStringLiteral("trsp");
const QString kDocumentationMark = QStringLiteral("/DOC1");
const QString kUpdateMarker = QStringLiteral("updatedocEE.inf");

QTimer* MakeTimer(QObject* owner, int ms, void (ReleaseChecks::*tick)(), ReleaseChecks* checks)
{
    // A QTimer repeats by default, so each tick handler stops its timer first and restarts it only
    // when another try is wanted.
    auto* timer = new QTimer(owner);
    timer->setInterval(ms);
    QObject::connect(timer, &QTimer::timeout, checks, tick);
    return timer;
}

int NumberOr0(const QString& text)
{
    bool ok = false;
    const int number = text.toInt(&ok);
    return ok ? number : 0;
}

void WriteDocumentationMarker()
{
    startup::WriteTextLines(startup::G().ProgramFolder + kUpdateMarker, {QStringLiteral("update")});
}

} // namespace

QString ReleaseVersionText(const QStringList& links)
{
    QString version;
    for (const QString& link : links) {
        if (const qsizetype at = link.indexOf(kReleaseMark); at >= 0)
            version = link.mid(at + kReleaseMark.size() + 2, 6);
    }
    return version;
}

ReleaseNumber ParseReleaseNumber(const QString& versionText)
{
    // "610045" splits into 6, 10 and 45; in "61004x" the last part is not a number, so the
    // revision becomes 0.
    return {NumberOr0(versionText.left(1)), NumberOr0(versionText.mid(1, 2)), NumberOr0(versionText.mid(3, 3))};
}

ReleaseNumber RunningReleaseNumber()
{
    const QStringList parts = startup::InstalledVersionText().split(QLatin1Char('.'));
    // Missing parts read as empty text and so as 0: "6.10" is release 6, 10, 0.
    return {NumberOr0(parts.value(0)), NumberOr0(parts.value(1)), NumberOr0(parts.value(2))};
}

int NewerReleaseReason(const ReleaseNumber& page, const ReleaseNumber& running)
{
    // A lower part counts only when the higher ones are equal: 6.10.045 is newer than 6.9.120 by
    // its minor, but not newer than 7.0.0.
    if (page.major > running.major)
        return MajorText;
    if (page.major == running.major && page.minor > running.minor)
        return MinorText;
    if (page.major == running.major && page.minor == running.minor && page.revision > running.revision)
        return RevisionText;
    return 0;
}

QString AvailableRevisionText(int reason, const ReleaseNumber& page)
{
    // Minor and revision are padded with zeros, so 6, 4, 7 shows as 6.04.007. The arg calls apply
    // to the pattern alone, leaving any percent sign in the translated text untouched.
    return Text(reason) + QStringLiteral(" (%1.%2.%3)")
                              .arg(page.major)
                              .arg(page.minor, 2, 10, QLatin1Char('0'))
                              .arg(page.revision, 3, 10, QLatin1Char('0'));
}

void CheckDocumentationVersion(const QString& link)
{
    const QString installed = startup::G().ProgramFolder + QStringLiteral("docversionEE.inf");
    if (!QFileInfo::exists(installed)) {
        WriteDocumentationMarker();
        return;
    }
    const std::optional<QStringList> lines = startup::ReadTextLines(installed);
    // An empty or unreadable version file counts as version 1000, so a higher number on the web
    // still triggers the marker.
    const QString local = lines && !lines->isEmpty() ? lines->front().trimmed() : QStringLiteral("1000");
    const qsizetype at = link.indexOf(kDocumentationMark, 0, Qt::CaseInsensitive);
    // The final 1 of the mark is also the first digit of the version, hence the step back by one:
    // "/DOC1042" gives 1042. A link without the mark gives 0.
    const int web = at < 0 ? 0 : NumberOr0(link.mid(at + kDocumentationMark.size() - 1, 4));
    bool isNumber = false;
    const int localVersion = local.toInt(&isNumber);
    if (!isNumber || localVersion < web)
        WriteDocumentationMarker();
}

bool PriceListIsNewer(const QString& dateText, const QString& configFile)
{
    const attachments::RecordedUpdate last =
        attachments::LastRecordedUpdate(configFile, attachments::RecordedUpdateKind::Prices);
    // Without an existing base the list is announced whatever its date.
    if (!last.baseExists)
        return true;
    const std::optional<QDate> page = attachments::PriceListDate(dateText, attachments::StampOrder::MonthFirst);
    // A missing last-update file counts as no update at all.
    return page && (!last.day || *page >= *last.day);
}

ReleaseChecks::ReleaseChecks(MDITR& frame) : QObject(&frame), frame_(frame)
{
    TimerStart = MakeTimer(this, StartMs, &ReleaseChecks::TimerStart_Timer, this);
    ReleaseTimer = MakeTimer(this, PageReadMs, &ReleaseChecks::ReleaseTimer_Timer, this);
    BetaTimer = MakeTimer(this, PageReadMs, &ReleaseChecks::BetaTimer_Timer, this);
    CancelReleaseTimer = MakeTimer(this, CancelMs, &ReleaseChecks::CancelReleaseTimer_Timer, this);
    ZuzuvazizTimer = MakeTimer(this, PriceListDesignMs, &ReleaseChecks::ZuzuvazizTimer_Timer, this);
    // Both hooks capture this object, so the destructor has to empty them before it goes away.
    attachments::SetPriceListCheckArming(
        [this](const QString& page, const QString& configFile) { ArmPriceListCheck(page, configFile); });
    attachments::SetPriceListCheckStopping([this](bool over) { StopPriceListCheck(over); });
}

ReleaseChecks::~ReleaseChecks()
{
    attachments::SetPriceListCheckArming({});
    attachments::SetPriceListCheckStopping({});
    if (notice_)
        notice_->close();
}

NewOne* ReleaseChecks::Notice() const
{
    return notice_;
}

bool ReleaseChecks::CreateBrowser()
{
    // An existing browser is handed back even when web checks are off, so callers test NoWebChecks
    // themselves.
    if (!WebBrowser1 && !G().NoWebChecks)
        WebBrowser1 = new web::WebBrowser(this);
    if (!WebBrowser1) {
        G().BrowserUnavailable = true;
        G().NoWebChecks = true;
    }
    return WebBrowser1 != nullptr;
}

void ReleaseChecks::QuitBrowser()
{
    if (WebBrowser1)
        WebBrowser1->quit();
}

void ReleaseChecks::TimerStart_Timer()
{
    TimerStart->stop();
    if (G().NoWebChecks || !CreateBrowser())
        return;
    // From LockingDisplay 2 upwards no page is loaded, yet the read timer still starts; its tick
    // then stops the browser.
    if (startup::G().LockingDisplay < 2 && !WebBrowser1->navigate(MakerUpgradePage(QStringLiteral("upgrade")))) {
        G().BrowserUnavailable = true;
        G().NoWebChecks = true;
        return;
    }
    ReleaseTimer->start();
    CancelReleaseTimer->stop();
}

void ReleaseChecks::ReleaseTimer_Timer()
{
    ReleaseTimer->stop();
    if (G().NoWebChecks)
        return;
    if (startup::G().LockingDisplay >= 2) {
        QuitBrowser();
        return;
    }
    ReadReleasePage(false);
}

void ReleaseChecks::BetaTimer_Timer()
{
    // The release timer is stopped as well, so that its tick cannot read the beta page as the
    // ordinary one.
    ReleaseTimer->stop();
    BetaTimer->stop();
    if (startup::G().LockingDisplay != 1) {
        QuitBrowser();
        return;
    }
    ReadReleasePage(true);
}

void ReleaseChecks::CancelReleaseTimer_Timer()
{
    CancelReleaseTimer->stop();
    QuitBrowser();
}

void ReleaseChecks::ReadReleasePage(bool beta)
{
    QTimer* own = beta ? BetaTimer : ReleaseTimer;
    // Ends a read that found nothing to announce. The beta step follows only from the ordinary
    // read, so the chain cannot loop.
    const auto giveUp = [&] {
        QuitBrowser();
        if (!beta && startup::G().LockingDisplay == 1)
            GoToBetaStep();
    };
    if (!WebBrowser1)
        return;
    if (WebBrowser1->busy()) {
        // The page is read once loaded: a retry while retries remain.
        if (GlobalCountCheck > MostWebCheckRetries) {
            giveUp();
        } else {
            own->start();
            ++GlobalCountCheck;
        }
        return;
    }
    WebBrowser1->stop();
    QString version;
    for (const QString& link : WebBrowser1->links()) {
        // The documentation is checked as links go by, even if no release link turns up.
        if (link.contains(kReleaseMark))
            version = ReleaseVersionText({link});
        else if (link.toUpper().contains(kDocumentationMark))
            CheckDocumentationVersion(link);
    }
    if (version.isEmpty()) {
        giveUp();
        return;
    }
    const ReleaseNumber page = ParseReleaseNumber(version);
    const int reason = NewerReleaseReason(page, RunningReleaseNumber());
    if (reason == 0) {
        giveUp();
        return;
    }
    AvailableRevision = AvailableRevisionText(reason, page);
    if (beta)
        AvailableRevision = Text(BetaReleaseText) + QLatin1Char(' ') + AvailableRevision;
    // The notice is held back while windows are disabled; the page is then read again at the next
    // tick, within the same retry limit.
    if (ShowNotice())
        return;
    if (GlobalCountCheck > MostWebCheckRetries) {
        QuitBrowser();
    } else {
        own->start();
        ++GlobalCountCheck;
    }
}

void ReleaseChecks::GoToBetaStep()
{
    if (!WebBrowser1)
        return;
    WebBrowser1->navigate(MakerUpgradePage(QStringLiteral("upgradebeta")));
    BetaTimer->start();
    ReleaseTimer->stop();
}

bool ReleaseChecks::ShowNotice()
{
    if (startup::G().WindowsDisabled)
        return false;
    // One notice is reused while it lives; the QPointer turns null once it is deleted, and a new
    // one is then made.
    if (!notice_)
        notice_ = new NewOne(frame_, *this);
    notice_->Form_Load();
    notice_->show();
    return true;
}

void ReleaseChecks::ArmPriceListCheck(const QString& page, const QString& configFile)
{
    PriceListPageAddress = page;
    PriceListConfigFile = configFile;
    // Resetting the count also revives a check that was ended with `over`. The long interval must
    // be set again because the tick shortens it to 5 s.
    ConfigurationGlobalCountCheck = 0;
    ZuzuvazizTimer->setInterval(PriceListArmedMs);
    ZuzuvazizTimer->start();
}

void ReleaseChecks::StopPriceListCheck(bool over)
{
    ZuzuvazizTimer->stop();
    // Sets the count to 10, which the tick's test for more than 9 takes as finished.
    if (over)
        ConfigurationGlobalCountCheck = MostWebCheckRetries + 1;
}

void ReleaseChecks::ZuzuvazizTimer_Timer()
{
    ZuzuvazizTimer->stop();
    if (G().NoWebChecks || ConfigurationGlobalCountCheck > MostWebCheckRetries)
        return;
    ZuzuvazizTimer->setInterval(PriceListRetryMs);
    // The release checks have the browser first; this waiting does not use up a retry.
    if (ReleaseTimer->isActive() || BetaTimer->isActive()) {
        ZuzuvazizTimer->start();
        return;
    }
    if (PriceListPageAddress.isEmpty() || !CreateBrowser())
        return;
    // A different page is in the browser, so the list's page is loaded and read at a later tick.
    // The count restarts at 1, leaving nine retries while the page is busy.
    if (WebBrowser1->locationUrl().trimmed().toUpper() != PriceListPageAddress.trimmed().toUpper()) {
        ConfigurationGlobalCountCheck = 0;
        WebBrowser1->navigate(PriceListPageAddress);
        ZuzuvazizTimer->start();
        ++ConfigurationGlobalCountCheck;
        return;
    }
    if (WebBrowser1->busy()) {
        if (ConfigurationGlobalCountCheck > MostWebCheckRetries) {
            QuitBrowser();
        } else {
            ZuzuvazizTimer->start();
            ++ConfigurationGlobalCountCheck;
        }
        return;
    }
    const std::optional<QString> dateText = attachments::PriceListDateText(WebBrowser1->links());
    if (!dateText) {
        ZuzuvazizTimer->start();
        return;
    }
    // A date text of another length, or a list that is not newer, ends the check quietly until it
    // is armed again.
    if (dateText->size() != 8 || !PriceListIsNewer(*dateText, PriceListConfigFile))
        return;
    AnnouncePriceList(
        startup::ReadIniValue(QStringLiteral("UPGRADE"), QStringLiteral("databasename"), PriceListConfigFile));
}

void ReleaseChecks::AnnouncePriceList(const QString& baseName)
{
    if (!startup::G().WindowsDisabled) {
        // Kept apart from PriceListConfigFile, which arming for another supplier overwrites.
        GlobalConfigShown = baseName;
        IniFileShown = PriceListConfigFile;
        ShowPriceListNotice(frame_, GlobalConfigShown, IniFileShown);
        return;
    }
    // With windows disabled the whole tick runs again 5 s later, page and date included, until the
    // count passes 9.
    if (ConfigurationGlobalCountCheck <= MostWebCheckRetries) {
        ZuzuvazizTimer->start();
        ++ConfigurationGlobalCountCheck;
    }
}

} // namespace mainwindow
