// The instruments of the capture grid: opening the port of the current
// column, carrying out what each received frame asks for, and placing
// values into the grid through the same path as a typed value.

#include "mainwin/VLTRMain.h"

#include "core/kinds/CamposHoja.h"
#include "core/stats/Estadistica.h"
#include "core/Globales.h"
#include "core/config/RutaConf.h"
#include "core/Utilidades.h"
#include "platform/vb/Convert.h"
#include "platform/files/Cp1252.h"
#include "platform/grid/TDBGrid.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Timer.h"
#include "sheet/forms/Indicador.h"
#include "sheet/forms/PreCaptura.h"
#include "sheet/PuertosCaptura.h"
#include "sheet/SerieInstrumento.h"
#include "sheet/TramasInstrumento.h"

#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>

namespace vt {

namespace {

const RegCaracteristica* caracteristicaDe(int i)
{
    const ArregloCaracteristicas& c = Globales().Caracteristicas;
    return i >= 1 && i < c.size() && i <= Globales().NumCaracteristicas ? &c[i] : nullptr;
}

// Channels compared as numbers: a blank one matches any datum.
bool mismoCanalNumerico(const QString& canalCar, const QString& canalDato)
{
    if (vb::Trim(canalCar).isEmpty())
        return true;
    return vb::Val(canalCar) == vb::Val(canalDato);
}

bool mismoCanalLiteral(const QString& canalCar, const QString& canalDato)
{
    const QString c = vb::Trim(canalCar);
    return c.isEmpty() || c == vb::Trim(canalDato);
}

} // namespace

PuertosInstrumento* VLTRMain::PuertosReales() const
{
    return dynamic_cast<PuertosInstrumento*>(Puertos.get());
}

void VLTRMain::ConectaInstrumentos()
{
    auto p = std::make_unique<PuertosInstrumento>();
    p->Ventana = QStringLiteral("VLTRMain");
    p->Trama = [this](int puerto, const QString& f) { return ComLeeTrama(puerto, f); };
    p->CaracteristicaDeColumna = [](int col) { return caracteristicaDe(col - 5); };
    // The footer opens the column's instrument through the ports; what the
    // window does around the link (its messages, the instrument windows)
    // is ComAbre's.
    p->AbreColumna = [this](int col) {
        if (const RegCaracteristica* car = caracteristicaDe(col - 5))
            ComAbre(car->Puerto);
    };
    // A device that does not exist: the footer says it after the box.
    p->AvisoPie = [this](const QString& nota) { PieForm->setText(PieForm->text() + nota); };
    p->PideColumna = [this](int col) {
        const RegCaracteristica* car = caracteristicaDe(col - 5);
        PuertosInstrumento* reales = PuertosReales();
        // No reading from the TP844 reader: the footer asks again while the
        // column stays current.
        if (car && reales && reales->ComPideAutoDato(*car) < 1)
            SolicitudHecha = false;
    };
    Puertos = std::move(p);
    if (QAction* a = items.value(QStringLiteral("MSerial"))) {
        // The ports exist from the start: the operator switches them on.
        a->setEnabled(true);
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this] { MSerial_Click(); });
    }
}

void VLTRMain::ComAbre(int puerto)
{
    const RegCaracteristica* car = caracteristicaDe(Table2->Col() - 5);
    if (!car)
        return;
    VentanaCaptura = QFileInfo::exists(RutaConfLee(QStringLiteral("NoSendKeyFocus.omx"))) ? QString() : windowTitle();
    if (vb::Trim(car->ParametrosCom).isEmpty()) {
        ui::MsgBox(vb::Trim(car->Equipo) + QStringLiteral(". ") + LangText(32, 0), ui::Buttons::Ok,
                   ui::Icon::Exclamation);
        return;
    }
    if (EsEquipoIndicador(car->Equipo) || EsEquipoPreCaptura(car->Equipo)) {
        // From the event loop, once the move that entered the column is
        // over: the sheet's opening passes the first row on its way to the
        // new-row line, and the series belongs to where the cursor stays.
        if (!VentanaSeriePendiente) {
            VentanaSeriePendiente = true;
            VentanaSerieEnCola(puerto, Table2->Col(), 0);
        }
        return;
    }
    if (PuertosInstrumento* p = PuertosReales())
        p->ComAbre(puerto, *car);
}

void VLTRMain::VentanaSerieEnCola(int puerto, int col, int ms)
{
    QTimer::singleShot(ms, this, [this, puerto, col] {
        // The opening of a sheet waits with events running while its grid
        // is painted; its cursor has not reached its row yet.
        if (Ocupado) {
            VentanaSerieEnCola(puerto, col, 50);
            return;
        }
        VentanaSeriePendiente = false;
        if (Table2->Col() == col && Table2->isVisible())
            ComAbreVentana(puerto, col - 5);
    });
}

