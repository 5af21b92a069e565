#include "sheet/Recalculo.h"

#include "core/kinds/CamposHoja.h"
#include "core/Paralelo.h"
#include "platform/LayerError.h"
#include "platform/db/Backend.h"
#include "platform/vb/Strings.h"
#include "sheet/Captura.h"

#include <algorithm>
#include <cstdint>
#include <future>
#include <memory>

namespace vt {

namespace {

bool Empieza(const QString& s, const char* p)
{
    return s.startsWith(QLatin1String(p), Qt::CaseInsensitive);
}

} // namespace

bool EsCalculada(const RegCaracteristica& c)
{
    const QString modo = vb::Trim(c.ModoCaptura);
    return modo == QLatin1String("C")
        || (modo == QLatin1String("M") && !vb::Trim(c.ListaValores).isEmpty() && Empieza(c.FormulaCompilada, "INC"));
}

ClaseRecalculo ClaseDe(const QString& compilada)
{
    for (const char* p : {"TIS", "SGN"})
        if (Empieza(compilada, p))
            return ClaseRecalculo::Ninguna;
    for (const char* p : {"SUM", "AVG", "RNG", "MAX", "MIN", "DIS", "WRD", "IIF", "TST", "INC", "SEQ"})
        if (Empieza(compilada, p))
            return ClaseRecalculo::Rejilla;
    return ClaseRecalculo::Simple;
}

namespace {

// What ValidaMRecalc writes for a result: false when nothing is written.
bool ValorMRecalc(const RegCaracteristica& c, double numero, const QString& texto, QVariant* valor)
{
    const QString tipo = vb::Trim(c.TipoAnalisis);
    if (tipo != QLatin1String("V") && tipo != QLatin1String("A") && tipo != QLatin1String("D")
        && tipo != QLatin1String("L"))
        return false;
    // The same rules as a result the capture writes into its cell.
    const ResultadoCelda r = ValidaResultado(c, numero, texto);
    if (r.accion == ResultadoCelda::Accion::SinCambio)
        return false;
    *valor = r.accion == ResultadoCelda::Accion::Nulo ? QVariant() : QVariant(r.texto);
    return true;
}

// The value the current row of ctx.Datos gets: false when it keeps its own.
bool NuevoValor(FormulaContext& ctx, const RegCaracteristica& c, int i, QVariant* valor)
{
    ctx.ColActual = i;
    double numero = 0;
    QString texto;
    bool vacia = false;
    if (ComputeColumn(ctx, i, c.FormulaCompilada, 0, numero, texto, &vacia))
        return ValorMRecalc(c, numero, texto, valor);
    if (vacia && !ctx.Datos.value(CampoCaracteristica(i)).isNull()) {
        *valor = QVariant();
        return true;
    }
    return false;
}

} // namespace

bool ValidaMRecalc(db::Recordset& rs, const RegCaracteristica& c, int i, double numero, const QString& texto)
{
    QVariant valor;
    if (!ValorMRecalc(c, numero, texto, &valor))
        return false;
    rs.setValue(CampoCaracteristica(i), valor);
    rs.Update();
    return true;
}

qint64 RecalculaFilas(FormulaContext& ctx, db::Recordset& rs, const RegCaracteristica& c, int i, qint32 desde,
                      qint32 hasta)
{
    if (rs.RecordCount() <= 0)
        return 0;
    rs.MoveFirst();
    while (!rs.Eof() && rs.value(0).toLongLong() < desde) // Qt form: N as stored
        rs.MoveNext();
    qint64 filas = 0;
    const int campo = CampoCaracteristica(i);
    for (; !rs.Eof(); rs.MoveNext()) {
        ++filas;
        QVariant valor;
        if (NuevoValor(ctx, c, i, &valor)) {
            rs.setValue(campo, valor);
            rs.Update();
        }
        if (rs.value(0).toLongLong() >= hasta) // Qt form: N as stored
            break;
    }
    return filas;
}

namespace {

// Whether the block's rows can be written by N in one statement: the
// column and N come straight from the sheet's table and N is its key.
// Anything else (a view over other tables, a table keyed otherwise) is
// written row by row through the recordset.
bool PorClave(db::Conexion& con, const QString& tabla, const db::Recordset& rs, int campo)
{
    if (rs.FieldCount() <= campo)
        return false;
    const db::Field n = rs.field(0);
    const db::Field f = rs.field(campo);
    if (n.BaseTable().compare(tabla, Qt::CaseInsensitive) != 0
        || f.BaseTable().compare(tabla, Qt::CaseInsensitive) != 0
        || n.BaseColumn().compare(QLatin1String("N"), Qt::CaseInsensitive) != 0)
        return false;
    const QStringList clave = con.backend()->primaryKey(QString(), tabla);
    return clave.size() == 1 && clave.front().compare(QLatin1String("N"), Qt::CaseInsensitive) == 0;
}

} // namespace

namespace {

// The rows of a block computed on the machine's cores: the calling thread
// reads the block's numbers and writes its results, while the other
// threads evaluate rows from the plain numbers read (the formula's parsed form,
// the column's bounds and format). Each row's result depends on that row
// alone, so any number of threads stores the very same values. A row the
// number route cannot settle (a cell that is no number, an error the
// evaluator reports, a value the column refuses) leaves the whole block
// to the one-row-at-a-time pass, which then shows and raises in row order.
class PasoParalelo {
public:
    // Whether the range can be computed so: a "V" or "A" column of kind
    // Double of the sheet's own table keyed by N, whose formula computes a
    // number from characteristics of kind Double alone.
    bool Prepara(const FormulaContext& ctx, db::Conexion& con, const QString& tabla, const RegCaracteristica& c,
                 int campo, const QString& sql)
    {
        if (HilosCalculo() <= 1 || (c.TipoAnalisis != QLatin1String("V") && c.TipoAnalisis != QLatin1String("A"))
            || !formula_.Prepara(ctx, c.FormulaCompilada))
            return false;
        db::Recordset rs;
        rs.Open(sql, con, db::CursorType::ForwardOnly, db::LockType::ReadOnly, {1, 0});
        if (!PorClave(con, tabla, rs, campo))
            return false;
        columnas_.clear();
        for (int f : formula_.Campos()) {
            if (f >= rs.FieldCount())
                return false;
            const db::Field campoLeido = rs.field(f);
            if (campoLeido.Type() != db::adtype::Double
                || campoLeido.BaseTable().compare(tabla, Qt::CaseInsensitive) != 0
                || campoLeido.BaseColumn().isEmpty())
                return false;
            columnas_ << campoLeido.BaseColumn();
        }
        const db::Field destino = rs.field(campo);
        if (destino.Type() != db::adtype::Double)
            return false;
        columna_ = destino.BaseColumn();
        nombre_ = destino.Name();
        admiteNulo_ = destino.isNullable();
        columnas_ << columna_;
        car_ = &c;
        tabla_ = tabla;
        return true;
    }

