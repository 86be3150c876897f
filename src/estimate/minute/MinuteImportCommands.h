// The import of workbook rows into the minute, as the main window's command reaches it.
#pragma once

namespace minute {

// The estimate window's rows import answers it; the default does nothing.
class MinuteImportCommands {
public:
    virtual ~MinuteImportCommands() = default;
    // Workbook rows imported into the minute through the rows import window.
    virtual void StartExcelArticlesImport() {}
};

} // namespace minute
