#include "platform/sheet/Formula.h"
#include "platform/sheet/FormulaNames.h"

#include "platform/sheet/Functions.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>

namespace sheet {

namespace {

struct Token {
    enum class T {
        Number,
        String,
        Boolean,
        Error,
        Ref,
        Name,
        Func,
        Op,
        LParen,
        RParen,
        Comma,
        Semicolon,
        LBrace,
        RBrace,
        End
    };
    T t = T::End;
    qsizetype start = 0;
    qsizetype len = 0;
    QStringView text; // operator, function or name as written (a view of the formula text)
    QString str;      // a string literal's value
    double num = 0;
    RefInfo ref;
    Sheet* nameScope = nullptr;
    bool space = false;
};

[[noreturn]] void Bad(const QString& text, const QString& why)
{
    throw Error(ErrBadFormula, QStringLiteral("Invalid formula \"%1\": %2").arg(text, why));
}

bool IsWordChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80) // ASCII, nearly every character of a formula, without the Unicode tables
        return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '.' ||
               u == '$' || u == '\\';
    return c.isLetterOrNumber();
}

bool IsAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

bool IsAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// ($)letters at p; returns the column (0 when none) and moves p.
int ScanCol(QStringView s, qsizetype& p, bool& abs)
{
    qsizetype i = p;
    abs = i < s.size() && s[i] == QLatin1Char('$');
    if (abs)
        ++i;
    const qsizetype start = i;
    while (i < s.size() && IsAsciiLetter(s[i]) && i - start < 4)
        ++i;
    if (i == start || i - start > 3)
        return 0;
    const int col = ColumnNumber(s.mid(start, i - start));
    if (col == 0)
        return 0;
    p = i;
    return col;
}

int ScanRow(QStringView s, qsizetype& p, bool& abs)
{
    qsizetype i = p;
    abs = i < s.size() && s[i] == QLatin1Char('$');
    if (abs)
        ++i;
    const qsizetype start = i;
    int row = 0;
    for (; i < s.size() && IsAsciiDigit(s[i]) && i - start < 8; ++i)
        row = row * 10 + (s[i].unicode() - '0');
    if (i == start || row < 1 || row > MaxRows)
        return 0;
    p = i;
    return row;
}

bool EndsWord(QStringView s, qsizetype p)
{
    return p >= s.size() || !(IsWordChar(s[p]) || s[p] == QLatin1Char('(') || s[p] == QLatin1Char('!'));
}

// A reference body (no prefix) at p: cell, cell:cell, col:col or row:row.
bool ScanRefBody(QStringView s, qsizetype p, RefInfo& ref, qsizetype& end)
{
    // cell or area
    {
        qsizetype i = p;
        bool ac = false, ar = false;
        const int c = ScanCol(s, i, ac);
        const int r = c ? ScanRow(s, i, ar) : 0;
        if (c && r) {
            ref.kind = RefInfo::Kind::Cell;
            ref.row1 = ref.row2 = r;
            ref.col1 = ref.col2 = c;
            ref.absRow1 = ref.absRow2 = ar;
            ref.absCol1 = ref.absCol2 = ac;
            if (i < s.size() && s[i] == QLatin1Char(':')) {
                qsizetype j = i + 1;
                bool ac2 = false, ar2 = false;
                const int c2 = ScanCol(s, j, ac2);
                const int r2 = c2 ? ScanRow(s, j, ar2) : 0;
                if (c2 && r2 && EndsWord(s, j)) {
                    ref.kind = RefInfo::Kind::Area;
                    ref.row2 = r2;
                    ref.col2 = c2;
                    ref.absRow2 = ar2;
                    ref.absCol2 = ac2;
                    i = j;
                }
            }
            if (EndsWord(s, i)) {
                end = i;
                return true;
            }
        }
    }
    // whole columns
    {
        qsizetype i = p;
        bool a1 = false, a2 = false;
        const int c1 = ScanCol(s, i, a1);
        if (c1 && i < s.size() && s[i] == QLatin1Char(':')) {
            ++i;
            const int c2 = ScanCol(s, i, a2);
            if (c2 && EndsWord(s, i)) {
                ref.kind = RefInfo::Kind::Cols;
                ref.row1 = 1;
                ref.row2 = MaxRows;
                ref.absRow1 = ref.absRow2 = true;
                ref.col1 = c1;
                ref.col2 = c2;
                ref.absCol1 = a1;
                ref.absCol2 = a2;
                end = i;
                return true;
            }
        }
    }
    // whole rows
    {
        qsizetype i = p;
        bool a1 = false, a2 = false;
        const int r1 = ScanRow(s, i, a1);
        if (r1 && i < s.size() && s[i] == QLatin1Char(':')) {
            ++i;
            const int r2 = ScanRow(s, i, a2);
            if (r2 && EndsWord(s, i)) {
                ref.kind = RefInfo::Kind::Rows;
                ref.col1 = 1;
                ref.col2 = MaxCols;
                ref.absCol1 = ref.absCol2 = true;
                ref.row1 = r1;
                ref.row2 = r2;
                ref.absRow1 = a1;
                ref.absRow2 = a2;
                end = i;
                return true;
            }
        }
    }
    return false;
}