    // Reads rows [a, b], the range's first block, and starts computing them.
    void Empieza(db::Conexion& con, qint64 a, qint64 b)
    {
        Lee(con, lotes_[0], a, b);
        Calcula(lotes_[0]);
        actual_ = 0;
    }

    // The block started last (rows [a, b] of the range): the rows read, or
    // -1 when a row needs the one-row pass (nothing written then). Rows
    // [sigA, sigB], when sigA <= sigB, are read while it is being computed
    // and start being computed while it is written, so that the calling
    // thread's reads and writes go on while the other threads compute.
    qint64 Bloque(db::Conexion& con, qint64 sigA, qint64 sigB)
    {
        Lote& lote = lotes_[actual_];
        Lote& siguiente = lotes_[1 - actual_];
        if (sigA <= sigB)
            Lee(con, siguiente, sigA, sigB);
        calculo_.get(); // what a thread raised stops the range here
        if (sigA <= sigB) {
            Calcula(siguiente);
            actual_ = 1 - actual_;
        }
        if (lote.n < 0 || std::find(lote.salidas.begin(), lote.salidas.end(), Salida::General) != lote.salidas.end())
            return -1;
        std::vector<qint64> claves;
        QVariantList valores;
        for (std::size_t r = 0; r < lote.salidas.size(); ++r) {
            if (lote.salidas[r] == Salida::Queda)
                continue;
            claves.push_back(lote.claves[r]);
            valores << (lote.salidas[r] == Salida::Nulo ? QVariant() : QVariant(lote.resultados[r]));
        }
        con.UpdateColumnByKey(tabla_, QStringLiteral("N"), columna_, claves, valores);
        return lote.n;
    }

private:
    enum class Salida : std::uint8_t { Queda, Nulo, Valor, General };

