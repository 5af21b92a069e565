/*
 * Draws Pareto diagrams of counts and of costs, side by side or one alone, and runs the dialog
 * that sets them up. One window class serves two kinds: CodigoPareto counts over the chosen
 * characteristics, CodigoParetoL groups the values of one column by the keys of another.
 * ProcPrincipal drives three steps in fixed order: leeFilas copies the selected rows into members,
 * cuenta turns them into amounts, descriptions and costs that share one index, and dibuja
 * accumulates and paints these. The dialog and the three steps meet in the shared ParamGrafica
 * settings, which leeFilas may also correct. The rows are kept, so a redraw can skip the query.
 */
#include "analysis/forms/Pareto.h"

#include "charts/Dibujo.h"
#include "charts/Encabezado.h"
#include "analysis/ParetoDibujo.h"
#include "charts/forms/DialGVar.h"
#include "dialogs/RegistroVentanas.h"
#include "core/formats/Caracteristicas.h"
#include "core/config/Colores.h"
#include "core/formats/Especificaciones.h"
#include "core/kinds/ConexionBD.h"
#include "core/Errores.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/Globales.h"
#include "core/config/Idioma.h"
#include "core/config/RutaConf.h"
#include "core/security/Seguridad.h"
#include "core/selection/SeleccionDatos.h"
#include "dialogs/DialConf.h"
#include "dialogs/FormSupport.h"
#include "platform/draw/Target.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Screen.h"
#include "platform/vb/Strings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace vt {

namespace {

constexpr int SeccionPareto = 32;
constexpr int SeccionDialogo = 19;

// Columns that can serve as key besides the format's characteristics. The dialog lists them first,
// and leeFilas does not add them to the fields it requests.
const QStringList& ColumnasFijas()
{
    static const QStringList l{QStringLiteral("FECHA"), QStringLiteral("TURNO"), QStringLiteral("OPERADOR"),
                               QStringLiteral("BITACORA")};
    return l;
}

using forms::Crea;

QString TextoGrafica(int item)
{
    return Globales().TablaIdioma.text(Parametros().ParamGrafica.NIdi, item, SeccionPareto);
}

} // namespace

// Writes the dialog's choice into the settings. The code decides which part counts: the TPar
// choice belongs to CodigoPareto, key column and grouping range to the other kind, and what does
// not apply keeps its former value.
void AplicaEleccionPareto(ParamGraficaT& p, int codigo, const EleccionPareto& e)
{
    p.NIdi = IdiomaGrafica(e.filaIdioma);
    if (codigo == CodigoPareto)
        p.TPar = e.totales ? QStringLiteral("T") : QStringLiteral("R");
    // At least one diagram stays on: with both boxes clear, IDef becomes -1 and ICos 0, so the
    // defects are drawn. With costs alone ticked, IDef is 0 and ICos -1.
    p.IDef = e.defectos || !e.costos ? -1 : 0;
    p.ICos = e.costos ? -1 : 0;
    if (codigo != CodigoPareto) {
        p.ColC = e.clave;
        SeparaRango(e.grupo, p.NGruDesde, p.NGruHasta);
    }
}

DialPare::DialPare(int codigo, QWidget* parent) : QDialog(parent), codigo_(codigo)
{
    setObjectName(QStringLiteral("DialPare"));
    setModal(true);
    setFixedSize(420, 300);
    Frame5 = Crea<QGroupBox>(this, 8, 8, 196, 72, QStringLiteral("Frame5"));
    chkDefec = Crea<QCheckBox>(Frame5, 10, 20, 176, 20, QStringLiteral("chkDefec"));
    chkCosto = Crea<QCheckBox>(Frame5, 10, 44, 176, 20, QStringLiteral("chkCosto"));
    Frame3 = Crea<QGroupBox>(this, 8, 88, 196, 72, QStringLiteral("Frame3"));
    AcuR = Crea<QRadioButton>(Frame3, 10, 20, 176, 20, QStringLiteral("AcuR"));
    AcuT = Crea<QRadioButton>(Frame3, 10, 44, 176, 20, QStringLiteral("AcuT"));
    Frame4 = Crea<QGroupBox>(this, 8, 168, 196, 120, QStringLiteral("Frame4"));
    Label4 = Crea<QLabel>(Frame4, 10, 20, 176, 18, QStringLiteral("Label4"));
    cboClave = Crea<QComboBox>(Frame4, 10, 40, 176, 24, QStringLiteral("cboClave"));
    Label5 = Crea<QLabel>(Frame4, 10, 68, 176, 18, QStringLiteral("Label5"));
    txtNivAgru = Crea<QLineEdit>(Frame4, 10, 88, 80, 24, QStringLiteral("txtNivAgru"));
    // Form_Load fills this box as "from-to"; five characters hold two bounds of two digits, such
    // as 10-12.
    txtNivAgru->setMaxLength(5);
    Frame1 = Crea<QGroupBox>(this, 216, 8, 196, 200, QStringLiteral("Frame1"));
    lstIdioma = Crea<QListWidget>(Frame1, 10, 20, 176, 170, QStringLiteral("lstIdioma"));
    Check1 = Crea<QCheckBox>(this, 216, 220, 196, 20, QStringLiteral("Check1"));
    BPareConfOk = Crea<QPushButton>(this, 300, 256, 112, 32, QStringLiteral("BPareConfOk"));
    BPareConfOk->setDefault(true);
    connect(BPareConfOk, &QPushButton::clicked, this, &DialPare::BPareConfOk_Click);
    // Comes last because it fills the controls created above.
    Form_Load();
}

