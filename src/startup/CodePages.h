// Keyboard code pages the program refuses, and the language names it offers.
#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class QListWidget;

namespace startup {

// Name of a keyboard code page; empty for one the table does not hold.
QString CodePageName(int codePage);
// Name of the system's keyboard code page.
QString GetKeyboardCodePageName();
// Ends the program on a refused code page; otherwise answers false.
bool CheckSupportedCodePage(int codePage);
bool CheckSupportedCodePage();

// The language names offered for the language of texts.
const QStringList& LanguageNames();
// Appends them after what the list already holds.
void FillLanguageList(QComboBox* list);
void FillLanguageList(QListWidget* list);

} // namespace startup
