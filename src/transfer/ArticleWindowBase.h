// What the transfers read and call of an article window; the article window
// derives from it, so that this folder never includes the window's header.
#pragma once

#include "platform/dao/Dao.h"

#include <QByteArray>
#include <QString>

namespace transfer {

// What the opening of database windows reads of any of them: the base shown.
class DatabaseWindowBase {
public:
    virtual ~DatabaseWindowBase() = default;
    virtual QString BasePath() const = 0;
};

class ArticleWindowBase : public DatabaseWindowBase {
public:
    // The base: its directory number and kind.
    virtual int BaseDirectory() const = 0;
    virtual bool IsPriceBook() const = 0;
    virtual bool IsForcedPrice() const = 0;
    virtual bool IsExtended() const = 0;
    virtual bool IsBaseLocked() const = 0;
    // A virtual base: what its records keep as their own (the keep-mode mask:
    // 1 kinds and time, 2 forced price, 4 description), whether it refreshes
    // them without asking (VirtualMatch), and the field of its families tree
    // (-1 without a tree).
    virtual int VirtualKeepMode() const = 0;
    virtual bool NoQuestion() const = 0;
    virtual int TreeFieldOfBase() const = 0;
    // The name the user gave to an extended column (28 to 99), and whether the
    // base's supply and labour coefficients are in use.
    virtual QString ExtendedFieldName(int column) const = 0;
    virtual bool CoeffMTPresent() const = 0;
    virtual bool CoeffWFPresent() const = 0;
    // The window's recordset on Articles, and the discount table of a base
    // linked to the discount base (an invalid recordset otherwise).
    virtual dao::Recordset ArticleRecordset() const = 0;
    virtual bool DiscountBaseLinked() const = 0;
    virtual QString CodeFab() const = 0;
    virtual dao::Recordset DiscountRecordset() const = 0;
    virtual dao::Recordset ContextRebatesRecordset() const = 0;
    // Whether the articles' text documents and calculation workbooks go along
    // (the window's boxes; never for a price-book or a virtual base).
    virtual bool SendsDocuments() const = 0;
    virtual bool SendsWorkbooks() const = 0;

    // The selection: entries 0 .. count-1.
    virtual int SelectionCount() const = 0;
    virtual QByteArray SelectedBookmark(int index) const = 0;
    virtual QString SelectedQuantity(int index) const = 0;
    // Makes the sheet's current row the current record; false when it stands for none.
    virtual bool PositionCurrentRow() = 0;

    // Whether the user may write into the base now (the right and the write
    // check), asked without a message.
    virtual bool MayWriteBase() = 0;

    virtual void EnableDisable(bool enable) = 0;
    virtual void DeselectAllBmks() = 0;
    virtual void GiveFocusToSSSheet() = 0;
    // The sheet's current column back on the sort key's column.
    virtual void ShowSortKeyColumn() = 0;
    virtual void CloseArticleWindow() = 0;
    // Finds or filters the articles asked for in the hand-over values (DialogParam3..10).
    virtual void MatchTheArticle() = 0;
    // The rows read again after the transfer changed the base, the current
    // article kept.
    virtual void RefreshAfterBaseChange() = 0;
};

} // namespace transfer
