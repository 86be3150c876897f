// The numbering settings dialog: prefix, digits, first number, whether the proposed number
// may be edited, the counting mode and whether a used number may be taken again. Kept for
// all users of a base in its numbering file, or for one user in the file of the same name in
// the user settings folder, or in the open estimate's own settings.
#pragma once

#include "management/QuotationNumbering.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace management {

// The numbering the open estimate keeps in its own settings.
class EstimateNumbering {
public:
    virtual ~EstimateNumbering();
    // As stored: digits and first number unchecked.
    virtual NumberingSettings Numbering() const = 0;
    // Stores them and marks the estimate changed.
    virtual void SetNumbering(const NumberingSettings& settings) = 0;
};

// On entry DialogReply holds the management base path and DialogParam1 "CALLEDFROMESTIMATE"
// from the estimate options (then `estimate`, when not null, keeps the per-user settings).
// A shared file the user may not write makes the dialog read-only: it is never rewritten
// nor deleted from here.
class NumGestion : public QDialog {
public:
    explicit NumGestion(EstimateNumbering* estimate, QWidget* parent = nullptr);

    QLineEdit* Text1;     // prefix
    QComboBox* Combo1;    // digits, "2" to "7"
    QLineEdit* Text2;     // first number
    QComboBox* Combo2;    // 0 the number may be edited, 1 not
    QComboBox* Combo3;    // 0 the first free number, 1 one after the last
    QComboBox* Combo4;    // 0 only me, 1 all users
    QComboBox* Combo6;    // 0 a used number may be taken again, 1 not
    QLabel* Label6;       // the shared settings are read-only
    QPushButton* Command1; // OK
    QPushButton* Command2; // Cancel
    QPushButton* Command3; // delete the shared file

    void Command1_Click();
    void Command3_Click();

private:
    void Load();
    void ShowFile(const QString& path);
    void ShowSettings(const NumberingSettings& settings);
    void ShowFirstNumber(int number);
    void Combo1_Click();
    void SetInputsEnabled(bool enabled);
    NumberingSettings Shown() const;
    bool Store();

    EstimateNumbering* estimate_;
    bool fromEstimate_;
    QString sharedFile_;
    QString userFile_;
    bool firstFlag_ = false;
    bool loading_ = true;
    QList<QWidget*> inputs_; // the inputs and their labels
};

// Shows the dialog modally for the base path in DialogReply.
void ShowNumberingSettings(EstimateNumbering* estimate, QWidget* parent);

} // namespace management
