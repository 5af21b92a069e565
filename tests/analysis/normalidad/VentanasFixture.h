#pragma once

// The chart windows' state with the statistical tables the build wrote and
// a sheet "Datos" of one column DIAM, the characteristic's record set by
// the test.

#include "charts/VentanaFixture.h"
#include "common/TestSupport.h"
#include "core/kinds/ConexionBD.h"
#include "core/stats/TablasEstadisticas.h"
#include "platform/db/Conexion.h"

#include <QDateTime>

namespace vt::test {

class VentanasNormalidad : public VentanaFixture {
protected:
    void SetUp() override
    {
        VentanaFixture::SetUp();
        tablasEstadisticas();
        // The full layout unless a test takes the monitor right.
        derechos(QStringLiteral("11111111011111"));
        ParamGraficaT& p = Parametros().ParamGrafica;
        p.ModoDesde = ModoSeleccion::Fecha;
        p.ModoHasta = ModoSeleccion::Fecha;
        p.FechaDesde = 0;
        p.FechaHasta = 99999;
        p.NIdi = 2;
        p.CCpk = QStringLiteral("PP");
        p.Sigm = 3;
        p.Inte = 10;
        p.EscalaHisto = QStringLiteral("S");
        p.Norm = QStringLiteral("S");
        plantilla("@TITUL  @CARAC");
    }
    // The sheet with `values` in DIAM (row order) and the record of DIAM.
    RegCaracteristica& hoja(const std::vector<double>& values, int n = 1, const QString& kind = QStringLiteral("V"))
    {
        QVariantList valores;
        for (double v : values)
            valores << v;
        RegCaracteristica& r = hojaUnaColumna(QStringLiteral("DIAM"), QStringLiteral("DOUBLE"), valores);
        r.TipoAnalisis = kind;
        r.TamSubgrupo = qint16(n);
        r.Decimales = 2;
        r.FormatoValor = QStringLiteral("0.00");
        r.FormatoMedia = QStringLiteral("0.000");
        for (auto& d : r.Descripciones) d = QStringLiteral("Diameter");
        Globales().HistEspecificaciones.reset(1);
        return r;
    }
    // The limits' history row of DIAM in force from `desde` on, with
    // the record's limits, as an installation keeps for each characteristic.
    void historia(const RegCaracteristica& r, double desde = 1)
    {
        RegEspecificacion e;
        e.FechaVigor = desde, e.InfE = r.EspInf, e.MedE = r.EspNom, e.SupE = r.EspSup;
        Globales().HistEspecificaciones.agrega(r.Indice, e);
    }
};

} // namespace vt::test
