// The column chooser of an article window (the columns shown in edit mode)
// and the language chooser naming a language column.
#pragma once

#include <QDialog>

#include <map>

class QCheckBox;
class QComboBox;

namespace articles {

class ViewColumns : public QDialog {
    Q_OBJECT

public:
    // One box per position of the chooser; `offered` gives the caption of the
    // boxes shown, `hidden` the positions stored as hidden.
    ViewColumns(const std::map<int, QString>& offered, const std::map<int, bool>& hidden, QWidget* owner);

    std::map<int, QCheckBox*> Check1;
    // Each position hidden: its box shown and not ticked.
    std::map<int, bool> Hidden() const;
    void Command3_Click(); // ticks every shown box
};

class SelectLanguage : public QDialog {
    Q_OBJECT

public:
    SelectLanguage(const QString& current, QWidget* owner);
    QComboBox* Combo1 = nullptr;
    // The chosen language, empty when none or cancelled.
    QString Reply() const;
};

} // namespace articles
