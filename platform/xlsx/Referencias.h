#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace vt::xlsx {

// A block of cells of one worksheet; rows and columns count from 1.
struct Area {
    QString sheet;      // the worksheet's name, unquoted
    int row1 = 0, col1 = 0, row2 = 0, col2 = 0;

    int rows() const { return row2 - row1 + 1; }
    int cols() const { return col2 - col1 + 1; }
    bool operator==(const Area&) const = default;
};

// "A1", "$AB$12" -> row and column; nullopt for anything else, and for a
// row or column beyond the sheet's limits (1,048,576 rows, 16,384 columns).
std::optional<std::pair<int, int>> parseCellRef(QStringView text);
QString cellName(int row, int col);   // (2, 28) -> "AB2"
QString columnName(int col);          // 28 -> "AB"

// The areas a defined name refers to, from its formula text (without the
// leading "="): "Hoja1!$B$2", "'My sheet'!$A$1:$C$3",
// "Hoja1!$A$1,Hoja1!$C$3:$D$4" and the same in parentheses. nullopt for a
// text that is not a list of cell areas: "#REF!" anywhere, "#NAME?", a
// constant, a formula, an area without a sheet, whole rows or columns.
std::optional<std::vector<Area>> parseAreas(QStringView formula);

// The sheet name as a reference writes it: quoted when it holds anything
// but letters, digits, "_" and "." or begins with a digit.
QString quoteSheet(const QString& sheet);

} // namespace vt::xlsx
