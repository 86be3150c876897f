#include "requests/RequestLanguage.h"

#include "startup/LanguageTable.h"

#include <QDate>
#include <QLocale>

namespace requests {

using startup::Text;

namespace {

// Keywords of the language.
constexpr int OpenerWord = 5979;
constexpr int AndWord = 2613;
constexpr int OrWord = 5155;
constexpr int ThenWord = 974;
constexpr int ContainsWord = 1746;
constexpr int BeginsWithWord = 1655;
constexpr int EndsWithWord = 5917;
constexpr int ClearWord = 2323;
constexpr int PriceUpdateWord = 857;
constexpr int SourceBaseCaption = 611;
// Refusals of a target that cannot be assigned.
constexpr int LineNumberIsFixed = 4010;
constexpr int TimeUnitFollowsItsKind = 6048;
constexpr int MaxModifications = 21;
constexpr int MaxConditions = 4;
constexpr int MaxWords = 256;

QString Word(int text)
{
    return Text(text).trimmed();
}

struct FixedField {
    int caption;
    FieldKind kind;
    const char* column;
};

constexpr FixedField MinuteFixedFields[] = {
    {692, FieldKind::Number, "LineNumber"},        {653, FieldKind::Text, "Description"},
    {715, FieldKind::Text, "Unit"},                {699, FieldKind::Number, "Quantity"},
    {695, FieldKind::Number, "PricePerUnit"},      {687, FieldKind::Number, "LocalDouble"},
    {688, FieldKind::Number, "SupplyKind"},        {706, FieldKind::Number, "PriceOff"},
    {667, FieldKind::Number, "CoeffOnPrice"},      {685, FieldKind::Number, "TotalSupply"},
    {712, FieldKind::Number, "TimePerUnit"},       {717, FieldKind::Text, "TimeUnit"},
    {689, FieldKind::Number, "TimeKind"},          {646, FieldKind::Number, "CoeffOnTime"},
    {711, FieldKind::Number, "TotalTime"},         {686, FieldKind::Number, "TotalAmountForTime"},
    {693, FieldKind::Number, "TotalCost"},         {656, FieldKind::Text, "Supplier"},
    {704, FieldKind::Text, "Reference"},           {658, FieldKind::Text, "Familly"},
    {642, FieldKind::Text, "UserDefinedField"},    {648, FieldKind::Date, "ArticleDate"},
    {651, FieldKind::Date, "AlterDate"},           {SourceBaseCaption, FieldKind::Text, "DatabaseSource"},
    {694, FieldKind::Number, "FreeDouble2"},
};

constexpr FixedField ArticleFixedFields[] = {
    {653, FieldKind::Text, "Description"},  {704, FieldKind::Text, "Reference"},
    {658, FieldKind::Text, "Familly"},      {642, FieldKind::Text, "UserDefinedField"},
    {656, FieldKind::Text, "Supplier"},     {715, FieldKind::Text, "Unit"},
    {687, FieldKind::Number, "Currencies"}, {688, FieldKind::Number, "SupplyKind"},
    {710, FieldKind::Number, "WorkTime"},   {689, FieldKind::Number, "KindOfWork"},
    {695, FieldKind::Number, "HardPrice"},  {706, FieldKind::Number, "PriceOff"},
    {650, FieldKind::Date, "BaseDate"},     {649, FieldKind::Date, "AlterDate"},
    {694, FieldKind::Number, "SellingPriceForced"},
};

RequestField FromFixed(const FixedField& fixed)
{
    RequestField field;
    field.caption = Word(fixed.caption);
    field.kind = fixed.kind;
    field.column = QString::fromLatin1(fixed.column);
    if (field.column == QLatin1String("LineNumber"))
        field.readOnly = LineNumberIsFixed;
    else if (field.column == QLatin1String("TimeUnit"))
        field.readOnly = TimeUnitFollowsItsKind;
    return field;
}

// A statement cut into words; blanks inside double quotes belong to the word.
QStringList SplitWords(const QString& statement)
{
    QStringList words;
    QString word;
    bool quoted = false;
    for (const QChar c : statement) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (c == QLatin1Char(' ') && !quoted) {
            if (!word.isEmpty())
                words << word;
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.isEmpty())
        words << word;
    return words;
}

// The word without its first and last characters (its quotes).
QString Unquoted(const QString& word)
{
    return word.size() >= 2 ? word.mid(1, word.size() - 2) : QString();
}

// A database-source value: "" or "NN - name.TRB|GRP|CFG", NN from 01 to 10, 40 characters at most.
bool IsSourceBaseValue(const QString& word)
{
    if (word == QLatin1String("\"\""))
        return true;
    if (word.size() < 6 || !word.startsWith(QLatin1Char('"')) || !word.endsWith(QLatin1Char('"')))
        return false;
    const QString content = Unquoted(word);
    bool number = false;
    const int directory = content.left(2).toInt(&number);
    const QString upper = content.toUpper();
    return content.size() <= 40 && number && content.at(0).isDigit() && content.at(1).isDigit() && directory >= 1 &&
           directory <= 10 && content.mid(2, 3) == QLatin1String(" - ") &&
           (upper.endsWith(QLatin1String(".TRB")) || upper.endsWith(QLatin1String(".GRP")) ||
            upper.endsWith(QLatin1String(".CFG")));
}

// The statement parser: one statement's words against the field table.
class StatementParser {
public:
    StatementParser(const ParseContext& context, int number, const QStringList& words)
        : context_(context), fields_(*context.fields), n_(QString::number(number)), words_(words)
    {
    }

