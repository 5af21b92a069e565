/*
 * Prepares what a chart window reads before it can draw, so that a test states only its values and
 * the settings it changes. SetUp fills the global parameters, four characteristics and their
 * limits, and names a database file that hoja writes later. A test adjusts the globals and writes
 * its rows with hoja or columna, in either order, and then calls abre. What the window recorded
 * while drawing is read back through textos and cuenta, with texto supplying the expected
 * captions.
 */
#pragma once

// A sheet for the EWMA, group and pre-control windows: rows a day apart,
// columns C1 to C4, the characteristics' set-up and dated limits, and the
// main window's context pointing at it.

#include "charts/VentanaFixture.h"
#include "core/kinds/ConexionBD.h"
#include "core/selection/SeleccionDatos.h"
#include "platform/db/Conexion.h"
#include "platform/vb/Dates.h"

#include <QDateTime>
#include <QVariant>

#include <optional>
#include <vector>

namespace vt::test {

// One row: its values of C1 to C4 (nullopt: Null) and its log book.
struct FilaHoja {
    // c[0] holds C1, whereas Caracteristicas counts C1 from 1.
    std::array<std::optional<double>, 4> c{};
    QString bitacora;
};

class HojaEspecial : public VentanaFixture {
protected:
    void SetUp() override
    {
        VentanaFixture::SetUp();
        plantilla("@TITUL @CARAC");
        derechos(QStringLiteral("11111111011111"));  // monitor mode off
        ParamGraficaT& p = Parametros().ParamGrafica;
        p.ModoDesde = ModoSeleccion::Fecha;
        p.ModoHasta = ModoSeleccion::Fecha;
        // hoja dates its rows from 1 June 2026, so 214 daily rows fit before this range ends.
        p.FechaDesde = vb::ToDate(QDate(2026, 1, 1));
        p.FechaHasta = vb::ToDate(QDate(2027, 1, 1));
        p.NIdi = 2;
        p.PxGr = 0;
        p.Tics = 1;
        p.Alrm = QStringLiteral("S");
        p.Bita = QStringLiteral("S");
        p.Grid = QStringLiteral("N");
        p.CCpk = QStringLiteral("CP");
        p.Limi = QString();
        // Off by default; a test that wants the last point's message sets it to 1.
        p.AlarmaUltimoPunto = 0;
        EstadoGlobal& g = Globales();
        // Five slots for four columns: slot 0 carries the select list, 1 to 4 the characteristics.
        g.Caracteristicas = ArregloCaracteristicas(5);
        g.Caracteristicas[0].ColumnasSelect = QStringLiteral("N,FECHA,TURNO,OPERADOR,BITACORA,C1,C2,C3,C4");
        // Sized before the loop, as limites reads the other columns' rows from this table.
        g.HistEspecificaciones.reset(4);
        for (int c = 1; c <= 4; ++c) {
            RegCaracteristica& r = g.Caracteristicas[c];
            r.ClaveCar = QStringLiteral("C") + QString::number(c);
            r.Indice = qint16(c);
            r.TipoAnalisis = QStringLiteral("V");
            r.TamSubgrupo = 1;
            r.Etapa = QStringLiteral("H");
            r.Decimales = 2;
            r.FormatoValor = QStringLiteral("0.00");
            r.LadosLimite = QStringLiteral("B");
            r.CpMinimo = 0;
            for (auto& d : r.Descripciones)
                d = QStringLiteral("Part ") + QString::number(c);
            // Specification and control limits coincide at 4 to 10 round 7, so the control limits
            // imply a sigma of (10 - 4) / 6 = 1.
            limites(c, 4, 10, 7, 4, 10);
        }
        g.CadenaDatos = ConnStr(dir.filePath(QStringLiteral("hoja.mdb")));
        g.TablaDatos = QStringLiteral("Datos");
        Seleccion().CaractSelec = CamposSeleccion(g.Caracteristicas, QString());
    }
    // One dated row in force since 1-1-2000: specification LSL-USL, control LIC-LC-LSC.
    static void limites(int c, double lsl, double usl, double lc, double lic, double lsc)
    {
        RegEspecificacion e;
        e.FechaVigor = vb::ToDate(QDate(2000, 1, 1));
        e.InfE = lsl, e.MedE = (lsl + usl) / 2, e.SupE = usl;
        e.InfN = lic, e.MedN = lc, e.SupN = lsc;
        e.InfC = lic, e.MedC = lc, e.SupC = lsc;
        HistEspecificacionesT& h = Globales().HistEspecificaciones;
        // Replacing one column's row means building the table again: column c takes e, the others
        // keep their row 1, and a later row would be dropped.
        HistEspecificacionesT nueva;
        nueva.reset(4);
        for (int k = 1; k <= 4; ++k)
            nueva.agrega(k, k == c ? e : h.fila(k, 1));
        h = nueva;
    }
    // Writes the sheet, one row a day from 1-6-2026.
    void hoja(const std::vector<FilaHoja>& filas)
    {
        // Tests that loop over cases write the sheet again, so the previous case's file has to go
        // first.
        const QString ruta = dir.filePath(QStringLiteral("hoja.mdb"));
        QFile::remove(ruta);
        db::Conexion::CreateJetDatabase(ruta);
        db::Conexion con;
        con.Open(ConnStr(ruta));
        // N numbers the rows from 1 in order of insertion; FLAGS is not filled and stays Null.
        con.Execute(QStringLiteral("CREATE TABLE Datos (N COUNTER PRIMARY KEY, FECHA DATETIME, TURNO INTEGER, "
                                   "OPERADOR TEXT(20), BITACORA MEMO, FLAGS INTEGER, C1 DOUBLE, C2 DOUBLE, C3 DOUBLE, C4 DOUBLE)"));
        con.BeginTrans();
        int dia = 0;
        for (const FilaHoja& f : filas) {
            // The third row, for instance, is dated 3 June at 8:00. An empty log book goes in as
            // Null, not as empty text.
            QVariantList v{QDateTime(QDate(2026, 6, 1).addDays(dia++), QTime(8, 0)), 1, QStringLiteral("ana"),
                           f.bitacora.isEmpty() ? QVariant() : QVariant(f.bitacora)};
            for (const auto& x : f.c)
                v << (x ? QVariant(*x) : QVariant());
            con.Execute(QStringLiteral("INSERT INTO Datos (FECHA, TURNO, OPERADOR, BITACORA, C1, C2, C3, C4) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                        v);
        }
        con.CommitTrans();
        con.Close();
    }
    // A sheet of one column's values (C1), the others empty.
    void columna(const std::vector<double>& valores, const std::map<int, QString>& bitacoras = {})
    {
        std::vector<FilaHoja> filas;
        for (size_t i = 0; i < valores.size(); ++i) {
            FilaHoja f;
            f.c[0] = valores[i];
            // Log books are keyed by row from 1, so key 2 goes with valores[1]; a key past the
            // last value is ignored.
            const auto b = bitacoras.find(int(i) + 1);
            if (b != bitacoras.end())
                f.bitacora = b->second;
            filas.push_back(f);
        }
        hoja(filas);
    }
    // The window of that kind for column `col`, drawn once by a double click.
    template <class W>
    W* abre(int tipo, int col = 1)
    {
        Parametros().ParamGrafica.IndiceGrafica = qint16(tipo);
        W* v = muestra<W>(tipo, col);
        // Drops what muestra recorded, so that the tests read just the double-click drawing.
        v->Imagen()->clearRecord();
        v->Dibuja(Motivo::DobleClic);
        return v;
    }
    static int cuenta(const ChartWindow* v, const QString& texto)
    {
        int k = 0;
        // Counts texts, not occurrences: a text holding the phrase twice adds 1. The parameter
        // hides the function texto in here.
        for (const QString& t : textos(v))
            k += t.contains(texto) ? 1 : 0;
        return k;
    }
    static QString texto(int item, int seccion, int idioma = 2)
    {
        // The default language 2 is the value SetUp stores in NIdi; the two have to agree for
        // expected and drawn captions to match.
        return Globales().TablaIdioma.text(idioma, item, seccion);
    }
};

} // namespace vt::test