void DialPare::Form_Load()
{
    const auto texto = [](int item, int seccion, const char* diseno) {
        return forms::Caption(item, seccion, QString::fromUtf8(diseno));
    };
    setWindowTitle(texto(0, SeccionDialogo, "Configurar Gráfico de Pareto"));
    Frame5->setTitle(texto(9, SeccionDialogo, "Diagramas"));
    chkDefec->setText(texto(10, SeccionDialogo, "Defectos"));
    chkCosto->setText(texto(11, SeccionDialogo, "Costos"));
    Frame3->setTitle(texto(1, SeccionDialogo, "Acumular"));
    AcuR->setText(texto(2, SeccionDialogo, "Rojos"));
    AcuT->setText(texto(3, SeccionDialogo, "Totales"));
    Frame4->setTitle(texto(4, SeccionDialogo, "Libre"));
    Label4->setText(texto(5, SeccionDialogo, "Columna de Claves:"));
    Label5->setText(texto(6, SeccionDialogo, "Nivel de agrupación:"));

    ParamGraficaT& p = Parametros().ParamGrafica;
    RotulosIdiomaGuardar(Frame1, lstIdioma, Check1, BPareConfOk, p.NIdi);
    (p.TPar == QLatin1String("T") ? AcuT : AcuR)->setChecked(true);
    chkDefec->setChecked(p.IDef != 0);
    chkCosto->setChecked(p.ICos != 0);
    // The kind enables one of the two frames, and BPareConfOk_Click reads the state of Frame4 back
    // to tell which settings to store.
    const bool libre = codigo_ != CodigoPareto;
    Frame3->setEnabled(!libre);
    Frame4->setEnabled(libre);
    if (!libre)
        return;
    // Shown as totals whatever TPar holds; the stored TPar is not touched, since
    // AplicaEleccionPareto writes it for CodigoPareto alone.
    AcuT->setChecked(true);
    QStringList lista = ColumnasFijas();
    const ArregloCaracteristicas& car = Globales().Caracteristicas;
    // Element 0 is no column, so the characteristics start at 1, here and in the loops below.
    for (qsizetype i = 1; i < car.size(); ++i)
        lista << car[i].ClaveCar;
    cboClave->addItems(lista);
    int fila = int(lista.indexOf(p.ColC));
    // A key column that this format lacks is replaced by the first fixed one, FECHA. The
    // replacement goes into the shared settings at once, without waiting for the OK button.
    if (fila < 0) {
        fila = 0;
        p.ColC = lista.first();
    }
    cboClave->setCurrentIndex(fila);
    txtNivAgru->setText(vb::CStr(qint32(p.NGruDesde)) + QLatin1Char('-') + vb::CStr(qint32(p.NGruHasta)));
}

void DialPare::BPareConfOk_Click()
{
    EleccionPareto e;
    e.totales = AcuT->isChecked();
    e.defectos = chkDefec->isChecked();
    e.costos = chkCosto->isChecked();
    e.clave = cboClave->currentText();
    e.grupo = txtNivAgru->text();
    e.filaIdioma = lstIdioma->currentRow();
    // The choices are applied before the optional save, which takes no choice as argument and
    // works from the settings.
    AplicaEleccionPareto(Parametros().ParamGrafica, Frame4->isEnabled() ? codigo_ : CodigoPareto, e);
    if (Check1->isChecked())
        GPConfGuarda(DialConf::Pregunta());
    accept();
}

