// The hidden browser against a local HTTP server: links in document order made absolute,
// the body's text, failures, and the addresses it refuses to load.
#include "LocalHttpServer.h"

#include "platform/web/WebBrowser.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Waits at most 200 times 10 ms, about 2 seconds. qWait runs the event loop, without which the
// load could not advance. The result is false both when time runs out and when the load ends in a
// state other than Complete.
bool LoadedIn(web::WebBrowser& browser)
{
    for (int i = 0; i < 200 && browser.busy(); ++i)
        QTest::qWait(10);
    return browser.readyState() == web::WebBrowser::Complete;
}

TEST(WebBrowser, GivesThePagesLinksAndBodyTextOnceLoaded)
{
    testsupport::LocalHttpServer server;
    // The link inside the script text must not be counted, while the upper-case tag and the map's
    // area must.
    server.setPage("/page.htm", "<html><head><title>t</title><script>var a='<a href=x>';</script></head>"
                                "<body><p>Prix <b>à jour</b></p><div>Liste<br>suivante</div>"
                                "<a href='/files/trsp246100450.zip'>un</a><A HREF=\"http://ailleurs.example/DOC1045\">"
                                "deux</A><map><area href=\"rel/pricelist.htm\"></map></body></html>");
    web::WebBrowser browser;
    EXPECT_EQ(browser.readyState(), web::WebBrowser::Uninitialized);
    ASSERT_TRUE(browser.navigate(server.url("/page.htm")));
    EXPECT_EQ(browser.readyState(), web::WebBrowser::Loading);
    ASSERT_TRUE(LoadedIn(browser));
    EXPECT_EQ(browser.links(), (QStringList{server.url("/files/trsp246100450.zip"), "http://ailleurs.example/DOC1045",
                                            server.url("/rel/pricelist.htm")}));
    // Paragraph, div and br break lines, but inline tags do not, so the two link texts run
    // together as "undeux". The title and script stay out.
    EXPECT_EQ(browser.bodyText(), QStringLiteral("Prix à jour\nListe\nsuivante\nundeux"));
    EXPECT_EQ(browser.locationUrl(), server.url("/page.htm"));

    browser.quit();
    EXPECT_TRUE(browser.links().isEmpty());
    EXPECT_TRUE(browser.locationUrl().isEmpty());
}

TEST(WebBrowser, AFailedLoadSaysSoAndOnlyWebAndFileAddressesLoad)
{
    testsupport::LocalHttpServer server;
    web::WebBrowser browser;
    // The spy has to be attached before navigate, or an early signal would be missed.
    QSignalSpy failures(&browser, &web::WebBrowser::navigateError);
    ASSERT_TRUE(browser.navigate(server.url("/missing.htm")));
    // Used here just to wait for the end; the failure is judged by the signal count.
    LoadedIn(browser);
    EXPECT_EQ(failures.count(), 1);
    EXPECT_TRUE(browser.links().isEmpty());

    for (const char* refused : {"ftp://127.0.0.1/x", "javascript:alert(1)", "mailto:a@b.c", "pas une adresse"})
        EXPECT_FALSE(browser.navigate(QString::fromLatin1(refused))) << refused;
    // A refused address starts no load, so there is nothing to wait for.
    EXPECT_FALSE(browser.busy());
}

TEST(WebBrowser, HtmlReadersTakeBrokenPagesAsABrowserDoes)
{
    // Neither link is closed: the second tag still starts a link of its own, and both resolve
    // against the folder "/d/".
    EXPECT_EQ(web::HtmlLinks("<p><a href=a.htm>un<a href='b.htm'>deux", QUrl("http://h/d/")),
              (QStringList{"http://h/d/a.htm", "http://h/d/b.htm"}));
    EXPECT_TRUE(web::HtmlLinks("").isEmpty());
    EXPECT_EQ(web::HtmlBodyText("<body>aA\n</body>"), "aA");
}

} // namespace