    // True with the compiled statement, false with the refusal's message.
    bool parse(RequestStatement& statement, QString& message)
    {
        message_ = &message;
        if (!checkSourceBaseValues() || !parseConditions(statement))
            return false;
        if (context_.kind == RequestKind::Extraction)
            return true;
        return parseAssignment(statement) && checkBaseFields(statement);
    }

private:
    QString word(int i) const { return i < words_.size() ? words_.at(i) : QString(); }

    bool refuse(const QString& message)
    {
        *message_ = message;
        return false;
    }
    // The first text, a blank, the statement number, a line break, the second text.
    bool refuseForm1(int first, const QString& second)
    {
        return refuse(Text(first) + QLatin1Char(' ') + n_ + QLatin1Char('\n') + second);
    }
    bool refuseNumber(int text)
    {
        return refuse(Text(2477) + QLatin1Char(' ') + n_ + QLatin1Char('\n') + Text(text) + QLatin1Char('\n') +
                      Text(5641) + QLatin1Char(' ') + context_.decimalSeparator);
    }
    bool refuseDateForm(int text, int tail)
    {
        const QString& s = context_.dateSeparator;
        return refuse(Text(2477) + QLatin1Char(' ') + n_ + QLatin1Char('\n') + Text(text) + QLatin1Char('\n') +
                      QStringLiteral("xx") + s + QStringLiteral("xx") + s + Text(tail));
    }

    int findField(const QString& word) const
    {
        for (int i = 0; i < int(fields_.size()); ++i)
            if (fields_[std::size_t(i)].caption == word)
                return i;
        return -1;
    }

    bool readNumber(const QString& word, double& value) const
    {
        const QChar other = context_.decimalSeparator == QLatin1String(",") ? QLatin1Char('.') : QLatin1Char(',');
        if (word.contains(other))
            return false;
        QString plain = word;
        plain.replace(context_.decimalSeparator, QStringLiteral("."));
        bool ok = false;
        value = QLocale::c().toDouble(plain, &ok);
        return ok;
    }

    // A constant of `kind`; `textError` for an unquoted text, `numberError`
    // for an unreadable number or date, the two date texts for a date without separator.
    bool readConstant(const QString& word, FieldKind kind, QVariant& value, int textError, int numberError,
                      int dateError, int dateTail)
    {
        if (kind == FieldKind::Text) {
            if (!word.startsWith(QLatin1Char('"')))
                return refuseForm1(2477, Text(textError));
            value = Unquoted(word);
            return true;
        }
        double number = 0;
        if (kind == FieldKind::Date) {
            if (!word.contains(context_.dateSeparator))
                return refuseDateForm(dateError, dateTail);
            if (!ReadRequestDate(Unquoted(word), context_.dateSeparator, number))
                return refuseNumber(numberError);
        } else if (!readNumber(word, number)) {
            return refuseNumber(numberError);
        }
        value = number;
        return true;
    }

