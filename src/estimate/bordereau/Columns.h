// Column numbers of the task sheet and the bordereau (A = 1).
#pragma once

namespace bordereau::columns {

constexpr int ColA = 1, ColB = 2, ColC = 3, ColD = 4, ColE = 5, ColF = 6, ColG = 7, ColH = 8, ColI = 9, ColJ = 10,
              ColK = 11, ColL = 12, ColM = 13;
constexpr int ColN = 14, ColO = 15, ColP = 16, ColQ = 17, ColAO = 41, ColAA = 27, ColAP = 42, ColAT = 46, ColAU = 47;

} // namespace bordereau::columns
