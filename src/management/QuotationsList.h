// The quotation picker (QuotationsList): the quotations of a management database by number
// or by title; the chosen one's key answers in DialogValue3 (0 when none).
#pragma once

#include "platform/dao/Dao.h"

#include <QDialog>
#include <QList>

class QPushButton;
class QTableWidget;

namespace management {

class QuotationsList : public QDialog {
public:
    explicit QuotationsList(dao::Database database, QWidget* parent = nullptr);

    QTableWidget* TDBGrid1;
    QPushButton* Command1; // OK
    QPushButton* Command2; // cancel

    void TDBGrid1_HeadClick(int column);
    void Command1_Click();
    void Command2_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Fill(const QString& orderField);

    dao::Database database_;
    QList<double> keys_;
};

} // namespace management
