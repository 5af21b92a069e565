// The selection modes on a data sheet of the sample plant: samples every
// 30 minutes from Monday 6 January 2025 06:00.

#include "core/kinds/ConexionBD.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/Globales.h"
#include "core/kinds/ModelosMDB.h"
#include "core/config/ParamGrafica.h"
#include "core/selection/SeleccionDatos.h"
#include "platform/db/Recordset.h"
#include "platform/vb/Vb.h"
#include "sheet/HojasMuestra.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds a 300-row sample sheet in a temporary folder, opens it through the global selection state
// and checks which rows each selection mode yields. A test sets the modes and their parameters,
// ubica places the cursor of HojaDatos, and UbicaRenglones returns the first and last N, worked
// out on the clone. The second test goes on to feed such a range to IniDataProcOK and compares the
// filtered query with plain SQL. Globals are cleared before and after each test, since the state
// under test lives in them.
class HojaMuestraSel : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset();
        ASSERT_TRUE(vt::CreaMDBBasica(dir.filePath("MDBBASICA.MDB")).isEmpty());
        hoja = vt::HojasPlantaMuestra().first();
        ASSERT_EQ(vt::CreaHojasMuestra(dir.path(), dir.filePath("Tutorial"), QString(), 300, {hoja}), QString());
        ruta = dir.filePath("Tutorial/" + hoja.formato + "/" + hoja.maquina + "/" + hoja.producto + ".mdb");
        cadena = vt::CadenaModelo(ruta, QString());
        auto& g = vt::Globales();
        g.TipoBD = vt::tipobd::Jet;
        // Index 0 holds the column list, so the characteristics start at 1 and the sheet's column
        // i goes to i + 1.
        g.Caracteristicas.resize(hoja.columnas.size() + 1);
        QString cols = "N,FECHA,TURNO,OPERADOR,BITACORA,FLAGS";
        for (int i = 0; i < hoja.columnas.size(); ++i) {
            auto& c = g.Caracteristicas[i + 1];
            c.ClaveCar = hoja.columnas[i].nombre;
            c.TipoAnalisis = hoja.columnas[i].tipo;
            c.TamSubgrupo = 5;
            cols += "," + c.ClaveCar;
            // Remembers the first column whose analysis type is neither V nor A; it stays -1 when
            // there is none, which the second test asserts against.
            if (texto < 0 && c.TipoAnalisis != "V" && c.TipoAnalisis != "A")
                texto = i + 1;
        }
        g.Caracteristicas[0].ColumnasSelect = cols;
        con.Open(cadena);
        auto& s = vt::Seleccion();
        s.HojaDatos = con.OpenRecordset("Select " + cols + " from Datos order by FECHA,N", vt::db::CursorType::Keyset);
        s.ClonHojaDatos = s.HojaDatos.Clone();
    }
    void TearDown() override
    {
        // Drops the recordsets held by the selection before the connection they were opened on is
        // closed.
        vt::Seleccion().reset();
        con.Close();
        reset();
    }
    static void reset()
    {
        vt::Globales().reset();
        vt::Parametros().reset();
        vt::Seleccion().reset();
    }
    // Moves HojaDatos to the row with N = cursor, which the cursor-relative modes 3, 4 and 6 start
    // from. The modes must be set before UbicaRenglones runs.
    std::pair<qint32, qint32> ubica(int desde, int hasta, qint32 cursor)
    {
        auto& p = vt::Parametros().ParamGrafica;
        auto& s = vt::Seleccion();
        p.ModoDesde = qint16(desde);
        p.ModoHasta = qint16(hasta);
        s.HojaDatos.Find("N = " + vt::vb::CStr(cursor), 0, vt::db::SearchDirection::Forward, 1);
        qint32 ini = -1, fin = -1;
        vt::UbicaRenglones(s.ClonHojaDatos, 1, ini, fin);
        return {ini, fin};
    }
    static double at(int d, int h, int n = 0)
    {
        return vt::vb::DateSerial(2025, 1, d) + vt::vb::TimeSerial(h, n, 0);
    }

    QTemporaryDir dir;
    vt::HojaMuestra hoja;
    QString ruta;
    QString cadena;
    vt::db::Conexion con;
    int texto = -1;   // a text column of the sheet
};

