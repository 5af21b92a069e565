#include "analysis/forms/Regre.h"

#include "charts/Dibujo.h"
#include "charts/Encabezado.h"
#include "charts/forms/DialGVar.h"
#include "dialogs/RegistroVentanas.h"
#include "core/config/Colores.h"
#include "core/kinds/ConexionBD.h"
#include "core/formats/Especificaciones.h"
#include "core/Errores.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/Globales.h"
#include "core/config/Idioma.h"
#include "core/config/ParamGrafica.h"
#include "core/config/ParamImpresion.h"
#include "core/config/RutaConf.h"
#include "core/security/Seguridad.h"
#include "core/selection/SeleccionDatos.h"
#include "dialogs/DialConf.h"
#include "dialogs/FormSupport.h"
#include "platform/LayerError.h"
#include "platform/draw/Target.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "charts/forms/CursorEspera.h"
#include "platform/vb/Screen.h"
#include "platform/vb/Strings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace vt {

namespace {

constexpr int SeccionRegresion = 33;
constexpr int SeccionDialogo = 20;

using forms::Crea;

QString TextoGrafica(int item, int seccion = SeccionRegresion)
{
    return Globales().TablaIdioma.text(Parametros().ParamGrafica.NIdi, item, seccion);
}

// Lines written one under the other from the top left of the picture.
void ImprimeLineas(const QStringList& lineas)
{
    draw::Target& t = Destino();
    const double x = t.CurrentX;
    for (const QString& l : lineas) {
        t.CurrentX = x;
        t.Print(l);
        t.CurrentY += t.TextHeight();
    }
}

} // namespace

// DialRegr ---------------------------------------------------------------------

bool EjeNumerico(draw::Target& t, const QString& eje, const RegCaracteristica& r)
{
    if (EsNumerica(r))
        return true;
    const EstadoGlobal& g = Globales();
    t.Print(eje + r.ClaveCar + QStringLiteral(": ") + g.TablaIdioma.text(g.IdiomaActual, 26, 12));
    return false;
}

DialRegr::DialRegr(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DialRegr"));
    setModal(true);
    setFixedSize(400, 250);
    Label2 = Crea<QLabel>(this, 12, 14, 150, 20, QStringLiteral("Label2"));
    cboCarac = Crea<QComboBox>(this, 12, 36, 170, 24, QStringLiteral("cboCarac"));
    Label1 = Crea<QLabel>(this, 12, 70, 150, 20, QStringLiteral("Label1"));
    txtLagX = Crea<QLineEdit>(this, 12, 92, 60, 24, QStringLiteral("txtLagX"));
    txtLagX->setText(QStringLiteral("0"));
    txtLagX->setAlignment(Qt::AlignCenter);
    txtLagX->setMaxLength(4);
    txtLagX->installEventFilter(this);
    Label3 = Crea<QLabel>(this, 12, 126, 150, 20, QStringLiteral("Label3"));
    cboOrder = Crea<QComboBox>(this, 12, 148, 60, 24, QStringLiteral("cboOrder"));
    cboOrder->addItems({QStringLiteral("1"), QStringLiteral("2")});
    Frame1 = Crea<QGroupBox>(this, 200, 8, 188, 170, QStringLiteral("Frame1"));
    lstIdioma = Crea<QListWidget>(Frame1, 10, 20, 168, 140, QStringLiteral("lstIdioma"));
    Check1 = Crea<QCheckBox>(this, 200, 188, 188, 20, QStringLiteral("Check1"));
    BConfOk = Crea<QPushButton>(this, 276, 212, 112, 30, QStringLiteral("BConfOk"));
    BConfOk->setDefault(true);
    connect(BConfOk, &QPushButton::clicked, this, &DialRegr::BConfOk_Click);
}

bool DialRegr::eventFilter(QObject* o, QEvent* e)
{
    // The lag's text is selected on focus, so that typing replaces it.
    if (o == txtLagX && e->type() == QEvent::FocusIn)
        QTimer::singleShot(0, txtLagX, &QLineEdit::selectAll);
    return QDialog::eventFilter(o, e);
}

