// Every way the program sends the user to a document or a web page: the
// desktop's opener, the help and What's New pages of the program folder
// (unpacked from their archives on first use), the maker's pages and the
// supplier web catalogue.
#pragma once

#include <QString>

namespace mainwindow {

// The maker's addresses: section [Maker] of WebAddresses.ini in the program
// folder; a key missing or empty keeps its built-in default. Sites are given
// without a final "/", mail addresses without "mailto:".
struct MakerAddresses {
    QString ProductSite;
    QString MakerSite;
    QString FormerMakerSite;
    QString DocumentationSite; // serves /documentation/...
    QString UpdateSite;        // serves /upgrade/...
    QString Forum;
    QString SupportMail;
    QString SecondSupportMail;
    QString TenderService; // the outside public-tender service
};
MakerAddresses ReadMakerAddresses();
// The maker's page "/upgrade/" + `page` + the language code (text 7078 in lower case) + ".htm".
QString MakerUpgradePage(const QString& page);

// Opens an address (http, https, "mailto:") or an existing document with the
// desktop's handler. False when it could not be opened; most callers ignore it.
bool OpenDocument(const QString& target);

// The enterprise help of the program folder (unpacked from HelpEnterprise.zip
// on first use); without page and archive, only offers the install page.
void OpenEnterpriseHelp();
// The What's New pages of the program folder (unpacked from wn.zip on first use).
void ShowWhatsNewPage();
void OpenOnlineDocumentation();
void OpenMakerWebSite();

// The supplier web catalogue's page of an article: the base address of
// Catalogue.ini in the program folder and the coded query. Beeps when the
// file gives no address.
void OpenSupplierCatalogue(const QString& manufacturer, const QString& code, const QString& date);

// Two letters per character of `text`, from its code in the Windows Latin code
// page: the high four bits counted from 'A', the low four from 'a'.
QString EncodeLetterPairs(const QString& text);

} // namespace mainwindow
