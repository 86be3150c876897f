/*
 * Turns the articles selected in a window into component rows of a group and stores them in the
 * group base. The selection is written to the transfer file and read back, its records are trimmed
 * into components, and these enter ArticlesInGroup in one transaction together with the shift of
 * the rows below. The transfer file links the two halves, so one left from before must be gone
 * when the selection is written.
 */
#include "transfer/GroupComponents.h"

#include "startup/GeneralUtilities.h"
#include "transfer/ArticleTransfer.h"
#include "transfer/ArticleWindowBase.h"
#include "transfer/DatedBases.h"
#include "transfer/VirtualTransfer.h"

#include "platform/dao/Dao.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace transfer {

QString GroupComponentBaseName(const QString& fileName)
{
    if (!HasFourCharacterStamp(fileName))
        return fileName;
    QString name = fileName;
    // Replaces the four characters after the first bracket: "Base[AB12].trb" becomes
    // "Base[~WEB].trb". The stamp test must come first, since without a bracket indexOf gives -1
    // and the start of the name would be overwritten.
    return name.replace(name.indexOf(QLatin1Char('[')) + 1, 4, QStringLiteral("~WEB"));
}

std::vector<GroupComponent> GroupComponentsOf(const std::vector<TransferArticle>& records, bool fromVirtualBase,
                                              int ownDirectory, const QString& ownBase, bool groupHasWorkbook)
{
    std::vector<GroupComponent> components;
    for (const TransferArticle& record : records) {
        GroupComponent c;
        c.quantity = groupHasWorkbook ? 0 : record.quantity;
        c.description = record.description.trimmed();
        c.reference = record.reference.trimmed();
        c.family = record.family.trimmed();
        c.supplier = record.supplier.trimmed();
        c.userField = record.userField.trimmed();
        if (fromVirtualBase) {
            bool number = false;
            // "12 - Base.trb" gives directory 12 from its first two characters and "Base.trb" from
            // position 4 on; the trimming lets "3 - Base.trb" split the same way.
            c.directory = record.sourceLabel.left(2).trimmed().toInt(&number);
            if (!number)
                c.directory = 0;
            c.baseFile = startup::ProperCase(record.sourceLabel.mid(4).trimmed());
        } else {
            c.directory = ownDirectory;
            c.baseFile = ownBase;
        }
        c.baseFile = GroupComponentBaseName(c.baseFile);
        // Quantity and directory do not count here, so a record without keys still becomes a row
        // when its base is known.
        const bool empty = c.description.isEmpty() && c.reference.isEmpty() && c.family.isEmpty() &&
                           c.supplier.isEmpty() && c.userField.isEmpty() && c.baseFile.trimmed().isEmpty();
        if (!empty)
            components.push_back(c);
    }
    return components;
}

bool InsertComponentsInGroup(const QString& groupBasePath, int groupIndex, int afterRow,
                             const std::vector<GroupComponent>& components, bool priceBook)
{
    if (components.empty() || groupIndex <= 0)
        return false;
    dao::Workspace space = dao::DBEngine::CreateWorkspace(QStringLiteral("GroupInsertion"));
    // Tells the error path whether a transaction is open: false while the base is being opened and
    // again once the commit is done, so a rollback is tried only between the two.
    bool begun = false;
    const int error = dao::ErrorNumberOf([&] {
        dao::Database groups = space.OpenDatabase(groupBasePath);
        space.BeginTrans();
        begun = true;
        const int count = int(components.size());
        // The rows below the insertion move down by the count, through negative orders
        // clear of the unique order index.
        groups.Execute(QStringLiteral("UPDATE ArticlesInGroup SET ArticleOrder = -(ArticleOrder + ?) "
                                      "WHERE AuxGroupIndex = ? AND ArticleOrder > ?"),
                       {count, groupIndex, afterRow});
        // With afterRow 2 and three components, row 3 became -6 and turns into 6 here, which
        // leaves orders 3 to 5 free for the loop below. Every negative order of the group is
        // flipped, so none may be stored beforehand.
        groups.Execute(QStringLiteral("UPDATE ArticlesInGroup SET ArticleOrder = -ArticleOrder "
                                      "WHERE AuxGroupIndex = ? AND ArticleOrder < 0"),
                       {groupIndex});
        dao::Recordset rows = groups.OpenRecordset(QStringLiteral("ArticlesInGroup"), dao::dbOpenTable);
        for (int k = 0; k < count; ++k) {
            const GroupComponent& c = components[std::size_t(k)];
            rows.AddNew();
            rows.Fields(u"AuxGroupIndex").setValue(groupIndex);
            rows.Fields(u"ArticleOrder").setValue(afterRow + k + 1);
            rows.Fields(u"ArticleQuantity").setValue(c.quantity);
            const std::pair<const char*, QString> texts[] = {
                {"ArticleDescription", c.description}, {"ArticleReference", c.reference},
                {"ArticleFamilly", c.family},          {"ArticleSupplier", c.supplier},
                {"ArticleUserField", c.userField},     {"ArticleDatabase", c.baseFile}};
            for (const auto& [field, text] : texts) {
                dao::Field target = rows.Fields(QLatin1String(field));
                // Cut to the size of the column, so that one long text does not fail the whole
                // insertion.
                target.setValue(text.left(target.Size()));
            }
            rows.Fields(u"ArticlePath").setValue(std::clamp(c.directory, 0, 255));
            if (priceBook)
                rows.Fields(u"ZizaZuvoQuantity").setValue(c.quantity);
            rows.Update();
        }
        rows.Close();
        space.CommitTrans();
        begun = false;
        groups.Close();
    });
    if (error != 0 && begun)
        dao::ErrorNumberOf([&] { space.Rollback(); });
    return error == 0;
}

std::vector<GroupComponent> PickedGroupComponents(ArticleWindowBase& window, bool groupHasWorkbook)
{
    const QString file = TransferFilePath();
    // Without this removal, a selection that writes no file would be answered with the records of
    // an earlier transfer.
    QFile::remove(file);
    const bool fromVirtualBase = window.BasePath().endsWith(QLatin1String(".VDB"), Qt::CaseInsensitive);
    if (fromVirtualBase)
        TransferVirtualBaseArticles(window, InsertAfterLine, true, false);
    else
        TransferSelectedArticles(window, InsertAfterLine, true, false);
    const std::optional<std::vector<TransferArticle>> records = ReadTransferFile(file);
    if (!records || records->empty())
        return {};
    return GroupComponentsOf(*records, fromVirtualBase, window.BaseDirectory(), QFileInfo(window.BasePath()).fileName(),
                             groupHasWorkbook);
}

bool InsertArticleInGroup(ArticleWindowBase& window, const QString& groupBasePath, int groupIndex, int afterRow,
                          bool groupHasWorkbook, bool priceBookGroupBase)
{
    const std::vector<GroupComponent> components = PickedGroupComponents(window, groupHasWorkbook);
    if (!InsertComponentsInGroup(groupBasePath, groupIndex, afterRow, components, priceBookGroupBase))
        return false;
    // The selection is cleared only after the rows are in; when nothing was picked or the
    // insertion failed, it stays for another try.
    window.DeselectAllBmks();
    return true;
}

} // namespace transfer