void DialRegr::Form_Load()
{
    const auto texto = [](int item, int seccion, const char* diseno) {
        return forms::Caption(item, seccion, QString::fromUtf8(diseno));
    };
    setWindowTitle(texto(0, SeccionDialogo, "Configurar Regresión Lineal"));
    Label2->setText(texto(2, SeccionDialogo, "Columna de X"));
    Label1->setText(texto(3, SeccionDialogo, "Retraso de X "));
    Label3->setText(texto(1, SeccionDialogo, "Orden"));
    RotulosIdiomaGuardar(Frame1, lstIdioma, Check1, BConfOk, Parametros().ParamGrafica.NIdi);
    cboCarac->clear();
    for (const QString& item : CaracLista.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const QChar tipo = item.isEmpty() ? QChar() : item.at(0).toUpper();
        if (tipo != QLatin1Char('V') && tipo != QLatin1Char('A'))
            continue;
        QString nombre = item.mid(2);
        if (nombre.endsWith(QLatin1Char('?')))
            nombre.chop(1);
        cboCarac->addItem(nombre);
        if (nombre == CaracX)
            cboCarac->setCurrentIndex(cboCarac->count() - 1);
    }
    const bool colectiva = vb::UCase(TipGra) == QLatin1String("RCOL");
    Label2->setEnabled(!colectiva);
    cboCarac->setEnabled(!colectiva);
    txtLagX->setText(vb::CStr(qint32(std::max(0, Retraso))));
    Orden = std::clamp(Orden, 1, 2);
    cboOrder->setCurrentIndex(Orden - 1);
}

int DialRegr::exec()
{
    Form_Load();
    return QDialog::exec();
}

void DialRegr::BConfOk_Click()
{
    // A lag that is not a whole number of 0 or more is refused: the
    // previous one stays and the box shows the text again.
    bool entero = false;
    const int lag = txtLagX->text().trimmed().toInt(&entero); // Qt form: digits only, no locale
    if (!entero || lag < 0) {
        ui::MsgBox(Globales().TablaIdioma.text(Globales().IdiomaActual, 20, SeccionDialogo), ui::Buttons::Ok,
                   ui::Icon::Exclamation);
        txtLagX->setText(vb::CStr(qint32(Retraso)));
        txtLagX->setFocus();
        return;
    }
    ParamGraficaT& p = Parametros().ParamGrafica;
    p.NIdi = IdiomaGrafica(lstIdioma->currentRow());
    // The choices are taken before the save, so that the X just chosen is
    // the one the file keeps.
    if (cboCarac->isEnabled() && cboCarac->currentIndex() >= 0)
        CaracX = cboCarac->currentText();
    Retraso = lag;
    Orden = std::clamp(cboOrder->currentIndex() + 1, 1, 2);
    const QStringList items = CaracLista.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items[i].mid(2).chopped(items[i].endsWith(QLatin1Char('?')) ? 1 : 0) == CaracX) {
            p.ColX = qint16(i + 1);
            break;
        }
    p.RetrasoX = qint16(Retraso);
    p.OrdenRegre = qint16(Orden);
    if (Check1->isChecked())
        GPConfGuarda(DialConf::Pregunta());
    accept();
}

// Regre ------------------------------------------------------------------------

Regre::Regre(QWidget* parent) : ChartWindow(QStringLiteral("Regre"), parent)
{
    // The window starts from the settings of the moment it opens (a
    // collective regression sets X before opening it) and keeps them.
    const ParamGraficaT& p = Parametros().ParamGrafica;
    ColX = p.ColX;
    RetrasoX = std::max<int>(0, p.RetrasoX);
    OrdenRegre = std::clamp<int>(p.OrdenRegre, 1, 2);
    Tag = vb::CStr(qint32(CodigoRegre));
}

void RegistraRegre()
{
    RegistraVentana<Regre>(CodigoRegre);
}

bool Regre::Opciones()
{
    const ArregloCaracteristicas& car = Contexto.CaracVentana;
    DialRegr d(this);
    d.TipGra.clear();
    d.CaracLista = ListaCaracteristicasOpciones(car).join(QString());
    ColX = std::clamp<int>(ColX, 1, std::max<int>(1, int(car.size()) - 1));
    if (ColX < car.size())
        d.CaracX = vb::Trim(car[ColX].ClaveCar);
    d.Retraso = RetrasoX;
    d.Orden = OrdenRegre;
    if (d.exec() != QDialog::Accepted)
        return false;
    for (qsizetype i = 1; i < car.size(); ++i)
        if (vb::Trim(car[i].ClaveCar) == d.CaracX) {
            ColX = int(i);
            break;
        }
    RetrasoX = d.Retraso;
    OrdenRegre = d.Orden;
    return true;
}