    bool checkSourceBaseValues()
    {
        const QString source = Word(SourceBaseCaption);
        for (int i = 0; i + 2 < words_.size(); ++i) {
            if (words_[i] != source || words_[i + 1] != QLatin1String("=") || IsSourceBaseValue(words_[i + 2]))
                continue;
            return refuse(Text(3946) + QLatin1Char(' ') + n_ + QLatin1Char(' ') + Text(1749) +
                          QStringLiteral("\n\nZZ - XXXXXXXX.TRB\n\n") + Text(6999) + QLatin1Char('\n') + Text(6988) +
                          QLatin1Char('\n') + Text(6169) + QStringLiteral("\n\n") + Text(4016) +
                          QStringLiteral("\"\")"));
        }
        return true;
    }

    bool readComparison(const QString& word, FieldKind kind, Comparison& comparison)
    {
        static const std::pair<const char*, Comparison> signs[] = {
            {"=", Equal}, {">", Greater}, {"<", Less}, {"<>", Different}};
        for (const auto& [sign, code] : signs) {
            if (word == QLatin1String(sign)) {
                comparison = code;
                if (kind == FieldKind::Text && (code == Greater || code == Less))
                    break;
                return true;
            }
        }
        if (kind == FieldKind::Text) {
            for (const auto& [text, code] : {std::pair{ContainsWord, Contains}, std::pair{BeginsWithWord, BeginsWith},
                                             std::pair{EndsWithWord, EndsWith}}) {
                if (word == Word(text)) {
                    comparison = code;
                    return true;
                }
            }
            return refuseForm1(2477, Text(6545) + QLatin1Char('\n') + Text(5168));
        }
        return refuseForm1(2477, Text(6546));
    }

    bool parseConditions(RequestStatement& statement)
    {
        if (word(0) != Word(OpenerWord))
            return refuse(Text(3946) + QLatin1Char(' ') + n_ + QLatin1Char(' ') + Text(4914));
        const bool extraction = context_.kind == RequestKind::Extraction;
        bool orBefore = false;
        for (int i = 1;; i += 4) {
            if (int(statement.conditions.size()) == MaxConditions)
                return refuse(Text(6593) + QLatin1Char('\n') + Text(1942) + QLatin1Char('\n') + Text(1992) +
                              QLatin1Char(' ') + n_);
            Condition condition;
            condition.orBefore = orBefore;
            condition.field = findField(word(i));
            if (condition.field < 0)
                return refuse(Text(4425) + QLatin1Char('\n') + Text(1354) + QLatin1Char(' ') + n_);
            const FieldKind kind = fields_[std::size_t(condition.field)].kind;
            if (!readComparison(word(i + 1), kind, condition.comparison) ||
                !readConstant(word(i + 2), kind, condition.value, 6490, 6494, 6492, 6986))
                return false;
            statement.conditions.push_back(condition);
            const QString next = word(i + 3);
            if (next == Word(AndWord) || next == Word(OrWord)) {
                orBefore = next == Word(OrWord);
                continue;
            }
            if (extraction ? next.isEmpty() : next == Word(ThenWord)) {
                assignmentStart_ = i + 4;
                return true;
            }
            return refuseForm1(2477, Text(extraction ? 3882 : 3881));
        }
    }

    bool parseAssignment(RequestStatement& statement)
    {
        const int t = assignmentStart_;
        if (word(t) == Word(ClearWord)) {
            statement.clears = true;
            return true;
        }
        statement.target = findField(word(t));
        if (statement.target < 0) {
            if (t + 1 >= words_.size())
                return refuse(Text(4276) + QLatin1Char('\n') + Text(1354) + QLatin1Char(' ') + n_);
            return refuseForm1(2474, Text(6592));
        }
        const RequestField& target = fields_[std::size_t(statement.target)];
        if (target.readOnly != 0)
            return refuseForm1(2474, Text(target.readOnly));
        if (word(t + 1) != QLatin1String("="))
            return refuse(Text(4018) + QLatin1Char('\n') + Text(1412) + QLatin1Char(' ') + n_);
        statement.source.field = findField(word(t + 2));
        if (statement.source.field >= 0) {
            if (fields_[std::size_t(statement.source.field)].kind != target.kind)
                return refuseForm1(2474, Text(6932));
        } else if (!readConstant(word(t + 2), target.kind, statement.source.constant, 6491, 6495, 6493, 6987)) {
            return false;
        }
        if (t + 3 >= words_.size())
            return true;
        const QString sign = word(t + 3);
        static const char* const signs[] = {"+", "-", "*", "/"};
        for (int s = 0; s < 4; ++s)
            if (sign == QLatin1String(signs[s]))
                statement.arithmetic = Arithmetic(s + 1);
        if (target.kind == FieldKind::Text && statement.arithmetic != Add)
            return refuseForm1(2477, Text(3735));
        if (statement.arithmetic == NoArithmetic)
            return refuse(Text(2477) + QLatin1Char(' ') + n_ + QLatin1Char('\n') + Text(3962) + QLatin1Char(' ') +
                          sign + QLatin1Char(' ') + Text(4867));
        if (!parseSecondOperand(word(t + 4), target.kind, statement.second))
            return false;
        if (t + 5 < words_.size())
            return refuse(Text(3946) + QLatin1Char(' ') + n_ + QLatin1Char(' ') + Text(2195) + QLatin1Char('\n') +
                          Text(6294) + sign + QLatin1Char(' ') + word(t + 4) + QStringLiteral("'."));
        return true;
    }