TEST_F(HojaMuestraSel, EveryModeFindsItsRows)
{
    auto& p = vt::Parametros().ParamGrafica;
    p.MuestraDesde = 10;
    p.MuestraHasta = 20;
    EXPECT_EQ(ubica(0, 0, 1), std::make_pair(10, 20));
    // Mode 0 also fills in the date of its first row: row 10 is nine half hours after 06:00, so
    // 10:30.
    EXPECT_DOUBLE_EQ(p.FechaDesde, at(6, 10, 30));
    p.FechaDesde = at(7, 0);
    p.FechaHasta = at(7, 23, 59);
    // Midnight of the 7th is 18 hours, or 36 samples, after row 1, hence row 37; the last sample
    // of that day, 23:30, is row 84.
    EXPECT_EQ(ubica(1, 1, 1), std::make_pair(37, 84));
    EXPECT_EQ(ubica(2, 2, 1), std::make_pair(1, 300));
    EXPECT_EQ(ubica(3, 3, 150), std::make_pair(150, 150));
    // With subgroups of 5, row 7 falls in rows 6 to 10 and row 298 in 296 to 300.
    EXPECT_EQ(ubica(4, 4, 7), std::make_pair(6, 10));
    EXPECT_EQ(ubica(4, 4, 298), std::make_pair(296, 300));
    p.SubgruposDesde = 2;
    // Two subgroups of 5 back from the last row: 291 to 300.
    EXPECT_EQ(ubica(5, 2, 1), std::make_pair(291, 300));

    // Row 150 is Thursday 9 January 08:30.
    struct Periodo {
        int unidadD, cantidadD, unidadH, cantidadH;
        qint32 ini, fin;
    };
    const Periodo periodos[] = {
        {2, 1, 2, 0, 85, 180},   // from the day before to the end of the day
        {3, 0, 3, 0, 1, 300},    // the whole week
        {1, 0, 1, 0, 149, 150},  // the hour
        {0, 30, 1, 1, 149, 152}, // half an hour back, to the end of the next hour
    };
    for (const Periodo& c : periodos) {
        p.UnidadDesde = qint16(c.unidadD);
        p.CantidadDesde = qint16(c.cantidadD);
        p.UnidadHasta = qint16(c.unidadH);
        p.CantidadHasta = qint16(c.cantidadH);
        EXPECT_EQ(ubica(6, 6, 150), std::make_pair(c.ini, c.fin)) << c.unidadD << "," << c.cantidadD;
    }
}

TEST_F(HojaMuestraSel, SameValueAndTheFilteredQuery)
{
    ASSERT_GT(texto, 0) << "the sheet has a text column";
    const QString col = vt::Globales().Caracteristicas[texto].ClaveCar;
    auto& p = vt::Parametros().ParamGrafica;
    p.ColumnaDesde = col;
    p.ColumnaHasta = col;
    const std::pair<qint32, qint32> r = ubica(7, 7, 150);
    const QString valor = vt::Seleccion().ValorDesde;
    ASSERT_FALSE(valor.isEmpty());
    // The expected bounds come from a separate query with the value bound as a parameter,
    // independent of the selection code.
    vt::db::Recordset esperado = con.OpenRecordset("Select Min(N) AS A, Max(N) AS B from Datos where [" + col + "] = ?",
                                                   vt::db::CursorType::Static, vt::db::LockType::ReadOnly, {valor});
    EXPECT_EQ(r.first, esperado.value("A").toInt());
    EXPECT_EQ(r.second, esperado.value("B").toInt());

    // Bounded by row number for mode 7, filtered with the value bound.
    auto& s = vt::Seleccion();
    // IniDataProcOK is given no range as an argument; it takes it from these fields.
    s.RenglonIni = r.first;
    s.RenglonFin = r.second;
    vt::db::Recordset rs;
    ASSERT_TRUE(vt::IniDataProcOK(cadena, "Datos", col + " = '" + valor + "' and N <= 200", rs,
                                  vt::Globales().Caracteristicas[0].ColumnasSelect, "*", 0, 0));
    vt::db::Recordset cuenta = con.OpenRecordset(
        "Select Count(*) AS C from Datos where [" + col + "] = ? and N >= ? and N <= ? and N <= 200",
        vt::db::CursorType::Static, vt::db::LockType::ReadOnly, {valor, r.first, r.second});
    EXPECT_EQ(rs.RecordCount(), cuenta.value("C").toInt());
    for (; !rs.Eof(); rs.MoveNext())
        EXPECT_EQ(rs.value(col).toString(), valor);
}

} // namespace
