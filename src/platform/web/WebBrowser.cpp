/*
 * Loads one page at a time without blocking, and reads its links and text with libxml2 when asked.
 * navigate cancels the load under way, resets the page and starts a GET; the manager's finished
 * signal then stores the body and announces documentComplete. reply_ marks the load in progress
 * and loaded_ tells whether the page may be read, so links and bodyText are empty until a load has
 * ended. The page is kept as bytes and parsed again at each such call.
 */
#include "platform/web/WebBrowser.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <memory>

namespace web {

namespace {

// Frees the whole tree, so node pointers taken from a Document are valid only while it lives.
struct DocumentFree {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
using Document = std::unique_ptr<xmlDoc, DocumentFree>;

Document ParseHtml(const QByteArray& html)
{
    if (html.isEmpty())
        return nullptr;
    // RECOVER builds a tree even from broken markup, and NONET keeps the parser off the network.
    // With no encoding given, the parser works it out itself.
    return Document(htmlReadMemory(html.constData(), int(html.size()), nullptr, nullptr,
                                   HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET |
                                       HTML_PARSE_NOBLANKS));
}

bool IsElement(const xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && xmlStrcasecmp(node->name, BAD_CAST name) == 0;
}

void CollectLinks(const xmlNode* node, const QUrl& base, QStringList& links)
{
    // Siblings are walked by the loop and children by recursion, so links come out in document
    // order and the call depth follows the nesting. A null node simply ends the walk.
    for (; node; node = node->next) {
        if (IsElement(node, "a") || IsElement(node, "area")) {
            // xmlGetProp returns a copy that must be released with xmlFree, or null when the
            // anchor has no href, in which case it is skipped.
            if (xmlChar* href = xmlGetProp(node, BAD_CAST "href")) {
                const QUrl url(QString::fromUtf8(reinterpret_cast<const char*>(href)).trimmed());
                xmlFree(href);
                links << (base.isValid() ? base.resolved(url) : url).toString();
            }
        }
        CollectLinks(node->children, base, links);
    }
}

bool IsBlock(const xmlNode* node)
{
    static const char* const blocks[] = {"p",  "div", "br", "li", "tr", "h1",    "h2",  "h3",
                                         "h4", "h5",  "h6", "ul", "ol", "table", "pre", "blockquote"};
    for (const char* block : blocks) {
        if (IsElement(node, block))
            return true;
    }
    return false;
}

void CollectText(const xmlNode* node, QString& text)
{
    for (; node; node = node->next) {
        // Skips the children as well, which keeps script and style source out of the text.
        if (IsElement(node, "script") || IsElement(node, "style"))
            continue;
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE)
            text += QString::fromUtf8(reinterpret_cast<const char*>(node->content));
        const bool block = IsBlock(node);
        // A break is added only after text that does not already end in one, so nested blocks do
        // not pile up blank lines: <div><p>A</p></div><p>B</p> gives "A", one break, "B" and a
        // last break that HtmlBodyText removes.
        if (block && !text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
            text += QLatin1Char('\n');
        CollectText(node->children, text);
        if (block && !text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
            text += QLatin1Char('\n');
    }
}

const xmlNode* FindElement(const xmlNode* node, const char* name)
{
    for (; node; node = node->next) {
        if (IsElement(node, name))
            return node;
        // The children are searched before the next sibling, so the first match in document order
        // is returned.
        if (const xmlNode* found = FindElement(node->children, name))
            return found;
    }
    return nullptr;
}

bool Loadable(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    // An address typed without a scheme has an empty one and is refused.
    return url.isValid() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("file"));
}

} // namespace

QStringList HtmlLinks(const QByteArray& html, const QUrl& base)
{
    QStringList links;
    if (const Document document = ParseHtml(html))
        CollectLinks(xmlDocGetRootElement(document.get()), base, links);
    return links;
}

QString HtmlBodyText(const QByteArray& html)
{
    QString text;
    if (const Document document = ParseHtml(html)) {
        const xmlNode* root = xmlDocGetRootElement(document.get());
        if (const xmlNode* body = FindElement(root, "body"))
            CollectText(body->children, text);
    }
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

WebBrowser::WebBrowser(QObject* parent) : QObject(parent), network_(new QNetworkAccessManager(this))
{
    // Connected to the manager, not to each reply, so this slot also hears of replies that stop
    // has aborted.
    connect(network_, &QNetworkAccessManager::finished, this, &WebBrowser::finished);
}

WebBrowser::~WebBrowser()
{
    quit();
}

bool WebBrowser::navigate(const QString& address)
{
    const QUrl url(address.trimmed());
    if (!Loadable(url))
        return false;
    // Comes after the address check: a refused address leaves the current page and any running
    // load as they were.
    stop();
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(timeoutSeconds_ * 1000);
    loaded_ = false;
    page_.clear();
    location_ = url;
    reply_ = network_->get(request);
    connect(reply_, &QNetworkReply::downloadProgress, this, &WebBrowser::progressChange);
    return true;
}

bool WebBrowser::busy() const
{
    return reply_ != nullptr;
}

WebBrowser::ReadyState WebBrowser::readyState() const
{
    if (reply_)
        return Loading;
    return loaded_ ? Complete : Uninitialized;
}

QStringList WebBrowser::links() const
{
    return loaded_ ? HtmlLinks(page_, location_) : QStringList();
}

QString WebBrowser::bodyText() const
{
    return loaded_ ? HtmlBodyText(page_) : QString();
}

void WebBrowser::stop()
{
    if (QNetworkReply* reply = reply_) {
        // Cleared before abort, which can emit finished during the call; the slot then sees a
        // reply that is not current and changes nothing.
        reply_ = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void WebBrowser::quit()
{
    stop();
    loaded_ = false;
    page_.clear();
    location_.clear();
}

void WebBrowser::finished(QNetworkReply* reply)
{
    // Done before the test so that outdated replies are released too. stop may already have asked
    // for it, and Qt accepts repeated deleteLater calls.
    reply->deleteLater();
    if (reply != reply_)
        return;
    // Cleared before any signal goes out, so a slot finds busy() false and can start the next
    // navigation.
    reply_ = nullptr;
    // After a redirect this is the final address, the one that relative links must be resolved
    // against.
    location_ = reply->url();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status >= 400) {
        loaded_ = true; // the error page counts as loaded, as a browser shows one
        // page_ is still empty from navigate, so a failed load has no links or text. navigateError
        // goes first, so listeners know of the failure when documentComplete arrives.
        Q_EMIT navigateError();
        Q_EMIT documentComplete();
        return;
    }
    page_ = reply->readAll();
    loaded_ = true;
    Q_EMIT documentComplete();
}

} // namespace web
