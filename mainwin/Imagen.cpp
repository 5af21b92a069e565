#include "mainwin/Imagen.h"

#include "charts/Dibujo.h"
#include "dialogs/RegistroVentanas.h"
#include "core/config/Colores.h"
#include "core/Errores.h"
#include "core/formulas/Formulas.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "core/config/ParamImpresion.h"
#include "core/security/Seguridad.h"
#include "core/selection/SeleccionDatos.h"
#include "mainwin/VisualCalculo.h"
#include "platform/LayerError.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "platform/vb/Screen.h"
#include "platform/vb/Strings.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

#include <algorithm>

namespace vt {

namespace {

constexpr int kSeccion = 70;
// Pixels of bars and text under a label: 80 / 40 gives modules of 2.
constexpr int kAltoBarras = 80;

bool Medida(const QString& tipo)
{
    return tipo == u"V" || tipo == u"A";
}

QString TipoDe(const RegCaracteristica& c)
{
    return vb::Trim(c.TipoAnalisis);
}

} // namespace

Imagen::Imagen(QWidget* parent) : VentanaImagen(QStringLiteral("Imagen"), parent)
{
    bCode = new QToolButton(this);
    bCode->setObjectName(QStringLiteral("bCode"));
    bCode->setText(QStringLiteral("\u2016\u2502"));
    bCode->setFocusPolicy(Qt::StrongFocus);
    bCode->setGeometry(BClip->x(), BClip->y() + BClip->height(), BClip->width(), BClip->height());
    connect(bCode, &QToolButton::clicked, this, &Imagen::bCode_Click);
    // The swatch and its read-out stand below the extra button.
    shpRGB->move(shpRGB->x(), shpRGB->y() + bCode->height());
    lblRGB->move(lblRGB->x(), lblRGB->y() + bCode->height());
    auto* plantilla = new QLabel(QStringLiteral("lblMapa(0)"), G1);
    plantilla->setObjectName(QStringLiteral("lblMapa0"));
    plantilla->hide();
    lblMapa << plantilla;
    picMapa << nullptr;
}

VentanaGrafica* Imagen::Crea(QWidget* parent)
{
    return new Imagen(parent);
}

QLabel* Imagen::Etiqueta(int j)
{
    while (lblMapa.size() <= j) {
        auto* l = new QLabel(G1);
        l->setObjectName(QStringLiteral("lblMapa") + vb::CStr(int(lblMapa.size())));
        l->setFrameShape(QFrame::Box);
        l->setAlignment(Qt::AlignCenter);
        l->setAutoFillBackground(true);
        Colorea(l, {Qt::black, QColor(0xE0, 0xE0, 0xE0)});
        l->installEventFilter(this);
        l->hide();
        lblMapa << l;
    }
    return lblMapa[j];
}

mainwin::CajaBarras* Imagen::Caja(int j)
{
    while (picMapa.size() <= j) {
        auto* c = new mainwin::CajaBarras(G1);
        c->setObjectName(QStringLiteral("picMapa") + vb::CStr(int(picMapa.size())));
        c->resize(c->width(), kAltoBarras);
        c->hide();
        picMapa << c;
    }
    return picMapa[j];
}

int Imagen::TagDe(int j) const
{
    if (j < 1 || j >= lblMapa.size())
        return 0;
    const QString tag = lblMapa[j]->property("tag").toString();
    return vb::IsNumeric(tag) ? int(vb::Val(tag)) : 0;
}

QLabel* Imagen::EtiquetaDe(int i) const
{
    for (int j = 1; j < lblMapa.size(); ++j)
        if (TagDe(j) == i)
            return lblMapa[j];
    return nullptr;
}

bool Imagen::Lee()
{
    EstadoGlobal& g = Globales();
    EstadoSeleccion& s = Seleccion();
    const ParamGraficaT& pg = Parametros().ParamGrafica;
    UbicaRenglones(s.ClonHojaDatos, ColAbs, s.RenglonIni, s.RenglonFin);
    filas_ = db::Recordset();
    indices_.clear();
    resumen_.clear();
    const int n = int(g.Caracteristicas.size());
    primeros_ = QList<QString>(n);
    posicion_ = QList<qsizetype>(n, -1);
    if (g.Caracteristicas.isEmpty()
        || !IniDataProcOK(g.CadenaDatos, g.TablaDatos, Filtro, filas_, g.Caracteristicas[0].ColumnasSelect,
                          QStringLiteral("*"), 0, 0))
        return false;
    filas_.MoveFirst();
    fechaPrimera_ = 0;
    filas_.dateSerial(1, &fechaPrimera_);
    std::vector<mainwin::ColumnaImagen> columnas;
    for (int i = 1; i < n; ++i) {
        const RegCaracteristica& c = g.Caracteristicas[i];
        if (!s.CaractSelec.contains(QLatin1Char('_') + vb::Trim(c.ClaveCar) + QLatin1Char('?')))
            continue;
        int campo = -1;
        for (int k = 0; k < filas_.FieldCount(); ++k)
            if (filas_.field(k).Name().compare(vb::Trim(c.ClaveCar), Qt::CaseInsensitive) == 0)
                campo = k;
        if (campo < 0)
            continue;
        const QVariant v = filas_.value(campo);
        primeros_[i] = v.isNull() ? QString() : CellText(v);
        posicion_[i] = qsizetype(columnas.size());
        indices_.push_back(i);
        mainwin::ColumnaImagen col;
        col.campo = campo;
        col.tipo = TipoDe(c);
        col.lados = vb::Trim(c.LadosLimite);
        col.superior = LSupEspEnFecha(g.HistEspecificaciones, i, pg.FechaHasta);
        col.nominal = LMedEspEnFecha(g.HistEspecificaciones, i, pg.FechaHasta);
        col.inferior = LInfEspEnFecha(g.HistEspecificaciones, i, pg.FechaHasta);
        col.subgrupo = std::max<int>(1, c.TamSubgrupo);
        columnas.push_back(col);
    }
    resumen_ = mainwin::EstadisticasImagen(filas_, columnas);
    return true;
}

QString Imagen::FormatoDe(int i) const
{
    return FormatoValorDe(Globales().Caracteristicas[i].Decimales);
}

QString Imagen::Corta(int i) const
{
    const RegCaracteristica& c = Globales().Caracteristicas[i];
    const mainwin::ResumenImagen& r = resumen_[std::size_t(posicion_[i])];
    const QString tipo = TipoDe(c);
    if (Medida(tipo))
        return mainwin::LeyendaMedida(vb::Format(r.cap.mean, FormatoDe(i)), c.Unidad);
    if (tipo == u"D")
        return mainwin::LeyendaDefectos(r.presentes, r.rechazados);
    return QLatin1Char(' ') + primeros_[i] + QLatin1Char(' ');
}

QString Imagen::Larga(int i) const
{
    const RegCaracteristica& c = Globales().Caracteristicas[i];
    const mainwin::ResumenImagen& r = resumen_[std::size_t(posicion_[i])];
    if (TipoDe(c) == u"D")
        return mainwin::LeyendaLargaDefectos(r.presentes, r.aceptados, r.rechazados);
    const QString f = FormatoDe(i);
    const QString idx = QStringLiteral("0.00");
    mainwin::DatosLeyenda d;
    d.lado = vb::Trim(c.LadosLimite);
    d.ccpk = vb::UCase(vb::Trim(Parametros().ParamGrafica.CCpk));
    d.unidad = c.Unidad;
    d.n = vb::CStr(r.cap.count);
    d.maximo = vb::Format(r.cap.max, f);
    d.media = vb::Format(r.cap.mean, f);
    d.minimo = vb::Format(r.cap.min, f);
    d.sigmaR = vb::Format(r.cap.sdR, f);
    d.sigmaT = vb::Format(r.cap.sdT, f);
    d.s = vb::Format(r.cap.sdN1, f);
    d.Pp = vb::Format(r.cap.Pp, idx);
    d.Ppk = vb::Format(r.cap.Ppk, idx);
    d.Cp = vb::Format(r.cap.Cp, idx);
    d.Cpk = vb::Format(r.cap.Cpk, idx);
    d.Cpm = vb::Format(r.cap.Cpm, idx);
    d.Cpmk = vb::Format(r.cap.Cpmk, idx);
    return mainwin::LeyendaLargaMedida(d);
}

void Imagen::Coloca(QLabel* l, int i)
{
    const RegCaracteristica& c = Globales().Caracteristicas[i];
    l->move(Pixeles(mainwin::PosicionEnImagen(RectImagen, c.CoordX, c.CoordY)));
}

void Imagen::ProcPrincipal(bool leer)
{
    vb::SetMousePointer(vb::pointer::Hourglass);
    try {
        if (leer)
            hayFilas_ = Lee();
        if (!hayFilas_) {
            // Labels of an earlier selection would show values that no
            // longer hold: an empty selection shows none.
            for (int j = 1; j < lblMapa.size(); ++j) {
                lblMapa[j]->hide();
                lblMapa[j]->setProperty("tag", QString());
            }
            for (int j = 1; j < picMapa.size(); ++j)
                picMapa[j]->hide();
            vb::SetMousePointer(vb::pointer::Default);
            DibujoTerminado();
            return;
        }
        DibujaImagen(0, kSeccion, false);
        Etiquetas();
    } catch (const LayerError& e) {
        vb::SetMousePointer(vb::pointer::Default);
        ReportError(Datos().nombre + QStringLiteral(". ImageProc."), ToErrorInfo(e));
        return;
    }
    vb::SetMousePointer(vb::pointer::Default);
    DibujoTerminado();
}

void Imagen::Etiquetas()
{
    const EstadoGlobal& g = Globales();
    const HistEspecificacionesT& h = g.HistEspecificaciones;
    const bool pantalla = !Graficas().Imprimiendo;
    draw::Target& t = Destino();
    const auto codigo = ColoresCodigo();
    const QFont fuente = FuenteControles();
    const int idioma = std::clamp<int>(Parametros().ParamGrafica.NIdi, 1, 7);
    if (pantalla) {
        for (int j = 1; j < lblMapa.size(); ++j) {
            lblMapa[j]->hide();
            lblMapa[j]->setProperty("tag", QString());
        }
        for (int j = 1; j < picMapa.size(); ++j)
            picMapa[j]->hide();
        lblMapa[0]->setText(QStringLiteral("lblMapa(0)"));
    }
    int j = 0;
    for (int i : indices_) {
        const RegCaracteristica& c = g.Caracteristicas[i];
        const mainwin::ResumenImagen& r = resumen_[std::size_t(posicion_[i])];
        const QString tipo = TipoDe(c);
        const QString lado = vb::Trim(c.LadosLimite);
        const double sup = LSupEspEnFecha(h, i, fechaPrimera_), inf = LInfEspEnFecha(h, i, fechaPrimera_);
        int u = 8;
        if (Medida(tipo))
            u = mainwin::EstadoValor(lado, r.cap.mean, sup, inf, EtapaControl(c), LSupCtlEnFecha(h, i, fechaPrimera_),
                                     LInfCtlEnFecha(h, i, fechaPrimera_));
        else if (tipo == u"D")
            u = mainwin::ParteEspecificacion(lado, r.presentes > 0 ? r.rechazados / r.presentes * 100 : 0, sup, inf);
        const auto colores = ColoresEstado(codigo, u, EtapaControl(c));
        const QString caption = Corta(i);
        const QPointF lugar = mainwin::PosicionEnImagen(RectImagen, c.CoordX, c.CoordY);
        ++j;
        if (pantalla) {
            const QString tip = QLatin1Char(' ') + c.Descripciones[std::size_t(idioma)] + QLatin1Char(' ') + NominalTip(i);
            QLabel* l = Etiqueta(j);
            l->setProperty("tag", vb::CStr(i));
            l->setText(caption);
            Colorea(l, colores);
            l->setFont(fuente);
            l->setToolTip(tip);
            l->adjustSize();
            l->move(Pixeles(lugar));
            l->raise();
            l->show();
            mainwin::CajaBarras* b = Caja(j);
            b->move(l->x(), l->y() + l->height());
            b->setToolTip(tip);
        }
        // The values are part of the picture, so that its copy and its
        // print carry them.
        t.ForeColor = draw::FromQColor(colores.first);
        ImprimeIzq(int(std::lround(lugar.x())), int(std::lround(lugar.y())), caption);
    }
}

void Imagen::lblMapa_Click(int j)
{
    const int i = TagDe(j);
    if (i < 1 || i >= Globales().Caracteristicas.size() || posicion_.value(i, -1) < 0)
        return;
    QLabel* l = lblMapa[j];
    l->raise();
    const QString tipo = TipoDe(Globales().Caracteristicas[i]);
    const QString caption = l->text();
    if (Medida(tipo) || tipo == u"D") {
        const bool defectos = tipo == u"D";
        if (mainwin::EsLeyendaLarga(caption, defectos)) {
            l->setText(Corta(i));
            l->adjustSize();
            Coloca(l, i);
        } else {
            l->setText(Larga(i));
            l->adjustSize();
        }
    }
    const QPointF arriba = Unidades(l->pos());
    const QPointF abajo = Unidades(l->pos() + QPoint(l->width(), l->height()));
    const QPointF dentro = mainwin::DentroDeImagen(QRectF(arriba, abajo), RectImagen);
    l->move(Pixeles(dentro));
}

void Imagen::bCode_Click()
{
    if (picMapa.size() <= 1)
        return;
    if (picMapa[1]->isVisible()) {
        for (int j = 1; j < picMapa.size(); ++j)
            picMapa[j]->hide();
        return;
    }
    for (int j = 1; j < picMapa.size() && j < lblMapa.size(); ++j) {
        if (TagDe(j) == 0)
            continue;
        QLabel* l = lblMapa[j];
        mainwin::CajaBarras* b = picMapa[j];
        // Under the label, so that the label leaves the bars in sight.
        b->move(l->x(), l->y() + l->height());
        b->show();
        b->raise();
        mainwin::DibujaCodigoBarras(mainwin::ValorDeLeyenda(l->text()), *b);
    }
    // No barcode covers a label, its own or a neighbour's.
    for (int j = 1; j < lblMapa.size(); ++j)
        if (TagDe(j) != 0)
            lblMapa[j]->raise();
}

bool Imagen::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonRelease) {
        const int j = int(lblMapa.indexOf(qobject_cast<QLabel*>(o)));
        if (j >= 1 && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
            lblMapa_Click(j);
            return true;
        }
    }
    return VentanaImagen::eventFilter(o, e);
}

void RegistraImagen()
{
    RegistraVentana(30, Imagen::Crea);
}

} // namespace vt