// Tokens of a formula into `toks` (cleared first; callers reuse one buffer).
void Tokenize(const QString& text, Workbook& wb, std::vector<Token>& toks)
{
    toks.clear();
    QStringView s(text);
    qsizetype i = 0;
    const qsizetype n = s.size();
    int braceDepth = 0;
    while (true) {
        bool space = false;
        while (i < n && (s[i] == QLatin1Char(' ') || s[i] == QLatin1Char('\n') || s[i] == QLatin1Char('\r') ||
                         s[i] == QLatin1Char('\t'))) {
            ++i;
            space = true;
        }
        Token tok;
        tok.space = space;
        tok.start = i;
        if (i >= n) {
            tok.t = Token::T::End;
            toks.push_back(std::move(tok));
            return;
        }
        const QChar c = s[i];
        // sheet prefix
        QString prefixName;
        bool hasPrefix = false;
        qsizetype bodyStart = i;
        if (c == QLatin1Char('\'')) {
            qsizetype j = i + 1;
            QString name;
            while (true) {
                if (j >= n)
                    Bad(text, QStringLiteral("unterminated sheet name"));
                if (s[j] == QLatin1Char('\'')) {
                    if (j + 1 < n && s[j + 1] == QLatin1Char('\'')) {
                        name += QLatin1Char('\'');
                        j += 2;
                        continue;
                    }
                    break;
                }
                name += s[j++];
            }
            if (j + 1 >= n || s[j + 1] != QLatin1Char('!'))
                Bad(text, QStringLiteral("sheet name without reference"));
            prefixName = name;
            hasPrefix = true;
            bodyStart = j + 2;
        } else if (IsWordChar(c) && c != QLatin1Char('.')) {
            qsizetype j = i;
            while (j < n && IsWordChar(s[j]))
                ++j;
            if (j < n && s[j] == QLatin1Char('!')) {
                prefixName = s.mid(i, j - i).toString();
                hasPrefix = true;
                bodyStart = j + 1;
            }
        }
        if (hasPrefix) {
            RefInfo ref;
            qsizetype end = 0;
            ref.prefix = s.mid(i, bodyStart - i).toString();
            ref.sheet = wb.findSheet(prefixName);
            ref.badSheet = ref.sheet == nullptr;
            if (ScanRefBody(s, bodyStart, ref, end)) {
                tok.t = Token::T::Ref;
                tok.ref = ref;
                tok.len = end - i;
                i = end;
                toks.push_back(std::move(tok));
                continue;
            }
            if (bodyStart < n && s.mid(bodyStart).startsWith(QLatin1String("#REF!"), Qt::CaseInsensitive)) {
                tok.t = Token::T::Error;
                tok.num = double(CellError::Ref);
                i = bodyStart + 5;
                tok.len = i - tok.start;
                toks.push_back(std::move(tok));
                continue;
            }
            // a sheet-level name
            qsizetype j = bodyStart;
            while (j < n && IsWordChar(s[j]))
                ++j;
            if (j == bodyStart)
                Bad(text, QStringLiteral("sheet name without reference"));
            tok.t = Token::T::Name;
            tok.text = s.mid(bodyStart, j - bodyStart);
            tok.nameScope = ref.sheet;
            if (!ref.sheet)
                tok.num = 1; // unknown sheet
            i = j;
            tok.len = i - tok.start;
            toks.push_back(std::move(tok));
            continue;
        }
        if (c == QLatin1Char('"')) {
            QString str;
            qsizetype j = i + 1;
            while (true) {
                if (j >= n)
                    Bad(text, QStringLiteral("unterminated string"));
                if (s[j] == QLatin1Char('"')) {
                    if (j + 1 < n && s[j + 1] == QLatin1Char('"')) {
                        str += QLatin1Char('"');
                        j += 2;
                        continue;
                    }
                    break;
                }
                str += s[j++];
            }
            tok.t = Token::T::String;
            tok.str = str;
            i = j + 1;
        } else if (c == QLatin1Char('#')) {
            bool found = false;
            for (int e = 1; e <= int(CellError::NA); ++e) {
                const QString et = ErrorText(CellError(e));
                if (s.mid(i).startsWith(et, Qt::CaseInsensitive)) {
                    tok.t = Token::T::Error;
                    tok.num = e;
                    i += et.size();
                    found = true;
                    break;
                }
            }
            if (!found)
                Bad(text, QStringLiteral("unknown error value"));
        } else if (IsAsciiDigit(c) || c == QLatin1Char('.') ||
                   (c == QLatin1Char('$') && i + 1 < n && IsAsciiDigit(s[i + 1]))) {
            RefInfo ref;
            qsizetype end = 0;
            if (ScanRefBody(s, i, ref, end) && ref.kind == RefInfo::Kind::Rows) {
                tok.t = Token::T::Ref;
                tok.ref = ref;
                i = end;
            } else {
                qsizetype j = i;
                while (j < n && IsAsciiDigit(s[j]))
                    ++j;
                if (j < n && s[j] == QLatin1Char('.')) {
                    ++j;
                    while (j < n && IsAsciiDigit(s[j]))
                        ++j;
                }
                if (j < n && (s[j] == QLatin1Char('e') || s[j] == QLatin1Char('E'))) {
                    qsizetype k = j + 1;
                    if (k < n && (s[k] == QLatin1Char('+') || s[k] == QLatin1Char('-')))
                        ++k;
                    if (k < n && IsAsciiDigit(s[k])) {
                        while (k < n && IsAsciiDigit(s[k]))
                            ++k;
                        j = k;
                    }
                }
                bool ok = false;
                tok.num = s.mid(i, j - i).toDouble(&ok);
                if (!ok)
                    Bad(text, QStringLiteral("invalid number"));
                tok.t = Token::T::Number;
                i = j;
            }
        } else if (IsWordChar(c)) {
            qsizetype j = i;
            while (j < n && IsWordChar(s[j]))
                ++j;
            const QStringView word = s.mid(i, j - i);
            qsizetype k = j;
            while (k < n && s[k] == QLatin1Char(' '))
                ++k;
            RefInfo ref;
            qsizetype end = 0;
            if (k < n && s[k] == QLatin1Char('(') && !word.contains(QLatin1Char('$'))) {
                tok.t = Token::T::Func;
                tok.text = word;
                i = k + 1;
            } else if (ScanRefBody(s, i, ref, end)) {
                tok.t = Token::T::Ref;
                tok.ref = ref;
                i = end;
            } else if (word.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ||
                       word.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) {
                tok.t = Token::T::Boolean;
                tok.num = word.size() == 4 ? 1 : 0;
                i = j;
            } else {
                if (word.contains(QLatin1Char('$')))
                    Bad(text, QStringLiteral("invalid reference"));
                tok.t = Token::T::Name;
                tok.text = word;
                i = j;
            }
        } else {
            const QStringView rest = s.mid(i);
            tok.t = Token::T::Op;
            if (rest.startsWith(QLatin1String("<>")) || rest.startsWith(QLatin1String("<=")) ||
                rest.startsWith(QLatin1String(">="))) {
                tok.text = rest.left(2);
                i += 2;
            } else if (QStringView(u"+-*/^&%=<>:").contains(c)) {
                tok.text = rest.left(1);
                ++i;
            } else if (c == QLatin1Char('(')) {
                tok.t = Token::T::LParen;
                ++i;
            } else if (c == QLatin1Char(')')) {
                tok.t = Token::T::RParen;
                ++i;
            } else if (c == QLatin1Char(',')) {
                tok.t = Token::T::Comma;
                ++i;
            } else if (c == QLatin1Char(';') && braceDepth > 0) {
                tok.t = Token::T::Semicolon;
                ++i;
            } else if (c == QLatin1Char('{')) {
                tok.t = Token::T::LBrace;
                ++braceDepth;
                ++i;
            } else if (c == QLatin1Char('}')) {
                tok.t = Token::T::RBrace;
                --braceDepth;
                ++i;
            } else {
                Bad(text, QStringLiteral("unexpected character '%1'").arg(c));
            }
        }
        tok.len = i - tok.start;
        toks.push_back(std::move(tok));
    }
}