    // A field of the source's kind or a constant of it; for dates a quoted
    // date (its day number) or a plain number of days.
    bool parseSecondOperand(const QString& word, FieldKind kind, Operand& second)
    {
        second.field = findField(word);
        if (second.field >= 0) {
            if (fields_[std::size_t(second.field)].kind != kind)
                return refuseForm1(2474, Text(6936));
            return true;
        }
        if (kind == FieldKind::Text && !word.startsWith(QLatin1Char('"')))
            return refuseForm1(2474, Text(6936));
        if (kind == FieldKind::Date && !word.contains(context_.dateSeparator))
            return readConstant(word, FieldKind::Number, second.constant, 6936, 6495, 6493, 6987);
        return readConstant(word, kind, second.constant, 6936, 6495, 6493, 6987);
    }

    // Article bases: a protected base keeps its prices; a base without the
    // forced selling price has no such field.
    bool checkBaseFields(const RequestStatement& statement)
    {
        if (context_.kind != RequestKind::ArticleBases)
            return true;
        const auto column = [&](int field) {
            return field >= 0 ? fields_[std::size_t(field)].column : QString();
        };
        if (context_.articleFieldCount < 25) {
            QStringList used = {column(statement.target), column(statement.source.field),
                                column(statement.second.field)};
            for (const Condition& c : statement.conditions)
                used << column(c.field);
            if (used.contains(QLatin1String("SellingPriceForced")))
                return refuse(Text(6925));
        }
        if (!context_.pricesAreProtected)
            return true;
        static const std::pair<const char*, int> protectedFields[] = {
            {"HardPrice", 6926}, {"PriceOff", 6924}, {"SellingPriceForced", 6927}};
        for (const auto& [name, text] : protectedFields)
            if (column(statement.target) == QLatin1String(name))
                return refuse(Text(text) + QLatin1Char(' ') + context_.currentBaseName + QLatin1Char(' ') +
                              Text(1326));
        return true;
    }

