/*
 * Fills a workbook template through its defined names: each name's prefix tells what goes into the
 * cells it refers to, be it a text, a number, the rows of a column or a chart picture.
 * CertiProcExcel runs the whole path: it prepares the rows, opens the template, gathers the data,
 * fills, closes the data, protects the sheets and saves. LlenadoLibro carries the workbook and the
 * flag termina through these steps, and once that flag is set the walk over the names stops and
 * nothing is saved. The rows are one shared cursor, so the code that reads them for a name first
 * moves it to the start.
 */
#include "reports/CertificadoLibro.h"

#include "core/Errores.h"
#include "core/Globales.h"
#include "core/Utilidades.h"
#include "core/config/ParamGrafica.h"
#include "core/config/RutaConf.h"
#include "core/formats/Especificaciones.h"
#include "core/selection/EstadoSeleccion.h"
#include "dialogs/VentanaGrafica.h"
#include "platform/db/Conexion.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Vb.h"
#include "reports/Certificado.h"
#include "reports/ReporteHTML.h"

#include <QFileInfo>

namespace vt {

namespace {

// Chart kinds of the windows the certificate embeds.
constexpr int KindXR = 1;
// VG_ and VS_ also store KindXR and KindXS in ParamGrafica.IndiceGrafica, so the numbers must stay
// those that parameter uses.
constexpr int KindXS = 5;
constexpr int KindHistograma = 14;
constexpr int KindColectivo = 15;

// The prefixes that need a characteristic (all but VA_ and VR_).
bool DeCaracteristica(const QString& p)
{
    // Statistic prefixes are not listed here but asked of EsPrefijoEstadistico. One known there
    // but given no value by ValorEstadistico passes this test and then leaves its cells alone.
    static const QStringList otros = {QStringLiteral("CC_"), QStringLiteral("NC_"), QStringLiteral("CN_"),
                                      QStringLiteral("BC_"), QStringLiteral("UC_"), QStringLiteral("ES_"),
                                      QStringLiteral("EC_"), QStringLiteral("EI_"), QStringLiteral("ND_"),
                                      QStringLiteral("HI_"), QStringLiteral("VG_"), QStringLiteral("VS_")};
    return otros.contains(p) || EsPrefijoEstadistico(p);
}

// Where each column number's value is read in the rows: the reserved
// columns by their field, the characteristics by their code.
struct CamposLibro {
    // -1 marks a field the rows do not have; PonValor then leaves the cell as the template had it.
    int n = -1, fecha = -1, turno = -1, operador = -1, bitacora = -1;
    // Indexed by characteristic number from 1; element 0 stays -1, since column 0 is BITACORA and
    // has its own member.
    std::vector<int> car;
};

// Looks the fields up by name once, so that filling many cells needs only indexes. The result
// holds only for the recordset it was made from.
CamposLibro UbicaCamposLibro(const DatosCertificadoLibro& d)
{
    CamposLibro c;
    // With num = 3 this makes four elements, 0 to 3; a negative num still gives element 0.
    c.car.assign(std::size_t(std::max(d.num, 0)) + 1, -1);
    if (!d.rows || !d.rows->isOpen())
        return c;
    const db::Recordset& rs = *d.rows;
    c.n = IndiceCampo(rs, QStringLiteral("N"));
    c.fecha = IndiceCampo(rs, QStringLiteral("FECHA"));
    c.turno = IndiceCampo(rs, QStringLiteral("TURNO"));
    c.operador = IndiceCampo(rs, QStringLiteral("OPERADOR"));
    c.bitacora = IndiceCampo(rs, QStringLiteral("BITACORA"));
    // Bounded by the array as well as by num, so a num larger than the array leaves the remaining
    // elements at -1.
    for (int i = 1; i <= d.num && i < d.car->size(); ++i)
        c.car[std::size_t(i)] = IndiceCampo(rs, vb::Trim((*d.car)[i].ClaveCar));
    return c;
}

// The current row's value of column `col` into one cell: numbers as
// numbers, the date and time of FECHA as their texts, Null leaves the cell.
void PonValor(LlenadoLibro& l, const db::Recordset& rs, const CamposLibro& c, int col, int h, int fila, int columna)
{
    int indice = -1;
    switch (col) {
    case -5: indice = c.n; break;
    case -4:
    case -3: {
        // One field serves both columns: serial 45000.5 gives 2023-03-15 for -4 and 12:00:00 for
        // -3. In these patterns nn is minutes, and the single d writes the fifth as 5, not 05.
        double serial = 0;
        if (c.fecha >= 0 && rs.dateSerial(c.fecha, &serial)) {
            l.libro.setText(h, fila, columna,
                            vb::FormatDate(serial, col == -4 ? QStringLiteral("yyyy-mm-d") : QStringLiteral("hh:nn:ss")));
            return;
        }
        // A FECHA that cannot be read as a date goes on to the general reading below, as a number
        // or as text.
        indice = c.fecha;
        break;
    }
    case -2: indice = c.turno; break;
    case -1: indice = c.operador; break;
    case 0: indice = c.bitacora; break;
    default: indice = col >= 1 && std::size_t(col) < c.car.size() ? c.car[std::size_t(col)] : -1; break;
    }
    if (indice < 0)
        return;
    double x = 0;
    // The number is tried first so that the cell gets a numeric value that formulas can use; text
    // comes next, and other types are turned into text last.
    if (rs.number(indice, &x)) {
        l.libro.setNumber(h, fila, columna, x);
        return;
    }
    if (const QString* t = rs.text(indice)) {
        l.PonTexto(h, fila, columna, *t);
        return;
    }
    const QVariant v = rs.value(indice);
    if (!v.isNull())
        l.PonTexto(h, fila, columna, TextoValor(v));
}

} // namespace

// The result points at the program's characteristics and at `rows` without copying them, so both
// must outlive it and the rows must stay open while the workbook is filled.
DatosCertificadoLibro DatosCertificadoPrograma(db::Recordset& rows, double fechaFin, const QString& arch)
{
    const EstadoGlobal& g = Globales();
    DatosCertificadoLibro d;
    d.car = &g.Caracteristicas;
    d.num = g.NumCaracteristicas;
    d.stats = EstadisticasCertificado(rows, g.Caracteristicas, g.NumCaracteristicas, g.HistEspecificaciones, fechaFin);
    const std::size_t n = std::size_t(std::max(d.num, 0)) + 1;
    d.sup.assign(n, 0);
    d.nom.assign(n, 0);
    d.inf.assign(n, 0);
    // Element 0 keeps its zero in the three lists, so that a characteristic's number is its index.
    for (int i = 1; i <= d.num; ++i) {
        d.sup[std::size_t(i)] = LSupEspEnFecha(g.HistEspecificaciones, i, fechaFin);
        d.nom[std::size_t(i)] = LMedEspEnFecha(g.HistEspecificaciones, i, fechaFin);
        d.inf[std::size_t(i)] = LInfEspEnFecha(g.HistEspecificaciones, i, fechaFin);
    }
    d.rows = &rows;
    d.ccpk = Parametros().ParamGrafica.CCpk;
    // `arch` is captured by value because the function is called after this one has returned. Each
    // concept opens a connection of its own, and a database error comes out of the call for the
    // caller to handle.
    d.concepto = [arch](const QString& concepto) -> std::optional<QString> {
        db::Conexion trabajo;
        trabajo.Open(Globales().CadenaTrabajo);
        return ValorConcepto(trabajo, arch, concepto);
    };
    return d;
}

// Takes the names in workbook order. Names of classes without a column are finished inside the
// switch; the rest go on to find their column and split into row values (VA_, VR_) and values of
// one characteristic. A name that cannot be resolved is skipped and its cells keep the template's
// content.
void LlenaCertificadoLibro(LlenadoLibro& l, const DatosCertificadoLibro& d,
                           const std::function<void(const QString&)>& progreso)
{
    TextosCabeceraLibro textos;
    const CamposLibro campos = UbicaCamposLibro(d);
    // A function given in d.grafica takes the place of the chart windows, so the filling can run
    // without them.
    const auto grafica = [&d](int tipo, int columna, const QString& tipGra) {
        // The chart windows draw on the event loop; their picture is taken
        // once they have unloaded.
        vb::DoEvents();
        return d.grafica ? d.grafica(tipo, columna, tipGra)
                         : GraficaIncrustada(tipo, ProcCertificado, columna, tipGra);
    };
    const std::vector<xlsx::DefinedName> nombres = l.libro.names();
    const int total = int(nombres.size());
    for (int i = 0; i < total && !l.termina; ++i) {
        const xlsx::DefinedName& n = nombres[std::size_t(i)];
        const QString linea =
            vb::CStr(i + 1) + u'/' + vb::CStr(total) + QStringLiteral("  ") + n.name + u' ' + n.refersTo();
        if (progreso)
            progreso(linea);
        const NombreLibro k = ClasificaNombre(n.name, n.formula, false);
        if (k.clase == NombreLibro::Clase::Omitido)
            continue;
        // The range is taken for every name, as the spreadsheet program took
        // it: a reference to nowhere is the question of a refused step.
        const QString paso = QStringLiteral("Set Celda = ") + n.refersTo();
        std::vector<xlsx::Area> areas;
        if (!l.Paso(paso, [&] { areas = LlenadoLibro::Areas(n); }))
            continue;
        l.actual = n.name;
        switch (k.clase) {
        case NombreLibro::Clase::Encabezado:
            l.Texto(areas, paso, textos.Encabezado(k.codigo));
            continue;
        case NombreLibro::Clase::Descripcion:
            l.Texto(areas, paso, textos.Descripcion(k.codigo, k.idioma));
            continue;
        case NombreLibro::Clase::Concepto:
            if (d.concepto) {
                std::optional<QString> v;
                // The lookup runs as a step of its own, so its error is handled there; after a
                // failure, or for a concept without a row, v is empty and nothing is written.
                if (l.Paso(paso, [&] { v = d.concepto(k.resto); }) && v)
                    l.Texto(areas, paso, *v);
            }
            continue;
        case NombreLibro::Clase::Colectivo:
            // Set before the chart is asked for, since column 0 names no characteristic. The
            // program's selection keeps this value afterwards.
            Seleccion().CaractSelec = k.resto;
            l.Imagen(areas.front(), QStringLiteral("ExcelPaste ") + n.refersTo(),
                     grafica(KindColectivo, 0, QStringLiteral("HCOL")), n.name);
            continue;
        case NombreLibro::Clase::Columna:
            break;
        default:
            continue;
        }
        const QString& p = k.codigo;
        const bool valor = p == u"VA_" || p == u"VR_";
        if (!valor && !DeCaracteristica(p))
            continue;
        const int c = UbicaColumna(k.resto, *d.car, d.num);
        // No column has this name: the cells are left alone and no error is raised.
        if (c == -99)
            continue;
        // For example, CC_ with TURNO gives c = -2. Raising inside Paso makes it a refused step of
        // this name, and it keeps c from indexing the characteristics below.
        if (!valor && c < 1) {
            // A reserved column has no characteristic to describe.
            l.Paso(paso, [&] { vb::Raise(vb::err::Subscript); });
            continue;
        }
        if (valor) {
            if (!d.rows || !d.rows->isOpen())
                continue;
            db::Recordset& rs = *d.rows;
            if (p == u"VA_") {
                // VA_ puts the first row's value into every cell of all its areas; without rows
                // the cells stay as they are.
                l.Paso(paso, [&] {
                    rs.MoveFirst();
                    if (rs.Eof())
                        return;
                    for (const xlsx::Area& b : areas) {
                        const int h = l.Hoja(b);
                        for (int r = b.row1; r <= b.row2; ++r)
                            for (int cc = b.col1; cc <= b.col2; ++cc)
                                PonValor(l, rs, campos, c, h, r, cc);
                    }
                });
                continue;
            }
            qint64 filas = rs.RecordCount();
            // A negative count means the recordset does not know it, so the rows are walked once
            // to count them. The cursor then stands at the end, and row 0 below moves it back.
            if (filas < 0) {
                filas = 0;
                for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
                    ++filas;
            }
            // The rows in order, one cell each; a cell tried again stays on
            // its row.
            qint64 en = -1;
            // `en` is the row the cursor stands on. Row 0 with en = -1 moves to the first row, and
            // row 1 with en = 0 moves on by one; row 1 asked again finds en = 1 and moves nothing.
            // This relies on the rows being asked for in steps of one.
            l.Columna(areas.front(), filas, [&](qint64 fila, int h, int r, int col) {
                if (fila == 0 && en != 0)
                    rs.MoveFirst();
                else if (fila == en + 1)
                    rs.MoveNext();
                en = fila;
                PonValor(l, rs, campos, c, h, r, col);
            });
            if (rs.isOpen())
                rs.MoveFirst();
            continue;
        }
        const RegCaracteristica& reg = (*d.car)[c];
        const std::size_t ci = std::size_t(c);
        // A characteristic beyond the end of a list gets zeros instead of reading past it, so ND_
        // would then write 0.
        const IndicesCap e = ci < d.stats.size() ? d.stats[ci] : IndicesCap{};
        const double sup = ci < d.sup.size() ? d.sup[ci] : 0;
        const double nom = ci < d.nom.size() ? d.nom[ci] : 0;
        const double inf = ci < d.inf.size() ? d.inf[ci] : 0;
        const QString imagen = QStringLiteral("ExcelPaste ") + n.refersTo();
        if (p == u"CC_") {
            l.Texto(areas, paso, reg.ClaveCar);
        } else if (p == u"NC_" || p == u"CN_" || p == u"BC_") {
            l.Texto(areas, paso, vb::Trim(reg.Descripciones[p == u"NC_" ? 1 : p == u"CN_" ? 2 : 3]));
        } else if (p == u"UC_") {
            l.Texto(areas, paso, reg.Unidad);
        } else if (p == u"ND_") {
            l.Entero(areas, paso, qint32(e.count));
        } else if (p == u"HI_") {
            l.Imagen(areas.front(), imagen, grafica(KindHistograma, c, QString()), n.name);
        } else if (p == u"VG_" || p == u"VS_") {
            const int tipo = p == u"VG_" ? KindXR : KindXS;
            // Set before the chart is drawn and not put back, so the program's current chart kind
            // changes with each such name.
            Parametros().ParamGrafica.IndiceGrafica = qint16(tipo);
            l.Imagen(areas.front(), imagen, grafica(tipo, c, QString()), n.name);
        } else if (auto x = ValorEstadistico(p, e, sup, nom, inf, d.ccpk)) {
            // Reached only when ValorEstadistico gives a value; without one the cells are not
            // touched.
            l.Numero(areas, paso, *x);
        }
    }
}

// Blanks around the name and the case of the extension do not matter: " a.XLSX " passes, "a.xls"
// does not.
bool NombreGuardarValido(const QString& nombre)
{
    return vb::Trim(nombre).endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive);
}