    // A block's rows as read, and what each gets.
    struct Lote {
        qint64 n = 0;
        std::vector<qint64> claves;
        std::vector<double> numeros, resultados;
        std::vector<db::NumberCell> celdas;
        std::vector<Salida> salidas;
    };

    void Lee(db::Conexion& con, Lote& lote, qint64 a, qint64 b)
    {
        lote.n = con.ReadNumbersByKey(tabla_, QStringLiteral("N"), columnas_, a, b, &lote.claves, &lote.numeros,
                                      &lote.celdas);
        const std::size_t n = lote.n < 0 ? 0 : std::size_t(lote.n);
        lote.salidas.assign(n, Salida::Queda);
        lote.resultados.assign(n, 0);
    }

    // The block's rows computed on the pool's threads, led by a thread of
    // its own while the calling thread reads and writes other blocks.
    void Calcula(Lote& lote)
    {
        Lote* l = &lote;
        calculo_ = std::async(std::launch::async, [this, l] {
            EnBloques(l->salidas.size(), 500, [this, l](std::size_t, std::size_t desde, std::size_t hasta) {
                Calcula(*l, desde, hasta);
            });
        });
    }

    // Rows [desde, hasta) of the block read, on any thread: only the plain
    // arrays of the block, the parsed formula and the column's record
    // (read, never changed) are touched, and each row's own outputs written.
    void Calcula(Lote& lote, std::size_t desde, std::size_t hasta)
    {
        const std::size_t k = formula_.Campos().size(), ancho = k + 1;
        const std::unique_ptr<bool[]> nulos(new bool[k + 1]);
        for (std::size_t r = desde; r < hasta; ++r) {
            const double* numeros = &lote.numeros[r * ancho];
            const db::NumberCell* celdas = &lote.celdas[r * ancho];
            Salida& salida = lote.salidas[r];
            salida = Salida::Queda;
            for (std::size_t j = 0; j < k; ++j) {
                nulos[j] = celdas[j] == db::NumberCell::Null;
                if (celdas[j] == db::NumberCell::Other)
                    salida = Salida::General;
            }
            if (salida == Salida::General)
                continue;
            const bool destinoNulo = celdas[k] == db::NumberCell::Null;
            double numero = 0;
            switch (formula_.Evalua(numeros, nulos.get(), numero)) {
            case FormulaNumerica::Resultado::General: salida = Salida::General; break;
            case FormulaNumerica::Resultado::Vacia:
                // A computed cell whose references were all cleared is
                // cleared too; the column's own refusal of a Null is the
                // one-row pass's to raise.
                if (!destinoNulo)
                    salida = admiteNulo_ ? Salida::Nulo : Salida::General;
                break;
            case FormulaNumerica::Resultado::Numero:
                try {
                    // The same rules as ValidaMRecalc's, and the column's
                    // own conversion of the text written.
                    const ResultadoCelda res = ValidaResultado(*car_, numero, QString());
                    if (res.accion == ResultadoCelda::Accion::Nulo) {
                        salida = admiteNulo_ ? Salida::Nulo : Salida::General;
                    } else if (res.accion == ResultadoCelda::Accion::Escribir) {
                        lote.resultados[r] = db::DoubleFromText(res.texto, nombre_);
                        salida = Salida::Valor;
                    }
                } catch (const LayerError&) {
                    // A number the format or the column cannot take: the
                    // one-row pass raises it in its place.
                    salida = Salida::General;
                }
                break;
            }
        }
    }