Pareto::Pareto(int codigo, QWidget* parent)
    : ChartWindow(codigo == CodigoPareto ? QStringLiteral("Pareto") : QStringLiteral("ParetoL"), parent),
      codigo_(codigo)
{
    Tag = vb::CStr(qint32(codigo));
}

// Both kinds create the same class; the code passed to the constructor selects the branches taken
// later.
void Pareto::Registra()
{
    RegistraVentana(CodigoPareto, [](QWidget* parent) -> VentanaGrafica* { return new Pareto(CodigoPareto, parent); });
    RegistraVentana(CodigoParetoL,
                    [](QWidget* parent) -> VentanaGrafica* { return new Pareto(CodigoParetoL, parent); });
}

bool Pareto::Opciones()
{
    DialPare d(codigo_, this);
    return d.exec() == QDialog::Accepted;
}

// With leer false the kept rows are counted again under the current settings, so a change of
// language, TPar or diagrams shows without a query. The key column and value type were fixed by
// the last leeFilas, so changing the key needs leer true. Without rows the page is still cleared.
void Pareto::ProcPrincipal(bool leer)
{
    try {
        vb::SetMousePointer(vb::pointer::Hourglass);
        if (leer)
            leeFilas();
        DibujaCaja(0, 0, 640, 480, ColorGrafica(0), false);
        if (hayFilas_) {
            cuenta();
            dibuja();
        }
        vb::SetMousePointer(vb::pointer::Default);
    } catch (const LayerError& e) {
        // The pointer is restored before the report, so the message does not appear under the
        // hourglass.
        vb::SetMousePointer(vb::pointer::Default);
        ReportError(Datos().nombre + QStringLiteral(". ParetoProc."), ToErrorInfo(e), QStringLiteral("\n"));
    }
}

void Pareto::leeFilas()
{
    EstadoGlobal& g = Globales();
    EstadoSeleccion& s = Seleccion();
    ParamGraficaT& p = Parametros().ParamGrafica;
    const ArregloCaracteristicas& car = g.Caracteristicas;
    // Everything is emptied first and hayFilas_ turns true again on the last line, so an early
    // return or an exception leaves a blank page, not old or half-read rows.
    fechas_.clear();
    columnas_.clear();
    claves_.clear();
    valores_.clear();
    hayFilas_ = false;
    // The heading's format descriptions are read with the rows, so that a
    // drawing that only shows them again runs no statement.
    textosFormato_ = {};
    // Element 0 holds the format's key; dibuja takes the description from the element numbered by
    // the language, 1 to 7.
    textosFormato_[0] = g.FormatoActual;
    if (g.ConConfig.isOpen() && !vb::Trim(g.FormatoActual).isEmpty())
        LeeFormato(g.FormatoActual, textosFormato_);
    if (s.ClonHojaDatos.isOpen())
        UbicaRenglones(s.ClonHojaDatos, ColAbs, s.RenglonIni, s.RenglonFin);
    QString que = QStringLiteral("*");
    // Element 0 of the characteristics carries the column list for the query.
    QString columnas = car.isEmpty() ? QStringLiteral("*") : car[0].ColumnasSelect;
    if (codigo_ == CodigoParetoL) {
        if (ColAbs < 1 || ColAbs >= car.size())
            return;
        const RegCaracteristica& r = car[ColAbs];
        // Reduced to one capital letter, with a space for a blank type, so that taking the first
        // character never meets an empty string.
        tipoValor_ = vb::Trim(r.TipoAnalisis).isEmpty() ? QChar(u' ') : vb::Trim(r.TipoAnalisis).at(0).toUpper();
        QStringList nombres;
        for (qsizetype i = 1; i < car.size(); ++i)
            nombres << car[i].ClaveCar;
        // Key column and group bounds are corrected in the shared settings themselves, so the
        // dialog shows next time what was really used.
        p.ColC = ColumnaClaveEfectiva(p.ColC, tipoValor_, r.ClaveCar, nombres);
        LimitaGrupo(p.NGruDesde, p.NGruHasta);
        // The window's own copy: cuenta has to interpret the keys by the column they were read
        // from, even if the settings have changed since.
        columnaClave_ = p.ColC;
        que = CampoSQL(r.ClaveCar);
        // The key is added when it is neither a fixed column nor the value column itself, so no
        // field is requested twice.
        if (!ColumnasFijas().contains(columnaClave_) && columnaClave_ != r.ClaveCar)
            que += QLatin1Char(',') + CampoSQL(columnaClave_);
    }
    db::Recordset& rs = s.RsAnalisis;
    const bool hay = IniDataProcOK(g.CadenaDatos, g.TablaDatos, Filtro, rs, columnas, que, 0, 0);
    if (!hay) {
        // The recordset is shared through the selection state, so it is closed on this path as
        // well as after reading.
        if (rs.isOpen())
            rs.Close();
        return;
    }
    if (codigo_ == CodigoPareto) {
        for (qsizetype i = 1; i < car.size(); ++i) {
            // Unselected characteristics get no column, but indice keeps the position in the full
            // list, by which the cells are read below and descriptions and costs are arranged in
            // cuenta.
            if (!CaracteristicaElegida(s.CaractSelec, car[i].ClaveCar))
                continue;
            ColumnaPareto c;
            c.indice = int(i);
            const QString t = vb::Trim(car[i].TipoAnalisis), l = vb::Trim(car[i].LadosLimite);
            c.tipo = t.isEmpty() ? QChar(u' ') : t.at(0).toUpper();
            c.lados = l.isEmpty() ? QChar(u' ') : l.at(0).toUpper();
            columnas_.push_back(c);
        }
    }
    const QString valor = codigo_ == CodigoParetoL ? car[ColAbs].ClaveCar : QString();
    for (; !rs.Eof(); rs.MoveNext()) {
        // Each row adds one entry to every list in use and none is skipped, so position k means
        // the same row in dates, values and keys.
        fechas_.push_back(FechaPareto(rs.value(QStringLiteral("FECHA"))));
        if (codigo_ == CodigoPareto) {
            for (ColumnaPareto& c : columnas_)
                c.valores.push_back(ValorPareto(rs.value(car[c.indice].ClaveCar), c.tipo));
        } else {
            valores_.push_back(rs.value(valor));
            claves_.push_back(rs.value(columnaClave_));
        }
    }
    rs.Close();
    hayFilas_ = true;
}

