// The folders a benchmark of bases needs under `home`: the shared workspace,
// the temporary folder and database directories 1 to 10.
#pragma once

#include "platform/dao/Dao.h"
#include "startup/Globals.h"

#include <QDir>
#include <QString>

namespace benchsupport {

inline void PrepareDatabaseFolders(const QString& home)
{
    startup::Globals& g = startup::G();
    g.TheWorkspace = dao::DBEngine::DefaultWorkspace();
    g.TempFolder = home + QStringLiteral("Temp/");
    QDir().mkpath(g.TempFolder);
    for (int d = 1; d <= 10; ++d) {
        g.DatabaseDirectories[std::size_t(d)] = home + QStringLiteral("Bases%1/").arg(d);
        QDir().mkpath(g.DatabaseDirectories[std::size_t(d)]);
    }
}

} // namespace benchsupport
