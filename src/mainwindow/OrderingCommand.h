#pragma once

namespace mainwindow {

struct Command;

// "ID_Trismultiples": the multi-estimate chooser and its ordering window, with no estimate
// open or from views A, B, M, N and E.
void MultipleOrderingCommand(const Command& c);

} // namespace mainwindow
