#include "mainwindow/MDITR.h"
#include "startup/StartProcedure.h"

#include <QApplication>

#include <clocale>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Qt set the C library's locale from the environment; libraries that print numbers
    // through it keep the C notation.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("Zeraderu"));
    QApplication::setApplicationVersion(QStringLiteral(ZERADERU_VERSION));

    startup::StartServices services;
    services.ShowMainWindow = [] {
        auto* window = new mainwindow::MDITR;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->Form_Load();
        window->show();
    };
    startup::Main(QApplication::arguments().mid(1).join(QLatin1Char(' ')), services);
    return QApplication::exec();
}
