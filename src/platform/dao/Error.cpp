/*
 * Turns an engine error number and its arguments into a typed exception with two texts, one for
 * the user and one for the log. Fail throws what Make builds; Make looks the number up in the
 * fixed engine table, fills in the arguments, then prefers a text installed through
 * SetDescriptions. Both texts are settled when the error is made, so the user's descriptions have
 * to be installed before the errors that should show them. DescriptionOf reads the text back where
 * a failure is shown.
 */
#include "platform/dao/Error.h"

#include <QDebug>
#include <QHash>

namespace dao {

namespace {

// Built on the first call and not changed afterwards, so iterators into it stay valid. A number
// has to be listed here to be reported as itself, because Make turns an unlisted one into 3000.
const QHash<int, QString>& Descriptions()
{
    static const QHash<int, QString> table = {
        {9, QStringLiteral("Subscript out of range.")},
        {94, QStringLiteral("Invalid use of Null.")},
        {3000, QStringLiteral("Reserved error (|); there is no message for this error.")},
        {3001, QStringLiteral("Invalid argument.")},
        {3003, QStringLiteral("Couldn't start transaction; too many transactions already nested.")},
        {3010, QStringLiteral("Table '|' already exists.")},
        {3011, QStringLiteral("The database engine couldn't find the object '|'.")},
        {3012, QStringLiteral("Object '|' already exists.")},
        {3015, QStringLiteral("'|' isn't an index in this table.")},
        {3019, QStringLiteral("Operation invalid without a current index.")},
        {3020, QStringLiteral("Update or CancelUpdate without AddNew or Edit.")},
        {3021, QStringLiteral("No current record.")},
        {3022, QStringLiteral("The changes you requested to the table were not successful because they would create "
                              "duplicate values in the index or primary key. Change the data in the field or fields "
                              "that contain duplicate data, remove the index, or redefine the index to permit "
                              "duplicate entries and try again.")},
        {3024, QStringLiteral("Couldn't find file '|'.")},
        {3026, QStringLiteral("Not enough space on disk.")},
        {3027, QStringLiteral("Can't update. Database or object is read-only.")},
        {3031, QStringLiteral("Not a valid password.")},
        {3034, QStringLiteral("You tried to commit or rollback a transaction without first beginning a transaction.")},
        {3035, QStringLiteral("System resource exceeded.")},
        {3043, QStringLiteral("Disk or network error.")},
        {3044, QStringLiteral("'|' isn't a valid path. Make sure that the path name is spelled correctly and that "
                              "you are connected to the server on which the file resides.")},
        {3045, QStringLiteral("Couldn't use '|'; file already in use.")},
        {3049, QStringLiteral("Can't open database '|'. It may not be a database that your application recognizes, "
                              "or the file may be corrupt.")},
        {3050, QStringLiteral("Couldn't lock file.")},
        {3051, QStringLiteral("The database engine can't open the file '|'. It is already opened exclusively by "
                              "another user, or you need permission to view and write its data.")},
        {3061, QStringLiteral("Too few parameters. Expected |.")},
        {3065, QStringLiteral("Cannot execute a select query.")},
        {3075, QStringLiteral("Syntax error in query expression '|'.")},
        {3078, QStringLiteral("The database engine can't find the input table or query '|'. Make sure it exists and "
                              "that its name is spelled correctly.")},
        {3125, QStringLiteral("'|' isn't a valid name. Make sure that it doesn't include invalid characters or "
                              "punctuation and that it isn't too long.")},
        {3079, QStringLiteral("The specified field '|' could refer to more than one table listed in the FROM clause "
                              "of your SQL statement.")},
        {3085, QStringLiteral("Undefined function '|' in expression.")},
        {3142, QStringLiteral("Characters found after end of SQL statement.")},
        {3159, QStringLiteral("Not a valid bookmark.")},
        {3163, QStringLiteral("The field is too small to accept the amount of data you attempted to add. Try "
                              "inserting or pasting less data.")},
        {3164, QStringLiteral("Field can't be updated.")},
        {3167, QStringLiteral("Record is deleted.")},
        {3191, QStringLiteral("Can't define field more than once.")},
        {3204, QStringLiteral("Database already exists.")},
        {3218, QStringLiteral("Couldn't update; currently locked.")},
        {3211, QStringLiteral("The database engine couldn't lock table '|' because it's already in use by another "
                              "person or process.")},
        {3219, QStringLiteral("Invalid operation.")},
        {3251, QStringLiteral("Operation is not supported for this type of object.")},
        {3259, QStringLiteral("Invalid field data type.")},
        {3264, QStringLiteral("No field defined--cannot append TableDef or Index.")},
        {3265, QStringLiteral("Item not found in this collection.")},
        {3280, QStringLiteral("Can't delete a field that is part of an index or is needed by the system.")},
        {3284, QStringLiteral("Index already exists.")},
        {3314, QStringLiteral("The field '|' can't contain a Null value because the Required property for this "
                              "field is set to True. Enter a value in this field.")},
        {3315, QStringLiteral("Field '|' can't be a zero-length string.")},
        {3343, QStringLiteral("Unrecognized database format '|'.")},
        {3349, QStringLiteral("Numeric field overflow.")},
        {3356, QStringLiteral("You attempted to open a database that is already opened exclusively by another "
                              "user. Try again when the database is available.")},
        {3367, QStringLiteral("Can't append. An object with that name already exists in the collection.")},
        {3420, QStringLiteral("Object invalid or no longer set.")},
        {3421, QStringLiteral("Data type conversion error.")},
        {3464, QStringLiteral("Data type mismatch in criteria expression.")},
    };
    return table;
}

// Returned by non-const reference so that SetDescriptions can replace the content. It is empty
// until then, and Make falls back to the engine's texts.
QHash<int, QString>& UserDescriptions()
{
    static QHash<int, QString> descriptions;
    return descriptions;
}

// Copies the description in one pass, putting the next argument in place of each "|": "Table '|'
// already exists." with "Orders" gives "Table 'Orders' already exists." Arguments are not scanned
// themselves, so a "|" inside one stays as it is.
QString Filled(const QString& description, std::initializer_list<QString> arguments)
{
    QString result;
    auto argument = arguments.begin();
    for (const QChar c : description) {
        if (c == u'|') {
            // With too few arguments the mark is dropped: "Expected |." without one reads
            // "Expected ." Surplus arguments are ignored.
            if (argument != arguments.end())
                result += *argument++;
        } else {
            result += c;
        }
    }
    return result;
}

} // namespace

// For an error whose one text serves both the user and the log. what_ is built from description_
// because the parameter has been moved from by then; this relies on description_ being declared
// before what_, as members are initialised in declaration order.
Error::Error(int number, QString description)
    : number_(number), description_(std::move(description)),
      what_(QByteArray::number(number) + ": " + description_.toUtf8())
{
}

// Keeps the two texts apart: for 3021, what() reads "3021: No current record." whatever the
// language of description_.
Error::Error(int number, QString description, const QString& engineText)
    : number_(number), description_(std::move(description)),
      what_(QByteArray::number(number) + ": " + engineText.toUtf8())
{
}

Error Error::Make(int number, std::initializer_list<QString> arguments)
{
    const auto found = Descriptions().constFind(number);
    // An unknown number becomes the argument of 3000: Make(42) gives "Reserved error (42); there
    // is no message for this error.", and Number() then returns 3000, not 42. The entry for 3000
    // must stay in the table, or this call would recurse without end.
    if (found == Descriptions().constEnd())
        return Make(3000, {QString::number(number)});
    const QString engineText = Filled(*found, arguments);
    const auto user = UserDescriptions().constFind(number);
    // An empty text counts as not given, so the user reads the engine's text rather than a blank
    // message.
    if (user == UserDescriptions().constEnd() || user->isEmpty())
        return Error(number, engineText);
    // Both texts take the same arguments in the same order, so a translation has to keep its "|"
    // marks in the engine's order.
    return Error(number, Filled(*user, arguments), engineText);
}

// Each call also writes a log line, so reading the text twice logs the failure twice. The
// reference is valid only as long as the error lives.
const QString& Error::Description() const
{
    // Without noquote, QDebug would print the byte array in quotes, with its special characters
    // escaped.
    qInfo().noquote() << "Database engine error" << what_;
    return description_;
}

// Replaces the whole table and merges nothing: a second call drops the texts of the first. A text
// for a number the engine table lacks is not reached, since Make has turned that number into 3000
// before it looks here.
void SetDescriptions(QHash<int, QString> descriptions)
{
    UserDescriptions() = std::move(descriptions);
}

QString DescriptionOf(const std::exception& error)
{
    // The pointer form of the cast gives null for other exceptions instead of throwing. This test
    // comes first because what() of a database error holds the number and the engine's text, not
    // the user's.
    if (const auto* database = dynamic_cast<const Error*>(&error))
        return database->Description();
    return QString::fromUtf8(error.what());
}

void Fail(int number, std::initializer_list<QString> arguments)
{
    // Thrown by value as the type that ErrorNumberOf catches. Control does not come back, so code
    // after a failed check can rely on the condition it tested.
    throw Error::Make(number, arguments);
}

} // namespace dao
