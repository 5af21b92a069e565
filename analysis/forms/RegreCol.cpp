#include "analysis/forms/RegreCol.h"

#include "charts/Cuadritos.h"
#include "charts/Dibujo.h"
#include "charts/Encabezado.h"
#include "analysis/Pareto.h"
#include "charts/forms/Colectivos.h"
#include "charts/forms/EditHead.h"
#include "analysis/forms/Regre.h"
#include "dialogs/RegistroVentanas.h"
#include "core/config/Colores.h"
#include "core/kinds/ConexionBD.h"
#include "core/Errores.h"
#include "core/formats/Especificaciones.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "core/config/ParamImpresion.h"
#include "core/config/RutaConf.h"
#include "core/security/Seguridad.h"
#include "core/selection/SeleccionDatos.h"
#include "platform/LayerError.h"
#include "platform/db/Conexion.h"
#include "platform/db/Recordset.h"
#include "platform/draw/Target.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "charts/forms/CursorEspera.h"
#include "platform/vb/Screen.h"
#include "platform/vb/Strings.h"

#include <algorithm>
#include <cmath>

namespace vt {

namespace {

constexpr int SeccionRegresion = 33;

// Label steps of a panel's axes by the grid's rows.
int PasosPorFilas(int filas)
{
    return filas <= 2 ? 6 : filas == 3 ? 5 : filas == 4 ? 4 : filas == 5 ? 3 : 2;
}

} // namespace

RectPanel PanelRegresion(int f, int l, Grilla g, int arriba)
{
    RectPanel r;
    if (f < 1 || l < 1 || g.columnas < 1 || g.filas < 1)
        return r;
    const int C = g.columnas;
    const double W = 640.0 / C, H = (480.0 - arriba) / g.filas;
    r.x1 = int(RedondeaPar(37 + ((f - 1) % C) * W));
    r.x2 = int(RedondeaPar(37 + ((l - 1) % C) * W + (W - 47) - 3));
    r.y1 = int(RedondeaPar(arriba + 17 + ((f - 1) / C) * H));
    r.y2 = int(RedondeaPar(arriba + 17 + ((l - 1) / C) * H + (H - 48) - 16));
    r.valido = true;
    return r;
}

RegreCol::RegreCol(QWidget* parent) : ChartWindow(QStringLiteral("RegreCol"), parent)
{
    const ParamGraficaT& p = Parametros().ParamGrafica;
    RetrasoX = std::max<int>(0, p.RetrasoX);
    OrdenRegre = std::clamp<int>(p.OrdenRegre, 1, 2);
    TipGra = QStringLiteral("RCOL");
    Tag = vb::CStr(qint32(CodigoRegreCol));
}

void RegistraRegreCol()
{
    RegistraVentana<RegreCol>(CodigoRegreCol);
}

QList<int> RegreCol::Caracteristicas() const
{
    QList<int> out;
    const ArregloCaracteristicas& car = Contexto.CaracVentana;
    for (qsizetype i = 1; i < car.size(); ++i)
        if (EsNumerica(car[i]) && CaracteristicaElegida(Contexto.SeleccionVentana, car[i].ClaveCar))
            out << int(i);
    return out;
}

bool RegreCol::Opciones()
{
    DialRegr d(this);
    d.TipGra = TipGra;
    d.CaracLista = ListaCaracteristicasOpciones(Contexto.CaracVentana).join(QString());
    d.Retraso = RetrasoX;
    d.Orden = OrdenRegre;
    if (d.exec() != QDialog::Accepted)
        return false;
    RetrasoX = d.Retraso;
    OrdenRegre = d.Orden;
    return true;
}

bool RegreCol::lee()
{
    EstadoSeleccion& s = Seleccion();
    const ArregloCaracteristicas& car = Contexto.CaracVentana;
    // The panels' pairs may read the columns in place: they go first.
    paneles_.clear();
    columnas_.assign(size_t(car.size()), CeldasRegresion());
    hayFilas_ = false;
    if (s.ClonHojaDatos.isOpen())
        UbicaRenglones(s.ClonHojaDatos, ColAbs, s.RenglonIni, s.RenglonFin);
    const QString columnas = car.isEmpty() ? QStringLiteral("*") : car[0].ColumnasSelect;
    db::Recordset rs;
    if (!IniDataProcOK(Contexto.CadenaVentana, Contexto.TablaVentana, Filtro, rs, columnas, QStringLiteral("*"), 0, 0))
        return false;
    QList<int> leer = Caracteristicas();
    if (!leer.contains(int(ColAbs)))
        leer << int(ColAbs);
    fechas_ = {};
    for (; !rs.Eof(); rs.MoveNext()) {
        for (int i : leer)
            columnas_[size_t(i)].push_back(CeldaRegresion(rs.value(car[i].ClaveCar)));
        const double f = vb::ToDate(rs.value(QStringLiteral("FECHA")).toDateTime());
        if (fechas_.first == 0)
            fechas_.first = f;
        fechas_.second = f;
    }
    rs.Close();
    hayFilas_ = true;
    return true;
}

void RegreCol::ajusta()
{
    const ParamGraficaT& pg = Parametros().ParamGrafica;
    const bool grande = pg.CBig != 0;
    const QList<int> lista = Caracteristicas();
    grilla_ = CalcDivis(int(lista.size()), grilla_, grande);
    paneles_.clear();
    const int maximo = grande ? MaxPanelesGrande : MaxPanelesCaracteristicas;
    const std::vector<int> xs(lista.begin(), lista.begin() + std::min<qsizetype>(lista.size(), maximo));
    std::vector<AjusteColumna> ajustes = AjustaColumnas(columnas_, ColAbs, xs, RetrasoX, OrdenRegre);
    for (int p = 1; p <= int(ajustes.size()); ++p) {
        const int f = grande ? PrimeraCeldaPanel(p, grilla_.filas, grilla_.columnas) : p;
        const int l = grande ? UltimaCeldaPanel(p, grilla_.filas, grilla_.columnas) : p;
        AjusteColumna& a = ajustes[size_t(p - 1)];
        Panel panel;
        panel.caracteristica = a.columna;
        panel.rect = PanelRegresion(f, l, grilla_, arriba_);
        panel.pares = std::move(a.pares);
        panel.ajuste = a.ajuste;
        paneles_.push_back(std::move(panel));
    }
}

void RegreCol::ColProc(bool leer)
{
    EstadoGlobal& g = Globales();
    ParamGraficaT& pg = Parametros().ParamGrafica;
    draw::Target& t = Destino();
    const ArregloCaracteristicas& car = Contexto.CaracVentana;
    try {
        if (ColAbs < 1 || ColAbs >= car.size())
            return;
        const RegCaracteristica& y = car[ColAbs];
        if (!EjeNumerico(t, QStringLiteral("Y: "), y))
            return;
        const PunteroEspera puntero;
        if (leer || !hayFilas_) {
            if (!lee())
                return;
        }
        const bool imprimiendo = Graficas().Imprimiendo;
        const bool monitor = g.DerechosUsuario.tiene(Derecho::Monitor) && !imprimiendo;
        arriba_ = monitor ? 2 : 77;
        ajusta();
        DibujaCaja(0, 0, 640, 480, ColorGrafica(0), false);
        if (monitor) {
            setWindowTitle(g.TablaIdioma.text(g.IdiomaActual, 0, SeccionRegresion) + QStringLiteral(" (") +
                           y.ClaveCar + QStringLiteral(" = Y)"));
        } else {
            DibujaEncabezadoVentana(*this, g.TablaIdioma.text(pg.NIdi, 0, SeccionRegresion), y, ColAbs,
                                    Seleccion().RenglonIni, Seleccion().RenglonFin, fechas_.first, fechas_.second);
        }
        // The grid lines, then the first panel's block cleared of them.
        const int C = grilla_.columnas, R = grilla_.filas;
        const qint32 rejilla = ColorGrafica(19);
        for (int j = 1; j < C; ++j)
            t.Line(j * 640.0 / C, arriba_, j * 640.0 / C, 478, rejilla);
        for (int j = 1; j < R; ++j)
            t.Line(0, arriba_ + j * (480.0 - arriba_) / R, 639, arriba_ + j * (480.0 - arriba_) / R, rejilla);
        if (!paneles_.empty()) {
            const RectPanel b = BloquePrimerPanel(1, grilla_, arriba_, pg.CBig != 0);
            if (b.valido)
                DibujaCaja(b.x1, b.y1, b.x2, b.y2, ColorGrafica(0), false);
        }
        for (Panel& p : paneles_)
            dibujaPanel(p, R);
    } catch (const LayerError& e) {
        ReportError(Datos().nombre + QStringLiteral(". HistProc."), ToErrorInfo(e), QStringLiteral("\n"),
                    ui::Icon::Critical);
    }
}

void RegreCol::dibujaPanel(Panel& p, int filas)
{
    draw::Target& t = Destino();
    const ArregloCaracteristicas& car = Contexto.CaracVentana;
    const RegCaracteristica& x = car[p.caracteristica];
    const RegCaracteristica& y = car[ColAbs];
    const RectPanel& r = p.rect;
    t.ForeColor = ColorGrafica(15);
    if (qint64(p.pares.size()) < OrdenRegre + 1) {
        ImprimeIzq(r.x1, r.y1, QStringLiteral("RegreProc. Al least ") + vb::CStr(qint32(OrdenRegre + 1)) +
                                   QLatin1Char(' ') + x.ClaveCar + QLatin1Char(',') + y.ClaveCar +
                                   QStringLiteral(" data pairs are needed."));
        return;
    }
    if (p.ajuste.determinanteCero) {
        const double h = t.TextHeight();
        ImprimeIzq(r.x1, r.y1, x.ClaveCar + QLatin1Char(',') + y.ClaveCar);
        ImprimeIzq(r.x1, int(r.y1 + h), QStringLiteral("Stat.PolyRegres2"));
        ImprimeIzq(r.x1, int(r.y1 + 2 * h), QStringLiteral("Atención: El Determinante es igual a cero"));
        return;
    }
    PlotRegresion plot;
    plot.x1 = r.x1;
    plot.y1 = r.y1;
    plot.x2 = r.x2;
    plot.y2 = r.y2;
    plot.decimalesX = x.Decimales;
    plot.decimalesY = y.Decimales;
    plot.pasos = PasosPorFilas(filas);
    plot.radio = 1.5;
    AjusteRegresion a = p.ajuste;
    DibujaPlotRegresion(a, p.pares, plot);
    const int idioma = std::clamp<int>(Parametros().ParamGrafica.NIdi, 1, 7);
    QString titulo = vb::Trim(x.Descripciones[size_t(idioma)]);
    if (RetrasoX != 0)
        titulo += QStringLiteral(" @ t-") + vb::CStr(qint32(RetrasoX));
    t.ForeColor = ColorGrafica(15);
    ImprimeIzq(r.x1 - 34, r.y2 + 31, titulo);
    t.ForeColor = ColorGrafica(10);
    ImprimeDer(r.x2 + 8, r.y2 + 31, QStringLiteral("R² = ") + vb::Format(a.r2(), QStringLiteral("#0.000")));
}

void RegreCol::ClicPunto(Qt::MouseButton button, double x, double y)
{
    if (button != Qt::RightButton)
        return;
    EstadoGlobal& g = Globales();
    ParamGraficaT& pg = Parametros().ParamGrafica;
    const bool monitor = g.DerechosUsuario.tiene(Derecho::Monitor);
    const int franja = monitor ? 0 : 77;
    if (y < franja || grilla_.columnas < 1 || grilla_.filas < 1)
        return;
    const int fila = int((y - franja) / (480.0 - franja) * grilla_.filas);
    int panel = fila * grilla_.columnas + 1 + int(x / 640.0 * grilla_.columnas);
    if (pg.CBig != 0)
        panel = PanelDeCelda(panel, grilla_.filas, grilla_.columnas);
    const QList<int> lista = Caracteristicas();
    if (panel < 1 || panel > lista.size())
        return;
    const int i = lista[panel - 1];
    const QString subformato = g.TipoFormato == QLatin1String("U") && i > 1
                                   ? SubformatoUnion(Contexto.CaracVentana[i].ClaveCar)
                                   : QString();
    if (!subformato.isEmpty()) {
        pg.IndiceGrafica = CodigoRegreCol;
        auto* v = static_cast<RegreCol*>(CreaVentana(CodigoRegreCol));
        v->ColAbs = 1;
        v->TipGra = QStringLiteral("RCOL");
        v->Formato = subformato;
        v->show();
        return;
    }
    pg.IndiceGrafica = CodigoRegre;
    pg.ColX = qint16(i);
    auto* v = static_cast<Regre*>(CreaVentana(CodigoRegre));
    v->ColAbs = ColAbs;
    v->Formato = Formato;
    v->Filtro = Filtro;
    v->show();
}

} // namespace vt