// An empty result means that no path could be made; the caller then saves nothing.
QString DestinoCertificadoLibro(bool guardarComo, const QString& nombre, const QString& titulo)
{
    if (!guardarComo) {
        const QString htm = PreparaRutaReporte(titulo);
        // Cuts the last four characters, so the path must end in a dot and three letters: R7.htm
        // becomes R7.xlsx.
        return htm.isEmpty() ? QString() : htm.left(htm.size() - 4) + QStringLiteral(".xlsx");
    }
    QString ruta = vb::Trim(nombre);
    // With one kind of separator, the search for a folder part below works for paths typed either
    // way.
    ruta.replace(u'\\', u'/');
    if (!ruta.contains(u'/')) {
        // A bare file name goes beside the certificate's reports.
        if (!CreaDir(CarpetaReporte(titulo)))
            return {};
        return CarpetaReporte(titulo) + ruta;
    }
    // "C:/a/b.xlsx" gives the folder "C:/a"; "/b.xlsx" gives an empty one, and there is then
    // nothing to create.
    const QString carpeta = ruta.left(ruta.lastIndexOf(u'/'));
    if (!carpeta.isEmpty() && !CreaDir(carpeta))
        return {};
    return ruta;
}

// Returns the path of the saved workbook, or an empty string whenever none was saved. By then the
// reason has been shown here or left to the step that failed.
QString CertiProcExcel(const QString& ventana, const QString& plantilla, const QString& filtro, int colActual,
                       bool guardarComo, const QString& nombreGuardar, const QString& titulo,
                       const std::function<void(const QString&)>& progreso,
                       const std::function<QImage(int, int, const QString&)>& grafica)
{
    const auto muestra = [&](const QString& t) {
        if (progreso)
            progreso(t);
    };
    const EstadoGlobal& g = Globales();
    EstadoSeleccion& s = Seleccion();
    // The recordset is closed before the connection it reads through.
    const auto cierraDatos = [&s] {
        if (s.RsAnalisis.isOpen())
            s.RsAnalisis.Close();
        s.ConAnalisis.Close();
    };
    // The filled workbook is written in the one format the layer writes;
    // another name would be a file its application refuses.
    if (guardarComo && !NombreGuardarValido(nombreGuardar)) {
        ui::MsgBox(LangText(30, 6) + QStringLiteral("\n\n") + vb::Trim(nombreGuardar), ui::Buttons::Ok,
                   ui::Icon::Exclamation);
        return {};
    }
    LlenadoLibro l(ventana + QStringLiteral("!CertiProcExcel."));
    vb::SetMousePointer(vb::pointer::Hourglass);
    try {
        // False means that there are no rows, which gets a plain message; a failure of the layers
        // arrives as an exception and is reported as an error.
        if (!PreparaDatosCertificado(filtro, colActual)) {
            vb::SetMousePointer(vb::pointer::Default);
            ui::MsgBox(LangText(27, 27), ui::Buttons::Ok, ui::Icon::Exclamation);
            return {};
        }
    } catch (const LayerError& e) {
        vb::SetMousePointer(vb::pointer::Default);
        cierraDatos();
        ReportError(ventana + QStringLiteral("!CertiProcExcel."), ToErrorInfo(e));
        return {};
    }
    // The data is already open at this point, so a template that does not open must still release
    // it.
    if (!l.Abre(g.RutaCCC + plantilla)) {
        cierraDatos();
        muestra(QString());
        return {};
    }
    DatosCertificadoLibro d;
    l.Paso(QStringLiteral("EstadisticasCertificado"),
           [&] { d = DatosCertificadoPrograma(s.RsAnalisis, Parametros().ParamGrafica.FechaHasta, plantilla); }, true);
    // Must follow the step above, which assigns the whole of d and would erase a function set
    // earlier.
    d.grafica = grafica;
    if (!l.termina)
        LlenaCertificadoLibro(l, d, progreso);
    // All values are in the cells by now, so the data can go before the slower saving. From here
    // d.rows points at a closed recordset.
    cierraDatos();
    if (l.termina) {
        muestra(QString());
        return {};
    }
    muestra(LangText(9, 6));
    // Protection comes after the filling and before the save, so that the saved file carries it.
    // It can end the run as well, hence the second test of termina.
    l.ProtegeHojas(LeeClaveProteccionLibros(g.RutaConf));
    QString destino;
    if (!l.termina) {
        muestra(QStringLiteral("Libro.SaveAs ") + vb::Trim(nombreGuardar));
        destino = DestinoCertificadoLibro(guardarComo, nombreGuardar, titulo);
        // A refused save clears the path, so the caller never gets the name of a file that was not
        // written.
        if (destino.isEmpty() || !l.Guarda(destino))
            destino.clear();
    }
    vb::SetMousePointer(vb::pointer::Default);
    // The names gathered in l.cortados are shown only when a workbook was saved; otherwise an
    // empty text clears the progress line.
    muestra(l.cortados.isEmpty() || destino.isEmpty() ? QString()
                                                      : LangText(20, 6) + u' ' + l.cortados.join(QStringLiteral(", ")));
    return destino;
}

} // namespace vt