bool Regre::lee(const RegCaracteristica& x, const RegCaracteristica& y)
{
    EstadoSeleccion& s = Seleccion();
    pares_ = ParesRegresion();
    hayPares_ = false;
    db::Recordset* rs = nullptr;
    db::Recordset propio;
    if (vb::Trim(Formato).isEmpty()) {
        if (s.ClonHojaDatos.isOpen())
            UbicaRenglones(s.ClonHojaDatos, ColAbs, s.RenglonIni, s.RenglonFin);
        QString que = CampoSQL(y.ClaveCar);
        if (x.ClaveCar != y.ClaveCar)
            que += QLatin1Char(',') + CampoSQL(x.ClaveCar);
        const QString columnas =
            Contexto.CaracVentana.isEmpty() ? QStringLiteral("*") : Contexto.CaracVentana[0].ColumnasSelect;
        if (!IniDataProcOK(Contexto.CadenaVentana, Contexto.TablaVentana, Filtro, propio, columnas, que, 0, 0))
            return false;
        rs = &propio;
    } else {
        // Another format's sheet has no grid rows to locate: its rows are
        // those of the selection's dates.
        if (!AbreRsVentana(Contexto, Filtro))
            return false;
        rs = &Contexto.RsVentana;
    }
    celdasX_ = CeldasRegresion();
    celdasY_ = CeldasRegresion();
    fechas_ = {};
    for (; !rs->Eof(); rs->MoveNext()) {
        celdasX_.push_back(CeldaRegresion(rs->value(x.ClaveCar)));
        celdasY_.push_back(CeldaRegresion(rs->value(y.ClaveCar)));
        const double f = vb::ToDate(rs->value(QStringLiteral("FECHA")).toDateTime());
        if (celdasX_.size() == 1)
            fechas_.first = f;
        fechas_.second = f;
    }
    rs->Close();
    Contexto.ConVentana.Close();
    pares_ = EmparejaRegresion(celdasX_, celdasY_, RetrasoX);
    hayPares_ = true;
    return true;
}

void Regre::RegreProc(bool leer)
{
    draw::Target& t = Destino();
    const ArregloCaracteristicas& car = Contexto.CaracVentana;
    try {
        if (ColAbs < 1 || ColAbs >= car.size())
            return;
        const RegCaracteristica& y = car[ColAbs];
        if (!EjeNumerico(t, QStringLiteral("Y's: "), y))
            return;
        if (ColX < 1 || ColX >= car.size())
            ColX = ColAbs;
        const RegCaracteristica& x = car[ColX];
        if (!EjeNumerico(t, QStringLiteral("X's: "), x))
            return;
        const PunteroEspera puntero;
        if (leer || !hayPares_) {
            if (!lee(x, y))
                return;
            ajuste_ = AjustaRegresion(pares_, OrdenRegre);
        }
        if (qint64(pares_.size()) < OrdenRegre + 1) {
            t.Print(QStringLiteral("RegreProc. Al least ") + vb::CStr(qint32(OrdenRegre + 1)) + QLatin1Char(' ') +
                    x.ClaveCar + QLatin1Char(',') + y.ClaveCar + QStringLiteral(" data pairs are needed."));
            return;
        }
        if (ajuste_.determinanteCero) {
            ImprimeLineas({x.ClaveCar + QLatin1Char(',') + y.ClaveCar, QStringLiteral("Stat.PolyRegres2"),
                           QStringLiteral("Atención: El Determinante es igual a cero")});
            return;
        }
        dibuja(x, y);
    } catch (const LayerError& e) {
        ReportError(Datos().nombre + QStringLiteral(". RegreProc."), ToErrorInfo(e), QStringLiteral("\n"),
                    ui::Icon::Critical);
    }
}

