// System facts: the keyboard code page, the decimal separator.
#pragma once

#include <QString>

namespace shell {

// The keyboard code page of the rules, from the locale's character set:
// 65001 for UTF-8, the matching Windows code page for legacy sets.
int KeyboardCodePage();

} // namespace shell
