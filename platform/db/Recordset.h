#pragma once

// The recordset of the database layer, in place of the ADO recordset. Rows
// are read into the client; updatable recordsets write each change back to
// its base table by key, checking that the row still holds the values that
// were read. A forward-only, read-only recordset of the JET kind (a pass
// over a sheet) holds a few thousand rows at a time, its statement open
// between them; the connection reads the rest at once before it writes,
// and a step back, a position, a filter, Find or Clone make it hold the
// whole result (running the query again once earlier rows were let go).
// Copies of a Recordset refer to the same cursor (as ADO object variables
// do); Clone() makes a second cursor over the same rows.

#include "platform/db/Conexion.h"
#include "platform/db/DbTypes.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace vt::db {

struct Cursor;
struct RowStore;

enum class SearchDirection { Forward = 1, Backward = -1 };
enum class EditMode { None = 0, InProgress = 1, Add = 2 };

// Start rows of Find and Move (the ADO bookmark constants).
namespace adbookmark {
constexpr int Current = 0;
constexpr int First = 1;
constexpr int Last = 2;
} // namespace adbookmark

// AbsolutePosition when there is no current row.
namespace adpos {
constexpr qint64 Unknown = -1;
constexpr qint64 BOF = -2;
constexpr qint64 EOF_ = -3;
} // namespace adpos

class Field {
public:
    QString Name() const;
    int Type() const;
    qint64 DefinedSize() const;
    int Attributes() const;
    int Precision() const;
    bool isNullable() const;
    bool isAutoIncrement() const;
    // The base table and column, empty for an expression.
    QString BaseTable() const;
    QString BaseColumn() const;
    // Properties("ISAUTOINCREMENT"), ("BASETABLENAME"), ("BASECOLUMNNAME").
    QVariant Property(const QString& name) const;

    QVariant Value() const;
    void setValue(const QVariant& v) const;
    bool isNull() const { return Value().isNull(); }
    // The value an assignment of `v` would store in the field, converted
    // as setValue converts it (and raising as it does); read-only
    // recordsets convert too, for writes made by other means.
    QVariant Converted(const QVariant& v) const;

private:
    friend class Recordset;
    std::shared_ptr<Cursor> c_;
    int index_ = -1;
};

// The number a text assigned to a field of kind Double stores, as
// Field::Converted converts it (raising its type mismatch, naming `field`,
// for a text that is no number). It reads nothing but the text and the
// installation's locale, so that passes computing on several threads can
// convert their own results.
double DoubleFromText(const QString& text, const QString& field);

class Recordset {
public:
    Recordset();

    // Runs `source` (the system's SQL, or a table name with tableSource) on
    // the connection and reads its rows.
    void Open(const QString& source, const Conexion& connection, CursorType cursor = CursorType::ForwardOnly,
              LockType lock = LockType::ReadOnly, const QVariantList& params = {}, bool tableSource = false);
    // A recordset made by the program: fields appended before Open.
    void AppendField(const QString& name, int type, qint64 definedSize = 0, bool nullable = true);
    void OpenFabricated();
    void Close();
    bool isOpen() const;
    // Detaches from the connection (ActiveConnection = Nothing): the rows
    // stay and later edits stay in the recordset.
    void Disconnect();
    bool isConnected() const;
    QString Source() const;
    CursorType cursorType() const;
    LockType lockType() const;

    int FieldCount() const;
    Field field(int index) const;
    Field field(const QString& name) const;
    QVariant value(int index) const;
    // The current row's date field as its date serial (days since
    // 1899-12-30, the time as the fraction) without building a date value;
    // false when the cell holds no date (null, or a text that is none).
    bool dateSerial(int index, double* serial) const;
    // The current row's field as a double when the cell holds a stored
    // number (not Null, not a Yes/No field), without building a value:
    // passes over many rows read with it. False otherwise, and value()
    // then gives the cell as it is.
    bool number(int index, double* out) const;
    // The current row's field when the cell holds a stored text, valid
    // until the next call on the recordset; null otherwise (read value()
    // then).
    const QString* text(int index) const;
    QVariant value(const QString& name) const { return field(name).Value(); }
    void setValue(int index, const QVariant& v);
    void setValue(const QString& name, const QVariant& v) { field(name).setValue(v); }