CompiledRef Compile(const RefInfo& ref, int row, int col)
{
    CompiledRef c;
    c.sheet = ref.sheet;
    c.bad = ref.badSheet;
    c.absFlags = (ref.absRow1 ? 1 : 0) | (ref.absCol1 ? 2 : 0) | (ref.absRow2 ? 4 : 0) | (ref.absCol2 ? 8 : 0);
    if (ref.kind == RefInfo::Kind::Cols)
        c.absFlags |= 1 | 4;
    if (ref.kind == RefInfo::Kind::Rows)
        c.absFlags |= 2 | 8;
    c.r1 = (c.absFlags & 1) ? ref.row1 : ref.row1 - row;
    c.c1 = (c.absFlags & 2) ? ref.col1 : ref.col1 - col;
    c.r2 = (c.absFlags & 4) ? ref.row2 : ref.row2 - row;
    c.c2 = (c.absFlags & 8) ? ref.col2 : ref.col2 - col;
    return c;
}

class Parser {
public:
    Parser(const QString& text, std::vector<Token>& toks, int row, int col, CompiledFormula& out)
        : text_(text), toks_(toks), row_(row), col_(col), out_(out)
    {
    }

    void run()
    {
        if (toks_.front().t == Token::T::End)
            Bad(text_, QStringLiteral("empty formula"));
        out_.root = comparison();
        if (peek().t != Token::T::End)
            Bad(text_, QStringLiteral("unexpected text after the formula"));
    }

private:
    const Token& peek() const { return toks_[pos_]; }
    const Token& next() { return toks_[pos_++]; }
    bool isOp(const char* op) const { return peek().t == Token::T::Op && peek().text == QLatin1String(op); }

    int add(Node node)
    {
        out_.nodes.push_back(node);
        return int(out_.nodes.size()) - 1;
    }
    int withKids(Op op, std::initializer_list<int> kids)
    {
        Node node;
        node.op = op;
        node.argc = std::uint8_t(kids.size());
        node.index = int(out_.kids.size());
        for (const int kid : kids)
            out_.kids.push_back(kid);
        return add(node);
    }

    int comparison()
    {
        int left = concat();
        while (peek().t == Token::T::Op) {
            const QStringView t = peek().text;
            Op op;
            if (t == QLatin1String("="))
                op = Op::Eq;
            else if (t == QLatin1String("<>"))
                op = Op::Ne;
            else if (t == QLatin1String("<"))
                op = Op::Lt;
            else if (t == QLatin1String("<="))
                op = Op::Le;
            else if (t == QLatin1String(">"))
                op = Op::Gt;
            else if (t == QLatin1String(">="))
                op = Op::Ge;
            else
                break;
            ++pos_;
            const int right = concat();
            left = withKids(op, {left, right});
        }
        return left;
    }
    int concat()
    {
        int left = additive();
        while (isOp("&")) {
            ++pos_;
            const int right = additive();
            left = withKids(Op::Concat, {left, right});
        }
        return left;
    }
    int additive()
    {
        int left = multiplicative();
        while (isOp("+") || isOp("-")) {
            const Op op = next().text == QLatin1String("+") ? Op::Add : Op::Sub;
            const int right = multiplicative();
            left = withKids(op, {left, right});
        }
        return left;
    }
    int multiplicative()
    {
        int left = power();
        while (isOp("*") || isOp("/")) {
            const Op op = next().text == QLatin1String("*") ? Op::Mul : Op::Div;
            const int right = power();
            left = withKids(op, {left, right});
        }
        return left;
    }
    int power()
    {
        int left = unary();
        while (isOp("^")) {
            ++pos_;
            const int right = unary();
            left = withKids(Op::Pow, {left, right});
        }
        return left;
    }
    // Nesting deeper than any real formula: refused before it exhausts the stack.
    struct Depth {
        Parser& p;
        explicit Depth(Parser& parser) : p(parser)
        {
            if (++p.depth_ > 200)
                Bad(p.text_, QStringLiteral("nested too deeply"));
        }
        ~Depth() { --p.depth_; }
    };

