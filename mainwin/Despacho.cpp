#include "mainwin/Despacho.h"

#include "platform/vb/Strings.h"

namespace vt {

const std::array<FilaTablaGraficas, NumTiposGrafica + 1>& TablaGraficas()
{
    static const std::array<FilaTablaGraficas, NumTiposGrafica + 1> tabla{{
        {"", "", false, false, ""},
        {"GrVar", "", true, true, "V"},
        {"GrVarCol", "XRCOL", true, false, ""},
        {"GrVarCol", "XREST", true, true, "V"},
        {"Gr3D", "", true, true, "V"},
        {"GrVar", "", true, true, "V"},
        {"EWMA", "", true, true, "V"},
        {"Group", "", true, true, "VA"},
        {"MinMax", "", true, true, "VA"},
        {"ArcoIris", "", true, true, "V"},
        {"GrAtr", "ATP", true, true, "AD"},
        {"GrAtr", "ATN", true, true, "AD"},
        {"GrAtr", "ATC", true, true, "AD"},
        {"GrAtr", "ATU", true, true, "AD"},
        {"Histo", "", true, true, "VA"},
        {"HistoCol", "HCOL", true, false, ""},
        {"HistoCol", "HEST", true, true, "VA"},
        {"WBoxCol", "WBCOL", true, false, ""},
        {"WBoxCol", "WBEST", true, true, "VA"},
        {"HabilCol", "", false, false, ""},
        {"HistoCon", "", true, true, "VA"},
        {"EstNorm", "", true, true, "VA"},
        {"Mues414", "", true, true, "V"},
        {"Mues105", "", true, true, "AD"},
        {"Mues1916", "", true, true, "VAD"},
        {"MuesZ19", "", true, true, "V"},
        {"Pareto", "", false, false, ""},
        {"ParetoL", "", false, false, ""},
        {"Regre", "", true, true, "VA"},
        {"RegreCol", "RCOL", true, false, "VA"},
        {"Imagen", "", false, false, ""},
    }};
    return tabla;
}

bool AceptaTipoAnalisis(int indice, const QString& tipo)
{
    if (indice < 1 || indice > NumTiposGrafica)
        return false;
    const QString tipos = QLatin1String(TablaGraficas()[std::size_t(indice)].tipos);
    if (tipos.isEmpty())
        return true;
    const QString t = vb::Trim(tipo);
    return t.size() == 1 && tipos.contains(t);
}

bool PorInstanciaUnica(int indice, bool monitor)
{
    if (indice < 1 || indice > NumTiposGrafica)
        return false;
    const FilaTablaGraficas& f = TablaGraficas()[std::size_t(indice)];
    return !(monitor ? f.variasMonitor : f.variasNormal);
}

bool PuedeGrafica(const QString& usuGrafi, int indice)
{
    return usuGrafi.mid(indice - 1, 1) == QLatin1String("1");
}

std::optional<QList<int>> TiposActualizaG(const QString& cuales, const QString& usuGrafi)
{
    const QString c = cuales.toUpper();
    const bool todas = c == QLatin1String("TODAS");
    if (!todas && c != QLatin1String("INDIVIDUALES"))
        return std::nullopt;
    QList<int> tipos;
    for (int i = NumTiposGrafica; i >= 1; --i) {
        // The collective kinds and the picture view show every column at
        // once: a single-column refresh leaves them.
        const bool colectiva = i == 2 || i == 15 || i == 17 || i == 19 || i == 26 || i == 30;
        if ((todas || !colectiva) && PuedeGrafica(usuGrafi, i))
            tipos << i;
    }
    return tipos;
}

} // namespace vt

// The main window's chart dispatch.

#include "dialogs/RegistroVentanas.h"
#include "dialogs/VentanaGrafica.h"
#include "core/Errores.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "mainwin/VLTRMain.h"
#include "platform/grid/TDBGrid.h"
#include "platform/vb/Convert.h"

#include <QAction>
#include <QPointer>
#include <QPushButton>

