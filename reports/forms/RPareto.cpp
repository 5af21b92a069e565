#include "reports/forms/RPareto.h"

#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "core/kinds/ConexionBD.h"
#include "platform/vb/Convert.h"
#include "reports/ReportePareto.h"
#include "reports/ReporteRejilla.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace vt {

namespace {

const QStringList kReservadas{QStringLiteral("FECHA"), QStringLiteral("TURNO"), QStringLiteral("OPERADOR"),
                              QStringLiteral("BITACORA")};

// The characteristic of the code, 0 for none.
int IndiceDe(const ArregloCaracteristicas& car, const QString& codigo)
{
    for (int i = 1; i < car.size(); ++i)
        if (car[i].ClaveCar == codigo)
            return i;
    return 0;
}

// Selects the entry equal to `valor`, else the first (returned).
QString Elige(QComboBox* lista, const QString& valor)
{
    const int i = lista->findText(valor, Qt::MatchExactly);
    lista->setCurrentIndex(i >= 0 ? i : (lista->count() > 0 ? 0 : -1));
    return lista->currentText();
}

} // namespace

RPareto::RPareto(QWidget* parent) : MarcoRejilla(QStringLiteral("RPareto"), parent)
{
    Frame4 = new QGroupBox(this);
    Frame4->setObjectName(QStringLiteral("Frame4"));
    auto* lay = new QGridLayout(Frame4);
    Label4 = new QLabel(Frame4);
    Label4->setObjectName(QStringLiteral("Label4"));
    cboClave = new QComboBox(Frame4);
    cboClave->setObjectName(QStringLiteral("cboClave"));
    Label1 = new QLabel(Frame4);
    Label1->setObjectName(QStringLiteral("Label1"));
    cboTamano = new QComboBox(Frame4);
    cboTamano->setObjectName(QStringLiteral("cboTamano"));
    Label5 = new QLabel(Frame4);
    Label5->setObjectName(QStringLiteral("Label5"));
    txtNivAgru = new QLineEdit(Frame4);
    txtNivAgru->setObjectName(QStringLiteral("txtNivAgru"));
    txtNivAgru->setMaxLength(5);
    lay->addWidget(Label4, 0, 0);
    lay->addWidget(cboClave, 0, 1);
    lay->addWidget(Label1, 1, 0);
    lay->addWidget(cboTamano, 1, 1);
    lay->addWidget(Label5, 2, 0);
    lay->addWidget(txtNivAgru, 2, 1);
    opciones_->addWidget(Frame4);
}

void RPareto::CargaOpciones()
{
    Frame4->setTitle(LangText(4, 19));
    Label4->setText(LangText(5, 19));
    Label1->setText(LangText(8, 19));
    Label5->setText(LangText(6, 19));
    const ArregloCaracteristicas& car = Globales().Caracteristicas;
    ParamGraficaT& pg = Parametros().ParamGrafica;
    cboClave->setEnabled(true);
    cboClave->clear();
    cboClave->addItems(kReservadas);
    cboTamano->clear();
    for (int i = 1; i < car.size(); ++i) {
        cboClave->addItem(car[i].ClaveCar);
        if (EsNumerica(car[i]))
            cboTamano->addItem(car[i].ClaveCar);
    }
    pg.ColC = Elige(cboClave, pg.ColC);
    pg.ClTM = Elige(cboTamano, pg.ClTM);
    txtNivAgru->setText(vb::CStr(pg.NGruDesde) + u'-' + vb::CStr(pg.NGruHasta));
}

bool RPareto::PreparaOpciones()
{
    ParamGraficaT& pg = Parametros().ParamGrafica;
    pg.ColC = cboClave->currentText();
    pg.ClTM = cboTamano->currentText();
    SeparaRango(txtNivAgru->text(), pg.NGruDesde, pg.NGruHasta);
    FijaColActual();
    return ColActual >= 1 && ColActual < Globales().Caracteristicas.size();
}

ResultadoReporte RPareto::Escribe()
{
    FijaColActual();
    const EstadoGlobal& g = Globales();
    const ArregloCaracteristicas& car = g.Caracteristicas;
    if (ColActual < 1 || ColActual >= car.size())
        return {};
    ParamGraficaT& pg = Parametros().ParamGrafica;
    ColumnasPareto cols;
    cols.medida = ColActual;
    cols.claveCar = IndiceDe(car, pg.ColC);
    if (!kReservadas.contains(pg.ColC) && cols.claveCar == 0) {
        pg.ColC = car[1].ClaveCar;
        cols.claveCar = 1;
    }
    cols.clave = pg.ColC;
    cols.tamano = pg.ClTM.isEmpty() ? 0 : IndiceDe(car, pg.ClTM);
    pg.NGruDesde = std::max<qint16>(pg.NGruDesde, 1);
    pg.NGruHasta = std::min<qint16>(pg.NGruHasta, 15);
    cols.desde = pg.NGruDesde;
    cols.hasta = pg.NGruHasta;
    ContextoRejilla c;
    c.ventana = objectName();
    c.procedimiento = QStringLiteral("VaciaPareto");
    c.caption = windowTitle();
    c.titulo = g.TablaIdioma.text(pg.NIdi, 0, 49);
    c.filtro = Filtro;
    c.conCaracteristica = true;
    c.colActual = ColActual;
    c.que = CampoSQL(car[cols.medida].ClaveCar);
    if (cols.claveCar > 0)
        c.que += u',' + CampoSQL(car[cols.claveCar].ClaveCar);
    if (cols.tamano > 0)
        c.que += u',' + CampoSQL(car[cols.tamano].ClaveCar);
    c.fuente = *this;
    const int idioma = pg.NIdi;
    return EscribeReporteRejilla(c, [&](db::Recordset& rs, EscritorHTML& salida) {
        VaciaPareto(rs, car, cols, idioma, salida);
    });
}

} // namespace vt
