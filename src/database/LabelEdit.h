// Label editing in a list: the typed text goes to the window's after-edit
// handler, which may cancel it or change it before it is kept.
#pragma once

#include <QStyledItemDelegate>

#include <functional>

namespace database {

class LabelEditDelegate : public QStyledItemDelegate {
public:
    using AfterEdit = std::function<void(int& cancel, QString& newString)>;
    LabelEditDelegate(AfterEdit afterEdit, QObject* parent);
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    AfterEdit afterEdit_;
};

} // namespace database
