#include "mainwindow/MDITR.h"

#include <QApplication>
#include <QMdiArea>

namespace mainwindow {

MDITR::MDITR(QWidget* parent) : QMainWindow(parent)
{
    MdiArea = new QMdiArea(this);
    setCentralWidget(MdiArea);
    setWindowTitle(QApplication::applicationName());
    resize(1024, 700);
}

} // namespace mainwindow
