// Failures of the database layer: one typed error carrying the engine's error
// number and description, and the helper that turns a step into that number.
#pragma once

#include <QString>

#include <exception>
#include <initializer_list>
#include <utility>

namespace dao {

class Error : public std::exception {
public:
    Error(int number, QString description);
    // The engine's description of `number`, each "|" replaced by the next argument.
    static Error Make(int number, std::initializer_list<QString> arguments = {});

    int Number() const { return number_; }
    const QString& Description() const { return description_; }
    const char* what() const noexcept override { return what_.constData(); }

private:
    int number_;
    QString description_;
    QByteArray what_;
};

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