void VLTRMain::ComAbreVentana(int puerto, int i)
{
    const RegCaracteristica* car = caracteristicaDe(i);
    if (!car || VentanaSerieActiva)
        return;
    PieForm->setText(TextoPieVentana(*car, LangText(43, 44)));
    // The window reads the instrument on a port of its own.
    if (Puertos->isOpen(puerto))
        Puertos->close(puerto);
    VentanaSerieActiva = true;
    if (EsEquipoPreCaptura(car->Equipo))
        ComAbrePreCaptura(puerto, i);
    else
        ComAbreIndicador(puerto, i);
    VentanaSerieActiva = false;
}

void VLTRMain::ComAbreIndicador(int puerto, int i)
{
    const RegCaracteristica car = *caracteristicaDe(i);
    Indicador d(this);
    d.Puerto = puerto;
    d.Params = car.ParametrosCom;
    d.Canal = int(vb::Val(car.CanalEquipo));
    d.Mux = MuxDeEquipo(car.Equipo);
    d.Decim = car.Decimales;
    if (PuertosInstrumento* p = PuertosReales())
        d.RutaDispositivo = p->RutaDispositivo;
    d.Muestra();
    const int minimo = MinimoLecturas(car.Equipo);
    const SerieIndicador& s = d.Serie;
    if (s.n < minimo) {
        if (s.n >= 1)
            ui::MsgBox(QStringLiteral("No se alcanzó el mínimo de %1 lecturas: %2").arg(minimo).arg(s.n),
                       ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    const EscrituraSerie e = EscrituraIndicador(car.Equipo);
    const bool varios = e.valores.size() > 1;
    for (std::size_t k = 0; k < e.valores.size(); ++k) {
        if (!caracteristicaDe(i + int(k)))
            break;
        ComPoneMueve(QString(), QString(), i + int(k), vb::Format(ValorEstadistico(s, e.valores[k]), car.FormatoValor));
        if (varios)
            EsperaConEventos(EsperaIndicador);
    }
    if (e.columnas != 0)
        TablaCursorMover(0, e.columnas);
}

void VLTRMain::ComAbrePreCaptura(int puerto, int i)
{
    const RegCaracteristica* c0 = caracteristicaDe(i);
    const RegCaracteristica* c1 = caracteristicaDe(i + 1);
    const RegCaracteristica* c2 = caracteristicaDe(i + 2);
    const RegCaracteristica vacia;
    PreCaptura d(this);
    d.Puerto = puerto;
    d.Params = c0->ParametrosCom;
    d.Instru = vb::Trim(c0->Equipo);
    d.SpecLimits = LimitesPreCaptura(*c0, c1 ? *c1 : vacia, c2 ? *c2 : vacia);
    if (PuertosInstrumento* p = PuertosReales())
        d.RutaDispositivo = p->RutaDispositivo;
    d.Muestra();
    if (d.Matriz.isEmpty())
        return;
    // The three columns of each tablet, left to right, row after row.
    for (int r = 0; r < 10; ++r)
        for (int k = 0; k < 3; ++k) {
            const RegCaracteristica* c = caracteristicaDe(i + k);
            if (!c)
                continue;
            const double v = vb::Val(d.Matriz.mid(30 * r + 10 * k, 9));
            ComPoneMueve(QString(), QString(), i + k, vb::Format(v, c->FormatoValor));
            EsperaConEventos(EsperaPreCaptura);
        }
    TablaCursorMover(0, -2);
}

ContextoTrama VLTRMain::ContextoDeTrama(int puerto)
{
    ContextoTrama ctx;
    const int i = Table2->Col() - 5;
    const RegCaracteristica* car = caracteristicaDe(i);
    if (car) {
        ctx.equipo = car->Equipo;
        ctx.formula = car->FormulaCompilada;
        ctx.indice = i;
    }
    for (int k = 1; k <= Globales().NumCaracteristicas && k < Globales().Caracteristicas.size(); ++k) {
        ctx.claves << Globales().Caracteristicas[k].ClaveCar;
        ctx.canales << Globales().Caracteristicas[k].CanalEquipo;
    }
    if (PuertosInstrumento* p = PuertosReales()) {
        ctx.inicioTrama = p->Estado(puerto).Inicio;
        ctx.siguienteTrama = [p, puerto] { return p->TraeSD(puerto); };
    }
    ctx.segundos = vb::Timer();
    ctx.memoria = &MemoriaTramasPuertos;
    return ctx;
}

bool VLTRMain::ComLeeTrama(int puerto, const QString& trama)
{
    const RegCaracteristica* car = caracteristicaDe(Table2->Col() - 5);
    if (!car || car->ModoCaptura != QLatin1String("A") || !AdquisicionActiva())
        return false;
    PuertosInstrumento* p = PuertosReales();
    if (!p)
        return false;
    const PuertoCaptura& e = p->Estado(puerto);
    ContextoTrama ctx = ContextoDeTrama(puerto);
    AccionesTrama acciones;
    if (e.Modo == QLatin1String("S")) {
        const QString f = e.Separador != -99 ? ExpandeSeparador(trama, e.Separador) : trama;
        acciones = TablaBusca(p->Tablas, f, puerto, ctx);
    } else {
        acciones = LeeDirecto(trama, puerto, ctx);
    }
    EjecutaAcciones(puerto, acciones);
    return true;
}

void VLTRMain::EjecutaAcciones(int puerto, const AccionesTrama& acciones)
{
    for (const AccionTrama& a : acciones) {
        const int actual = Table2->Col() - 5;
        switch (a.tipo) {
        case AccionTrama::Tipo::Celda:
            ComPoneMueve(a.fecha, a.operador, actual, a.valor);
            break;
        case AccionTrama::Tipo::Caracteristica:
            ComPoneMueve(a.fecha, a.operador, a.indice, a.valor);
            break;
        case AccionTrama::Tipo::CaracteristicaRelativa:
            if (actual + a.indice <= Globales().NumCaracteristicas)
                ComPoneMueve(QString(), QString(), actual + a.indice, a.valor);
            break;
        case AccionTrama::Tipo::Dato:
            AdquiBusca(a.Dato(), puerto);
            break;
        case AccionTrama::Tipo::DatoLiteral:
            AdquiBuscaLiteral(a.Dato(), puerto);
            break;
        case AccionTrama::Tipo::MueveCursor:
            TablaCursorMover(a.filas, a.columnas);
            break;
        case AccionTrama::Tipo::CeldaFecha:
            if (vb::IsDate(a.valor) && !Table2->onNewRowLine() && !RechazaFechaAdelantada(vb::CDate(a.valor)))
                Table2->model()->writeCell(Table2->Row(), 1, vb::FromDate(vb::CDate(a.valor)));
            break;
        case AccionTrama::Tipo::Responde:
            Puertos->write(puerto, cp1252::encode(a.valor));
            break;
        case AccionTrama::Tipo::CierraPuerto:
            Puertos->close(puerto);
            break;
        }
    }
}

bool VLTRMain::ComPoneMueve(const QString& fecha, const QString& operador, int i, const QString& valor)
{
    const RegCaracteristica* car = caracteristicaDe(i);
    if (!car)
        return false;
    // Values are entered, never typed as keys: device text holding braces,
    // tildes or parentheses must not act as key commands in our own grid.
    QString texto = valor;
    if (car->TipoAnalisis == QLatin1String("V") || car->TipoAnalisis == QLatin1String("A"))
        texto = vb::Format(TextoANumero(valor), car->FormatoValor);
    std::optional<double> f;
    if (!fecha.isEmpty() && vb::IsDate(fecha))
        f = vb::CDate(fecha);
    ValorAdquirido = true;
    const bool ok = EnterValue(i, texto, f, operador);
    ValorAdquirido = false;
    return ok;
}

void VLTRMain::AdquiBusca(const QString& dato, int puerto)
{
    AdquiBuscaCon(dato, puerto, mismoCanalNumerico);
}

void VLTRMain::AdquiBuscaLiteral(const QString& dato, int puerto)
{
    AdquiBuscaCon(dato, puerto, mismoCanalLiteral);
}

void VLTRMain::AdquiBuscaCon(const QString& dato, int puerto, bool (*mismoCanal)(const QString&, const QString&))
{
    const QString canal = dato.left(2);
    const QString valor = dato.mid(2);
    const int actual = Table2->Col() - 5;
    const RegCaracteristica* car = caracteristicaDe(actual);
    if (!car)
        return;
    int destino = 0;
    if (car->RuteoPorCanal) {
        // In column order: the grid's columns follow the characteristics.
        for (int k = 1; k <= Globales().NumCaracteristicas && k < Globales().Caracteristicas.size(); ++k) {
            const RegCaracteristica& c = Globales().Caracteristicas[k];
            if (c.ModoCaptura == QLatin1String("A") && c.Puerto == puerto && mismoCanal(c.CanalEquipo, canal)) {
                destino = k;
                break;
            }
        }
    } else if (mismoCanal(car->CanalEquipo, canal)) {
        destino = actual;
    }
    if (destino > 0)
        ComPoneMueve(QString(), QString(), destino, valor);
}

void VLTRMain::TablaCursorMover(int filas, int columnas)
{
    if (filas != 0) {
        const int r = Table2->Row() + filas;
        if (r >= 0 && r < Table2->model()->rowCount())
            Table2->setRow(r);
    }
    if (columnas != 0) {
        const int c = Table2->Col() + columnas;
        if (c < Table2->columnCount()) {
            Table2->setCol(std::max(c, 0));
        } else if (Table2->Row() < Table2->model()->rowCount() - 1) {
            Table2->setCurrentCell(Table2->Row() + 1, CampoCaracteristica(1));
        }
    }
}

void VLTRMain::MSerial_Click()
{
    QAction* a = items.value(QStringLiteral("MSerial"));
    if (!a)
        return;
    // The action toggles its own check before this runs.
    MensajeTemporal(LangText(a->isChecked() ? 59 : 60, 0) + QStringLiteral("\r\n") + LangText(58, 0),
                    ui::Icon::Information, 3);
    AbrirHojaDatos();
}

} // namespace vt