    const ParseContext& context_;
    const std::vector<RequestField>& fields_;
    QString n_;
    QStringList words_;
    QString* message_ = nullptr;
    int assignmentStart_ = 0;
};

ParseOutcome Refused(const QString& message, bool error, int start, int length)
{
    ParseOutcome outcome;
    outcome.message = message;
    outcome.error = error;
    outcome.selectStart = start;
    outcome.selectLength = length;
    return outcome;
}

} // namespace

std::vector<RequestField> EstimateLineFields(const std::vector<UserColumn>& userColumns)
{
    std::vector<RequestField> fields;
    for (const FixedField& fixed : MinuteFixedFields)
        fields.push_back(FromFixed(fixed));
    for (const UserColumn& user : userColumns) {
        RequestField field;
        field.caption = UserColumnEntry(user.shownName).trimmed();
        field.kind = FieldKind::Number;
        field.column = QStringLiteral("FreeUSERNumField%1").arg(user.slot - 35, 2, 10, QLatin1Char('0'));
        field.userColumn = user.slot;
        field.listBox = user.listBox;
        fields.push_back(field);
    }
    return fields;
}

std::vector<RequestField> ArticleFields()
{
    std::vector<RequestField> fields;
    for (const FixedField& fixed : ArticleFixedFields)
        fields.push_back(FromFixed(fixed));
    return fields;
}

QString UserColumnEntry(const QString& shownName)
{
    QString name = shownName.trimmed();
    name.replace(QLatin1Char('['), QLatin1Char('_')).replace(QLatin1Char(']'), QLatin1Char('_'));
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return QStringLiteral(" [") + name + QStringLiteral("] ");
}

QStringList ConditionWords()
{
    const auto padded = [](int text) { return QLatin1Char(' ') + Word(text) + QLatin1Char(' '); };
    return {padded(OpenerWord),    QStringLiteral(" > "),  QStringLiteral(" < "),     QStringLiteral(" = "),
            QStringLiteral(" <> "), padded(AndWord),       padded(OrWord),            padded(ThenWord),
            padded(ContainsWord),  padded(BeginsWithWord), padded(EndsWithWord)};
}

QStringList VerbWords()
{
    return {QLatin1Char(' ') + Word(ClearWord) + QLatin1Char(' '),
            QLatin1Char(' ') + Word(PriceUpdateWord) + QLatin1Char(' ')};
}

bool ReadRequestDate(const QString& text, const QString& separator, double& day)
{
    const QStringList parts = text.trimmed().split(separator);
    if (parts.size() != 3)
        return false;
    bool okDay = false, okMonth = false, okYear = false;
    const int d = parts[0].toInt(&okDay);
    const int m = parts[1].toInt(&okMonth);
    int y = parts[2].toInt(&okYear);
    if (!okDay || !okMonth || !okYear || parts[2].size() == 3 || parts[2].size() > 4)
        return false;
    if (parts[2].size() <= 2)
        y += y < 90 ? 2000 : 1900;
    const QDate date(y, m, d);
    if (!date.isValid())
        return false;
    day = double(QDate(1899, 12, 30).daysTo(date));
    return true;
}

ParseOutcome ParseRequest(const QString& text, const ParseContext& context)
{
    QString request = text;
    request.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    qsizetype lead = 0;
    while (lead < request.size() && request.at(lead).isSpace())
        ++lead;
    request = request.trimmed();
    if (request.isEmpty())
        return Refused(QString(), false, 0, 0);
    if (!request.endsWith(QLatin1Char(';')))
        return Refused(Text(6376) + QLatin1Char('\n') + Text(6668), false, int(text.size()), 0);

    ParseOutcome outcome;
    const QString update = Word(PriceUpdateWord);
    int misplacedUpdateStart = -1, misplacedUpdateLength = 0;
    int number = 0, modifications = 0;
    const int pieceCount = int(request.count(QLatin1Char(';')));
    qsizetype start = 0;
    for (int piece = 0; piece < pieceCount; ++piece) {
        const qsizetype end = request.indexOf(QLatin1Char(';'), start);
        const QString raw = request.mid(start, end - start);
        const QString statement = raw.trimmed();
        const int first = int(lead + start + (statement.isEmpty() ? 0 : raw.indexOf(statement.at(0))));
        const int length = int(lead + end) - first;
        start = end + 1;
        ++number;
        if (statement == update) {
            if (context.kind == RequestKind::ArticleBases)
                return Refused(Text(4312), true, first, length);
            if (piece == 0)
                outcome.request.updateBefore = true;
            else if (piece == pieceCount - 1)
                outcome.request.updateAfter = true;
            else if (misplacedUpdateStart < 0)
                misplacedUpdateStart = first, misplacedUpdateLength = length;
            continue;
        }
        if (++modifications > MaxModifications)
            return Refused(Text(3132), false, first, length);
        if (statement.isEmpty())
            return Refused(Text(1489), false, first, length);
        if (statement.count(QLatin1Char('"')) % 2 != 0)
            return Refused(Text(3070) + QLatin1Char(' ') + QString::number(number), false, first, length);
        const QStringList words = SplitWords(statement);
        if (words.size() > MaxWords)
            return Refused(Text(3946) + QLatin1Char(' ') + QString::number(number) + QLatin1Char(' ') + Text(2195),
                           false, first, length);
        RequestStatement compiled;
        QString message;
        if (!StatementParser(context, number, words).parse(compiled, message))
            return Refused(message, false, first, length);
        outcome.request.statements.push_back(compiled);
    }
    if (misplacedUpdateStart >= 0)
        return Refused(Text(4311) + QLatin1Char(' ') + Text(5158), true, misplacedUpdateStart, misplacedUpdateLength);
    outcome.accepted = true;
    return outcome;
}

} // namespace requests
