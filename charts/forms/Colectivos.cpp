/*
 * Gives grid chart windows their common steps, whether the cells stand for characteristics or for
 * the strata of one column. A drawing pass first calls ColumnaColectiva, which accepts or refuses
 * the window and sets SufijoTitulo; EncabezadoColectivo then relies on both that check and that
 * text. Cells come from the selected characteristics or from the strata query, and column values
 * are read from an open recordset. A right click goes to Desglose, and the Abre helpers create the
 * detail window, hand it this window's context and show it. Global parameters, the selection and
 * the configuration connection are shared state throughout.
 */
#include "charts/forms/Colectivos.h"

#include "charts/Dibujo.h"
#include "dialogs/RegistroVentanas.h"
#include "core/kinds/ConexionBD.h"
#include "core/Errores.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/stats/Estadistica.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "core/selection/Periodos.h"
#include "core/selection/SeleccionDatos.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Strings.h"

namespace vt {

namespace {

QString Texto(int idioma, int item, int seccion)
{
    return Globales().TablaIdioma.text(idioma, item, seccion);
}

} // namespace

QList<int> CaracteristicasColectivas(const ArregloCaracteristicas& c, const QString& seleccion, const QString& tipos)
{
    QList<int> out;
    // Index 0 is skipped: columns are numbered from 1, and the indexes returned refer to the same
    // array.
    for (qsizetype i = 1; i < c.size(); ++i) {
        const QString k = vb::UCase(vb::Trim(c[i].TipoAnalisis));
        // The length test comes first because contains() accepts an empty string and would also
        // match "VA" as a whole inside "VA". The "_" and "?" marks keep a name from matching a
        // longer one: "Largo" is not found in "_Largo2?".
        if (k.size() == 1 && tipos.contains(k)
            && seleccion.contains(QLatin1Char('_') + c[i].ClaveCar + QLatin1Char('?')))
            out << int(i);
    }
    return out;
}

VentanaColectiva::VentanaColectiva(const QString& nombre, const QString& tipGraEstratos, QWidget* parent)
    : ChartWindow(nombre, parent), tipGraEstratos_(tipGraEstratos)
{
}

bool VentanaColectiva::estratos() const
{
    // Only TipGra is trimmed and upper-cased here, so the constructor must receive the strata code
    // already in capitals and without spaces.
    return vb::UCase(vb::Trim(TipGra)) == tipGraEstratos_;
}

bool VentanaColectiva::grande() const
{
    return !estratos() && Parametros().ParamGrafica.CBig != 0;
}

bool VentanaColectiva::ColumnaColectiva(const QString& tipos, int item, int seccion)
{
    const bool est = estratos();
    if (est) {
        // This also guards the indexing below; ColAbs 0 means no single column is chosen.
        if (ColAbs < 1 || ColAbs >= Contexto.CaracVentana.size())
            return false;
        const RegCaracteristica& c = Contexto.CaracVentana[ColAbs];
        const QString k = vb::UCase(vb::Trim(c.TipoAnalisis));
        if (k.size() != 1 || !tipos.contains(k)) {
            Destino().Print(c.ClaveCar + QStringLiteral(": ") + Texto(Globales().IdiomaActual, item, seccion));
            return false;
        }
    } else if (vb::UCase(vb::Trim(TipGra)) != Datos().tipGraPrincipal) {
        return false;
    }
    // The caption uses the chart language NIdi, while the refusal message above uses the program
    // language, so the two can differ in one window.
    SufijoTitulo = Texto(Parametros().ParamGrafica.NIdi, est ? Datos().itemAlterno : Datos().item, Datos().seccion);
    return true;
}

QString VentanaColectiva::ExpresionEstratos()
{
    ClaseEstrato(Parametros().ParamGrafica.CStrat, Contexto.CaracVentana);
    const QString e = ExprEstrato();
    return ColAbs < 1 || ColAbs >= Contexto.CaracVentana.size() ? QString() : e;
}

void VentanaColectiva::EncabezadoColectivo(const ArregloCaracteristicas& columnas, qint32 primera, qint32 ultima,
                                           double inicio, double fin)
{
    // The page is painted before the monitor test, so both layouts start from the same background.
    DibujaCaja(0, 0, 640, 480, ColorGrafica(0), false);
    const bool est = estratos();
    if (Monitor()) {
        if (est)
            setWindowTitle(Texto(Globales().IdiomaActual, Datos().itemAlterno, Datos().seccion) + QStringLiteral(" (")
                           + Contexto.CaracVentana[ColAbs].ClaveCar + QLatin1Char(')'));
        return;
    }
    const int idx = est ? ColAbs : 0;
    // An index beyond `columnas` leaves the page without a heading instead of reading outside the
    // array.
    if (idx < columnas.size())
        DibujaEncabezadoVentana(*this, SufijoTitulo, columnas[idx], idx, primera, ultima, inicio, fin);
}

bool VentanaColectiva::Monitor()
{
    return !Graficas().Imprimiendo && Globales().DerechosUsuario.tiene(Derecho::Monitor);
}

int VentanaColectiva::Franja()
{
    // Unlike Monitor, this does not look at Imprimiendo, so the offset depends on the user's right
    // alone.
    return Globales().DerechosUsuario.tiene(Derecho::Monitor) ? 0 : 77;
}

void VentanaColectiva::ClicPunto(Qt::MouseButton boton, double x, double y)
{
    if (boton == Qt::RightButton)
        Desglose(x, y);
}

namespace {

ChartWindow* AbreTipo(int tipo)
{
    // IndiceGrafica is set before the window is created and keeps the new kind even when creation
    // yields no ChartWindow and nullptr is returned.
    Parametros().ParamGrafica.IndiceGrafica = qint16(tipo);
    return dynamic_cast<ChartWindow*>(CreaVentana(tipo));
}

} // namespace

ChartWindow* VentanaColectiva::AbreEstrato(int tipo, const FiltroPanelT& estrato)
{
    ChartWindow* w = AbreTipo(tipo);
    if (!w)
        return nullptr;
    // Column, format, filter and stratum are all handed over before Muestra, so the window has its
    // context by the time it is shown.
    w->ColAbs = ColAbs;
    w->Formato = Formato;
    w->Filtro = estrato.filtro;
    w->Estrato = estrato;
    w->Muestra();
    return w;
}

ChartWindow* VentanaColectiva::AbreCaracteristica(int tipo, int idx, const QString& columna, int tipoColectivo)
{
    // Column 1 is excluded because SubformatoUnion searches by first column and could find the
    // very format this sheet already shows.
    if (vb::UCase(vb::Trim(Globales().TipoFormato)) == QLatin1String("U") && idx != 1) {
        // A column of a union format that opens another union format shows that format's cells.
        const QString formato = SubformatoUnion(columna);
        if (!formato.isEmpty()) {
            ChartWindow* w = AbreTipo(tipoColectivo);
            if (!w)
                return nullptr;
            // The whole sub-format is opened, not one column, hence ColAbs 0 and the main TipGra;
            // the current Filtro is not passed on here, as it is below.
            w->ColAbs = 0;
            w->TipGra = Datos().tipGraPrincipal;
            w->Formato = formato;
            w->Muestra();
            return w;
        }
    }
    ChartWindow* w = AbreTipo(tipo);
    if (!w)
        return nullptr;
    w->ColAbs = qint16(idx);
    w->Formato = Formato;
    w->Filtro = Filtro;
    w->Muestra();
    return w;
}

ChartWindow* VentanaColectiva::AbreCeldaCaracteristica(int celda, const QList<int>& cars,
                                                       const ArregloCaracteristicas& columnas, int tipo,
                                                       int tipoColectivo)
{
    if (celda < 1 || celda > cars.size())
        return nullptr;
    // Cells count from 1 and the list from 0: with cars {2, 5, 7}, cell 3 reads cars[2] and opens
    // column 7. The indexes in `cars` must therefore be valid in `columnas`.
    const int idx = cars[celda - 1];
    return AbreCaracteristica(tipo, idx, columnas[idx].ClaveCar, tipoColectivo);
}

void VentanaColectiva::ReportaErrorProc(const QString& procedimiento, const LayerError& e) const
{
    ReportError(Datos().nombre + QStringLiteral(". ") + procedimiento + QLatin1Char('.'), ToErrorInfo(e),
                QStringLiteral("\n"), ui::Icon::Critical);
}

void ReportaErrorPanel(const QString& rutina, const RectPanel& r, int caracteristica, int cuenta,
                       const QString& texto, const LayerError& e)
{
    const QString donde = rutina + QLatin1Char('(') + vb::CStr(r.x1) + QStringLiteral(", ") + vb::CStr(r.y1)
                          + QStringLiteral(", ") + vb::CStr(r.x2) + QStringLiteral(", ") + vb::CStr(r.y2)
                          + QStringLiteral(", ") + vb::CStr(caracteristica) + QStringLiteral(", ")
                          + vb::CStr(cuenta) + QStringLiteral(", ") + texto + QStringLiteral(").");
    ReportError(donde, ToErrorInfo(e), QString(), ui::Icon::Exclamation);
}

QList<EstratoVentana> LeeEstratosVentana(ContextoVentana& c, int colAbs, const QString& filtro,
                                         const QString& columnaExtremos, int& sentencias)
{
    QList<EstratoVentana> out;
    const ParamGraficaT& pg = Parametros().ParamGrafica;
    // An open connection is reused only if it points at this window's database. A failed opening
    // returns an empty list, which the caller cannot tell from a query without strata.
    if (!c.ConVentana.isOpen() || c.ConVentana.ConnectionString() != c.CadenaVentana)
        if (!OpenDBOK(c.CadenaVentana, c.ConVentana, true))
            return out;
    qint32 ini = 0, fin = 0;
    if (Seleccion().ClonHojaDatos.isOpen())
        UbicaRenglones(Seleccion().ClonHojaDatos, colAbs, ini, fin);
    // The row range found through the data sheet has priority; the dates are used only when either
    // end is not positive, as when the sheet is closed.
    if (ini <= 0 || fin <= 0) {
        db::Recordset r;
        r.Open(QStringLiteral("Select Min(N) as INI, Max(N) as FIN from ") + c.TablaVentana
                   + QStringLiteral(" where (Fecha >= ?) and (Fecha <= ?)"),
               c.ConVentana, db::CursorType::ForwardOnly, db::LockType::ReadOnly,
               {vb::FromDate(pg.FechaDesde), vb::FromDate(pg.FechaHasta)});
        ++sentencias;
        if (!r.Eof()) {
            // Min and Max over no rows still return one row, with nulls, which toInt turns into 0;
            // the range then stays 0 to 0.
            ini = r.value(QStringLiteral("INI")).toInt();
            fin = r.value(QStringLiteral("FIN")).toInt();
        }
        r.Close();
    }
    const ConsultaEstratosT q = ConsultaEstratos(c.TablaVentana, ini, fin, filtro, columnaExtremos);
    if (!q.error.isEmpty()) {
        ui::MsgBox(q.error, ui::Buttons::Ok, ui::Icon::Exclamation);
        return out;
    }
    if (q.sql.isEmpty())
        return out;
    db::Recordset r;
    r.Open(q.sql, c.ConVentana, db::CursorType::ForwardOnly, db::LockType::ReadOnly, q.params);
    ++sentencias;
    for (; !r.Eof(); r.MoveNext()) {
        EstratoVentana e;
        e.valor = QVariant(r.value(QStringLiteral("ESTRATO")).toString());
        e.cuenta = r.value(QStringLiteral("CUENTA")).toLongLong();
        if (!columnaExtremos.isEmpty()) {
            e.maxi = r.value(QStringLiteral("MAXI"));
            e.mini = r.value(QStringLiteral("MINI"));
        }
        out << e;
    }
    r.Close();
    return out;
}

std::vector<double> ValoresColumna(db::Recordset& rs, const QString& campo, int posicion)
{
    std::vector<double> v;
    if (!rs.isOpen())
        return v;
    int i = posicion;
    // A position of 0 or more skips this search. Otherwise the loop stops at the first name that
    // matches without regard to case, since `i` is then no longer negative.
    for (int k = 0; i < 0 && k < rs.FieldCount(); ++k)
        if (rs.field(k).Name().compare(vb::Trim(campo), Qt::CaseInsensitive) == 0)
            i = k;
    if (i < 0)
        return v;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        double x = 0;
        // Values that number() cannot deliver are fetched again as variants, and nulls are left
        // out instead of counting as zero: rows 2.5, null, 3 give two values. The result can thus
        // be shorter than the row count, and its positions need not match row numbers.
        if (rs.number(i, &x)) {
            v.push_back(x);
            continue;
        }
        const QVariant q = rs.value(i);
        if (!q.isNull())
            v.push_back(NuloACero(q));
    }
    return v;
}

QString SubformatoUnion(const QString& columna)
{
    EstadoGlobal& g = Globales();
    // With the catalog closed the answer is empty, so AbreCaracteristica goes on to open the
    // ordinary chart.
    if (!g.ConConfig.isOpen())
        return QString();
    db::Recordset r;
    r.Open(QStringLiteral("Select CXF.*, FRMTIPO from CXF inner join FRM on CXF.CXFFORMA = FRM.FRMCLAVE"
                          " where FRMTIPO='U' and CXFPOSIC=1 and CXFCARAC=?"),
           g.ConConfig, db::CursorType::ForwardOnly, db::LockType::ReadOnly, {columna});
    // Only the first matching row is read, and a blank CXFFORMA counts as no format once trimmed.
    const QString f = r.Eof() ? QString() : vb::Trim(r.value(QStringLiteral("CXFFORMA")).toString());
    r.Close();
    return f;
}

} // namespace vt
