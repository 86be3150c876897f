#include "estimate/bordereau/LinkTools.h"

#include "platform/toolbar/ToolBarModel.h"

namespace bordereau {

void SetLinkTools(toolbar::ToolBarModel& tools, qint16 envirWord)
{
    const bool linksRefused = (envirWord & 0x800) != 0;
    const auto enable = [&](const char* id, bool on) {
        if (toolbar::Tool* tool = tools.tool(QString::fromLatin1(id)))
            tool->setEnabled(on);
    };
    if (linksRefused)
        enable("ID_CreateAutoLinks", false);
    enable("ID_RemoveAllLinks", !linksRefused);
    for (const char* id : {"ID_LinkThisTask", "ID_RemoveLink", "ID_DisplayLinks"})
        enable(id, false);
}

} // namespace bordereau
