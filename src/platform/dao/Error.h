// Failures of the database layer: one typed error carrying the engine's error
// number and description, and the helper that turns a step into that number.
#pragma once

#include <QHash>
#include <QString>

#include <exception>
#include <initializer_list>
#include <utility>

namespace dao {

class Error : public std::exception {
public:
    Error(int number, QString description);
    // The description of `number` in the user's language (the engine's own when none was
    // given), each "|" replaced by the next argument.
    static Error Make(int number, std::initializer_list<QString> arguments = {});

    int Number() const { return number_; }
    // The description the user reads; the engine's own text goes to the log.
    const QString& Description() const;
    // The number and the engine's own text.
    const char* what() const noexcept override { return what_.constData(); }

private:
    Error(int number, QString description, const QString& engineText);

    int number_;
    QString description_;
    QByteArray what_;
};

// The descriptions of the engine's errors in the user's language, by number, written as the
// engine's own ("|" for each argument). Numbers left out keep the engine's text.
void SetDescriptions(QHash<int, QString> descriptions);

// The text of a failure for the user: a database error's description, another's own text.
QString DescriptionOf(const std::exception& error);

[[noreturn]] void Fail(int number, std::initializer_list<QString> arguments = {});

// Runs `step` and gives back the engine error number it failed with, 0 when it
// succeeded; `failure` (when given) receives the error itself.
template <class Step> int ErrorNumberOf(Step&& step, Error* failure = nullptr)
{
    try {
        std::forward<Step>(step)();
        return 0;
    } catch (const Error& error) {
        if (failure)
            *failure = error;
        return error.Number();
    }
}

} // namespace dao
