// The fixed tool lists of the view tables.
#pragma once

#include <QChar>

namespace toolbars {

// Applied in this order; a tool stands in one list at most.
struct ToolLists {
    const char* shownEnabled = nullptr;
    const char* shownDisabled = nullptr;
    const char* shown = nullptr;
    const char* hiddenDisabled = nullptr;
    const char* hiddenEnabled = nullptr;
    const char* hidden = nullptr;
    const char* enabled = nullptr;
    const char* disabled = nullptr;
};

// The lists of view X, A, T, B, M, N or E; nullptr for any other letter.
const ToolLists* ToolListsOfView(QChar letter);

} // namespace toolbars
