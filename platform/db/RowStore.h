#pragma once

// The rows of a client-side recordset, shared by the recordset and its
// clones. Values are kept column by column in typed arrays, so that a sheet
// of a million rows costs little more than its own data.

#include "platform/db/DbTypes.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <vector>

namespace vt::db {

// What the layer knows of one field of a result.
struct FieldInfo {
    QString name;
    int type = adtype::VarWChar;
    qint64 definedSize = 255;
    bool nullable = true;
    bool autoIncrement = false;
    bool keyColumn = false;   // part of its base table's primary key
    QString baseSchema;       // "main" or an attached alias; empty for expressions
    QString baseTable;
    QString baseColumn;
    QString declaredType;
    int precision = 0;
    int attributes() const;
};

class ColumnData {
public:
    enum Kind : std::uint8_t { Int, Double, Date, Text, Var };

    explicit ColumnData(int fieldType = adtype::Variant);

    Kind kind() const { return kind_; }
    std::size_t size() const { return nulls_.size(); }
    bool isNull(std::size_t i) const { return nulls_[i]; }
    QVariant get(std::size_t i) const;
    void set(std::size_t i, const QVariant& v);
    void append(const QVariant& v);

    // Fast paths used while loading.
    void appendNull();
    void appendInt(qint64 v);
    void appendDouble(double v);
    void appendText(const char* utf8, int bytes);
    // Cell `i` of `from`, as append(from.get(i)) stores it, copied as it is
    // kept where both columns keep it alike (a date without building a
    // date-time, a text without a value).
    void appendFrom(const ColumnData& from, std::size_t i);

    qint64 intAt(std::size_t i) const { return ints_[i]; }
    double doubleAt(std::size_t i) const { return kind_ == Double ? dbls_[i] : double(ints_[i]); }
    const QString& textAt(std::size_t i) const { return texts_[i]; }
    // Cells [first, first + count) at once: stored[i] is true and
    // numbers[i] the cell where it holds a number kept as one (Int or
    // Double, not Null); texts[i] points at a kept text, null elsewhere.
    void numbersIn(std::size_t first, std::size_t count, double* numbers, bool* stored) const;
    void textsIn(std::size_t first, std::size_t count, const QString** texts) const;

    void reserve(std::size_t n);
    // Drops every row, keeping the storage and the shared texts for the
    // next rows of a pass.
    void clearRows();
    std::size_t memoryUse() const;

private:
    void toVariant();
    void pushDefault();

    Kind kind_;
    int fieldType_;
    std::vector<qint64> ints_;   // Int and Date
    std::vector<double> dbls_;
    std::vector<QString> texts_;
    std::vector<QVariant> vars_;
    std::vector<bool> nulls_;
    // Short repeated texts (operators, codes) share one string.
    QHash<QByteArray, QString> interned_;
    static constexpr std::uint32_t kInternProbe = 8192;
    bool interning_ = true;
    std::uint32_t looked_ = 0, found_ = 0;
};

struct RowStore {
    std::vector<FieldInfo> fields;
    std::vector<ColumnData> columns;
    std::vector<bool> deleted;
    std::size_t liveRows = 0;
    quint64 version = 0;
    // Per column: 0 unknown, 1 ascending without nulls, 2 not.
    std::vector<std::uint8_t> sortedState;

    std::size_t rowCount() const { return deleted.size(); }
    // `names`, when given, is the name index of the same fields, made by
    // an earlier setFields (byName): a query run again needs no new one.
    void setFields(std::vector<FieldInfo> f, const QHash<QString, int>* names = nullptr);
    // Appends a row (one value per field); returns its id.
    std::size_t appendRow(const std::vector<QVariant>& values);
    // Appends row `r` of `from` (the same fields), or a row of Nulls when
    // `r` is none; returns its id.
    std::size_t appendRowFrom(const RowStore& from, std::size_t r);
    std::size_t appendNullRow();
    void finishLoad(std::size_t rows);
    // Drops every row, keeping the fields and the columns' storage.
    void clearRows();
    void touch() { ++version; std::fill(sortedState.begin(), sortedState.end(), std::uint8_t(0)); }
    QHash<QString, int> byName;   // upper-cased name -> first index
    int indexOf(const QString& name) const;
};

// Orders two values the way Find and Filter compare them: numbers and dates
// by value, text by the JET text rule. Null sorts first.
int compareValues(const QVariant& a, const QVariant& b);

} // namespace vt::db
