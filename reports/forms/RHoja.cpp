#include "reports/forms/RHoja.h"

#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/selection/SeleccionDatos.h"
#include "reports/ReporteRejilla.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

namespace vt {

namespace {

QCheckBox* Casilla(const char* nombre, QGroupBox* marco)
{
    auto* c = new QCheckBox(marco);
    c->setObjectName(QLatin1String(nombre));
    marco->layout()->addWidget(c);
    return c;
}

} // namespace

RHoja::RHoja(QWidget* parent) : MarcoRejilla(QStringLiteral("RHoja"), parent)
{
    Frame3 = new QGroupBox(this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    new QVBoxLayout(Frame3);
    chkDatos = Casilla("chkDatos", Frame3);
    chkBitas = Casilla("chkBitas", Frame3);
    chkResum = Casilla("chkResum", Frame3);
    chkSumas = Casilla("chkSumas", Frame3);
    chkFormu = Casilla("chkFormu", Frame3);
    Frame4 = new QGroupBox(this);
    Frame4->setObjectName(QStringLiteral("Frame4"));
    new QVBoxLayout(Frame4);
    chkCapCp = Casilla("chkCapCp", Frame4);
    chkCapPp = Casilla("chkCapPp", Frame4);
    chkCapCm = Casilla("chkCapCm", Frame4);
    chkCapCpm = Casilla("chkCapCpm", Frame4);
    chkDatos->setChecked(true);
    chkResum->setChecked(true);
    opciones_->addWidget(Frame3);
    opciones_->addWidget(Frame4);
}

void RHoja::CargaOpciones()
{
    Frame3->setTitle(LangText(1, 34));
    chkDatos->setText(LangText(15, 34));
    chkBitas->setText(LangText(2, 34));
    chkResum->setText(LangText(16, 34));
    chkSumas->setText(LangText(3, 34));
    chkFormu->setText(LangText(18, 34));
    Frame4->setTitle(LangText(13, 13));
    chkCapCp->setText(LangText(14, 13));
    chkCapPp->setText(LangText(15, 13));
    chkCapCm->setText(LangText(23, 13));
    chkCapCpm->setText(LangText(24, 13));
    OpcionesHoja o;
    CapacidadInicial(Parametros().ParamGrafica.CCpk, o);
    chkCapCp->setChecked(o.capCp);
    chkCapPp->setChecked(o.capPp);
    chkCapCm->setChecked(o.capCm);
    chkCapCpm->setChecked(o.capCpm);
}

OpcionesHoja RHoja::Opciones() const
{
    OpcionesHoja o;
    o.datos = chkDatos->isChecked();
    o.bitacora = chkBitas->isChecked();
    o.resumen = chkResum->isChecked();
    o.sumas = chkSumas->isChecked();
    o.formulas = chkFormu->isChecked();
    o.capCp = chkCapCp->isChecked();
    o.capPp = chkCapPp->isChecked();
    o.capCm = chkCapCm->isChecked();
    o.capCpm = chkCapCpm->isChecked();
    return o;
}

ResultadoReporte RHoja::Escribe()
{
    FijaColActual();
    const EstadoGlobal& g = Globales();
    const ParamGraficaT& pg = Parametros().ParamGrafica;
    const OpcionesHoja op = Opciones();
    const std::vector<int> elegidas = CaracteristicasSeleccionadas(g.Caracteristicas, Seleccion().CaractSelec);
    const QList<int> lista(elegidas.begin(), elegidas.end());
    ContextoRejilla c;
    c.ventana = objectName();
    c.procedimiento = QStringLiteral("VaciaHoja");
    c.caption = windowTitle();
    c.titulo = g.TablaIdioma.text(pg.NIdi, 0, 34);
    c.filtro = Filtro;
    c.colActual = ColActual;
    c.fuente = *this;
    const int idioma = pg.NIdi;
    return EscribeReporteRejilla(
        c,
        [&](db::Recordset& rs, EscritorHTML& salida) {
            // The selection's end as UbicaRenglones has just located it.
            VaciaHoja(rs, g.Caracteristicas, g.HistEspecificaciones, pg.FechaHasta, lista, op, idioma, salida);
        },
        op.formulas ? PieRejilla([&](EscritorHTML& salida) { FormulasHoja(g.Caracteristicas, lista, salida); })
                    : PieRejilla());
}

} // namespace vt
