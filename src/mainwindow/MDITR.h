// The main frame window: hosts the estimate and database windows.
#pragma once

#include <QMainWindow>

class QMdiArea;

namespace mainwindow {

class MDITR : public QMainWindow {
    Q_OBJECT

public:
    explicit MDITR(QWidget* parent = nullptr);

    QMdiArea* MdiArea = nullptr;
};

} // namespace mainwindow
