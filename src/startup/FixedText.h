// A text of a fixed number of characters: shorter values are padded with
// blanks, longer ones cut, so that it always holds exactly Width characters.
#pragma once

#include <QString>

namespace startup {

template <int Width> class FixedText {
public:
    FixedText() : text_(Width, QLatin1Char(' ')) {}
    FixedText(const QString& value) { *this = value; }

    FixedText& operator=(const QString& value)
    {
        text_ = value.left(Width).leftJustified(Width, QLatin1Char(' '));
        return *this;
    }

    const QString& text() const { return text_; }
    operator const QString&() const { return text_; }

    friend bool operator==(const FixedText& a, const FixedText& b) { return a.text_ == b.text_; }

private:
    QString text_;
};

} // namespace startup
