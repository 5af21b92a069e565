#include "reports/ReporteAmbito.h"

#include "core/Errores.h"
#include "core/Globales.h"
#include "core/TextoBitacora.h"
#include "core/stats/Estadistica.h"
#include "core/config/ParamGrafica.h"
#include "core/kinds/ConexionBD.h"
#include "core/kinds/EstructuraHoja.h"
#include "core/kinds/NombresHoja.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/selection/Filtros.h"
#include "core/selection/LecturaFilas.h"
#include "core/selection/Periodos.h"
#include "core/selection/SeleccionDatos.h"
#include "platform/LayerError.h"
#include "platform/db/Catalogo.h"
#include "platform/files/Files.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Strings.h"
#include "platform/vb/VbError.h"
#include "reports/ConsultaHojaAmbito.h"
#include "reports/ReporteHTML.h"

#include <QFileInfo>

namespace vt {

namespace {

bool EnLista(const QStringList& claves, const QString& clave)
{
    const QString c = vb::UCase(vb::Trim(clave));
    for (const QString& k : claves)
        if (vb::UCase(vb::Trim(k)) == c)
            return true;
    return false;
}

QStringList ClavesRelacion(const QString& sql, const QString& clave, const QStringList& ambito)
{
    QStringList out;
    db::Recordset r;
    r.Open(sql, Globales().ConConfig, db::CursorType::ForwardOnly, db::LockType::ReadOnly, {vb::Trim(clave)});
    for (; !r.Eof(); r.MoveNext()) {
        const QString k = vb::UCase(vb::Trim(r.value(0).toString()));
        if (EnLista(ambito, k) && !out.contains(k))
            out << k;
    }
    r.Close();
    return out;
}

// The ColumnaHoja list of the structure check for a format's characteristics.
QList<ColumnaHoja> ColumnasHojaDe(const ArregloCaracteristicas& car)
{
    QList<ColumnaHoja> out;
    for (qsizetype i = 1; i < car.size(); ++i) {
        ColumnaHoja c;
        c.nombre = vb::UCase(vb::Trim(car[i].ClaveCar));
        c.tipo = car[i].TipoAnalisis;
        c.ancho = car[i].AnchoColumna <= 9 ? 9 : car[i].AnchoColumna <= 14 ? 14 : 30;
        out << c;
    }
    return out;
}

} // namespace

ContextoReporte ContextoPrograma(const QString& ventana, const QString& caption, const QString& titulo,
                                 const QString& filtro, const FuenteReporte& fuente)
{
    const EstadoSeleccion& s = Seleccion();
    const ParamGraficaT& pg = Parametros().ParamGrafica;
    ContextoReporte c;
    c.ventana = ventana;
    c.caption = caption;
    c.titulo = titulo;
    c.idioma = std::clamp<int>(pg.NIdi, 1, 7);
    c.desde = pg.FechaDesde;
    c.hasta = pg.FechaHasta;
    c.filtro = filtro;
    c.formatos = s.SelFormatos.lista();
    c.maquinas = s.SelMaquinas.lista();
    c.productos = s.SelProductos.lista();
    for (size_t i = 1; i <= 3; ++i)
        c.niveles[i] = s.NivelesCriticos[i] != 0;
    c.columnasSel = pg.ColumnasSel;
    c.incluir = s.IncluirBitacora;
    c.fuente = fuente;
    return c;
}

QStringList ProductosDelFormato(const QString& formato, const QStringList& productos)
{
    return ClavesRelacion(QStringLiteral("Select FXPPRODU from FXP where FXPFORMA = ? order by FXPPRODU"), formato,
                          productos);
}

QStringList MaquinasDelProducto(const QString& producto, const QStringList& maquinas)
{
    return ClavesRelacion(QStringLiteral("Select PXMMAQUI from PXM where PXMPRODU = ? order by PXMMAQUI"), producto,
                          maquinas);
}

QString DescripcionAmbito(const QString& tabla, const QString& clave, int idioma)
{
    const QString campo = tabla + QStringLiteral("DESC") + vb::CStr(std::clamp(idioma, 1, 7));
    db::Recordset r;
    r.Open(QStringLiteral("Select ") + campo + QStringLiteral(" from ") + tabla + QStringLiteral(" where ") + tabla
               + QStringLiteral("CLAVE = ?"),
           Globales().ConConfig, db::CursorType::ForwardOnly, db::LockType::ReadOnly, {vb::Trim(clave)});
    const QString d = r.Eof() ? campo + u'?' : r.value(campo).toString();
    r.Close();
    return d;
}

QString MemoRecorrido::Descripcion(const QString& tabla, const QString& clave, int idioma)
{
    const QString k = tabla + u'\x1f' + vb::CStr(idioma) + u'\x1f' + vb::Trim(clave);
    const auto it = descripciones_.constFind(k);
    if (it != descripciones_.constEnd())
        return *it;
    return *descripciones_.insert(k, DescripcionAmbito(tabla, clave, idioma));
}

void MemoRecorrido::Producto(const QString& producto, const QStringList& maquinas,
                             const ArregloCaracteristicas& caracteristicas)
{
    producto_ = vb::Trim(producto);
    historia_.reset();
    puesta_.reset();
    // One sheet reads its own rows as well.
    if (maquinas.size() < 2)
        return;
    historia_ = LeeFilasHistoria(caracteristicas, maquinas, producto_);
    puesta_ = LeeFilasPuesta(caracteristicas, maquinas, producto_);
}

const FilasHistoria* MemoRecorrido::Historia(const QString& producto) const
{
    return historia_ && vb::Trim(producto) == producto_ ? &*historia_ : nullptr;
}

const FilasPuesta* MemoRecorrido::Puesta(const QString& producto) const
{
    return puesta_ && vb::Trim(producto) == producto_ ? &*puesta_ : nullptr;
}

HojaAmbito PreparaHoja(const QString& formato, const QString& maquina, const QString& producto,
                       const ArregloCaracteristicas& caracteristicas, int idioma, bool avisaHistoria,
                       MemoRecorrido* memo)
{
    HojaAmbito h;
    h.formato = vb::Trim(formato);
    h.maquina = vb::Trim(maquina);
    h.producto = vb::Trim(producto);
    const auto descripcion = [&](const QString& tabla, const QString& clave) {
        return memo ? memo->Descripcion(tabla, clave, idioma) : DescripcionAmbito(tabla, clave, idioma);
    };
    h.descMaquina = descripcion(QStringLiteral("MAQ"), h.maquina);
    h.descProducto = descripcion(QStringLiteral("PRO"), h.producto);
    h.caracteristicas = caracteristicas;
    LeeTablaSpecs(h.caracteristicas, h.hist, h.maquina, h.producto, avisaHistoria, memo ? memo->Historia(h.producto) : nullptr);
    CargaCaracteristicas(h.caracteristicas, h.hist, h.producto, h.maquina, memo ? memo->Puesta(h.producto) : nullptr);
    const NombresHoja n = NombresHojaDe(h.formato, h.maquina, h.producto);
    const EstadoGlobal& g = Globales();
    h.ruta = g.TipoBD == tipobd::Jet ? files::resolve(files::joinPath(g.CarpetaHojas, n.base)) : n.base;
    h.cadena = g.TipoBD == tipobd::Jet ? ConnStr(h.ruta) : n.cadena;
    h.tabla = n.datos;
    return h;
}

bool AbreHojaAmbito(HojaAmbito& h, db::Conexion& con)
{
    EstadoGlobal& g = Globales();
    if (!CodigoValidoHoja(h.formato) || !CodigoValidoHoja(h.maquina) || !CodigoValidoHoja(h.producto))
        return false;
    if (g.TipoBD == tipobd::Jet && !QFileInfo::exists(h.ruta))
        return false;
    const NombresHoja n = NombresHojaDe(h.formato, h.maquina, h.producto);
    g.BaseHoja = n.base;
    g.TablaDatos = n.datos;
    g.TablaLog = n.log;
    g.TablaAudit = n.audit;
    g.CadenaDatos = h.cadena;
    const QString ruta = g.TipoBD == tipobd::Jet ? h.ruta : g.ServidorBD + u'/' + n.base + u'/' + n.datos;
    con = db::Conexion();
    if (!VerifyStructOK(ruta, true, true, ColumnasHojaDe(h.caracteristicas), &con))
        return false;
    // A connection the check handed over stands on a sheet whose Datos it
    // found a table.
    if (con.isOpen())
        return true;
    if (!OpenDBOK(h.cadena, con, false))
        return false;
    if (TablaExisteSQL(con, h.tabla) == QLatin1String("NO")) {
        con.Close();
        return false;
    }
    return true;
}

QStringList ColumnasDeTabla(db::Conexion& con, const QString& tabla)
{
    QStringList out;
    db::Catalogo cat(con);
    for (const db::CatalogColumn& c : cat.Columns(TablaSQLReverse(tabla)))
        out << vb::UCase(c.name);
    return out;
}

void EscribeTablaFormato(const ContextoReporte& c, const QString& formato, const QString& descripcion,
                         EscritorHTML& salida)
{
    salida.Marcado(QStringLiteral("<p><br/></p>"));
    salida.Marcado(QStringLiteral("<table border=1 cellpadding=5>"));
    salida.Marcado(QStringLiteral("<tr>") + CeldaHTML(formato + u' ' + descripcion) + QStringLiteral("</tr>"));
    if (!vb::Trim(c.filtro).isEmpty())
        salida.Marcado(QStringLiteral("<tr>") + CeldaHTML(vb::Trim(c.filtro)) + QStringLiteral("</tr>"));
    salida.Marcado(QStringLiteral("</table>"));
}

void RecorreHojas(const ContextoReporte& c, const QString& formato, const ArregloCaracteristicas& caracteristicas,
                  const std::function<void(HojaAmbito&)>& hoja,
                  const std::function<void(const QString& producto)>& finProducto)
{
    MemoRecorrido memo;
    for (const QString& p : ProductosDelFormato(formato, c.productos)) {
        const QStringList maquinas = MaquinasDelProducto(p, c.maquinas);
        memo.Producto(p, maquinas, caracteristicas);
        for (const QString& m : maquinas) {
            if (c.progreso)
                c.progreso(LangText(23, 0) + QStringLiteral(".. ") + vb::Trim(formato) + u'\\' + m + u'\\' + p);
            HojaAmbito h = PreparaHoja(formato, m, p, caracteristicas, c.idioma, false, &memo);
            hoja(h);
            if (c.progreso)
                c.progreso(QString());
        }
        if (finProducto)
            finProducto(p);
    }
}

QList<int> CaracteristicasListadas(const ContextoReporte& c, const ArregloCaracteristicas& caracteristicas)
{
    QList<int> l;
    if (c.formatos.size() == 1) {
        const QString elegidas = CamposSeleccion(caracteristicas, c.columnasSel);
        for (int i = 1; i < int(caracteristicas.size()); ++i)
            if (elegidas.contains(u'_' + caracteristicas[i].ClaveCar + u'?'))
                l << i;
        return l;
    }
    // No level ticked (nothing chosen yet, as in an unattended run) lists
    // every characteristic, as the capability summary does, rather than
    // none.
    const bool algunNivel = c.niveles[1] || c.niveles[2] || c.niveles[3];
    for (int i = 1; i < int(caracteristicas.size()); ++i) {
        const int nivel = caracteristicas[i].Criticidad;
        if (!algunNivel || nivel < 1 || nivel > 3 || c.niveles[size_t(nivel)])
            l << i;
    }
    return l;
}

QString LadosDe(const RegCaracteristica& car) { return vb::UCase(vb::Trim(car.LadosLimite)); }
int TamanoSubgrupo(const RegCaracteristica& car) { return std::max<int>(1, car.TamSubgrupo); }

QList<int> CaracteristicasMedidas(const ContextoReporte& c, const ArregloCaracteristicas& caracteristicas)
{
    QList<int> l;
    for (int i : CaracteristicasListadas(c, caracteristicas)) {
        const QString t = vb::UCase(vb::Trim(caracteristicas[i].TipoAnalisis));
        if (t == QLatin1String("V") || t == QLatin1String("A"))
            l << i;
    }
    return l;
}

bool AbreFilasHoja(const ContextoReporte& c, HojaAmbito& h, const QList<int>& elegidas, db::Conexion& con,
                   db::Recordset& rs, QList<int>& leidas, db::CursorType cursor, const QString& reservadas)
{
    leidas.clear();
    if (!AbreHojaAmbito(h, con))
        return false;
    const ArregloCaracteristicas& car = h.caracteristicas;
    const QStringList columnas = ColumnasDeTabla(con, h.tabla);
    for (int i : elegidas)
        if (columnas.contains(vb::UCase(vb::Trim(car[i].ClaveCar))))
            leidas << i;
    ArregloCaracteristicas consulta = car;
    consulta[0].ColumnasSelect = reservadas;
    for (int i : leidas)
        consulta[0].ColumnasSelect += u',' + ColumnaSQL(car[i].ClaveCar);
    const ConsultaHojaT q = ConsultaHojaAmbito(consulta, h.tabla, c.desde, c.hasta, c.filtro, Globales().TipoBD);
    if (!q.ok()) {
        con.Close();
        throw LayerError(vb::err::InvalidCall, QStringLiteral("Filtro"), q.error);
    }
    rs.Open(q.sql, con, cursor, db::LockType::ReadOnly, q.params);
    if (rs.Eof()) {
        rs.Close();
        con.Close();
        return false;
    }
    return true;
}

GuardaNombresHoja::GuardaNombresHoja()
{
    const EstadoGlobal& g = Globales();
    base_ = g.BaseHoja, cadena_ = g.CadenaDatos, datos_ = g.TablaDatos, log_ = g.TablaLog, audit_ = g.TablaAudit;
}

GuardaNombresHoja::~GuardaNombresHoja()
{
    EstadoGlobal& g = Globales();
    g.BaseHoja = base_, g.CadenaDatos = cadena_, g.TablaDatos = datos_, g.TablaLog = log_, g.TablaAudit = audit_;
}

bool RecorreValoresMedidos(const ContextoReporte& c, HojaAmbito& h, QList<int>& leidas,
                           const std::function<void(qsizetype k, double x, double fecha)>& valor)
{
    db::Conexion con;
    db::Recordset rs;
    // One pass forward: the rows need not be held all at once. Of the
    // reserved columns only the date and the log are read: every other
    // cell would still be fetched and converted for each of a million rows.
    if (!AbreFilasHoja(c, h, CaracteristicasMedidas(c, h.caracteristicas), con, rs, leidas,
                       db::CursorType::ForwardOnly, QStringLiteral("Fecha,Bitacora")))
        return false;
    const ArregloCaracteristicas& car = h.caracteristicas;
    constexpr int kPrimera = 2;
    QList<QString> nombres;
    for (int i : leidas)
        nombres << vb::Trim(car[i].ClaveCar);
    for (; !rs.Eof(); rs.MoveNext()) {
        double fecha = 0;
        rs.dateSerial(0, &fecha);
        const QString* texto = rs.text(1);
        for (qsizetype k = 0; k < leidas.size(); ++k) {
            const int campo = int(kPrimera + k);
            double x = 0;
            if (!rs.number(campo, &x)) {
                const QVariant v = rs.value(campo);
                if (v.isNull())
                    continue;
                x = TextoANumero(v.toString());
            }
            if (texto && !texto->isEmpty() && ValorReanalizado(*texto, nombres[k]))
                continue;
            valor(k, x, fecha);
        }
    }
    rs.Close();
    con.Close();
    return true;
}

bool ValoresMedidos(const ContextoReporte& c, HojaAmbito& h, QList<int>& leidas,
                    std::vector<std::vector<ValorFechado>>& valores)
{
    valores.clear();
    const bool leidos = RecorreValoresMedidos(c, h, leidas, [&](qsizetype k, double x, double fecha) {
        // `leidas` is known once the sheet is open, before the first value.
        if (valores.empty())
            valores.resize(size_t(leidas.size()));
        valores[size_t(k)].push_back({x, fecha});
    });
    if (leidos)
        valores.resize(size_t(leidas.size()));
    return leidos;
}

ResultadoReporte EscribeReporteAmbito(const ContextoReporte& c, const QString& procedimiento, bool parrafoVacio,
                                      const DetalleReporte& detalle, const QString& lineaCabeza)
{
    ResultadoReporte r;
    EstadoGlobal& g = Globales();
    const QString donde = c.ventana + QStringLiteral(". ") + procedimiento + u'.';
    const GuardaNombresHoja guarda;
    EscritorHTML salida;
    try {
        // A filter is checked against every format before anything is
        // written: a refused one writes no report.
        if (!vb::Trim(c.filtro).isEmpty()) {
            for (const QString& clave : c.formatos) {
                ArregloCaracteristicas car;
                LeeColumnasFormato(vb::Trim(clave), car);
                if (car.size() <= 1)
                    continue;
                const FiltroSQL f = AnalizaFiltro(vb::Trim(c.filtro), ColumnasFiltro(car), g.TipoBD);
                if (!f.valido) {
                    r.error = f.error;
                    ui::MsgBox(f.error, ui::Buttons::Ok, ui::Icon::Exclamation, c.ventana);
                    return r;
                }
            }
        }
        r.ruta = PreparaRutaReporte(c.caption);
        if (r.ruta.isEmpty())
            return r;  // CreaDir said why
        if (!salida.Abre(r.ruta)) {
            r.error = salida.error();
            ReportError(donde, ErrorInfo{vb::err::PathFileAccess, procedimiento, r.error}, QString(),
                        ui::Icon::Critical);
            return r;
        }
        salida.InicioDocumento(c.fuente);
        CabezaAmbito cab;
        cab.titulo = c.titulo;
        cab.idioma = c.idioma;
        cab.inicio = vb::FromDate(c.desde);
        cab.fin = vb::FromDate(c.hasta);
        cab.parrafoVacio = parrafoVacio;
        cab.formatos = int(c.formatos.size());
        cab.critica = c.niveles[3];
        cab.mayor = c.niveles[2];
        cab.menor = c.niveles[1];
        CabezaReporteAmbito(salida, cab);
        if (!lineaCabeza.isEmpty())
            salida.Marcado(lineaCabeza);
        for (const QString& clave : c.formatos) {
            const QString f = vb::Trim(clave);
            db::Recordset rs;
            rs.Open(QStringLiteral("Select * from FRM where FRMCLAVE = ?"), g.ConConfig, db::CursorType::ForwardOnly,
                    db::LockType::ReadOnly, {f});
            if (rs.Eof()) {
                rs.Close();
                continue;
            }
            const QString formato = rs.value(QStringLiteral("FRMCLAVE")).toString();
            const QString descripcion =
                rs.value(QStringLiteral("FRMDESC") + vb::CStr(std::clamp(c.idioma, 1, 7))).toString();
            rs.Close();
            ArregloCaracteristicas caracteristicas;
            LeeColumnasFormato(f, caracteristicas);
            if (caracteristicas.size() > 1) {
                detalle(c, formato, descripcion, caracteristicas, salida);
                r.algunFormato = true;
            } else {
                ui::MsgBox(LangText(41, 0) + u' ' + clave + u'\n' + LangText(36, 0), ui::Buttons::Ok,
                           ui::Icon::Exclamation);
            }
        }
        salida.Marcado(QStringLiteral("<p></p>"));
        salida.Marcado(QStringLiteral("</body></html>"));
        if (!salida.Cierra()) {
            r.error = salida.error();
            ReportError(donde, ErrorInfo{vb::err::PathFileAccess, procedimiento, r.error}, QString(),
                        ui::Icon::Critical);
            return r;
        }
    } catch (const LayerError& e) {
        salida.Descarta();
        const ErrorInfo info = ToErrorInfo(e);
        r.error = info.description;
        ReportError(donde, info, QString(), ui::Icon::Critical);
        return r;
    }
    r.escrito = true;
    return r;
}

std::optional<double> InicioPeriodoAuto(double ahora, const QString& letra)
{
    const QString t = InicioPeriodo(ahora, vb::Trim(letra));
    if (t.isEmpty())
        return std::nullopt;
    return TextoAFecha(t);
}

} // namespace vt
