// The formula language of the computed columns and the expression evaluator
// under it.

#include "fuzz/FuzzEntries.h"
#include "fuzz/FuzzSupport.h"

#include "core/formulas/CompilaFormula.h"
#include "core/formulas/Formulas.h"
#include "platform/db/Conexion.h"
#include "platform/db/DbTypes.h"
#include "platform/script/Script.h"
#include "platform/ui/ScriptedUi.h"
#include "platform/vb/Convert.h"
#include "platform/vb/VbError.h"

#include <QDateTime>

namespace vt::fuzz {

namespace {

// A sheet of three rows with characteristics of each kind; the text cells
// hold what a user may type into them.
FormulaContext& sheet()
{
    static FormulaContext ctx = [] {
        FormulaContext c;
        db::Conexion conn = NewScratchDatabase(QStringLiteral("formula.mdb"));
        conn.Execute(QStringLiteral("CREATE TABLE Datos (N INTEGER, FECHA DATETIME, TURNO TEXT(1), OPERADOR TEXT(8), "
                                    "BITACORA MEMO, FLAGS TEXT(5), C1 DOUBLE, C2 DOUBLE, C3 TEXT(30), C4 TEXT(30))"));
        conn.Execute(QStringLiteral("CREATE TABLE USU (USUCLAVE TEXT(8), USUCONTR TEXT(240))"));
        const QVariantList rows[] = {
            {1, QDateTime(QDate(2024, 3, 4), QTime(6, 30)), QStringLiteral("1"), QStringLiteral("ANA"), QVariant(), 12.5,
             3.0, QStringLiteral("1+998"), QStringLiteral("(5)")},
            {2, QDateTime(QDate(2024, 3, 5), QTime(23, 59)), QStringLiteral("2"), QStringLiteral("JUAN"),
             QStringLiteral("nota"), -0.25, 1E300, QStringLiteral("5-"), QStringLiteral("A\"B")},
            {3, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), 0.0, QString(), QStringLiteral("ZZ9")},
        };
        for (const QVariantList& r : rows)
            conn.Execute(QStringLiteral("INSERT INTO Datos (N, FECHA, TURNO, OPERADOR, BITACORA, C1, C2, C3, C4) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         r);
        const char* kinds[] = {"V", "A", "L", "D"};
        for (int i = 0; i < 4; ++i) {
            FormulaCharacteristic fc;
            fc.Clave = QStringLiteral("C") + vb::CStr(i + 1);
            fc.TipoAnalisis = QString::fromLatin1(kinds[i]);
            fc.LadosLimite = QStringLiteral("B");
            fc.EspNom = 10;
            c.Caracteristicas.push_back(fc);
        }
        c.Config = conn;
        c.EstacionActual = QStringLiteral("EST1");
        c.Datos = conn.OpenRecordset(QStringLiteral("SELECT * FROM Datos ORDER BY N"), db::CursorType::Static,
                                     db::LockType::Optimistic);
        return c;
    }();
    return ctx;
}

script::Value slotValue(const QByteArray& bytes)
{
    const QString s = QString::fromUtf8(bytes);
    if (s.isEmpty())
        return bytes.isNull() ? script::Value() : script::Value::Null();
    if (vb::IsNumeric(s)) {
        try {
            return script::Value::Number(vb::CDbl(s));
        } catch (const vb::VbError&) {
            // Beyond a Double: the slot gets the text instead.
        }
    }
    return script::Value::String(s);
}

} // namespace

// Parts: the formula as typed; a compiled formula; the column computed.
// The substitutions may raise the database layer's error (a reference past
// the record's fields) or the runtime's overflow (a reference that reads as
// a number beyond them); computing the column raises nothing.
int Formula(const std::uint8_t* data, std::size_t size)
{
    if (size > 2048)
        return 0;
    FormulaContext& ctx = sheet();
    ctx.cache.clear();
    const QList<QByteArray> parts = Parts(data, size, 3);
    ui::ScriptedUi ui;
    const int column = parts.size() > 2 && !parts[2].isEmpty() ? 1 + std::uint8_t(parts[2][0]) % 4 : 1;
    ctx.ColActual = column;
    QStringList compiled{CompilaFormula(ctx, QString::fromUtf8(parts[0]))};
    if (parts.size() > 1)
        compiled << QString::fromUtf8(parts[1]);
    for (const QString& f : compiled) {
        for (int row = 1; row <= 3; ++row) {
            ctx.Datos.setAbsolutePosition(row);
            try {
                QString expression;
                bool hasValue = false;
                SustituyeValores(ctx, f, expression, hasValue);
            } catch (const LayerError&) {
                // The substitutions' own errors (see above).
            }
            try {
                QString substituted;
                bool anyValue = false;
                SustituyeReferencias(ctx, f, substituted, anyValue);
            } catch (const LayerError&) {
                // The substitutions' own errors (see above).
            }
            double number = 0;
            QString text;
            (void)ComputeColumn(ctx, column, f, 1, number, text);
        }
    }
    return 0;
}

// Parts: the expression, then one value per slot (a number when it reads as
// one, an empty part Null, else a text).
int Script(const std::uint8_t* data, std::size_t size)
{
    if (size > 8192)
        return 0;
    const QList<QByteArray> parts = Parts(data, size, 16);
    const QString text = QString::fromUtf8(parts[0]);
    try {
        const script::Expression e = script::Expression::Parse(text, true);
        std::vector<script::Value> values;
        for (std::size_t i = 0; i < e.references().size(); ++i)
            values.push_back(slotValue(qsizetype(i + 1) < parts.size() ? parts[qsizetype(i + 1)] : QByteArray()));
        const script::Value v = e.Evaluate(values);
        (void)v.toText();
    } catch (const vb::VbError&) {
        // Compilation and runtime errors are the evaluator's answer.
    }
    try {
        (void)script::Eval(text);
    } catch (const vb::VbError&) {
        // As above.
    }
    return 0;
}

} // namespace vt::fuzz