    FormulaNumerica formula_;
    const RegCaracteristica* car_ = nullptr;
    QString tabla_, columna_, nombre_;
    QStringList columnas_;
    bool admiteNulo_ = true;
    Lote lotes_[2];
    int actual_ = 0;
    // Last, so that a block still being computed when the range stops is
    // waited for before its rows go.
    std::future<void> calculo_;
};

} // namespace

qint64 RecalculaRango(FormulaContext& ctx, db::Conexion& con, const QString& tabla, const RegCaracteristica& c, int i,
                      qint32 desde, qint32 hasta, QString* ultimoSql)
{
    constexpr qint64 Bloque = 20000;
    const QString sql = QStringLiteral("Select * from ") + tabla + QStringLiteral(" where N between ? and ? order by N");
    if (ultimoSql)
        *ultimoSql = sql;
    const int campo = CampoCaracteristica(i);
    qint64 filas = 0;
    int porClave = -1; // decided on the first block
    bool enUnPaso = true;
    // The pass hands over only the fields the formula reads and the one it
    // writes (the evaluator looks at its old value); any other formula
    // gets the whole row.
    std::vector<int> leidos;
    if (ClaseDe(c.FormulaCompilada) == ClaseRecalculo::Simple && ReferencedFields(c.FormulaCompilada, leidos))
        leidos.push_back(campo);
    else
        leidos.clear();
    std::vector<qint64> claves;
    QVariantList valores;
    PasoParalelo paralelo;
    const bool enParalelo = desde <= hasta && ClaseDe(c.FormulaCompilada) == ClaseRecalculo::Simple
        && paralelo.Prepara(ctx, con, tabla, c, campo, sql);
    if (enParalelo)
        paralelo.Empieza(con, desde, std::min<qint64>(hasta, qint64(desde) + Bloque - 1));
    for (qint64 a = desde; a <= hasta; a += Bloque) {
        const qint64 b = std::min<qint64>(hasta, a + Bloque - 1);
        if (enParalelo) {
            const qint64 vistas = paralelo.Bloque(con, b + 1, std::min<qint64>(hasta, b + Bloque));
            if (vistas >= 0) {
                filas += vistas;
                continue;
            }
        }
        if (enUnPaso) {
            // Each row read and written by one statement: the engine hands
            // the row over and takes its value back, so the block is not
            // read a second time to be written.
            db::Recordset fila;
            ctx.Datos = fila;
            const qint64 vistas = con.UpdateColumnInPass(tabla, QStringLiteral("N"), campo, a, b, &fila, leidos, [&](QVariant* v) {
                QVariant valor;
                if (!NuevoValor(ctx, c, i, &valor))
                    return false;
                *v = fila.field(campo).Converted(valor);
                return true;
            });
            if (vistas >= 0) {
                filas += vistas;
                continue;
            }
            enUnPaso = false;
        }
        db::Recordset rs;
        if (porClave != 0) {
            // One pass over the block computes every row's value; the
            // block is then written in one statement.
            rs.Open(sql, con, db::CursorType::ForwardOnly, db::LockType::ReadOnly, {a, b});
            if (porClave < 0)
                porClave = PorClave(con, tabla, rs, campo) ? 1 : 0;
        }
        if (porClave == 0) {
            if (rs.isOpen())
                rs.Close();
            rs.Open(sql, con, db::CursorType::Static, db::LockType::Optimistic, {a, b});
            ctx.Datos = rs;
            if (rs.RecordCount() > 0)
                filas += RecalculaFilas(ctx, rs, c, i, qint32(a), qint32(b));
            rs.Close();
            continue;
        }
        ctx.Datos = rs;
        const db::Field f = rs.field(campo);
        claves.clear();
        valores.clear();
        for (; !rs.Eof(); rs.MoveNext()) {
            ++filas;
            QVariant valor;
            if (NuevoValor(ctx, c, i, &valor)) {
                claves.push_back(rs.value(0).toLongLong());
                valores << f.Converted(valor);
            }
        }
        const QString columna = f.BaseColumn();
        rs.Close();
        con.UpdateColumnByKey(tabla, QStringLiteral("N"), columna, claves, valores);
    }
    return filas;
}

} // namespace vt
