/*
 * Looks keyboard code pages up in one fixed table, to name them or to end the program on a refused
 * one, and offers a fixed list of language names. Naming and checking share the same search, and
 * the variants without an argument first ask the shell for the keyboard's page. Both list fillers
 * draw on the names that LanguageNames builds once.
 */
#include "startup/CodePages.h"

#include "platform/shell/System.h"
#include "platform/ui/Ui.h"

#include <QComboBox>
#include <QListWidget>

namespace startup {

namespace {

struct CodePage {
    int number;
    const char* name;
    // Marks a page on which CheckSupportedCodePage ends the program, such as 862 or 932.
    bool refused;
};

constexpr CodePage CodePages[] = {
    {437, "MS-DOS United States", false},
    {708, "Arabic (ASMO 708)", true},
    {709, "Arabic (ASMO 449+, BCON V4)", true},
    {710, "Arabic (Transparent Arabic)", true},
    {720, "Arabic (Transparent ASMO)", true},
    {737, "Greek (formerly 437G)", false},
    {775, "Baltic", false},
    {850, "MS-DOS Multilingual (Latin I)", false},
    {852, "MS-DOS Slavic (Latin II)", false},
    {855, "IBM Cyrillic (primarily Russian)", false},
    {857, "IBM Turkish", false},
    {860, "MS-DOS Portuguese", false},
    {861, "MS-DOS Icelandic", false},
    {862, "Hebrew", true},
    {863, "MS-DOS Canadian-French", false},
    {864, "Arabic", true},
    {865, "MS-DOS Nordic", false},
    {866, "MS-DOS Russian (former USSR)", false},
    {869, "IBM Modern Greek", false},
    {874, "Thai", true},
    {932, "Japan", true},
    {936, "Chinese (PRC, Singapore)", true},
    {949, "Korean", true},
    {950, "Chinese (Taiwan, Hong Kong)", true},
    {1361, "Korean (Johab)", true},
};

// Answers null for a number the table lacks, so both callers test the pointer before reading it.
const CodePage* Find(int codePage)
{
    for (const CodePage& c : CodePages)
        if (c.number == codePage)
            return &c;
    return nullptr;
}

} // namespace

QString CodePageName(int codePage)
{
    const CodePage* c = Find(codePage);
    return c ? QString::fromLatin1(c->name) : QString();
}

QString GetKeyboardCodePageName()
{
    return CodePageName(shell::KeyboardCodePage());
}

// Acts through its side effect: the result is false whatever the page. A page missing from the
// table passes like one marked false, so 850 and 1252 go on, while 862 shows the message and
// reaches EndProcess.
bool CheckSupportedCodePage(int codePage)
{
    const CodePage* c = Find(codePage);
    if (c && c->refused) {
        ui::MsgBox(QStringLiteral("Sorry, Virazevu Enterprise Edition cannot run with your system's code page: ") +
                       QString::fromLatin1(c->name) + QStringLiteral(" !"),
                   ui::vbCritical);
        ui::EndProcess(1);
    }
    return false;
}

bool CheckSupportedCodePage()
{
    return CheckSupportedCodePage(shell::KeyboardCodePage());
}

const QStringList& LanguageNames()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. The fillers append the names in this order.
    static const QStringList names = {
        "afrikaans", "albanian",  "amharic",   "arabic",    "armenian",   "basque",     "belarus",  "bosnian",
        "breton",    "bulgarian", "catalan",   "chinese",   "croatian",   "czech",      "danish",   "dutch",
        "english",   "esperanto", "estonian",  "finnish",   "french",     "frisian",    "gaelic",   "georgian",
        "german",    "greek",     "hawaian",   "hebrew",    "hindi",      "hungarian",  "icelandic", "indonesian",
        "irish",     "italian",   "japanese",  "korean",    "latin",      "latvian",    "lithuanian", "malay",
        "manx",      "marathi",   "mingo",     "nepali",    "norwegian",  "persian",    "polish",   "portuguese",
        "quechua",   "romanian",  "rumantsch", "russian",   "sanskrit",   "scots",      "serbian",  "slovak",
        "slovenian", "spanish",   "swahili",   "swedish",   "tagalog",    "tamil",      "thai",     "turkish",
        "ukrainian", "vietnamese", "welsh",    "L001",      "L002",       "L003",       "L004",     "L005",
        "L006",      "L007",      "L008",      "L009",      "L010",       "long_name",
    };
    return names;
}

void FillLanguageList(QComboBox* list)
{
    list->addItems(LanguageNames());
}

void FillLanguageList(QListWidget* list)
{
    list->addItems(LanguageNames());
}

} // namespace startup
