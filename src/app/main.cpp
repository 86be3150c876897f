#include "mainwindow/MDITR.h"
#include "startup/StartProcedure.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zeraderu"));
    QApplication::setApplicationVersion(QStringLiteral(ZERADERU_VERSION));

    startup::Main(QApplication::arguments().mid(1).join(QLatin1Char(' ')), [] {
        auto* window = new mainwindow::MDITR;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
    });
    return QApplication::exec();
}
