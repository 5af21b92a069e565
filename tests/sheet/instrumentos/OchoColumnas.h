#pragma once

// Eight acquisition columns on the sample plant's sheet: the DIMEN format
// takes the four inspection characteristics as its fifth to eighth, and
// each of the eight reads a multiplexer channel on the port of its own
// number, routed by port. The reliability test and the benchmark share it.

#include "core/Globales.h"
#include "platform/db/Conexion.h"

#include <QString>
#include <QVariantList>

namespace vt::test {

// Before the sheet is opened: the catalog's format gets the columns.
inline void DimenConOchoColumnas()
{
    const char* const extra[] = {"RAYAS", "GOLPES", "COLOR", "DEFECTO"};
    for (int k = 0; k < 4; ++k)
        Globales().ConConfig.Execute(
            QStringLiteral("INSERT INTO CXF (CXFFORMA, CXFCARAC, CXFPOSIC, CXFANCHO) VALUES ('DIMEN', ?, ?, 1)"),
            {QString::fromLatin1(extra[k]), 5 + k});
}

// After it is opened: characteristic p reads port p; values go where their
// port routes them, each into the row after the last.
inline void OchoColumnasPorPuerto()
{
    for (int p = 1; p <= 8; ++p) {
        RegCaracteristica& c = Globales().Caracteristicas[p];
        c.ModoCaptura = QStringLiteral("A");
        c.TipoAnalisis = QStringLiteral("V");
        c.FormatoValor = QStringLiteral("####0.000");
        c.CapturaMin = 0;
        c.CapturaMax = 1e6;
        c.EspInf = 0;
        c.EspSup = 1e6;
        c.Criticidad = 0;
        c.Puerto = qint16(p);
        c.Equipo = QStringLiteral("DMX4-2");
        c.TipoCom = QStringLiteral("RS-232");
        c.ParametrosCom = QStringLiteral("9600,N,8,1");
        c.FinTrama = 13;
        c.InicioTrama = 1;
        c.CanalEquipo = QStringLiteral("   ");
        c.RuteoPorCanal = true;
        c.TeclaTras = QStringLiteral("DOWN");
    }
}

// Frame k of port p: a multiplexer datum whose value names both.
inline QByteArray TramaNumerada(int p, int k)
{
    return QStringLiteral("00   %1\r").arg(p * 10000 + k, 9).toLatin1();
}

} // namespace vt::test