    // The value of field `index` at 1-based `position` of the rows the
    // cursor shows (its filter applied), read without moving the current
    // row: a grid paints with it while formulas and events keep theirs.
    // Null for a row deleted meanwhile.
    QVariant valueAt(qint64 position, int index) const;
    // Field `index` of up to `count` rows from 1-based `position` of the
    // same rows, read as valueAt reads them and as number() judges a cell:
    // numbers[i] holds the cell and stored[i] is true where it is a stored
    // number; elsewhere valueAt(position + i, index) gives the cell. A pass
    // over many rows reads one field at a time this way, from where its
    // column keeps it, instead of every field of a row at once. Returns the
    // rows read, 0 past the last row; fewer than `count` at the end, and on
    // a keyset cursor at the end of the page of rows it reads by key.
    std::size_t numbersAt(qint64 position, int index, std::size_t count, double* numbers, bool* stored) const;
    // The same for texts: texts[i] points at the cell where it holds a
    // stored text (as text() gives it), null elsewhere. The pointers hold
    // while the recordset reads no rows but these (valueAt of them
    // included) and is neither moved nor changed.
    std::size_t textsAt(qint64 position, int index, std::size_t count, const QString** texts) const;

    bool Eof() const;
    bool Bof() const;
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    void Move(qint64 rows, const QVariant& start = {});
    // -1 on a forward-only cursor, as ADO gives.
    qint64 RecordCount() const;
    qint64 AbsolutePosition() const;
    void setAbsolutePosition(qint64 position);
    QVariant Bookmark() const;
    void setBookmark(const QVariant& bookmark);

    // Finds the next row that meets one comparison, from the current row
    // (or `start`: a bookmark or adbookmark::First/Last) after skipping
    // `skipRows`. Not found leaves the cursor at EOF (forward) or BOF
    // (backward). On a column in ascending order the search is binary.
    void Find(const QString& criteria, qint64 skipRows = 0, SearchDirection direction = SearchDirection::Forward,
              const QVariant& start = {});
    // An empty text removes the filter. Setting or removing it saves a
    // pending edit first; a filter that does not parse raises and is cleared.
    void setFilter(const QString& criteria);
    QString Filter() const;

    Recordset Clone() const;

    void AddNew();
    void Update();
    // Adds `rows` new rows at once, as AddNew, setValue of the fields given
    // and Update would for each, in order: row r gives field i the value
    // values[r * FieldCount() + i] where given[...] is set (converted as
    // setValue converts it); a field not given is left to the table. Every
    // row or none is written (one savepoint around them); on the JET kind
    // rows alike go many to a statement. The rows join the cursor's rows
    // (read by key when asked for) and the last one becomes the current row.
    // False, with nothing done, where the cursor cannot (only a keyset
    // cursor of the JET kind over one table whose key is its counter, the
    // counter not given): add them one by one then. A failure raises the layer's error.
    // `keep`, when given, sees the rows' counters before they are kept and
    // may refuse them: the rows are then undone and it returns false.
    bool AddRows(const std::vector<QVariant>& values, const std::vector<char>& given, std::size_t rows,
                 const std::function<bool(const std::vector<qint64>& keys)>& keep = {});
    void CancelUpdate();
    void Delete();
    EditMode editMode() const;
    void Requery();

    bool isSameCursor(const Recordset& other) const { return c_ == other.c_; }
    // Bytes held by the rows (for the memory benchmark).
    std::size_t memoryUse() const;

private:
    friend class Conexion;
    // A read-only view of the row the connection puts into `store` (a
    // pass that reads and writes in one statement).
    void openOver(std::shared_ptr<RowStore> store, std::shared_ptr<ConnImpl> conn);

    std::shared_ptr<Cursor> c_;
};

} // namespace vt::db