void Regre::dibuja(const RegCaracteristica& x, const RegCaracteristica& y)
{
    EstadoGlobal& g = Globales();
    ParamGraficaT& pg = Parametros().ParamGrafica;
    draw::Target& t = Destino();
    const bool imprimiendo = Graficas().Imprimiendo;
    DibujaCaja(0, 0, 640, 480, ColorGrafica(0), false);
    const int idioma = std::clamp<int>(pg.NIdi, 1, 7);
    PlotRegresion plot;
    if (g.DerechosUsuario.tiene(Derecho::Monitor) && !imprimiendo) {
        setWindowTitle(g.TablaIdioma.text(g.IdiomaActual, 0, SeccionRegresion) + QStringLiteral(" (") + y.ClaveCar +
                       QLatin1Char(')'));
        plot.y1 = 22;
        plot.y2 = 346;
    } else {
        DibujaEncabezadoVentana(*this, TextoGrafica(0), y, ColAbs, Seleccion().RenglonIni, Seleccion().RenglonFin,
                                fechas_.first, fechas_.second);
    }
    DibujaCaja(66, 398, 629, 475, ColorGrafica(5), true);
    plot.decimalesX = x.Decimales;
    plot.decimalesY = y.Decimales;
    AjusteRegresion a = ajuste_;
    DibujaPlotRegresion(a, pares_, plot);

    // Titles: X under the plot, Y down its left side one character a line.
    t.ForeColor = ColorGrafica(15);
    QString tituloX = vb::Trim(x.Descripciones[size_t(idioma)]);
    if (RetrasoX != 0)
        tituloX += QStringLiteral(" @ t-") + vb::CStr(qint32(RetrasoX));
    ImprimeCentro(int(RedondeaPar((plot.x1 + plot.x2) / 2.0)), plot.y2 + 31, tituloX);
    const QString tituloY = vb::Trim(y.Descripciones[size_t(idioma)]);
    const qsizetype largo = tituloY.size();
    for (qsizetype l = 1; l <= largo; ++l)
        ImprimeCentro(14, int(RedondeaPar(plot.y1 + double(l - 1) * (plot.y2 - plot.y1) / double(largo))),
                      tituloY.mid(l - 1, 1));

    // The statistics.
    const QString f = x.Decimales > y.Decimales ? x.FormatoValor : y.FormatoValor;
    t.ForeColor = ColorGrafica(10);
    ImprimeIzq(80, 406, TextoGrafica(1));
    ImprimeDer(220, 406, vb::Format(double(a.n), QStringLiteral("#####0")));
    const QString orden = OrdenRegre == 1 ? TextoGrafica(2)
                                          : TextoGrafica(1, SeccionDialogo) + QLatin1Char(' ') + vb::CStr(qint32(OrdenRegre));
    ImprimeIzq(300, 406, orden);
    const QString ecuacion =
        OrdenRegre == 1 ? y.ClaveCar + QStringLiteral(" = ") + vb::Format(a.pendiente, f) + QLatin1Char(' ') + x.ClaveCar +
                              FixSign(a.ordenada, f)
                        : y.ClaveCar + QStringLiteral(" = ") + vb::Format(a.a2, f) + QLatin1Char(' ') + x.ClaveCar +
                              QStringLiteral("²") + FixSign(a.a1, f) + QLatin1Char(' ') + x.ClaveCar + FixSign(a.a0, f);
    // A long equation (order 2, long names) starts earlier, as far as the
    // order's label lets it, and is written smaller if it still does not
    // fit in the box.
    const double blanco = t.TextWidth(QStringLiteral(" "));
    const int finCaja = 629 - int(std::ceil(blanco));
    int xEcuacion = 400;
    if (xEcuacion + t.TextWidth(ecuacion) > finCaja)
        xEcuacion = std::max(int(std::ceil(300 + t.TextWidth(orden) + 2 * blanco)),
                             int(std::floor(finCaja - t.TextWidth(ecuacion))));
    ImprimeIzqHasta(std::min(xEcuacion, 400), 406, ecuacion, finCaja);
    ImprimeIzq(80, 427, TextoGrafica(5) + QLatin1Char(' ') + x.ClaveCar);
    ImprimeDer(220, 427, vb::Format(a.xMedia, x.FormatoValor));
    ImprimeIzq(300, 427, TextoGrafica(3));
    ImprimeIzq(430, 427, QStringLiteral("R  = ") + vb::Format(a.r, QStringLiteral("#0.0000")));
    ImprimeIzq(80, 448, TextoGrafica(5) + QLatin1Char(' ') + y.ClaveCar);
    ImprimeDer(220, 448, vb::Format(a.yMedia, y.FormatoValor));
    ImprimeIzq(300, 448, TextoGrafica(6));
    ImprimeIzq(430, 448, QStringLiteral("R² = ") + vb::Format(a.r2(), QStringLiteral("#0.0000")));
    if (RetrasoX != 0)
        ImprimeIzq(540, 448, TextoGrafica(4) + QStringLiteral(" = ") + vb::Format(double(RetrasoX), QStringLiteral("###0")));
}

} // namespace vt
