// The two target pickers of the request window: article bases of a folder,
// and one position of the estimate's task tree. Both answer in DialogReply
// (empty when cancelled); the position picker also in DialogParam1.
#pragma once

#include "platform/dao/Dao.h"

#include <QDialog>

class QListWidget;
class QPushButton;
class QTreeWidget;

namespace requests {

class GetMultiBases : public QDialog {
public:
    // Lists the "*.TRB" files of `folder`.
    explicit GetMultiBases(const QString& folder, QWidget* parent = nullptr);
    QListWidget* List1 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
};

class Poste2 : public QDialog {
public:
    // The tasks of `estimate` in screen order below position 20000.
    explicit Poste2(const dao::Database& estimate, QWidget* parent = nullptr);
    QTreeWidget* Outline = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;

private:
    void Choose();
    dao::Database estimate_;
};

} // namespace requests
