// The fixed-record sheet files of older editions.

#include "fuzz/FuzzEntries.h"
#include "fuzz/FuzzSupport.h"

#include "core/kinds/ConexionBD.h"
#include "core/Globales.h"
#include "core/kinds/HojasAntiguas.h"
#include "core/kinds/ModelosMDB.h"
#include "platform/ui/ScriptedUi.h"

#include <QDir>
#include <QFile>

namespace vt::fuzz {

// Parts: the data file ("D"), then the log-book file ("B"). The pair is
// converted into a new sheet as at a sheet's first opening.
int HojaAntigua(const std::uint8_t* data, std::size_t size)
{
    if (size > 65536)
        return 0;
    const QList<QByteArray> parts = Parts(data, size, 2);
    (void)LeeCabeceraD(QStringLiteral("/x/P.d"), parts[0]);
    (void)LeeCabeceraD(QStringLiteral("/x/vorantis/P.d"), parts[0]);
    (void)LonRegD(parts[0]);

    Globales().reset();
    EstadoGlobal& g = Globales();
    g.TipoBD = tipobd::Jet;
    g.RutaApp = Scratch() + QStringLiteral("hojas/");
    g.CarpetaHojas = g.RutaApp + QStringLiteral("Hojas/");
    g.TablaDatos = QStringLiteral("Datos");
    g.TablaAudit = QStringLiteral("Audit");
    static const bool modelo = [&] {
        QDir().mkpath(g.RutaApp);
        return CreaMDBBasica(g.RutaApp + QStringLiteral("MDBBASICA.MDB")).isEmpty();
    }();
    if (!modelo)
        return 0;
    const QString carpeta = g.CarpetaHojas + QStringLiteral("F/M/");
    QDir(carpeta).removeRecursively();
    const QString d = WriteScratch(QStringLiteral("hojas/Hojas/F/M/P.d"), parts[0]);
    const QString b = parts.size() > 1 ? WriteScratch(QStringLiteral("hojas/Hojas/F/M/P.b"), parts[1])
                                       : carpeta + QStringLiteral("P.b");
    static const QList<ColumnaHoja> columnas{{QStringLiteral("L1"), QStringLiteral("V"), 9},
                                             {QStringLiteral("LOTE"), QStringLiteral("T"), 14},
                                             {QStringLiteral("FECHAX"), QStringLiteral("V"), 9}};
    {
        ui::ScriptedUi ui;
        ui.answer(ui::Answer::Ok);
        (void)VersionActualOK(carpeta + QStringLiteral("P.mdb"), d, b, columnas);
    }
    QDir(carpeta).removeRecursively();
    Globales().reset();
    return 0;
}

} // namespace vt::fuzz
