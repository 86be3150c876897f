/*
 * Sets up the application, gives the start procedure a way to show the main window, then runs the
 * event loop until it ends.
 */
#include "mainwindow/MDITR.h"
#include "startup/ApplicationSetup.h"
#include "startup/StartProcedure.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    startup::SetUpApplication();

    startup::StartServices services;
    services.ShowMainWindow = [] {
        auto* window = new mainwindow::MDITR;
        // Nothing here keeps the pointer, so the window deletes itself when closed.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->Form_Load();
        window->show();
    };
    startup::Main(QApplication::arguments().mid(1).join(QLatin1Char(' ')), services);
    return QApplication::exec();
}
