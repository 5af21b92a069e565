#include "mainwin/AbrirHoja.h"

#include "core/kinds/ConexionBD.h"
#include "core/Globales.h"
#include "core/selection/Periodos.h"
#include "core/config/RutaConf.h"
#include "platform/files/Files.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/FileIO.h"
#include "platform/vb/Strings.h"
#include "platform/vb/VbError.h"

#include <QFileInfo>

#include <cmath>

namespace vt {

namespace {

bool existe(const QString& ruta)
{
    return QFileInfo(files::resolve(ruta)).isFile();
}

} // namespace

std::optional<QString> PrimerItemLastRows()
{
    const QString ruta = Globales().RutaConf + QStringLiteral("LastRows.omx");
    if (!existe(ruta))
        return std::nullopt;
    try {
        vb::VbFile f;
        f.Open(ruta, vb::OpenMode::Input);
        return f.Eof() ? QString() : f.InputItem();
    } catch (const vb::VbError&) {
        return QString(); // unreadable: reported as an item not understood
    }
}

bool HayNoInsertRows()
{
    return existe(RutaConfLee(QStringLiteral("NoInsertRows.omx")));
}

FuenteHoja FuenteHojaDatos(const QString& columnas, const QString& tabla, const QString& tipoBD, bool esUnion,
                           const std::optional<QString>& itemLastRows)
{
    const QString select = QStringLiteral("Select ") + columnas + QStringLiteral(" from ") + tabla;
    const QString orden = QStringLiteral(" order by Fecha,N");
    FuenteHoja f;
    f.sql = select + orden;
    if (!itemLastRows)
        return f;
    const QString item = NormalizaAmPm(*itemLastRows);
    auto desde = [&](double fecha) {
        return select + QStringLiteral(" where Fecha >= ") + FechaSQL(tipoBD, std::floor(fecha), 0.0) + orden;
    };
    if (vb::IsDate(item)) {
        f.sql = desde(vb::CDate(item));
        return f;
    }
    if (esUnion) {
        f.sql = desde(vb::DateSerial(2020, 1, 1));
        return f;
    }
    const double n = vb::IsNumeric(item) ? vb::Val(item) : 0;
    if (n < 1 || n > 2147483647.0) {
        f.itemNoEntendido = *itemLastRows;
        return f;
    }
    f.sql = select + QStringLiteral(" where N in (Select top ") + vb::CStr(double(vb::CLng(n))) + QStringLiteral(" N from ")
        + tabla + QStringLiteral(" order by fecha desc)") + orden;
    return f;
}

QHash<QString, bool> DerechosHoja(const EntradaDerechosHoja& e)
{
    const DerechosUsuarioT& d = e.derechos;
    const bool monitor = d.tiene(Derecho::Monitor);
    const bool noUnion = !e.esUnion;
    QHash<QString, bool> h;
    h.insert(QStringLiteral("cmdConf"), d.tiene(Derecho::Configurar));
    h.insert(QStringLiteral("cmdVisual"), noUnion && d.tiene(Derecho::Capturar) && !monitor);
    h.insert(QStringLiteral("MReportes"), true);
    const char* reportes[] = {"MRHoja",    "MXSR",        "MCert",        "MRPareto",       "MBitacoras",
                              "MDefectos", "MRHabilidad", "MRAuditoria", "MRCumplimiento", "MREstabilidad"};
    for (int i = 0; i < 10; ++i)
        h.insert(QLatin1String(reportes[i]), e.usuRepor.mid(i, 1) == QLatin1String("1"));
    h.insert(QStringLiteral("MGraficas"), true);
    for (int i = 1; i <= e.botonesGrafica; ++i) {
        const bool si = e.usuGrafi.mid(i - 1, 1) == QLatin1String("1");
        h.insert(QStringLiteral("MGrafUsu") + vb::CStr(double(i)), si);
        h.insert(QStringLiteral("BotonGraf") + vb::CStr(double(i)), si && !monitor);
    }
    h.insert(QStringLiteral("MRenglon"), true);
    h.insert(QStringLiteral("MInfo"), true);
    // A user without right 5 is told why when he asks to delete.
    h.insert(QStringLiteral("MBorrar"), noUnion);
    h.insert(QStringLiteral("MInsertar"), !e.noInsertRows && noUnion && d.tiene(Derecho::Capturar));
    h.insert(QStringLiteral("MOrdenar"), noUnion && e.rDeReRe == 0);
    h.insert(QStringLiteral("MDatos"), d.tiene(Derecho::DatosHoja));
    // The searches only read the open sheet.
    h.insert(QStringLiteral("MBuscar"), true);
    h.insert(QStringLiteral("MBuscarAll"), true);
    for (const char* m : {"MImpPorta", "MCopiar", "MImpCSV"})
        h.insert(QLatin1String(m), noUnion && d.tiene(Derecho::Capturar));
    h.insert(QStringLiteral("MImpArch"), noUnion && d.tiene(Derecho::Capturar) && e.tipoBD == QLatin1String("[JET4]"));
    return h;
}

} // namespace vt