void Pareto::cuenta()
{
    EstadoGlobal& g = Globales();
    const ParamGraficaT& p = Parametros().ParamGrafica;
    const ArregloCaracteristicas& car = g.Caracteristicas;
    // Keeps the index into the descriptions within 1 to 7: a setting of 0 reads language 1, and 9
    // reads language 7.
    const int idioma = std::clamp<int>(p.NIdi, 1, 7);
    // Descriptions and costs start with an unused element 0, so that index i is characteristic i.
    descripciones_ = QStringList{QString()};
    costos_.assign(1, 0.0);
    if (codigo_ == CodigoPareto) {
        const int n = int(car.size()) - 1;
        crudos_ = CuentaPareto(fechas_, columnas_, n, p.TPar, g.HistEspecificaciones);
        // Runs over the unselected characteristics too; leaving them out would shift the later
        // descriptions and costs against their amounts.
        for (int i = 1; i <= n; ++i) {
            descripciones_ << car[i].Descripciones[size_t(idioma)];
            costos_.push_back(car[i].Costo);
        }
        return;
    }
    const ClavesPareto k = CuentaClaves(claves_, valores_, columnaClave_ == QLatin1String("FECHA"), p.NGruDesde,
                                        p.NGruHasta, tipoValor_);
    crudos_ = k.montos;
    int carClave = -1;
    for (qsizetype i = 1; i < car.size(); ++i)
        if (car[i].ClaveCar == columnaClave_)
            carClave = int(i);
    // The key is not a characteristic, as with FECHA or TURNO, so there is no value list to
    // consult: the keys label themselves and cost 0.
    if (carClave < 1) {
        descripciones_ = k.claves;
        costos_.assign(size_t(k.claves.size()), 0.0);
        return;
    }
    const CatalogoClaves c = LeeCatalogoClaves(g.ConConfig, k.claves, car[carClave].ListaValores, idioma,
                                               g.ProductoActual, g.MaquinaActual);
    // A missing list is announced but does not stop the drawing; the descriptions and costs
    // returned are used all the same.
    if (c.listaFaltante)
        ui::MsgBox(windowTitle() + QStringLiteral("\nCatalog '") + vb::Trim(car[carClave].ListaValores) +
                       QStringLiteral("' not found"),
                   ui::Buttons::Ok, ui::Icon::Exclamation);
    descripciones_ = c.descripciones;
    costos_ = c.costos;
}