    int unary()
    {
        const Depth depth(*this);
        if (isOp("-")) {
            ++pos_;
            return withKids(Op::Neg, {unary()});
        }
        if (isOp("+")) {
            ++pos_;
            return withKids(Op::Pos, {unary()});
        }
        return percent();
    }
    int percent()
    {
        int e = rangeExpr();
        while (isOp("%")) {
            ++pos_;
            e = withKids(Op::Percent, {e});
        }
        return e;
    }
    static bool StartsPrimary(const Token& t)
    {
        return t.t == Token::T::Ref || t.t == Token::T::Name || t.t == Token::T::Func || t.t == Token::T::LParen;
    }
    int rangeExpr()
    {
        int left = primary();
        while (true) {
            if (isOp(":")) {
                ++pos_;
                const int right = primary();
                readsSpan({left, right});
                left = withKids(Op::RangeOp, {left, right});
                out_.isPositional = true;
            } else if (peek().space && StartsPrimary(peek()) && isReferenceNode(left)) {
                const int right = primary();
                left = withKids(Op::Intersect, {left, right});
                out_.isPositional = true;
            } else {
                break;
            }
        }
        return left;
    }
    // The range operator and SUMIF's sum range read cells their references do not name: the
    // dependency index links the formula to them when they are found from references (ForEachSpan);
    // found any other way (IF, CHOOSE...), the formula is calculated every time. A name's
    // definition is checked when the formula is linked, as names change.
    void readsSpan(std::initializer_list<int> nodes)
    {
        out_.readsSpans = true;
        for (const int n : nodes)
            if (!isBoundedReference(n))
                out_.isVolatile = true;
    }
    bool isBoundedReference(int node) const
    {
        static const int indexId = FindFunction(u"INDEX");
        const Node& n = out_.nodes[node];
        switch (n.op) {
        case Op::Ref:
        case Op::Name:
        case Op::Missing:
        case Op::RangeOp: return true; // its sides were checked
        case Op::Intersect: return isBoundedReference(out_.kids[n.index]) || isBoundedReference(out_.kids[n.index + 1]);
        case Op::Func:
            // an unknown function gives an error; OFFSET and INDIRECT are volatile already
            return n.func < 0 || (FunctionAt(n.func).flags & FnVolatile) ||
                   (n.func == indexId && n.argc > 0 && isBoundedReference(out_.kids[n.index]));
        default: return false;
        }
    }
    bool isReferenceNode(int node) const
    {
        const Op op = out_.nodes[node].op;
        return op == Op::Ref || op == Op::Name || op == Op::RangeOp || op == Op::Intersect || op == Op::Func;
    }
    int primary()
    {
        const Depth depth(*this);
        const Token& t = next();
        Node node;
        switch (t.t) {
        case Token::T::Number:
            node.op = Op::Number;
            node.number = t.num;
            return add(node);
        case Token::T::Boolean:
            node.op = Op::Boolean;
            node.number = t.num;
            return add(node);
        case Token::T::Error:
            node.op = Op::Error;
            node.number = t.num;
            return add(node);
        case Token::T::String:
            node.op = Op::String;
            node.index = int(out_.strings.size());
            out_.strings.push_back(t.str);
            return add(node);
        case Token::T::Ref:
            node.op = Op::Ref;
            node.index = int(out_.refs.size());
            out_.refs.push_back(Compile(t.ref, row_, col_));
            return add(node);
        case Token::T::Name:
            node.op = Op::Name;
            node.index = int(out_.strings.size());
            node.number = t.num; // 1: unknown sheet prefix
            out_.strings.push_back(t.text.toString().toUpper());
            out_.nameScopes.resize(out_.strings.size(), nullptr);
            out_.nameScopes.back() = t.nameScope;
            out_.usesNames = true;
            return add(node);
        case Token::T::Func: return function(t);
        case Token::T::LParen: {
            const int e = comparison();
            if (next().t != Token::T::RParen)
                Bad(text_, QStringLiteral("missing closing parenthesis"));
            return e;
        }
        case Token::T::LBrace: return arrayConstant();
        case Token::T::Op:
            if (t.text == QLatin1String("-") || t.text == QLatin1String("+")) {
                --pos_;
                return unary();
            }
            [[fallthrough]];
        default: Bad(text_, QStringLiteral("unexpected token at %1").arg(t.start + 1));
        }
    }
    int function(const Token& t)
    {
        const int id = FindFunction(t.text);
        std::vector<int> args;
        if (peek().t == Token::T::RParen) {
            ++pos_;
        } else {
            while (true) {
                if (peek().t == Token::T::Comma || peek().t == Token::T::RParen) {
                    Node missing;
                    missing.op = Op::Missing;
                    args.push_back(add(missing));
                } else {
                    args.push_back(comparison());
                }
                const Token& sep = next();
                if (sep.t == Token::T::RParen)
                    break;
                if (sep.t != Token::T::Comma)
                    Bad(text_, QStringLiteral("missing closing parenthesis"));
            }
        }
        if (args.size() > 255)
            Bad(text_, QStringLiteral("too many arguments"));
        if (id >= 0) {
            const FunctionInfo& info = FunctionAt(id);
            if (int(args.size()) < info.minArgs || int(args.size()) > info.maxArgs)
                Bad(text_, QStringLiteral("wrong number of arguments to %1").arg(QLatin1String(info.name)));
            if (info.flags & FnVolatile)
                out_.isVolatile = true;
            if (info.flags & FnPositional)
                out_.isPositional = true;
        }
        Node node;
        node.op = Op::Func;
        node.func = std::int16_t(id);
        node.argc = std::uint8_t(args.size());
        node.index = int(out_.kids.size());
        for (const int arg : args)
            out_.kids.push_back(arg);
        static const int sumIfId = FindFunction(u"SUMIF");
        if (id == sumIfId && args.size() == 3)
            readsSpan({args[0], args[2]});
        return add(node);
    }
    int arrayConstant()
    {
        ArrayConstant arr;
        std::vector<Value> row;
        while (true) {
            const Token& t = next();
            double sign = 1;
            const Token* v = &t;
            if (t.t == Token::T::Op && (t.text == QLatin1String("-") || t.text == QLatin1String("+"))) {
                sign = t.text == QLatin1String("-") ? -1 : 1;
                v = &next();
                if (v->t != Token::T::Number)
                    Bad(text_, QStringLiteral("invalid array constant"));
            }
            switch (v->t) {
            case Token::T::Number: row.push_back(Value::number(sign * v->num)); break;
            case Token::T::String: row.push_back(Value::text(v->str)); break;
            case Token::T::Boolean: row.push_back(Value::boolean(v->num != 0)); break;
            case Token::T::Error: row.push_back(Value::error(CellError(int(v->num)))); break;
            default: Bad(text_, QStringLiteral("invalid array constant"));
            }
            const Token& sep = next();
            if (sep.t == Token::T::Comma)
                continue;
            if (arr.cols && int(row.size()) != arr.cols)
                Bad(text_, QStringLiteral("array rows of different lengths"));
            arr.cols = int(row.size());
            arr.values.insert(arr.values.end(), row.begin(), row.end());
            row.clear();
            ++arr.rows;
            if (sep.t == Token::T::Semicolon)
                continue;
            if (sep.t == Token::T::RBrace)
                break;
            Bad(text_, QStringLiteral("invalid array constant"));
        }
        Node node;
        node.op = Op::Array;
        node.index = int(out_.arrays.size());
        out_.arrays.push_back(std::move(arr));
        return add(node);
    }

    const QString& text_;
    std::vector<Token>& toks_;
    int row_, col_;
    CompiledFormula& out_;
    size_t pos_ = 0;
    int depth_ = 0;
};

// Upper-case hex digits: the lower-case letters around them in a key stay separators.
void AppendNumber(QString& key, long long value)
{
    char buf[16];
    int n = int(sizeof buf);
    auto u = static_cast<unsigned long long>(value);
    do {
        buf[--n] = "0123456789ABCDEF"[u & 15];
        u >>= 4;
    } while (u != 0);
    key.append(QLatin1StringView(buf + n, qsizetype(sizeof buf) - n));
}

