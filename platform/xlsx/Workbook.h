#pragma once

#include "platform/xlsx/Referencias.h"
#include "platform/xlsx/XlsxError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

namespace vt::xlsx {

// What a cell holds, as a reader sees it: a formula cell reads as its
// cached result.
struct CellValue {
    enum class Kind { Empty, Number, Text, Boolean, Error };
    Kind kind = Kind::Empty;
    double number = 0;      // Number; Boolean as 1 or 0
    QString text;           // Text; Error as its code ("#DIV/0!")

    bool isEmpty() const { return kind == Kind::Empty; }
};

struct DefinedName {
    QString name;
    int localSheet = -1;    // index of the worksheet it belongs to; -1 global
    QString formula;        // as stored, without the leading "="
    bool hidden = false;

    // The spreadsheet program's RefersTo: "=" and the formula.
    QString refersTo() const { return u'=' + formula; }
    // The cell areas, or nullopt for "#REF!", "#NAME?", constants and formulas.
    std::optional<std::vector<Area>> areas() const { return parseAreas(formula); }
};

// What a protected worksheet still lets its user do; every other action is
// locked. Drawing objects, contents and scenarios are always protected.
struct Protection {
    bool allowInsertHyperlinks = false;
    int spinCount = 100000;
};

// An xlsx workbook held in memory: opened from a file (or created empty),
// read and changed, then saved. Saving writes a temporary file beside the
// target and renames it into place, so a failure leaves no half-written
// file; every part the layer did not change is copied from the original
// package unchanged, compressed bytes included, and the parts it changed
// keep every element it did not touch, with new elements placed where the
// schema orders them.
//
// Every failure raises LayerError with number err::Refused (1004) and a
// description that names the file and what is wrong with it, or
// err::FileNotFound for a file that does not exist.
class Workbook {
public:
    Workbook();
    ~Workbook();
    Workbook(Workbook&&) noexcept;
    Workbook& operator=(Workbook&&) noexcept;

    // A workbook of the given worksheets (at least one), nothing else in it.
    static Workbook create(const QStringList& sheetNames);
    // A legacy binary ".xls" file (an OLE compound file) is refused with a
    // message saying so; so are damaged zips, a zip that is not a workbook
    // and a workbook missing a part it lists.
    static Workbook open(const QString& path);

    QString path() const;               // empty for a created workbook
    QStringList sheetNames() const;     // in tab order
    int sheetIndex(const QString& name) const;   // ignoring case; -1 when none

    // In the order of the workbook file.
    const std::vector<DefinedName>& names() const;
    // Adds a name (a new workbook's templates are made this way in tests).
    void addName(const DefinedName& name);

    CellValue cell(int sheet, int row, int col) const;
    CellValue cell(const QString& sheet, int row, int col) const;

    // The writes keep the cell's style and drop a formula it held.
    void setNumber(int sheet, int row, int col, double value);
    void setInteger(int sheet, int row, int col, qint32 value);
    // A text longer than MaxCellText (the most a spreadsheet program takes
    // in a cell) is cut there; a character XML cannot hold (half of a
    // surrogate pair, U+FFFE, U+FFFF) is written as U+FFFD.
    static constexpr qsizetype MaxCellText = 32767;
    void setText(int sheet, int row, int col, const QString& text);

    // A PNG picture over the area, anchored to its cells so that it moves
    // and sizes with them (the top-left corner of the first cell to the
    // bottom-right corner of the last).
    void addPicture(const Area& area, const QByteArray& png, const QString& title = {});
    // The anchors of the pictures on a sheet, as areas (first cell to last
    // cell covered), in drawing order.
    std::vector<Area> pictures(int sheet) const;

    // Salted SHA-512 hash of the password, as current spreadsheet programs
    // write it.
    void protectSheet(int sheet, const QString& password, const Protection& options = {});
    bool isProtected(int sheet) const;

    void save(const QString& path);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The sheet-protection hash (base64) of a password with a salt, as the
// hashValue of the sheet protection element holds it.
QString protectionHash(const QString& password, const QByteArray& salt, int spinCount);

} // namespace vt::xlsx