void Pareto::dibuja()
{
    EstadoGlobal& g = Globales();
    const ParamGraficaT& p = Parametros().ParamGrafica;
    draw::Target& t = Destino();
    // Black-and-white printing (the frame loaded every colour black): grey bars.
    if (Graficas().Imprimiendo && Parametros().ParamImpresion.ColorByN)
        Parametros().ColoresGrafica[11] = 0x808080;
    const bool defectos = p.IDef != 0, costos = p.ICos != 0;
    // Half as many when both diagrams share the page: each then has 243 units of width (44 to 287
    // and 364 to 607) against 563 for one alone.
    const int F = defectos && costos ? 10 : 20;
    // A printed page takes the layout with heading even for a user with the monitor right.
    const bool monitor = g.DerechosUsuario.tiene(Derecho::Monitor) && !Graficas().Imprimiendo;
    // Plot limits below the heading. The monitor layout has none and starts at 21, with the titles
    // at y = 1 in place of 77.
    int y1 = 94, y2 = 302, yTitulo = 94 - 17;
    if (monitor) {
        y1 = 21;
        y2 = 259;
        yTitulo = 21 - 20;
        if (codigo_ == CodigoParetoL && ColAbs >= 1 && ColAbs < g.Caracteristicas.size())
            setWindowTitle(LangText(0, SeccionPareto) + QStringLiteral(" (") + g.Caracteristicas[ColAbs].ClaveCar +
                           QLatin1Char(')'));
    } else {
        const int idioma = std::clamp<int>(p.NIdi, 1, 7);
        ContextoEncabezado c;
        c.titulo = TextoGrafica(0);
        CurrentSelectionHeading(c, idioma);
        c.claveFormato = textosFormato_[0];
        c.formato = textosFormato_[size_t(idioma)];
        // The count diagram stands for no one characteristic; the free one
        // for the column whose values it adds.
        if (codigo_ == CodigoParetoL && ColAbs >= 1 && ColAbs < g.Caracteristicas.size()) {
            const RegCaracteristica& r = g.Caracteristicas[ColAbs];
            c.columna = r.ClaveCar;
            c.caracteristica = r.Descripciones[size_t(idioma)];
            c.tipoAnalisis = r.TipoAnalisis;
            c.nominal = LMedEspEnFecha(g.HistEspecificaciones, int(ColAbs), p.FechaHasta);
            c.formatoNumero = FormatoValorDe(r.Decimales);
            c.unidad = r.Unidad;
        }
        c.primeraFila = Seleccion().RenglonIni;
        c.ultimaFila = Seleccion().RenglonFin;
        // First and last row in the order they were read, not the smallest and largest date. The
        // test is needed because front and back of an empty vector are undefined.
        if (!fechas_.empty()) {
            c.inicio = vb::FromDate(fechas_.front());
            c.fin = vb::FromDate(fechas_.back());
        }
        c.filtro = Filtro;
        EncabezadoGrafica(RutaConfLee(QStringLiteral("VLTRHEAD.RTF")), CamposEncabezado(c));
        // The template's fonts stay on the target: the chart's own comes back.
        if (Graficas().Imprimiendo)
            AplicaFuenteImpresora(*this, t);
        else
            AplicaFuenteGrafica(*this, t);
    }
    LeyendaPareto l;
    l.descripciones = descripciones_;
    l.costos = costos_;
    l.total = TextoGrafica(5);
    l.plegado = TextoGrafica(6);
    l.paso = g.DerechosUsuario.tiene(Derecho::Monitor) ? 17 : 14;

    // Both accumulations are done on each drawing, even for a diagram that is switched off, so
    // conteo_ and costo_ always match the current amounts.
    conteo_ = AcumulaN(crudos_, F);
    if (defectos) {
        const int x1 = 44, x2 = costos ? 287 : 607;
        Rayas(conteo_, x1, x2, y1, y2, true, false, l);
        t.ForeColor = ColorGrafica(15);
        ImprimeIzq(x1, yTitulo, TextoGrafica(3));
        ImprimeDer(x2 + 28, yTitulo, QStringLiteral("%"));
    }
    costo_ = AcumulaC(crudos_, costos_, F);
    if (costos) {
        const int x1 = defectos ? 364 : 44, x2 = 607;
        Rayas(costo_, x1, x2, y1, y2, false, true, l);
        t.ForeColor = ColorGrafica(15);
        // The scale number is itself the item of the chart text that names it; 0 means unscaled
        // and adds nothing to the title.
        const QString escala = costo_.escala == 0 ? QString() : TextoGrafica(costo_.escala);
        ImprimeIzq(x1, yTitulo, TextoGrafica(4) + QLatin1Char(' ') + escala);
        ImprimeDer(x2 + 28, yTitulo, QStringLiteral("%"));
    }
}

} // namespace vt