namespace vt {

namespace {

// Error 401 of the original: a modeless window cannot be shown while a
// modal one is open; the dispatch passes over it without a message.
constexpr qint64 NoModelessUnderModal = 401;

bool EnMonitor()
{
    return Globales().DerechosUsuario.tiene(Derecho::Monitor);
}

QString TipoAnalisisDe(int columna)
{
    const ArregloCaracteristicas& c = Globales().Caracteristicas;
    return columna >= 1 && columna < c.size() ? c[columna].TipoAnalisis : QString();
}

int IndiceActual()
{
    return Parametros().ParamGrafica.IndiceGrafica;
}

} // namespace

void VLTRMain::ConectaDespacho()
{
    for (int i = 1; i <= NumTiposGrafica; ++i) {
        if (QAction* a = items.value(QStringLiteral("MGrafUsu") + vb::CStr(i)))
            connect(a, &QAction::triggered, this, [this, i] { MGrafUsu_Click(i); });
        if (i < BotonGraf.size())
            connect(BotonGraf[i], &QPushButton::clicked, this, [this, i] { BotonGraf_Click(i); });
    }
}

void VLTRMain::AplicaVentanasGraficas()
{
    for (int i = 1; i <= NumTiposGrafica; ++i) {
        if (HayVentana(i))
            continue;
        if (QAction* a = items.value(QStringLiteral("MGrafUsu") + vb::CStr(i)))
            a->setEnabled(false);
        if (i < BotonGraf.size())
            BotonGraf[i]->hide();
    }
}

void VLTRMain::MGrafUsu_Click(int i)
{
    Parametros().ParamGrafica.IndiceGrafica = qint16(i);
    const int c = Table2->Col();
    if (c > 5)
        MuestraGraf(c - 5);
}

void VLTRMain::BotonGraf_Click(int i)
{
    try {
        if (Table2->onNewRowLine() && Data2.Recordset().isOpen() && Data2.Recordset().RecordCount() > 0)
            Data2.Recordset().MoveLast();
        MGrafUsu_Click(i);
    } catch (const LayerError&) {
        // The button's click passes over any error without a message.
    }
}

void VLTRMain::MuestraGraf(int columna)
{
    const bool monitor = EnMonitor();
    const int indice = IndiceActual();
    const QString tipo = TipoAnalisisDe(columna);
    const auto informa = [&](const LayerError& e) {
        if (e.number() == NoModelessUnderModal)
            return;
        ReportError(objectName() + QStringLiteral(". MuestraGraf(") + vb::CStr(columna) + QStringLiteral(")."),
                    ToErrorInfo(e), QStringLiteral("\nGP.Graf ") + vb::CStr(indice), ui::Icon::Exclamation);
    };
    // Each step goes on after an error, as the dispatch always did.
    if (monitor) {
        try {
            const QList<VentanaGrafica*> abiertas = VentanaGrafica::Abiertas();
            for (qsizetype k = abiertas.size() - 1; k >= 0; --k) {
                VentanaGrafica* v = abiertas[k];
                const int t = v->Tipo();
                if (t >= 1 && t <= NumTiposGrafica && !AceptaTipoAnalisis(t, tipo))
                    v->Unload();
            }
        } catch (const LayerError& e) {
            informa(e);
        }
    }
    if (!AceptaTipoAnalisis(indice, tipo))
        return;
    try {
        Seleccion().ClonHojaDatos = Data2.Recordset().isOpen() ? Data2.Recordset().Clone() : db::Recordset();
        Seleccion().SaltaRedibujo = false;
    } catch (const LayerError& e) {
        informa(e);
    }
    try {
        for (VentanaGrafica* v : VentanaGrafica::Abiertas()) {
            if (v->Tipo() != indice)
                continue;
            if (monitor) {
                v->ColAbs = qint16(columna);
                v->Muestra();
                return;
            }
            if (v->ColAbs == columna) {
                v->Muestra();
                return;
            }
        }
    } catch (const LayerError& e) {
        informa(e);
    }
    try {
        if (PorInstanciaUnica(indice, monitor))
            CargaUnaVez(columna);
        else
            CargaVariasVeces(columna);
    } catch (const LayerError& e) {
        informa(e);
    }
}

void VLTRMain::CargaUnaVez(int columna)
{
    const int indice = IndiceActual();
    const bool conColumna = indice == 2 || indice == 15 || indice == 17 || indice == 26 || indice == 27 || indice == 29
        || indice == 30;
    if (!conColumna && indice != 19)
        return;
    const QString nombre = QLatin1String(TablaGraficas()[std::size_t(indice)].ventana);
    auto* v = qobject_cast<VentanaGrafica*>(InstanciasUnicas.value(nombre).data());
    if (!v) {
        v = CreaVentana(indice);
        if (!v)
            return;
        InstanciasUnicas.insert(nombre, v);
    }
    if (indice == 19) {
        // The capability summary may change the selection: the sheet opens
        // again. In monitor mode that opening refreshes every chart, the
        // summary among them: it is not shown again from inside its own
        // reopening, or closing it would bring it back for ever.
        if (reabriendoResumen_)
            return;
        // A monitor refresh shows it beside the other charts: held modal
        // there, it would stop the sheet's opening inside its own loop and
        // keep every other chart window from taking a click.
        if (Seleccion().RefrescandoMonitor) {
            v->Muestra();
            return;
        }
        v->MuestraModal();
        reabriendoResumen_ = true;
        AbrirHojaDatos();
        reabriendoResumen_ = false;
        return;
    }
    v->ColAbs = qint16(columna);
    const QString tip = QLatin1String(TablaGraficas()[std::size_t(indice)].tipGra);
    if (!tip.isEmpty())
        v->TipGra = tip;
    v->Muestra();
}

void VLTRMain::CargaVariasVeces(int columna)
{
    const int indice = IndiceActual();
    if (indice < 1 || indice > NumTiposGrafica || indice == 19 || indice == 26 || indice == 27 || indice == 30)
        return;
    VentanaGrafica* v = CreaVentana(indice);
    if (!v)
        return;
    v->ColAbs = qint16(columna);
    v->TipGra = QLatin1String(TablaGraficas()[std::size_t(indice)].tipGra);
    v->Muestra();
}

void VLTRMain::ActualizaG(const QString& cuales)
{
    if (!EnMonitor() || RefrescoMonitorPendiente)
        return;
    const EstadoGlobal& g = Globales();
    const std::optional<QList<int>> tipos = TiposActualizaG(cuales, g.UsuGrafi);
    if (!tipos) {
        ui::MsgBox(objectName() + QStringLiteral(".ActualizaG. Caso ") + cuales + QStringLiteral(" no previsto"));
    } else {
        for (int i : *tipos) {
            Parametros().ParamGrafica.IndiceGrafica = qint16(i);
            const int c = Table2->Col();
            if (c > 5)
                MuestraGraf(c - 5);
        }
    }
    // The picture view fills the screen while no chart is open.
    Parametros().ParamGrafica.IndiceGrafica = 30;
    const QList<VentanaGrafica*> abiertas = VentanaGrafica::Abiertas();
    if (abiertas.isEmpty()) {
        const int c = Table2->Col();
        if (c > 5)
            MuestraGraf(c - 5);
    } else if (abiertas.size() + 1 >= 3 && !PuedeGrafica(g.UsuGrafi, 30) && abiertas.first()->Tipo() == 30) {
        abiertas.first()->Unload();
    }
}

} // namespace vt
