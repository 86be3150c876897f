// The calculation workbook a minute line may carry: its first sheet gives,
// under fixed captions in row 1, the line's unit price, discount, time per
// unit and quantity in row 2.
#pragma once

#include <QString>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace calc {

// The results in column order: price, discount (percent), time, quantity.
enum LineWorkbookResult { kResultPrice, kResultDiscount, kResultTime, kResultQuantity, kResultCount };

// Position 10 of FreeField: "R" asks for a new evaluation of the line's workbook.
constexpr int kWorkbookMarkPosition = 9;

struct LineWorkbookResults {
    std::array<std::optional<double>, kResultCount> Values;
    bool Bad = false; // a result is no number or lay outside its bounds: nothing is taken
    int Found() const;
};

// Whether a line's FreeField and DataTextString carry a workbook that drives its values.
bool DrivesLineValues(const QString& freeField, const QByteArray& memo);

// Reads the results of the workbook file at `path` after defining the estimate
// variables (trimmed name, value with ".") in it; nullopt when it cannot be read.
std::optional<LineWorkbookResults> ReadLineWorkbookResults(const QString& path,
                                                           const std::vector<std::pair<QString, QString>>& variables);

// The FreeField with its position-10 mark after an evaluation that found `found` columns.
QString WithEvaluationMark(QString freeField, int found);

} // namespace calc
