#include "sheet/InformeBusqueda.h"

#include "core/kinds/ConexionBD.h"
#include "core/Errores.h"
#include "core/stats/Estadistica.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/Globales.h"
#include "core/selection/ListasSeleccion.h"
#include "core/config/ParamGrafica.h"
#include "platform/db/DbTypes.h"
#include "platform/db/Recordset.h"
#include "platform/files/Files.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "platform/vb/Screen.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Timer.h"
#include "platform/xlsx/Workbook.h"
#include "dialogs/Documentos.h"

#include <QFileInfo>

namespace vt {

namespace {

constexpr int kSeccion = 68;

// Chart kinds of the windows the report embeds.
constexpr int KindControl = 1;       // GrVar
constexpr int KindHistograma = 14;   // Histo
constexpr int KindColectivo = 15;    // HistoCol

// The search's column statistics as the shared statistics prefixes read them.
IndicesCap IndicesDe(const EstadisticaColumna& e)
{
    IndicesCap c;
    c.count = e.NDatos;
    c.min = e.Min;
    c.max = e.Max;
    c.mean = e.Media;
    c.meanRange = e.RangoP;
    c.sdN = e.SDRMC;
    c.sdN1 = e.SDSSD;
    c.sdR = e.SDRD2;
    c.sdT = e.SDRG;
    c.Pp = e.PP;
    c.Ppk = e.PPK;
    c.Cp = e.CP;
    c.Cpk = e.CPK;
    c.Cpm = e.CPM;
    c.Cpmk = e.CPMK;
    c.inside = e.acn;
    c.below = e.acni;
    c.above = e.acns;
    return c;
}

} // namespace

InformeBusqueda::InformeBusqueda(const BusquedaGeneral& busqueda) : b_(busqueda) {}

bool InformeBusqueda::Llenable(const QString& nombreDefinido) const
{
    static const QStringList deColumna = {
        QStringLiteral("HI_"), QStringLiteral("VG_"), QStringLiteral("CC_"), QStringLiteral("NC_"), QStringLiteral("CN_"),
        QStringLiteral("UC_"), QStringLiteral("ES_"), QStringLiteral("EC_"), QStringLiteral("EI_"), QStringLiteral("ND_"),
        QStringLiteral("VA_"), QStringLiteral("VR_")};
    const NombreLibro n = ClasificaNombre(nombreDefinido, QString(), true);
    switch (n.clase) {
    case NombreLibro::Clase::Encabezado:
    case NombreLibro::Clase::Descripcion:
    case NombreLibro::Clase::Concepto:
    case NombreLibro::Clase::Colectivo:
        return true;
    case NombreLibro::Clase::Columna:
        return (deColumna.contains(n.codigo) || EsPrefijoEstadistico(n.codigo)) && b_.UbicaCol(n.resto) >= 1;
    default:
        return false;
    }
}

QString InformeBusqueda::NombresQueFaltan(const xlsx::Workbook& libro) const
{
    QStringList otros;
    for (const xlsx::DefinedName& n : libro.names()) {
        if (Llenable(n.name))
            return QString();
        otros << n.name;
    }
    // An example for the search made: the first result column with a key.
    QString clave = QStringLiteral("DIAM");
    for (qsizetype c = 10; c < b_.CaracteristicasBusqueda.size(); ++c)
        if (!vb::Trim(b_.CaracteristicasBusqueda[c].ClaveCar).isEmpty()) {
            clave = vb::Trim(b_.CaracteristicasBusqueda[c].ClaveCar);
            break;
        }
    QString texto = LangText(52, kSeccion) + QStringLiteral("\n\n")
        + LangText(53, kSeccion).replace(QStringLiteral("%1"), QStringLiteral("NC_%1, AV_%1, VR_%1, HI_%1").arg(clave));
    if (!otros.isEmpty())
        texto += QStringLiteral("\n\n") + LangText(54, kSeccion) + u' ' + otros.mid(0, 20).join(QStringLiteral(", "));
    return texto;
}

QString InformeBusqueda::NombreResultado(const QString& plantilla, const QDateTime& cuando)
{
    const QFileInfo f(plantilla);
    return f.absolutePath() + u'/' + f.completeBaseName() + u'_' +
           vb::FormatDate(vb::ToDate(cuando), QStringLiteral("yymmdd_hhnnss")) + QStringLiteral(".xlsx");
}

void InformeBusqueda::CreaDatosGrafica() const
{
    const int C = b_.Valores.columnas();
    db::Recordset rs;
    static const char* const fijos[] = {"Renglon", "Producto", "Maquina", "Formato", "N",
                                        "Fecha",   "Turno",    "Operador", "Bitacora", "Flags"};
    static const int tipos[] = {db::adtype::Integer, db::adtype::VarWChar, db::adtype::VarWChar, db::adtype::VarWChar,
                                db::adtype::Integer, db::adtype::Date,     db::adtype::Integer,  db::adtype::VarWChar,
                                db::adtype::VarWChar, db::adtype::VarWChar};
    static const int anchos[] = {0, 30, 30, 30, 0, 0, 0, 10, 1000, 30};
    QStringList usados;
    for (int c = 0; c <= std::min(C, 9); ++c) {
        rs.AppendField(QString::fromLatin1(fijos[c]), tipos[c], anchos[c], true);
        usados << QString::fromLatin1(fijos[c]).toUpper();
    }
    for (int c = 10; c <= C; ++c) {
        const RegCaracteristica& reg = b_.CaracteristicasBusqueda[c];
        // The same characteristic under a second analysis kind cannot take
        // its key again: the later field is named by its search key.
        QString nombre = reg.ClaveCar;
        if (usados.contains(vb::UCase(nombre)))
            nombre = reg.ClaveBusqueda;
        usados << vb::UCase(nombre);
        const QString t = vb::UCase(vb::Trim(reg.TipoAnalisis));
        if (t == u"V" || t == u"A")
            rs.AppendField(nombre, db::adtype::Double, 0, true);
        else
            rs.AppendField(nombre, db::adtype::VarWChar, 30, true);
    }
    rs.OpenFabricated();
    for (qint64 r = 1; r <= b_.Valores.filas(); ++r) {
        rs.AddNew();
        rs.setValue(0, QVariant(qint32(r)));
        for (int c = 1; c <= C; ++c) {
            if (b_.Valores.vacio(r, c))
                continue;
            const int tipo = c <= 9 ? tipos[c] : rs.field(c).Type();
            if (tipo == db::adtype::Double || tipo == db::adtype::Integer) {
                if (auto x = b_.Valores.numero(r, c))
                    rs.setValue(c, tipo == db::adtype::Integer ? QVariant(vb::CLng(*x)) : QVariant(*x));
                else if (vb::IsNumeric(b_.Valores.texto(r, c)))
                    rs.setValue(c, tipo == db::adtype::Integer ? QVariant(vb::CLng(vb::CDbl(b_.Valores.texto(r, c))))
                                                              : QVariant(vb::CDbl(b_.Valores.texto(r, c))));
            } else if (tipo == db::adtype::Date) {
                rs.setValue(c, b_.Valores.valor(r, c));
            } else {
                rs.setValue(c, vb::Left(b_.Valores.texto(r, c), c == 8 ? 1000 : 30));
            }
        }
        rs.Update();
    }
    if (b_.Valores.filas() > 0)
        rs.MoveFirst();
    Seleccion().RsAnalisis = rs;
    Seleccion().CaracteristicasBusqueda = b_.CaracteristicasBusqueda;
}

QString InformeBusqueda::cmdReport_Click()
{
    const EstadoGlobal& g = Globales();
    ui::FileRequest req;
    req.mode = ui::FileMode::Open;
    req.filter = QStringLiteral("Libros de Excel (*.xls;*.xlsx)|*.xls;*.xlsx");
    // An installation without its certificate folder starts in its own.
    req.initialDir = QFileInfo(g.RutaCCC).isDir() ? g.RutaCCC : g.RutaApp;
    const std::optional<QString> elegido = ui::current().chooseFile(req);
    if (!elegido || elegido->isEmpty())
        return {};
    const QString hecho = Ejecuta(*elegido);
    if (!hecho.isEmpty())
        ViewDocumento(hecho);
    return hecho;
}

QString InformeBusqueda::Ejecuta(const QString& plantilla)
{
    auto muestra = [this](const QString& t) {
        if (progreso)
            progreso(t);
    };
    vb::SetMousePointer(vb::pointer::Hourglass);
    muestra(LangText(40, kSeccion) + u' ' + QFileInfo(plantilla).fileName());
    // A template that cannot be opened ends the run: there is nothing to
    // fill, and nothing is written.
    LlenadoLibro l(QStringLiteral("DialBuscG_CmdReport."));
    if (!l.Abre(plantilla)) {
        muestra(QString());
        return {};
    }
    xlsx::Workbook& libro = l.libro;

    const EstadoGlobal& g = Globales();
    const ParamGraficaT& pg = Parametros().ParamGrafica;
    TextosCabeceraLibro textos;

    if (const QString falta = NombresQueFaltan(libro); !falta.isEmpty()) {
        // Nothing of the search would reach the workbook: no copy is made.
        vb::SetMousePointer(vb::pointer::Default);
        ui::MsgBox(plantilla + QStringLiteral("\n\n") + falta, ui::Buttons::Ok, ui::Icon::Exclamation);
        muestra(QString());
        return {};
    }

    bool datosGrafica = false;
    const auto nombres = libro.names();
    const int total = int(nombres.size());
    for (int i = 0; i < total && !l.termina; ++i) {
        const xlsx::DefinedName& n = nombres[size_t(i)];
        muestra(vb::CStr(i + 1) + u'/' + vb::CStr(total) + QStringLiteral("  ") + n.name + n.refersTo());
        const NombreLibro k = ClasificaNombre(n.name, n.formula, true);
        if (k.clase == NombreLibro::Clase::Omitido)
            continue;
        const auto areasOpt = n.areas();
        if (!areasOpt || areasOpt->empty())
            continue;
        const std::vector<xlsx::Area>& areas = *areasOpt;
        const QString pasoCelda = QStringLiteral("Set Celda = ") + n.refersTo();
        l.actual = n.name;

        auto texto = [&](const QString& t) { l.Texto(areas, pasoCelda, t); };
        auto numero = [&](double x) { l.Numero(areas, pasoCelda, x); };
        auto imagen = [&](int tipo, int columna, const QString& tipGra) {
            if (!datosGrafica) {
                CreaDatosGrafica();
                datosGrafica = true;
            }
            // The chart windows draw on the event loop; their picture is
            // taken once they have unloaded.
            vb::DoEvents();
            const QImage img = grafica ? grafica(tipo, columna, tipGra)
                                       : GraficaIncrustada(tipo, QStringLiteral("DialBuscG"), columna, tipGra);
            l.Imagen(areas.front(), QStringLiteral("ExcelPaste ") + n.refersTo(), img, n.name);
        };

        switch (k.clase) {
        case NombreLibro::Clase::Encabezado:
            texto(textos.Encabezado(k.codigo));
            continue;
        case NombreLibro::Clase::Descripcion:
            texto(textos.Descripcion(k.codigo, k.idioma));
            continue;
        case NombreLibro::Clase::Concepto:
            texto(ui::InputBox(LangText(9, kSeccion) + u' ' + k.resto, LangText(8, kSeccion)));
            continue;
        case NombreLibro::Clase::Colectivo:
            Seleccion().CaractSelec = k.resto;
            imagen(KindColectivo, 0, QStringLiteral("HCOL"));
            continue;
        case NombreLibro::Clase::Columna:
            break;
        default:
            continue;
        }
        const int c = b_.UbicaCol(k.resto);
        if (c < 1)
            continue;
        const RegCaracteristica& reg = b_.CaracteristicasBusqueda[c];
        const EstadisticaColumna e =
            size_t(c) < b_.estadisticas.size() ? b_.estadisticas[size_t(c)] : EstadisticaColumna{};
        const QString& prefijo = k.codigo;
        // A text column is only counted: its statistics cells stay as they are.
        const QString tipo = vb::UCase(vb::Trim(reg.TipoAnalisis));
        if (tipo != u"V" && tipo != u"A" && EsPrefijoEstadistico(prefijo))
            continue;
        if (prefijo == u"HI_") {
            imagen(KindHistograma, c, QString());
        } else if (prefijo == u"VG_") {
            imagen(KindControl, c, QString());
        } else if (prefijo == u"CC_") {
            texto(reg.ClaveCar);
        } else if (prefijo == u"NC_") {
            texto(reg.Descripciones[1]);
        } else if (prefijo == u"CN_") {
            texto(reg.Descripciones[2]);
        } else if (prefijo == u"UC_") {
            texto(reg.Unidad);
        } else if (prefijo == u"ND_") {
            l.Entero(areas, pasoCelda, e.NDatos);
        } else if (prefijo == u"VA_") {
            if (b_.Valores.filas() < 1 || b_.Valores.vacio(1, c))
                continue;
            if (auto x = b_.Valores.numero(1, c))
                numero(*x);
            else
                texto(b_.Valores.texto(1, c));
        } else if (prefijo == u"VR_") {
            // Nulls leave their cell and keep their row.
            l.Columna(areas.front(), b_.Valores.filas(), [&](qint64 r, int h, int fila, int col) {
                if (b_.Valores.vacio(r + 1, c))
                    return;
                if (auto x = b_.Valores.numero(r + 1, c))
                    libro.setNumber(h, fila, col, *x);
                else
                    l.PonTexto(h, fila, col, b_.Valores.texto(r + 1, c));
            });
        } else if (auto x = ValorEstadistico(prefijo, IndicesDe(e), reg.EspSup, reg.EspNom, reg.EspInf, pg.CCpk)) {
            numero(*x);
        }
    }
    if (l.termina) {
        muestra(QString());
        return {};
    }

    muestra(LangText(9, 6));
    l.ProtegeHojas(LeeClaveProteccionLibros(g.RutaConf));
    const QString salida = NombreResultado(plantilla, vb::FromDate(vb::Now()));
    if (!l.termina)
        l.Guarda(salida);
    vb::SetMousePointer(vb::pointer::Default);
    muestra(l.cortados.isEmpty() || l.termina ? QString() : LangText(20, 6) + u' ' + l.cortados.join(QStringLiteral(", ")));
    return l.termina ? QString() : salida;
}

} // namespace vt