void AppendCoord(QString& key, int value, bool abs, int base)
{
    key += abs ? QLatin1Char('a') : QLatin1Char('r');
    AppendNumber(key, abs ? value : value - base);
}

// The upper case of a function or name, as the parser keeps it (ASCII without allocating).
void AppendUpperName(QString& key, QStringView word)
{
    const bool ascii = std::all_of(word.begin(), word.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (!ascii) {
        key += word.toString().toUpper();
        return;
    }
    for (const QChar c : word)
        key += c.unicode() >= 'a' && c.unicode() <= 'z' ? QChar(c.unicode() - 'a' + 'A') : c;
}

void MakeKey(const QString& text, const std::vector<Token>& toks, int row, int col, QString& key)
{
    key.resize(0); // keeps the buffer's capacity
    key.reserve(text.size() + 64);
    qsizetype last = 0;
    for (const Token& t : toks) {
        if (t.t == Token::T::End)
            break;
        if (t.t != Token::T::Ref && t.t != Token::T::Name && t.t != Token::T::Func)
            continue;
        key += QStringView(text).mid(last, t.start - last);
        last = t.start + t.len;
        if (t.t == Token::T::Ref) {
            const RefInfo& r = t.ref;
            key += QLatin1Char('\x01');
            AppendNumber(key, (long long)quintptr(r.sheet));
            key += QLatin1Char(char('0' + int(r.kind) + (r.badSheet ? 4 : 0)));
            AppendCoord(key, r.row1, r.absRow1 || r.kind == RefInfo::Kind::Cols, row);
            AppendCoord(key, r.col1, r.absCol1 || r.kind == RefInfo::Kind::Rows, col);
            AppendCoord(key, r.row2, r.absRow2 || r.kind == RefInfo::Kind::Cols, row);
            AppendCoord(key, r.col2, r.absCol2 || r.kind == RefInfo::Kind::Rows, col);
            key += QLatin1Char('\x02');
        } else {
            key += QLatin1Char('\x03');
            if (t.nameScope) {
                AppendNumber(key, (long long)quintptr(t.nameScope));
                key += QLatin1Char('!');
            }
            AppendUpperName(key, t.text);
            key += t.t == Token::T::Func ? QLatin1Char('(') : QLatin1Char('\x04');
        }
    }
    key += QStringView(text).mid(last);
}

// Writes a number in upper-case hex at `to`, a negative one after a '-'; answers the end.
char16_t* PutKeyNumber(char16_t* to, long long value)
{
    if (value < 0)
        *to++ = u'-';
    char16_t buf[16];
    int n = 16;
    auto u = value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    do {
        buf[--n] = u"0123456789ABCDEF"[u & 15];
        u >>= 4;
    } while (u != 0);
    return std::copy(buf + n, buf + 16, to);
}

char16_t* PutKeyCoord(char16_t* to, int value, bool abs, int base)
{
    *to++ = abs ? u'a' : u'r';
    return PutKeyNumber(to, abs ? value : value - base);
}

// The row of a cell reference of a plain formula, where its coordinate's digits would stand
// in the formula's shape, and where the reference ends in the text.
struct PlainRow {
    qsizetype at = 0;
    int row = 0;
    bool abs = false;
    qsizetype textEnd = 0;
};

// A reference's row in a plain formula's shape: its kind there, the row noted in `rows`.
char16_t* PutPlainRow(char16_t* to, const char16_t* begin, int refRow, bool abs, qsizetype textEnd,
                      std::vector<PlainRow>& rows)
{
    *to++ = abs ? u'a' : u'r';
    rows.push_back({to - begin, refRow, abs, textEnd});
    return to;
}

// Characters that end the plain form: strings, sheet prefixes, errors, arrays, separators.
bool BreaksPlainKey(char16_t c)
{
    switch (c) {
    case u'"':
    case u'\'':
    case u'#':
    case u'!':
    case u'{':
    case u'}':
    case u'[':
    case u']':
    case u';': return true;
    default: return c >= 0x80 || c < 0x20;
    }
}

// The shape of a plain formula (ASCII; no strings, quoted sheet names, errors, arrays, whole
// rows or columns, nor exponents), built straight from its text without tokenizing it: the text
// with each cell reference written by its column relative to `col` and without its row, a sheet
// prefix by the sheet it names. Its key (MakeKeyOfShape) adds the rows of its references,
// relative to the formula's row. Every word of such a text reads as the tokenizer reads it (a
// cell reference, a function or name, or a number), so two texts of one key compile to the
// same code. False for any other text, whose key needs its tokens. The shape is written in
// place, with room to spare: a reference (two characters or more) takes at most 18, one
// behind a sheet prefix (four or more) at most 36. `rows`: the rows of its cell references,
// in the order of the text.
bool MakePlainShape(const QString& text, const Workbook& wb, int col, QString& shape, std::vector<PlainRow>& rows)
{
    rows.clear();
    const QStringView s(text);
    const qsizetype n = s.size();
    shape.resize(1 + 18 * n); // keeps the buffer's capacity
    char16_t* const begin = reinterpret_cast<char16_t*>(shape.data());
    char16_t* to = begin;
    *to++ = u'\x05'; // never the start of a key made from tokens
    for (qsizetype i = 0; i < n;) {
        const char16_t c = s[i].unicode();
        if (BreaksPlainKey(c))
            return false;
        if (!IsWordChar(QChar(c))) {
            *to++ = c;
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < n && IsWordChar(s[j]))
            ++j;
        if (j < n && s[j] == QLatin1Char('!')) {
            // A sheet prefix, as the tokenizer takes it, before a lone cell reference.
            const Sheet* sheet = c == u'.' ? nullptr : wb.findSheet(s.mid(i, j - i));
            qsizetype end = j + 1;
            while (end < n && IsWordChar(s[end]))
                ++end;
            qsizetype p = j + 1;
            bool absCol = false, absRow = false;
            const int refCol = ScanCol(s, p, absCol);
            const int refRow = refCol ? ScanRow(s, p, absRow) : 0;
            if (!sheet || !refRow || p != end || (end < n && QStringView(u":( ").contains(s[end])))
                return false;
            *to++ = u'\x06';
            to = PutKeyNumber(to, (long long)quintptr(sheet));
            *to++ = u'\x01';
            to = PutPlainRow(to, begin, refRow, absRow, end, rows);
            to = PutKeyCoord(to, refCol, absCol, col);
            *to++ = u'\x02';
            i = end;
            continue;
        }
        qsizetype k = j;
        while (k < n && s[k] == QLatin1Char(' '))
            ++k;
        const bool function = k < n && s[k] == QLatin1Char('(');
        qsizetype p = i;
        bool absCol = false, absRow = false;
        const int refCol = ScanCol(s, p, absCol);
        const int refRow = refCol ? ScanRow(s, p, absRow) : 0;
        if (!function && refRow && p == j) {
            *to++ = u'\x01';
            to = PutPlainRow(to, begin, refRow, absRow, j, rows);
            to = PutKeyCoord(to, refCol, absCol, col);
            *to++ = u'\x02';
            i = j;
            continue;
        }
        const QStringView word = s.mid(i, j - i);
        const bool byColon = (i > 0 && s[i - 1] == QLatin1Char(':')) || (j < n && s[j] == QLatin1Char(':'));
        const bool number = IsAsciiDigit(s[i]) || s[i] == QLatin1Char('.');
        if (byColon || word.contains(QLatin1Char('$')) ||
            (number && !std::all_of(word.begin(), word.end(),
                                    [](QChar ch) { return IsAsciiDigit(ch) || ch == QLatin1Char('.'); })))
            return false;
        to = std::copy(word.utf16(), word.utf16() + word.size(), to);
        i = j;
    }
    shape.resize(to - begin);
    return true;
}

// The row of a plain formula's reference as its code holds it for a formula at `row`.
int CodeRow(const PlainRow& r, int row)
{
    return r.abs ? r.row : r.row - row;
}

// Whether `code` holds one reference per cell reference of its plain formula, as the codes
// of a shape do.
bool HasRefPerRow(const CompiledFormula& code, const std::vector<PlainRow>& rows)
{
    return size_t(code.refs.size()) == rows.size();
}

// The code of a plain formula at `row` made from the code of another of its shape: the
// same code with the rows of its references, the only references of such a formula.
std::shared_ptr<CompiledFormula> CodeOfShape(const CompiledFormula& shape, const std::vector<PlainRow>& rows, int row)
{
    if (!HasRefPerRow(shape, rows))
        return nullptr;
    auto code = std::make_shared<CompiledFormula>(shape);
    for (size_t k = 0; k < rows.size(); ++k) {
        CompiledRef& ref = code->refs[k];
        ref.r1 = ref.r2 = CodeRow(rows[k], row);
    }
    return code;
}

// The key of a plain formula at `row` from its shape and the rows of its references.
void MakeKeyOfShape(const QString& shape, const std::vector<PlainRow>& rows, int row, QString& key)
{
    key.resize(shape.size() + 17 * qsizetype(rows.size())); // keeps the buffer's capacity
    char16_t* const begin = reinterpret_cast<char16_t*>(key.data());
    const auto* const from = reinterpret_cast<const char16_t*>(shape.constData());
    char16_t* to = begin;
    qsizetype last = 0;
    for (const PlainRow& r : rows) {
        to = std::copy(from + last, from + r.at, to);
        to = PutKeyNumber(to, CodeRow(r, row));
        last = r.at;
    }
    to = std::copy(from + last, from + shape.size(), to);
    key.resize(to - begin);
}

// Whether `code` is the code of the plain formula at `row` with references on `rows`, given
// that it is a code of the formula's shape.
bool HasRows(const CompiledFormula& code, const std::vector<PlainRow>& rows, int row)
{
    return std::equal(rows.begin(), rows.end(), code.refs.begin(), code.refs.end(),
                      [row](const PlainRow& r, const CompiledRef& ref) { return ref.r1 == CodeRow(r, row); });
}

// The hash of the rows of a plain formula at `row` among the codes of its shape.
std::uint64_t RowsHash(const std::vector<PlainRow>& rows, int row)
{
    std::uint64_t hash = rows.size();
    for (const PlainRow& r : rows)
        hash = (hash ^ std::uint32_t(CodeRow(r, row))) * 0x9E3779B97F4A7C15ull;
    return hash ^ (hash >> 29);
}

std::shared_ptr<const CompiledFormula> FindShapeCode(const FormulaCache::Shape& shape,
                                                     const std::vector<PlainRow>& rows, int row)
{
    std::uint64_t hash = RowsHash(rows, row);
    for (auto it = shape.codes.constFind(hash); it != shape.codes.constEnd(); it = shape.codes.constFind(++hash))
        if (auto code = it.value().lock(); code && HasRows(*code, rows, row))
            return code;
    return nullptr;
}

// Holds the last codes compiled beyond the cells given them: a cell cleared and given the same text
// again (a row of a work sheet rewritten for each record) finds its code in the cache instead of
// having it compiled anew.
void HoldRecent(const std::shared_ptr<const CompiledFormula>& code)
{
    constexpr size_t kHeld = 16;
    thread_local std::array<std::shared_ptr<const CompiledFormula>, kHeld> held;
    thread_local size_t next = 0;
    held[next] = code;
    next = (next + 1) % kHeld;
}

// Drops the entries whose code no cell holds any more when the cache has doubled since the
// last sweep, and the shapes left without code.
void SweepIfGrown(FormulaCache& cache)
{
    if (cache.codes.size() + cache.shapeCodes <= cache.sweepAt)
        return;
    const auto dropExpired = [](auto& codes) {
        for (auto it = codes.begin(); it != codes.end();)
            it = it.value().expired() ? codes.erase(it) : std::next(it);
    };
    dropExpired(cache.codes);
    cache.shapeCodes = 0;
    for (auto it = cache.shapes.begin(); it != cache.shapes.end();) {
        FormulaCache::Shape& shape = **it;
        dropExpired(shape.codes);
        cache.shapeCodes += shape.codes.size();
        it = shape.codes.isEmpty() && shape.first.expired() ? cache.shapes.erase(it) : std::next(it);
    }
    cache.sweepAt = std::max<qsizetype>(65536, 2 * (cache.codes.size() + cache.shapeCodes));
}

// Keeps `code` under `key`.
void KeepCode(FormulaCache& cache, const QString& key, const std::shared_ptr<const CompiledFormula>& code)
{
    cache.codes.insert(QString(key.constData(), key.size()), code); // without the key buffer's spare room
}

// Keeps `code`, found in none of its shape's codes, among them: in the place of a code no
// cell holds any more, or under a free number.
void KeepShapeCode(FormulaCache& cache, FormulaCache::Shape& shape, const std::vector<PlainRow>& rows, int row,
                   const std::shared_ptr<const CompiledFormula>& code)
{
    for (std::uint64_t hash = RowsHash(rows, row);; ++hash) {
        const qsizetype size = shape.codes.size();
        std::weak_ptr<const CompiledFormula>& kept = shape.codes[hash]; // a new entry is expired
        if (kept.expired()) {
            kept = code;
            cache.shapeCodes += shape.codes.size() - size;
            return;
        }
    }
}

// The codes of shape `shape` (MakePlainShape), made when there are none.
std::shared_ptr<FormulaCache::Shape> ShapeOf(FormulaCache& cache, const QString& shape)
{
    if (const auto it = cache.shapes.constFind(shape); it != cache.shapes.constEnd())
        return *it;
    auto made = std::make_shared<FormulaCache::Shape>();
    cache.shapes.emplace(QString(shape.constData(), shape.size()), made); // without the buffer's spare room
    return made;
}

} // namespace

