// Cell values: empty, number, text, boolean or one of the spreadsheet errors.
#pragma once

#include <QSharedData>
#include <QString>

#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

namespace sheet {

// The errors a formula can give, as the spreadsheet shows them (#NULL! ... #N/A).
enum class CellError : std::uint8_t { None = 0, Null, Div0, Value, Ref, Name, Num, NA };

QString ErrorText(CellError error);
// The error named by `text` ("#DIV/0!", any case), or nothing.
std::optional<CellError> ParseErrorText(QStringView text);

class Value {
public:
    enum class Type : std::uint8_t { Empty, Number, Text, Boolean, Error };

    Value() = default;
    Value(const Value& other) { copyFrom(other); }
    Value(Value&& other) noexcept { takeFrom(other); }
    Value& operator=(const Value& other)
    {
        if (this != &other) {
            release();
            copyFrom(other);
        }
        return *this;
    }
    Value& operator=(Value&& other) noexcept
    {
        if (this != &other) {
            release();
            takeFrom(other);
        }
        return *this;
    }
    ~Value() { release(); }
    static Value number(double d)
    {
        Value v;
        v.type_ = Type::Number;
        v.num_ = d;
        return v;
    }
    static Value text(QString s)
    {
        Value v;
        v.type_ = Type::Text;
        v.text_ = new SharedText(std::move(s));
        return v;
    }
    static Value boolean(bool b)
    {
        Value v;
        v.type_ = Type::Boolean;
        v.num_ = b ? 1 : 0;
        return v;
    }
    static Value error(CellError e)
    {
        Value v;
        v.type_ = Type::Error;
        v.error_ = e;
        return v;
    }
    // A number read from a file: an infinity or a NaN is the #NUM! error.
    static Value storedNumber(double d) { return std::isfinite(d) ? number(d) : error(CellError::Num); }

    Type type() const { return type_; }
    bool isEmpty() const { return type_ == Type::Empty; }
    bool isNumber() const { return type_ == Type::Number; }
    bool isText() const { return type_ == Type::Text; }
    bool isBoolean() const { return type_ == Type::Boolean; }
    bool isError() const { return type_ == Type::Error; }

    // The number of a number; 1/0 for a boolean; 0 otherwise.
    double asNumber() const { return type_ == Type::Number || type_ == Type::Boolean ? num_ : 0.0; }
    // The text of a text value; empty otherwise.
    const QString& asText() const { return type_ == Type::Text ? text_->text : EmptyText(); }
    bool asBoolean() const { return (type_ == Type::Number || type_ == Type::Boolean) && num_ != 0; }
    CellError asError() const { return error_; }

    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

private:
    // A text, shared by the copies of its value: values are copied into cells and out of
    // them far more often than texts are made.
    struct SharedText : QSharedData {
        explicit SharedText(QString s) : text(std::move(s)) { ref.storeRelaxed(1); } // held by its first value
        const QString text;
    };

    static const QString& EmptyText();
    void copyFrom(const Value& other)
    {
        type_ = other.type_;
        error_ = other.error_;
        if (type_ == Type::Text) {
            text_ = other.text_;
            text_->ref.ref();
        } else {
            num_ = other.num_;
        }
    }
    void takeFrom(Value& other)
    {
        type_ = other.type_;
        error_ = other.error_;
        if (type_ == Type::Text)
            text_ = std::exchange(other.text_, nullptr);
        else
            num_ = other.num_;
        other.type_ = Type::Empty;
        other.num_ = 0;
    }
    void release()
    {
        if (type_ == Type::Text)
            releaseText();
    }
    void releaseText(); // of a text value: its text let go

    // 16 bytes: a text lives behind a pointer, as cells mostly hold numbers; the padding after
    // the type is left to the holder of the value (a cell keeps its column and format there)
    union {
        double num_ = 0;
        SharedText* text_;
    };
    Type type_ = Type::Empty;
    CellError error_ = CellError::None;
};

} // namespace sheet
