#include "ApplicationSetup.h"

#include <QApplication>
#include <QThreadPool>

#include <clocale>

namespace startup {

void SetUpApplication()
{
    QApplication::setApplicationName(QStringLiteral("Zeraderu"));
    QApplication::setApplicationVersion(QStringLiteral(ZERADERU_VERSION));
    // Qt set the C library's locale from the environment; libraries that print numbers
    // through it keep the C notation.
    std::setlocale(LC_NUMERIC, "C");
    // Qt's raster painting cuts a fill of more than about a hundred pixel rows (a tool
    // bar's or a scroll bar's edge) into pieces for the global pool and waits for them.
    // Our widgets are small: waking several processors costs more than the fill, so the
    // pieces go to one thread. The program hands the pool nothing else.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
}

} // namespace startup
