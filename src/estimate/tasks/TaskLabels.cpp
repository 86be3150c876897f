/*
 * Labels are counted up like an odometer: one helper serves labels ending in a digit, the other
 * serves the rest, and both work from the right and widen the run when it overflows.
 * Intelligence_key picks between them or appends the sub-task suffix, then cuts the result to the
 * length limit. RenumberedLabels feeds it the last label given at a depth, so a whole tree is
 * labelled in one pass.
 */
#include "estimate/tasks/TaskLabels.h"

#include <algorithm>
#include <array>

namespace tasks {

namespace {

bool IsAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool IsAsciiUpper(QChar c)
{
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

bool IsAsciiLower(QChar c)
{
    return c >= QLatin1Char('a') && c <= QLatin1Char('z');
}

// 9 -> 10, A9 -> A10, 1.09 -> 1.10.
QString CountUpDigits(QString label)
{
    for (qsizetype i = label.size() - 1; i >= 0 && IsAsciiDigit(label[i]); --i) {
        if (label[i] != QLatin1Char('9')) {
            label[i] = QChar(label[i].unicode() + 1);
            return label;
        }
        label[i] = QLatin1Char('0');
        // The run of nines is used up, so its leftmost 0 widens: 99 turns into 90, then 00, then
        // 100.
        if (i == 0 || !IsAsciiDigit(label[i - 1]))
            return label.replace(i, 1, QStringLiteral("10"));
    }
    return label;
}

// B -> C, Z -> AA, AZ -> BA, 1.Z -> 1.AA, z -> aa; non-letters on the right are skipped.
QString CountUpLetters(QString label)
{
    enum class Carry { None, Upper, Lower } carry = Carry::None;
    qsizetype carried = -1;
    for (qsizetype i = label.size() - 1; i >= 0; --i) {
        const QChar c = label[i];
        const bool upper = IsAsciiUpper(c);
        const bool lower = IsAsciiLower(c);
        if (!upper && !lower) {
            // A pending carry stops at the first non-letter, so A.Z gives A.AA and the first A
            // stays.
            if (carry != Carry::None)
                break;
            continue;
        }
        if (c != QLatin1Char('Z') && c != QLatin1Char('z')) {
            label[i] = QChar(c.unicode() + 1);
            return label;
        }
        label[i] = upper ? QLatin1Char('A') : QLatin1Char('a');
        carry = upper ? Carry::Upper : Carry::Lower;
        carried = i;
    }
    if (carry == Carry::Upper)
        label.replace(carried, 1, QStringLiteral("AA"));
    else if (carry == Carry::Lower)
        label.replace(carried, 1, QStringLiteral("aa"));
    // A label without letters arrives here unchanged.
    return label;
}

} // namespace

QString Intelligence_key(QString previous, bool subTask, const QString& subTaskSuffix)
{
    // back() below needs at least one character.
    if (previous.isEmpty())
        previous = QStringLiteral(" ");
    QString next;
    if (subTask)
        next = previous + subTaskSuffix;
    else if (IsAsciiDigit(previous.back()))
        next = CountUpDigits(previous);
    else
        next = CountUpLetters(previous);
    return next.left(MaxLabelLength);
}

std::vector<QString> RenumberedLabels(const std::vector<int>& depths, const QString& firstLabel,
                                      const QString& subTaskSuffix)
{
    std::vector<QString> labels;
    // Indexed by depth 1 to 8; slot 0 stays empty.
    std::array<QString, 9> lastAtDepth;
    // The first task stands at depth 2, whatever follows.
    int previousDepth = 2;
    // Depths 2, 3, 3, 2 with first label 1 and suffix .1 give 1, 1.1, 1.2, 2.
    for (const int depth : depths) {
        const int d = labels.empty() ? 2 : std::clamp(depth, 1, 8);
        QString label;
        if (labels.empty())
            label = firstLabel.left(MaxLabelLength);
        else if (d > previousDepth)
            label = Intelligence_key(lastAtDepth[size_t(previousDepth)], true, subTaskSuffix);
        else
            label = Intelligence_key(lastAtDepth[size_t(d)], false, subTaskSuffix);
        lastAtDepth[size_t(d)] = label;
        labels.push_back(label);
        previousDepth = d;
    }
    return labels;
}

} // namespace tasks
