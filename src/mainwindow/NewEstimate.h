// New estimates: a copy of a model from the user's list, or an empty estimate
// database; the model chooser, the sample chooser and the sample command.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QTimer>

class QListWidget;
class QPushButton;
class QTreeWidget;

namespace mainwindow {

class MDITR;

// Temporary names in the temporary folder: "VirazevuTempFile~" or
// "VirazevuSample~", the seconds since midnight as six digits, "~.dvz".
QString TempNewEstimatePath(const QString& marker);

// File commands 0 and 1: a new estimate, then its window.
void NewEstimate(MDITR& frame);

// The sample command: a copy of a sample of the program folder, opened.
void OpenSampleEstimate(MDITR& frame);

// The model chooser. Answer in DialogReply: the model's path, empty for no
// model, "CANCEL".
class MasterEstimates : public QDialog {
    Q_OBJECT

public:
    explicit MasterEstimates(QWidget* parent = nullptr);

    QTreeWidget* ListView1 = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* NoModelButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QTimer Timer1;

    void Timer1_Timer();
    void OKButton_Click();
    void NoModelButton_Click();
};

// The sample chooser: the archives of the program folder. Answer in
// DialogReply: the chosen file name, or empty.
class SampleEstimate : public QDialog {
    Q_OBJECT

public:
    explicit SampleEstimate(QWidget* parent = nullptr);

    QListWidget* List1 = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QTimer Timer1;

    void Timer1_Timer();
    void OKButton_Click();
};

} // namespace mainwindow
