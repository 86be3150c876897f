// The environment rights dialog: what the environment lock protects (sheets,
// three price-column exceptions), the views refused and the options pages
// hidden, as the 67-character lock string of the options dialog.
#pragma once

#include <QDialog>
#include <QHash>

class QCheckBox;

namespace options {

class OptionForm;

class EnvironRights : public QDialog {
    Q_OBJECT

public:
    EnvironRights(OptionForm& options, QWidget* parent = nullptr);

    // "Envir2", "Check1(0)", "Acces(3)", "LockOpt(10)" ...
    QCheckBox* Box(const QString& name) const { return boxes_.value(name); }
    void Command1_Click();

private:
    QCheckBox* AddBox(const QString& name, const QString& caption);
    void Envir_Click(int k);

    OptionForm& options_;
    QHash<QString, QCheckBox*> boxes_;
    QString lock_;
    bool loaded_ = false;
};

} // namespace options
