#include "reports/forms/PiezasReporte.h"

#include "platform/grid/DataControl.h"
#include "platform/grid/TDBGrid.h"
#include "reports/Certificado.h"

#include "core/Errores.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "dialogs/SeleDato.h"
#include "platform/LayerError.h"
#include "platform/vb/Dates.h"
#include "platform/vb/VbError.h"
#include "reports/ReporteAmbito.h"
#include "reports/forms/Mail.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace vt {

void PeriodoInicialReporte()
{
    ParamGraficaT& pg = Parametros().ParamGrafica;
    if (pg.FechaDesde != 0 || pg.FechaHasta != 0)
        return;
    const double ahora = vb::Now();
    pg.FechaDesde = InicioPeriodoAuto(ahora, QStringLiteral("D")).value_or(ahora);
    pg.FechaHasta = ahora;
}

QPushButton* CreaBoton(const char* nombre, QWidget* padre)
{
    auto* b = new QPushButton(padre);
    b->setObjectName(QLatin1String(nombre));
    b->setAutoDefault(false);
    return b;
}

QDateTimeEdit* CreaSelectorFecha(const char* nombre, QWidget* padre)
{
    auto* d = new QDateTimeEdit(padre);
    d->setObjectName(QLatin1String(nombre));
    d->setDisplayFormat(QStringLiteral("d/MM/yyyy H:mm:ss"));
    // The whole date and time stay in view however narrow the window.
    d->setMinimumWidth(d->sizeHint().width());
    return d;
}

void SelectoresAyer(QDateTimeEdit& desde, QDateTimeEdit& hasta)
{
    const double ayer = std::floor(vb::Now()) - 1;
    desde.setDateTime(vb::FromDate(ayer));
    hasta.setDateTime(vb::FromDate(ayer + 86399.0 / 86400));
}

MarcoAmbito CreaMarcoAmbito(QWidget* ventana)
{
    MarcoAmbito m;
    m.Frame3 = new QGroupBox(ventana);
    m.Frame3->setObjectName(QStringLiteral("Frame3"));
    auto* ambito = new QVBoxLayout(m.Frame3);
    for (auto [b, n] : {std::pair{&m.bFormato, "bFormato"}, {&m.bMaquina, "bMaquina"}, {&m.bProceso, "bProceso"}}) {
        *b = CreaBoton(n, m.Frame3);
        ambito->addWidget(*b);
    }
    return m;
}

ControlesReporte CreaControlesReporte(QDialog* ventana, const QString& nombrePreparar)
{
    ControlesReporte c;
    c.raiz = new QVBoxLayout(ventana);
    c.Frame2 = new QGroupBox(ventana);
    c.Frame2->setObjectName(QStringLiteral("Frame2"));
    auto* sel = new QVBoxLayout(c.Frame2);
    c.bSelDato = CreaBoton("bSelDato", c.Frame2);
    sel->addWidget(c.bSelDato);
    c.izquierda = new QVBoxLayout;
    c.izquierda->addWidget(c.Frame2);
    c.opciones = new QVBoxLayout;
    c.izquierda->addLayout(c.opciones);
    c.izquierda->addStretch();
    c.Frame1 = new QGroupBox(ventana);
    c.Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* idioma = new QVBoxLayout(c.Frame1);
    c.lstIdioma = new QListWidget(c.Frame1);
    c.lstIdioma->setObjectName(QStringLiteral("lstIdioma"));
    idioma->addWidget(c.lstIdioma);
    idioma->addStretch();
    auto* columnas = new QHBoxLayout;
    columnas->addLayout(c.izquierda);
    columnas->addWidget(c.Frame1);
    c.raiz->addLayout(columnas);
    auto* abajo = new QHBoxLayout;
    c.Letra = CreaBoton("Letra", ventana);
    c.chkEMail = new QCheckBox(QStringLiteral("E-mail"), ventana);
    c.chkEMail->setObjectName(QStringLiteral("chkEMail"));
    c.preparar = new QPushButton(ventana);
    c.preparar->setObjectName(nombrePreparar);
    c.preparar->setDefault(true);
    abajo->addWidget(c.Letra);
    abajo->addWidget(c.chkEMail);
    abajo->addStretch();
    abajo->addWidget(c.preparar);
    c.raiz->addLayout(abajo);
    return c;
}

void FijaIdiomaReporte(const QListWidget& lista)
{
    const int idioma = lista.currentRow() + 1;
    Parametros().ParamGrafica.NIdi = qint16(idioma >= 1 && idioma <= 7 ? idioma : Globales().IdiomaActual);
}

void CargaLetraReporte(const QString& caption, const QString& donde, FuenteReporte& fuente, QAbstractButton& boton)
{
    try {
        fuente = LeeFuenteInforme(caption);
    } catch (const vb::VbError& e) {
        // The text-report viewer keeps its page settings in a row of the
        // same title without a font: after a window's first preview every
        // opening would stop on it. Such a row reads as no font chosen.
        if (e.number() == vb::err::InvalidUseOfNull)
            fuente = FuenteReporte();
        else
            ReportError(donde, ToErrorInfo(e));
    } catch (const LayerError& e) {
        ReportError(donde, ToErrorInfo(e));
    }
    MuestraFuenteBoton(fuente, boton);
}

void CambiaLetraReporte(const QString& caption, FuenteReporte& fuente, QAbstractButton& boton)
{
    if (!EligeFuenteGrafica(fuente))
        return;
    GuardaFuenteInforme(caption, fuente);
    MuestraFuenteBoton(fuente, boton);
}

void OfreceCorreoReporte(QWidget* parent, const QString& archivo)
{
    Mail m(parent);
    m.Modo.clear();
    m.Para.clear();
    m.Copia.clear();
    m.Content = QStringLiteral("<Content1>");
    m.Adjuntar = archivo;
    m.exec();
}

QString SeleccionaDatos(QWidget* parent, const QString& filtro, bool segundaFecha)
{
    SeleDato d(parent);
    d.SegundaFecha = segundaFecha;
    d.Filtro = filtro;
    d.exec();
    return d.Filtro;
}

void MuestraConceptos(grid::DataControl& data, grid::TDBGrid& tg, const QString& arch, const QStringList& conceptos,
                      const QString& caption, int anchoTwips)
{
    tg.setRecordset(db::Recordset());
    data.ConnectionString = Globales().CadenaTrabajo;
    data.RecordSource = ConsultaCertifi();
    data.Parameters = {arch};
    data.Refresh();
    AgregaConceptos(data.Connection(), arch, conceptos);
    data.Refresh();
    tg.setRecordset(data.Recordset());
    tg.column(0).visible = false;
    tg.column(1).caption = caption;
    tg.column(1).locked = true;
    tg.column(2).widthTwips = anchoTwips;
    tg.columnsChanged();
}

} // namespace vt
