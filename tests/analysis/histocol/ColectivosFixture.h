#pragma once

// The program state the collective histogram, box-plot and summary window
// tests start from: the chart windows' fixture with the statistical tables,
// a sheet of 120 rows with three shifts, five operators (one "D'Angelo"), a
// stage mark and a "CAP" note, its characteristics and limits, and the
// chart windows registered.

#include "charts/VentanaFixture.h"

#include "analysis/forms/Histo.h"
#include "analysis/forms/HistoCol.h"
#include "platform/db/Sentencias.h"
#include "platform/vb/Dates.h"

namespace vt::test {

// A value of column c at row i: around 10 + c, a spread of +-0.4.
inline double Valor(int i, int c)
{
    return 10 + c + ((i * 7 + c) % 5 - 2) * 0.2;
}

// `filas` rows `paso` seconds apart (a minute) from 1-12-2026 with `columnas` characteristics:
// shifts 1 + (i / 20) mod 3, operators in runs of 8, a stage mark on C1 at
// row 50 and a "CAP" note on C2 at row 60.
inline void EscribeHoja(const QString& ruta, int columnas, int filas = 120, int paso = 60)
{
    QStringList nombres;
    for (int c = 1; c <= columnas; ++c)
        nombres << Columna(c);
    EscribeHojaPrueba(ruta, nombres, filas, paso, [columnas](int i) {
        FilaPrueba f{1 + (i / 20) % 3, kOperadores[(i / 8) % kOperadores.size()], QVariant(), {}};
        if (i == 50)
            f.bitacora = QStringLiteral("*C1");
        else if (i == 60)
            f.bitacora = QStringLiteral("@C2 (CAP)");
        for (int c = 1; c <= columnas; ++c)
            f.valores << Valor(i, c);
        return f;
    });
}

class ColectivosFixture : public VentanaFixture {
protected:
    void SetUp() override
    {
        VentanaFixture::SetUp();
        hojaDatos();
        tablasEstadisticas();
        derechos(QStringLiteral("11111111011111"));
        plantillaTituloYFiltro();
        ParamGraficaT& p = Parametros().ParamGrafica;
        p.FechaDesde = vb::ToDate(QDate(2026, 11, 1));
        p.FechaHasta = vb::ToDate(QDate(2027, 1, 1));
        p.ModoDesde = p.ModoHasta = ModoSeleccion::Fecha;
        p.CCpk = QStringLiteral("CP");
        p.Sigm = 3;
        p.Norm = QStringLiteral("S");
        p.Inte = 10;
        p.EscalaHisto = QStringLiteral("S");
        p.CBig = 0;
        p.CStrat = QStringLiteral("OPERADOR");
        p.NGruDesde = 1;
        p.NGruHasta = 16;
        caracteristicas(7);
        EscribeHoja(hoja, 7);
        RegistraHisto();
        RegistraHistoCol();
    }
    // `n` characteristics C1..Cn of kind V, subgroups of 4, limits c + 5 to c + 15.
    static void caracteristicas(int n, int tamSG = 4) { caracteristicasColectivas(n, tamSG); }
    template <typename W>
    W* abre(int tipo, const QString& tipGra, int colAbs = 0)
    {
        return abreVentana<W>(tipo, colAbs, tipGra);
    }
};

} // namespace vt::test
