/*
 * Builds the empty parts-list template and adds exported lines to a copy of it through DAO. The
 * writer's methods run their database calls inside PartsListStep, which turns an exception into
 * false and a message. Open has to succeed before Add, and Close may follow even a failed Open.
 */
#include "exchange/cad/PartsListWriter.h"

#include <exception>

namespace cad {

namespace {

constexpr int PartsListQuantitySize = 20;
constexpr int PartsListSupplierSize = 20;
constexpr int PartsListReferenceSize = 255;

template <typename Action> bool PartsListStep(QString& error, Action&& action)
{
    // `error` is written only on failure, so a later success leaves the last reason readable.
    try {
        action();
        return true;
    } catch (const std::exception& failure) {
        error = QString::fromUtf8(failure.what());
        return false;
    }
}

} // namespace

void CreatePartsListTemplate(const QString& path)
{
    dao::Database database = dao::DBEngine::CreateDatabase(path, dao::dbLangGeneral);
    dao::TableDef table = database.CreateTableDef(QString::fromLatin1(PartsListTable));
    const std::pair<const char*, int> fields[] = {
        {"$QUANTMAT", PartsListQuantitySize}, {"FABRICANT", PartsListSupplierSize}, {"$CODE", PartsListReferenceSize}};
    for (const auto& [name, size] : fields) {
        dao::Field field = table.CreateField(QString::fromLatin1(name), dao::dbText, size);
        // Add first blanks the fields with "", which a text field takes only with this setting.
        field.setAllowZeroLength(true);
        table.Fields().Append(field);
    }
    database.TableDefs().Append(table);
    database.Close();
}

bool PartsListWriter::Open(const QString& path)
{
    return PartsListStep(error_, [&] {
        database_ = dao::DBEngine::OpenDatabase(path, true);
        table_ = database_.OpenRecordset(QString::fromLatin1(PartsListTable), dao::dbOpenTable);
    });
}

bool PartsListWriter::Add(const ExportedLine& line)
{
    const bool saved = PartsListStep(error_, [&] {
        table_.AddNew();
        const dao::FieldCollection fields = table_.Fields();
        for (int i = 0; i < fields.Count(); ++i) {
            // A field that takes no text keeps its default.
            try {
                fields[i].setValue(QStringLiteral(""));
            } catch (const std::exception&) {
            }
        }
        table_(u"$QUANTMAT").setValue(QString::number(line.quantity));
        table_(u"FABRICANT").setValue(line.supplier);
        table_(u"$CODE").setValue(line.reference);
        table_.Update();
    });
    if (!saved) {
        // The unfinished record is dropped so the next Add can start afresh. A failure here goes
        // to `ignored` and does not replace the real reason.
        QString ignored;
        PartsListStep(ignored, [&] { table_.CancelUpdate(); });
    }
    return saved;
}

void PartsListWriter::Close()
{
    QString ignored;
    // Separate steps let the database be closed even when closing the table fails.
    PartsListStep(ignored, [&] { table_.Close(); });
    PartsListStep(ignored, [&] { database_.Close(); });
}

} // namespace cad
