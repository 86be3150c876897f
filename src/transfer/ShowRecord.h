// The progress panel of the operations that walk through many articles: the
// key values of the record at hand and two further texts. The user cannot
// close it; its owner does when the operation ends.
#pragma once

#include <QDialog>

#include <array>

class QLabel;

namespace transfer {

// The active estimate's own name of its user-defined column (entry 21 of its columns).
QString EstimateUserColumnName();

class ShowRecord : public QDialog {
    Q_OBJECT

public:
    explicit ShowRecord(QWidget* owner);

    QLabel* Label1 = nullptr;  // title
    QLabel* Label12 = nullptr; // caption of the line number
    QLabel* Label13 = nullptr; // line number
    // Description, reference, family, supplier, user field (Label7 to Label11).
    std::array<QLabel*, 5> Values{};
    QLabel* Label16 = nullptr; // first further text (a base)
    QLabel* Label17 = nullptr; // second further text (a folder)
    QLabel* Label18 = nullptr; // a status text, set by some callers

    // The five key values and the two further texts, then the panel painted.
    void ShowKeys(const std::array<QString, 5>& keys, const QString& first, const QString& second);
    // Closes by code go through.
    void CloseByCode();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    bool closingByCode_ = false;
};

} // namespace transfer
