/*
 * Turns error codes into their spreadsheet texts and back through one table, and holds the parts
 * of Value kept out of the header: equality, which needs equal types first, and the release of
 * shared text.
 */
#include "platform/sheet/Value.h"

namespace sheet {

namespace {
// Indexed by the numeric value of CellError, so the order must follow the enum: Div0 is 2.
const char* const kErrorTexts[] = {"", "#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A"};
}

QString ErrorText(CellError error)
{
    return QString::fromLatin1(kErrorTexts[static_cast<int>(error)]);
}

std::optional<CellError> ParseErrorText(QStringView text)
{
    // Starts at 1, as None is no error to be named.
    for (int i = 1; i <= static_cast<int>(CellError::NA); ++i)
        if (text.compare(QLatin1String(kErrorTexts[i]), Qt::CaseInsensitive) == 0)
            return static_cast<CellError>(i);
    return std::nullopt;
}

void Value::releaseText()
{
    // deref() answers false when the last holder lets go.
    if (!text_->ref.deref())
        delete text_;
}

const QString& Value::EmptyText()
{
    static const QString empty;
    return empty;
}

bool Value::operator==(const Value& other) const
{
    if (type_ != other.type_)
        return false;
    switch (type_) {
    case Type::Empty: return true;
    case Type::Number:
    case Type::Boolean: return num_ == other.num_;
    case Type::Text: return text_->text == other.text_->text;
    case Type::Error: return error_ == other.error_;
    }
    return false;
}

} // namespace sheet
