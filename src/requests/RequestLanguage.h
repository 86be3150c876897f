// The request language: "SI field op value ET ... ALORS target = source op
// operand ;" statements that rewrite article records or minute lines. Its
// keywords and field captions come from the language table; the parser turns
// the request text into compiled statements, or refuses it with the message
// to show and the statement to select.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace requests {

enum class FieldKind { Number = 0, Text = 1, Date = 2 };

// What a request works on: the minute lines of the estimate, the records of
// article bases, or minute lines copied into a new article base.
enum class RequestKind { EstimateLines, ArticleBases, Extraction };

// One entry of the fields pick list.
struct RequestField {
    QString caption; // the word of the request, trimmed
    FieldKind kind = FieldKind::Number;
    QString column;         // the Minute or Articles field read and written
    int userColumn = -1;    // the user column slot (36..95), -1 for the fixed fields
    bool listBox = false;   // user column whose values come from a list
    int readOnly = 0;       // the text refusing it as a target: LineNumber, and TimeUnit that follows the labour kind
};

// The fields of a minute line: 25 fixed entries, then one per shown user
// column (slot and its shown name, in column order).
struct UserColumn {
    int slot = 0;
    QString shownName;
    bool listBox = false;
    QString formula;
};
std::vector<RequestField> EstimateLineFields(const std::vector<UserColumn>& userColumns);
// The fields of an article record (SellingPriceForced last).
std::vector<RequestField> ArticleFields();
// The pick-list entry of a user column: " [name] " with "[", "]" and blanks of the name as "_".
QString UserColumnEntry(const QString& shownName);

// The words of the two other pick lists, each with one blank before and after.
QStringList ConditionWords();
QStringList VerbWords();

enum Comparison { Equal = 1, Greater = 2, Less = 3, Contains = 4, BeginsWith = 5, EndsWith = 6, Different = 7 };
enum Arithmetic { NoArithmetic = 0, Add = 1, Subtract = 2, Multiply = 3, Divide = 4 };

// A field (index into the field table) or a constant (a double for numbers
// and dates, as day numbers; a QString for texts).
struct Operand {
    int field = -1;
    QVariant constant;
};

struct Condition {
    int field = 0;
    Comparison comparison = Equal;
    QVariant value;
    bool orBefore = false; // joined to the condition before it by "or"
};

struct RequestStatement {
    std::vector<Condition> conditions;
    int target = -1;     // field index; -1 with clears or in extraction
    bool clears = false; // the clearing verb
    Operand source;
    Arithmetic arithmetic = NoArithmetic;
    Operand second;
};

struct ParsedRequest {
    std::vector<RequestStatement> statements;
    bool updateBefore = false; // the price update runs before the statements
    bool updateAfter = false;  // ... or after them
};

// What the parser needs beside the text.
struct ParseContext {
    RequestKind kind = RequestKind::EstimateLines;
    const std::vector<RequestField>* fields = nullptr;
    QString decimalSeparator = QStringLiteral(".");
    QString dateSeparator = QStringLiteral("/");
    // Article bases: the base's prices may not be assigned; its Articles field count.
    bool pricesAreProtected = false;
    QString currentBaseName;
    int articleFieldCount = 25;
};

struct ParseOutcome {
    bool accepted = false;
    ParsedRequest request;
    // A refusal: the message, whether it shows as an error (else a warning),
    // and the part of the request text to select (start, length).
    QString message;
    bool error = false;
    int selectStart = 0;
    int selectLength = 0;
};

// Parses the whole request text; an empty request is refused with an empty message.
ParseOutcome ParseRequest(const QString& text, const ParseContext& context);

// The day number of a date typed in the system's order (day, month, year) with
// `separator`; false when it is no date.
bool ReadRequestDate(const QString& text, const QString& separator, double& day);

} // namespace requests
