// The question asked when the client typed under a known number differs from the stored one.
#pragma once

#include <QDialog>
#include <QString>

#include <array>

class QLabel;
class QPushButton;

namespace management {

// DialogReply on return: "USEDATABASE" (keep the stored client), "UPDATEDATABASE" (store
// the typed details) or empty (cancel, also the close box).
class ExistingCustomer : public QDialog {
public:
    explicit ExistingCustomer(QWidget* parent = nullptr);

    QLabel* Label1;
    std::array<QPushButton*, 3> Command1;
};

// Shows the dialog modally and answers its reply.
QString AskExistingCustomer(QWidget* parent);

} // namespace management