QString SheetPrefix(const QString& name)
{
    bool plain = !name.isEmpty() && !IsAsciiDigit(name[0]);
    for (QChar c : name)
        plain = plain && (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.'));
    // a name that reads as a cell reference needs quotes too
    if (plain) {
        RefInfo probe;
        qsizetype end = 0;
        if (ScanRefBody(name, 0, probe, end) && end == name.size())
            plain = false;
        if (name.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
            plain = false;
    }
    if (plain)
        return name + QLatin1Char('!');
    QString quoted = name;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1String("'!");
}

QString RenderRef(const RefInfo& r)
{
    QString body;
    switch (r.kind) {
    case RefInfo::Kind::Cell: body = CellName(r.row1, r.col1, r.absRow1, r.absCol1); break;
    case RefInfo::Kind::Area:
        body = CellName(r.row1, r.col1, r.absRow1, r.absCol1) + QLatin1Char(':') +
               CellName(r.row2, r.col2, r.absRow2, r.absCol2);
        break;
    case RefInfo::Kind::Cols:
        body = (r.absCol1 ? QStringLiteral("$") : QString()) + ColumnName(r.col1) + QLatin1Char(':') +
               (r.absCol2 ? QStringLiteral("$") : QString()) + ColumnName(r.col2);
        break;
    case RefInfo::Kind::Rows:
        body = (r.absRow1 ? QStringLiteral("$") : QString()) + QString::number(r.row1) + QLatin1Char(':') +
               (r.absRow2 ? QStringLiteral("$") : QString()) + QString::number(r.row2);
        break;
    }
    return r.prefix + body;
}

QString FormulaBody(const QString& text)
{
    QString body = text.trimmed();
    if (body.startsWith(QLatin1Char('=')))
        body = body.mid(1).trimmed();
    return body;
}

std::shared_ptr<const CompiledFormula> CompileFormula(const QString& text, Workbook& wb, int row, int col,
                                                      FormulaCache* cache)
{
    thread_local std::vector<Token> toks;
    thread_local std::vector<PlainRow> rows;
    thread_local QString key;
    thread_local QString shape;
    const bool plain = cache && MakePlainShape(text, wb, col, shape, rows);
    if (cache)
        SweepIfGrown(*cache);
    if (plain) {
        if (const auto it = cache->shapes.constFind(shape); it != cache->shapes.constEnd()) {
            FormulaCache::Shape& same = **it;
            if (auto hit = FindShapeCode(same, rows, row))
                return hit;
            if (const auto first = same.first.lock())
                if (auto code = CodeOfShape(*first, rows, row)) {
                    KeepShapeCode(*cache, same, rows, row, code);
                    return code;
                }
        }
        MakeKeyOfShape(shape, rows, row, key);
    }
    const bool tokenized = cache && !plain;
    if (tokenized) {
        Tokenize(text, wb, toks);
        MakeKey(text, toks, row, col, key);
    }
    // A plain formula whose code does not hold one reference per row of its text is kept by
    // its whole key, as any other formula.
    if (cache)
        if (const auto it = cache->codes.constFind(key); it != cache->codes.constEnd())
            if (auto hit = it.value().lock())
                return hit;
    if (!tokenized)
        Tokenize(text, wb, toks);
    auto out = std::make_shared<CompiledFormula>();
    Parser(text, toks, row, col, *out).run();
    if (!cache)
        return out;
    HoldRecent(out);
    if (plain) {
        const auto same = ShapeOf(*cache, shape);
        same->first = out;
        if (HasRefPerRow(*out, rows)) {
            KeepShapeCode(*cache, *same, rows, row, out);
            return out;
        }
    }
    KeepCode(*cache, key, out);
    return out;
}

std::uint64_t FormulaCache::NewStamp()
{
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

// What the first text of a row formula compiled in a column gives the next cells of that
// column: its code and, for a plain formula whose number is the row of one of its cell
// references, the codes of its shape and the rows of its references.
struct RowFormula::Column {
    // Compiles `text`, whose number stands between `numberStart` and `numberEnd`.
    Column(const QString& text, qsizetype numberStart, qsizetype numberEnd, Workbook& wb, FormulaCache& cache, int row,
           int col);
    // The code of the text with `number` at `row` of this column.
    Code moved(FormulaCache& cache, int row, int number);

    int col = 0;
    bool plain = false;
    size_t slot = 0; // the reference whose row is the number
    // The number's reference is the only one relative in row: the first code serves every
    // number, its references counted from as many rows away as the number is from its first.
    bool shifts = false;
    std::shared_ptr<FormulaCache::Shape> shape;
    std::vector<PlainRow> rows;
    std::shared_ptr<const CompiledFormula> first;
    std::shared_ptr<const CompiledFormula> last; // of the last cell written
};

RowFormula::Column::Column(const QString& text, qsizetype numberStart, qsizetype numberEnd, Workbook& wb,
                           FormulaCache& cache, int row, int col)
    : col(col), first(CompileFormula(text, wb, row, col, &cache)), last(first)
{
    thread_local QString key;
    // The number is a row when a reference's row digits end where it does and start where it
    // does, after a letter or '$'.
    if (numberStart == 0 || IsAsciiDigit(text[numberStart - 1]) || !MakePlainShape(text, wb, col, key, rows) ||
        !HasRefPerRow(*first, rows))
        return;
    const auto ref = std::find_if(rows.begin(), rows.end(), [&](const PlainRow& r) { return r.textEnd == numberEnd; });
    if (ref == rows.end())
        return;
    plain = true;
    slot = size_t(ref - rows.begin());
    shifts =
        !ref->abs && std::all_of(rows.begin(), rows.end(), [&](const PlainRow& r) { return r.abs || &r == &*ref; });
    shape = ShapeOf(cache, key);
}

RowFormula::Code RowFormula::Column::moved(FormulaCache& cache, int row, int number)
{
    if (shifts) {
        const int codeRow = number - first->refs[slot].r1;
        if (codeRow >= 1 && codeRow <= MaxRows)
            return {first, codeRow};
    }
    rows[slot].row = number;
    // The code of the last cell of the column, or the last one the cache gave, when its
    // references have these rows.
    if (HasRows(*last, rows, row))
        return {last, row};
    if (cache.movedFrom == first && HasRows(*cache.moved, rows, row))
        return {last = cache.moved, row};
    SweepIfGrown(cache);
    auto code = FindShapeCode(*shape, rows, row);
    if (!code) {
        code = CodeOfShape(*first, rows, row);
        KeepShapeCode(cache, *shape, rows, row, code);
    }
    cache.movedFrom = first;
    cache.moved = code;
    return {last = std::move(code), row};
}

RowFormula::RowFormula(QString before, QString after)
    : before_(std::move(before)), after_(std::move(after)), text_(before_ + QLatin1Char('0') + after_)
{
}
RowFormula::RowFormula(RowFormula&&) noexcept = default;
RowFormula::~RowFormula() = default;

const QString& RowFormula::text(int number)
{
    if (number == number_)
        return text_;
    // The text keeps its beginning, and its end while the number keeps its width; the number
    // is written over the rest.
    char digits[12];
    char* const end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    const qsizetype size = before_.size() + (end - digits) + after_.size();
    if (size != text_.size()) {
        text_.resize(size);
        std::copy(after_.cbegin(), after_.cend(), text_.end() - after_.size());
    }
    std::copy(digits, end, reinterpret_cast<char16_t*>(text_.data()) + before_.size());
    number_ = number;
    return text_;
}

RowFormula::Code RowFormula::compile(Workbook& wb, FormulaCache& cache, int row, int col, int number)
{
    const QString& written = text(number);
    // A number out of the sheet's rows would not read as a row.
    if (number < 1 || number > MaxRows)
        return {CompileFormula(written, wb, row, col, &cache), row};
    if (stamp_ != cache.stamp) {
        columns_.clear();
        stamp_ = cache.stamp;
    }
    const auto at = std::find_if(columns_.begin(), columns_.end(), [col](const Column& c) { return c.col == col; });
    if (at == columns_.end())
        return {
            columns_.emplace_back(written, before_.size(), written.size() - after_.size(), wb, cache, row, col).first,
            row};
    if (!at->plain)
        return {CompileFormula(written, wb, row, col, &cache), row};
    return at->moved(cache, row, number);
}

std::vector<PlacedRef> PlaceReferences(const QString& text, Workbook& wb)
{
    std::vector<Token> toks;
    Tokenize(text, wb, toks);
    std::vector<PlacedRef> refs;
    for (const Token& t : toks)
        if (t.t == Token::T::Ref)
            refs.push_back({t.start, t.len, t.ref});
    return refs;
}

QString RenameFormulaNames(const QString& text, Workbook& wb, const std::function<QString(QStringView)>& rename)
{
    std::vector<Token> toks;
    Tokenize(text, wb, toks);
    QString out;
    qsizetype last = 0;
    for (const Token& t : toks) {
        if (t.t != Token::T::Name)
            continue;
        const QString renamed = rename(t.text);
        if (renamed.isEmpty())
            continue;
        const qsizetype start = t.text.data() - text.constData();
        out += QStringView(text).mid(last, start - last);
        out += renamed;
        last = start + t.text.size();
    }
    if (last == 0)
        return text;
    out += QStringView(text).mid(last);
    return out;
}

QString RewriteFormula(const QString& text, Workbook& wb, const std::function<RefEdit(const RefInfo&)>& edit)
{
    return RewriteFormula(text, PlaceReferences(text, wb), edit);
}

QString RewriteFormula(const QString& text, const std::vector<PlacedRef>& refs,
                       const std::function<RefEdit(const RefInfo&)>& edit)
{
    QString out;
    qsizetype last = 0;
    bool changed = false;
    for (const PlacedRef& p : refs) {
        const RefEdit e = edit(p.ref);
        if (e.action == RefEdit::Action::Keep)
            continue;
        changed = true;
        out += QStringView(text).mid(last, p.start - last);
        last = p.start + p.length;
        if (e.action == RefEdit::Action::Delete || !e.ref.range().isValid())
            out += QStringLiteral("#REF!");
        else
            out += RenderRef(e.ref);
    }
    if (!changed)
        return text;
    out += QStringView(text).mid(last);
    return out;
}

QString MovedText(const QString& text, Workbook& wb, int rows, int cols)
{
    return RewriteFormula(text, wb, [&](const RefInfo& r) {
        RefEdit e;
        const bool rowsMove = rows != 0 && r.kind != RefInfo::Kind::Cols && !(r.absRow1 && r.absRow2);
        const bool colsMove = cols != 0 && r.kind != RefInfo::Kind::Rows && !(r.absCol1 && r.absCol2);
        if (!rowsMove && !colsMove)
            return e;
        e.action = RefEdit::Action::Change;
        e.ref = r;
        if (rowsMove) {
            e.ref.row1 += r.absRow1 ? 0 : rows;
            e.ref.row2 += r.absRow2 ? 0 : rows;
        }
        if (colsMove) {
            e.ref.col1 += r.absCol1 ? 0 : cols;
            e.ref.col2 += r.absCol2 ? 0 : cols;
        }
        return e;
    });
}

std::vector<RefInfo> FormulaReferences(const QString& text, Workbook& wb)
{
    std::vector<RefInfo> refs;
    for (PlacedRef& p : PlaceReferences(text, wb))
        refs.push_back(std::move(p.ref));
    return refs;
}

} // namespace sheet
