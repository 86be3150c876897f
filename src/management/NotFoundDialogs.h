// The questions asked when an estimate's management base, or its quotation in that base,
// cannot be found. Both take the base path in DialogReply, show it and answer there.
#pragma once

#include "platform/dao/Dao.h"

#include <QDialog>
#include <QString>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace management {

// Answers "LOOKAHEAD" (choose another base), "OPENANYWAY" (work from the estimate's record)
// or empty (give up; also the close box and Escape).
class NoBaseFound : public QDialog {
public:
    explicit NoBaseFound(QWidget* parent = nullptr);

    std::array<QLabel*, 3> Label1;        // 1: the base path
    std::array<QPushButton*, 3> Command1; // look elsewhere, open anyway, cancel
};

// Answers "APPENDQUOTE" (record as a new quotation), "REPLACEQUOTE", "OTHERDATABASE",
// "OPENANYWAY" or empty. Replacing lets the user pick a quotation of `base` to take the
// place of: it is deleted with its versions, its number optionally goes into
// `quotationNumber`, and the answer becomes "APPENDQUOTE".
class NoEstimate : public QDialog {
public:
    NoEstimate(const dao::Database& base, QLineEdit& quotationNumber, const QString& shownTitle,
               QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;                       // the base path
    std::array<QPushButton*, 5> Command1; // 0 append, 1 replace, 2 cancel, 3 other base, 4 open anyway

    void Command1_Click(int index);

private:
    void ReplaceAnotherQuotation();

    const dao::Database& base_;
    QLineEdit& quotationNumber_;
    QString shownTitle_;
    QString basePath_;
};

// Show the dialogs modally for `basePath` and return their answers.
QString AskNoBaseFound(const QString& basePath, QWidget* parent);
QString AskNoEstimate(const QString& basePath, const dao::Database& base, QLineEdit& quotationNumber,
                      const QString& shownTitle, QWidget* parent);

} // namespace management
