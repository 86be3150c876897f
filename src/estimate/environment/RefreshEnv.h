// The window shown while the global collection walks the tasks: which task it collects.
#pragma once

#include "platform/ui/Ui.h"

#include <QWidget>

class QFrame;
class QLabel;

namespace environment {

class RefreshEnv : public QWidget {
public:
    explicit RefreshEnv(QWidget* parent = nullptr);

    QFrame* RecalculPanel;
    QLabel* Label1;
    QLabel* Label2; // the path of the task being collected

    // Label2 takes `text`; pending events run at the first call, then at most every 50 ms.
    void ShowTask(const QString& text);

private:
    void Form_Load();
    void SetRefreshEnvCaptions();

    ui::EventPacer events_{ui::EventPacer::ProgressDrawnEveryMs};
};

} // namespace environment
