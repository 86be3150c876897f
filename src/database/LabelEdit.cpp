/*
 * Hands text typed in column 0 to a callback and writes it to the model unless the callback sets
 * cancel; edits from other columns or other editor types are dropped.
 */
#include "database/LabelEdit.h"

#include <QLineEdit>

namespace database {

LabelEditDelegate::LabelEditDelegate(AfterEdit afterEdit, QObject* parent)
    : QStyledItemDelegate(parent), afterEdit_(std::move(afterEdit))
{
}

void LabelEditDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line || index.column() != 0)
        return;
    QString text = line->text();
    int cancel = 0;
    afterEdit_(cancel, text);
    if (cancel == 0)
        model->setData(index, text);
}

} // namespace database
