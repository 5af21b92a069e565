// The capture path of the main window: who may edit a cell, the row the
// new-row line creates, the grid's keys, the check of a stored value and
// what follows it (computed columns, row flags, replication, the cursor
// move), the range monitor, the review click and the cell styles. Every
// decision is a function of sheet/Captura and sheet/BanderasFila; this file
// gathers what they need from the window and acts on the answer.

#include "mainwin/VLTRMain.h"

#include "core/kinds/CamposHoja.h"
#include "core/config/Colores.h"
#include "core/kinds/ConexionBD.h"
#include "core/Errores.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/formats/Especificaciones.h"
#include "core/stats/Estadistica.h"
#include "core/formulas/Formulas.h"
#include "core/Globales.h"
#include "core/selection/ListasSeleccion.h"
#include "core/config/ParamGrafica.h"
#include "core/selection/Periodos.h"
#include "core/stats/TablasEstadisticas.h"
#include "core/Utilidades.h"
#include "dialogs/Bitacora.h"
#include "dialogs/FormSupport.h"
#include "platform/db/DbError.h"
#include "platform/db/RowStore.h"
#include "platform/grid/TDBGrid.h"
#include "platform/keys/Teclado.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "platform/vb/Screen.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Timer.h"
#include "platform/vb/VbError.h"
#include "dialogs/Documentos.h"
#include "sheet/BanderasFila.h"
#include "sheet/Brunelo.h"
#include "sheet/Captura.h"
#include "sheet/GrabaLog.h"
#include "sheet/Ortevia.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTimer>

#include <cmath>
#include <utility>

namespace vt {

namespace {

constexpr int kColN = 0, kColFecha = 1, kColTurno = 2, kColOperador = 3, kColFlags = 5;
constexpr int kPrimeraCaracteristica = 6;
// The date the monitors read as "nothing pending".
double sinCambios()
{
    return vb::DateSerial(2999, 12, 31);
}

const QColor kRojo(255, 0, 0);
const QColor kAmarillo(255, 255, 64);

QString textoCelda(const QVariant& v)
{
    return v.isNull() ? QString() : CellText(v);
}

bool vacio(const QVariant& v)
{
    return v.isNull() || vb::Trim(textoCelda(v)).isEmpty();
}

// A row's FECHA as a runtime date; nullopt when it holds none.
std::optional<double> fechaDe(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    if (v.typeId() == QMetaType::QDateTime)
        return vb::ToDate(v.toDateTime());
    if (v.typeId() == QMetaType::QDate)
        return vb::ToDate(v.toDate());
    if (db::isNumberVariant(v))
        return v.toDouble();  // Qt form: a stored number read as it is
    try {
        return vb::CDate(NormalizaAmPm(v.toString()));
    } catch (const vb::VbError&) {
        // Not a date: the caller gives the row no date-bound check.
        return std::nullopt;
    }
}

LimitesEnFecha limitesEn(int i, double fecha)
{
    return LimitesDeCaptura(Globales().HistEspecificaciones, i, fecha);
}

QColor colorVb(qint32 c)
{
    return QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff);
}

void pinta(QLabel* l, const QColor& fondo)
{
    QPalette p = l->palette();
    p.setColor(QPalette::Window, fondo);
    l->setPalette(p);
    l->setAutoFillBackground(true);
}

const RegCaracteristica* caracteristica(int i)
{
    const ArregloCaracteristicas& c = Globales().Caracteristicas;
    return i >= 1 && i < c.size() ? &c[i] : nullptr;
}

bool empiezaCon(const QString& s, const char* prefijo)
{
    return s.startsWith(QLatin1String(prefijo), Qt::CaseInsensitive);
}

} // namespace

void VLTRMain::ConectaCaptura()
{
    auto etiqueta = [this](const char* nombre) {
        auto* l = new QLabel(Frame2);
        l->setObjectName(QLatin1String(nombre));
        l->setAlignment(Qt::AlignCenter);
        pinta(l, Qt::white);
        return l;
    };
    PieLInL = etiqueta("PieLInL");
    PieUInL = etiqueta("PieUInL");
    PieLSpL = etiqueta("PieLSpL");
    PieUSpL = etiqueta("PieUSpL");
    PieLCoL = etiqueta("PieLCoL");
    PieUCoL = etiqueta("PieUCoL");
    // Where the footer's limit labels stand (twips inside Frame2), lower
    // bound to upper control limit, until the footer lays out the rest.
    const QList<QLabel*> pies{PieLInL, PieLSpL, PieLCoL, PieUCoL, PieUSpL, PieUInL};
    for (int k = 0; k < pies.size(); ++k)
        forms::PlaceTwips(pies[k], 60 + k * 1110, 60, 1050, 285);
    lblRequired = new QLabel(centralWidget());
    lblRequired->setObjectName(QStringLiteral("lblRequired"));
    lblRequired->setStyleSheet(QStringLiteral("color: red"));
    lblMotivo = new QLabel(this);
    lblMotivo->setObjectName(QStringLiteral("lblMotivo"));
    lblMotivo->setStyleSheet(QStringLiteral("color: red"));
    statusBar()->addPermanentWidget(lblMotivo);
    txtGrevik = new QLineEdit(centralWidget());
    txtGrevik->setObjectName(QStringLiteral("txtGrevik"));
    txtGrevik->setReadOnly(true);
    txtGrevik->setAlignment(Qt::AlignCenter);
    txtGrevik->setFont(forms::FontOf(QStringLiteral("Arial"), 20, true));
    txtGrevik->hide();
    Timer4 = new QTimer(this);
    Timer4->setSingleShot(true);
    connect(Timer4, &QTimer::timeout, this, [this] { Timer4_Timer(); });
    TimertxtGrevik = new QTimer(this);
    connect(TimertxtGrevik, &QTimer::timeout, this, [this] { TimertxtGrevik_Timer(); });

    Table2->BeforeColEdit = [this](int col, bool& cancel) { Table2_BeforeColEdit(col, Table2->EditKey(), cancel); };
    Table2->KeyPress = [this](int& k) { Table2_KeyPress(k); };
    Table2->KeyDown = [this](int& k, int shift) { Table2_KeyDown(k, shift); };
    Table2->BeforeRowColChange = [this](bool& cancel) { Table2_BeforeRowColChange(cancel); };
    Table2->Error = [this](qint64 e, int& response, const QString&) { Table2_Error(e, response); };
    Table2->BeforeColUpdate = [this](int col, const QVariant& old, bool& cancel) {
        Table2_BeforeColUpdate(col, old, cancel);
    };
    Table2->AfterColUpdate = [this](int col) { Table2_AfterColUpdate(col); };
    // After the view is done with the closing editor and the cursor's move.
    Table2->EditClosed = [this] {
        if (Table2->model()->pendingRow() >= 0)
            QTimer::singleShot(0, this, [this] { DescartaFilaSinValor(); });
    };
    // The value has passed every check: its write begins the unit.
    Table2->BeforeUpdate = [this](bool&) { AbreUnidadValor(); };
    Table2->FetchCellStyle = [this](int, int row, int col, grid::CellStyle& s) { Table2_FetchCellStyle(row, col, s); };
    Table2->FetchRowStyle = [this](int, int row, grid::CellStyle& s) { Table2_FetchRowStyle(row, s); };
    Table2->MouseDown = [this](int b, int shift, int x, int y, int row, int col) {
        Table2_MouseDown(b, shift, x, y, row, col);
    };
    // A click on a column's heading makes that column the current one.
    Table2->HeadClick = [this](int col) { Table2_ColumnaActual(col); };
    LanzaPesoPromedio = [](const QString& programa, const QString& argumento) {
        return QProcess::startDetached(programa, {argumento});
    };
    CargaColoresCaptura();
}

void VLTRMain::CargaColoresCaptura()
{
    // The grid keeps its own copy of the colour code.
    const auto codigo = ColoresCodigo();
    for (std::size_t k = 1; k <= 15; ++k)
        coloresCaptura_[k] = colorVb(codigo[k]);
}

bool VLTRMain::AdquisicionActiva() const
{
    const QAction* a = items.value(QStringLiteral("MSerial"));
    return a && a->isChecked();
}

void VLTRMain::Pitido()
{
    ++Pitidos;
    forms::Beep();
}

bool VLTRMain::AntesColEditOK(int col)
{
    const EstadoGlobal& g = Globales();
    const int row = Table2->Row();
    ContextoEdicion ctx;
    ctx.col = col;
    ctx.car = caracteristica(col - 5);
    ctx.derechos = &g.DerechosUsuario;
    ctx.lineaNueva = Table2->onNewRowLine();
    ctx.ahora = vb::Now();
    if (!ctx.lineaNueva && row >= 0) {
        ctx.celdaConValor = !vacio(Table2->model()->value(row, col));
        ctx.fechaFila = fechaDe(Table2->model()->value(row, kColFecha)).value_or(ctx.ahora);
    }
    ctx.adquisicionActiva = AdquisicionActiva();
    ctx.usuRColI = g.UsuRColI;
    ctx.usuRColF = g.UsuRColF;
    const PermisoEdicion p = ::vt::AntesColEditOK(ctx, ValorAdquirido);
    if (p.permitido)
        return true;
    if (p.negativa == NegativaEdicion::VentanaTiempo)
        ui::MsgBox(LangText(70, 0) + QStringLiteral("\n\n") + vb::CStr(p.minutos) + u' ' + LangText(324, 0),
                   ui::Buttons::Ok, ui::Icon::Exclamation);
    else
        ui::MsgBox(LangText(int(p.negativa), 0), ui::Buttons::Ok, ui::Icon::Exclamation);
    Pitido();
    return false;
}

bool VLTRMain::CreaFilaNueva(std::optional<double> fecha, const QString& operador)
{
    EstadoGlobal& g = Globales();
    if (g.DerechosUsuario.tiene(Derecho::Monitor))
        ProgramaRefrescoMonitor(20);
    const double ahora = vb::Now();
    QList<QPair<int, QVariant>> campos{{kColFecha, vb::FromDate(fecha.value_or(ahora))},
                                       {kColTurno, TurnoDeHora(ahora)},
                                       {kColOperador, operador.isEmpty() ? g.UsuarioActual : operador},
                                       {kColFlags, QVariant::fromValue<qint16>(0)}};
    grid::GridModel* m = Table2->model();
    if (g.TipoBD == QLatin1String("[SYBASE9]"))
        campos.prepend({kColN, QVariant::fromValue<qint64>(Data2.Recordset().RecordCount() + 1)});
    // Nothing is stored yet: the row goes to the sheet with its first value,
    // in the same transaction, so that no row stands without one (a refused
    // value, Escape or a process ended meanwhile leave the sheet as it was).
    const int col = std::max(Table2->Col(), 0);
    const int fila = int(m->dataRows());
    m->setPendingCells(fila, campos);
    Table2->setCurrentCell(fila, col);
    return true;
}

void VLTRMain::DescartaFilaSinValor()
{
    grid::GridModel* m = Table2->model();
    if (m->pendingRow() < 0 || Table2->Editing())
        return;  // an edit open on the row again decides when it closes
    m->clearPendingCells();
}

void VLTRMain::AbreUnidadValor()
{
    // A unit an earlier failure left open is undone first.
    unidadValor_.reset();
    errorUnidad_.reset();
    valorDeshecho_ = false;
    db::Conexion& con = Data2.Connection();
    if (!con.isOpen() || con.inTransaction())
        return;
    unidadValor_ = std::make_unique<db::Transaccion>(con);
}

bool VLTRMain::ConfirmaUnidadValor()
{
    if (!unidadValor_)
        return true;
    if (!errorUnidad_) {
        try {
            unidadValor_->commit();
            unidadValor_.reset();
            return true;
        } catch (const LayerError& e) {
            errorUnidad_ = ErrorCaptura{objectName() + QStringLiteral(". Table2.AfterColUpdate."), ToErrorInfo(e), QString()};
        }
    }
    DeshaceUnidadValor();
    return false;
}

void VLTRMain::DeshaceUnidadValor()
{
    const bool abierta = unidadValor_ != nullptr;
    unidadValor_.reset();
    bitacoraPendiente_.reset();
    valorDeshecho_ = true;
    if (abierta) {
        // The cursor still holds what the undone writes put in it.
        try {
            RefrescaTabla2();
        } catch (const LayerError&) {
            // The error below is the one that matters; F5 reads again.
        }
    }
    if (const std::optional<ErrorCaptura> e = std::exchange(errorUnidad_, std::nullopt))
        ReportError(e->donde, e->info, e->cola, ui::Icon::Exclamation);
}

void VLTRMain::ReportaCaptura(const QString& donde, const ErrorInfo& info, const QString& cola)
{
    if (unidadValor_) {
        // No box while the sheet is locked for the unit: it is undone first.
        if (!errorUnidad_)
            errorUnidad_ = ErrorCaptura{donde, info, cola};
        return;
    }
    ReportError(donde, info, cola, ui::Icon::Exclamation);
}

void VLTRMain::Table2_BeforeColEdit(int col, int keyAscii, bool& cancel)
{
    lblMotivo->clear();
    if (!AntesColEditOK(col)) {
        cancel = true;
        return;
    }
    const QString n = Table2->onNewRowLine() ? QString() : textoCelda(Table2->model()->value(Table2->Row(), kColN));
    const bool captura = Globales().DerechosUsuario.tiene(Derecho::Capturar);
    switch (AntesEditar(true, n, keyAscii, captura)) {
    case AccionAntesEditar::Cancelar:
        cancel = true;
        return;
    case AccionAntesEditar::Editar:
        return;
    case AccionAntesEditar::NegarSinCaptura:
        ui::MsgBox(LangText(69, 0), ui::Buttons::Ok, ui::Icon::Exclamation);
        Pitido();
        cancel = true;
        return;
    case AccionAntesEditar::CrearFila:
        if (!CreaFilaNueva())
            cancel = true;
        return;
    }
}

void VLTRMain::Table2_KeyPress(int& keyAscii)
{
    if (Globales().DerechosUsuario.tiene(Derecho::Capturar))
        return;
    ui::MsgBox(LangText(69, 0), ui::Buttons::Ok, ui::Icon::Exclamation);
    keyAscii = 0;
}

void VLTRMain::Table2_KeyDown(int& keyCode, int shift)
{
    const bool captura = Globales().DerechosUsuario.tiene(Derecho::Capturar);
    const int row = Table2->Row(), col = Table2->Col();
    switch (keyCode) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        TeclaEnter = true;
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        TeclaVertical = true;
        break;
    case Qt::Key_V:
        if (shift == 2 && !Table2->onNewRowLine()) {
            // The pasted text goes through the same check as typed text.
            keyCode = 0;
            if (PegarPermitido(false, AntesColEditOK(col), captura))
                Table2->commitCell(row, col, QApplication::clipboard()->text());
        }
        break;
    case Qt::Key_F5:
        try {
            RefrescaTabla2();
        } catch (const LayerError& e) {
            ReportError(objectName() + QStringLiteral(". Table2_KeyPress."), ToErrorInfo(e), QString(),
                        ui::Icon::Exclamation);
        }
        break;
    case Qt::Key_F6: {
        const RegCaracteristica* c = caracteristica(col - 5);
        if (!Table2->onNewRowLine() && c && c->TipoAnalisis == QLatin1String("L")
            && FechaF6Permitida(false, AntesColEditOK(col), captura, c->TipoAnalisis)) {
            const qint64 largo = Table2->model()->recordset().field(col).DefinedSize();
            const QString sello = SelloFechaHora(vb::Now(), largo);
            if (sello.isEmpty()) {
                ui::MsgBox(LangText(337, 0).replace(QStringLiteral("%1"), vb::Trim(c->ClaveCar))
                               .replace(QStringLiteral("%2"), NumberText(largo)),
                           ui::Buttons::Ok, ui::Icon::Exclamation);
                Pitido();
            } else {
                selloF6_ = true;
                const auto fin = qScopeGuard([this] { selloF6_ = false; });
                Table2->commitCell(row, col, sello);
            }
        }
        break;
    }
    default:
        break;
    }
}

void VLTRMain::Table2_BeforeRowColChange(bool& cancel)
{
    lblRequired->clear();
    const EstadoGlobal& g = Globales();
    const int row = Table2->LeavingRow() >= 0 ? Table2->LeavingRow() : Table2->Row();
    if (Table2->model()->isNewRowLine(row) || !TeclaVertical || row < 0 || row >= Table2->model()->dataRows()) {
        TeclaVertical = false;
        return;
    }
    QList<QVariant> valores{QVariant()};
    for (int i = 1; i <= g.NumCaracteristicas; ++i)
        valores << Table2->model()->value(row, CampoCaracteristica(i));
    const FaltaRequerida f = ColumnasRequeridas(g.Caracteristicas, valores, g.IdiomaActual, LangText(96, 44));
    lblRequired->setText(f.texto);
    lblRequired->adjustSize();
    if (!f.texto.isEmpty()) {
        lblRequired->show();
        lblRequired->raise();
        // The grid puts the old cell back after a cancel; the column of the
        // missing value follows once that is over.
        const int columna = f.columna;
        QTimer::singleShot(0, this, [this, row, columna, texto = f.texto] {
            TeclaVertical = false;
            Table2->setCurrentCell(row, columna);
            TeclaVertical = true;
            lblRequired->setText(texto);
        });
        cancel = true;
        return;
    }
    TeclaVertical = false;
}

void VLTRMain::Table2_Error(qint64 dataError, int& response)
{
    // The value's write was refused: nothing of its unit stays.
    unidadValor_.reset();
    errorUnidad_.reset();
    bitacoraPendiente_.reset();
    grid::GridModel* m = Table2->model();
    // A new row the engine would not add answers as the adding of a row
    // does (the row is stored with its first value).
    const bool filaNueva = m->pendingRow() >= 0 && m->isNewRowLine(m->pendingRow());
    if (dataError != 32 && !(filaNueva && dataError == db::err::Unspecified))
        return;
    ui::MsgBox(LangText(84, 0), ui::Buttons::Ok, ui::Icon::Information);
    if (Table2->Col() < kPrimeraCaracteristica)
        Table2->setCol(kPrimeraCaracteristica);
    Table2->Refresh();
    response = 0;
}

void VLTRMain::Table2_ColumnaActual(int col)
{
    if (col >= 0 && col < Table2->columnCount())
        Table2->setCol(col);
}

void VLTRMain::Table2_BeforeColUpdate(int col, const QVariant& oldValue, bool& cancel)
{
    EstadoGlobal& g = Globales();
    bitacoraPendiente_.reset();
    const int row = Table2->PendingRow() >= 0 ? Table2->PendingRow() : Table2->Row();
    grid::GridModel* m = Table2->model();
    const QString t = vb::Trim(textoCelda(Table2->PendingValue()));
    const QString anterior = oldValue.isNull() ? QString() : vb::Trim(m->text(row, col));
    const int i = col - 5;
    try {
        const qint32 n = qint32(vb::Val(textoCelda(m->value(row, kColN))));
        const double fecha = fechaDe(m->value(row, kColFecha)).value_or(vb::Now());
        FilaEditada fila;
        fila.valor = [this, m, row, col](int c) { return c == col ? Table2->PendingValue() : m->value(row, c); };
        fila.escribe = [m, row](int c, const QVariant& v) {
            // A row not stored yet takes the cell with its value.
            if (m->pendingRow() == row || m->isNewRowLine(row))
                m->setPendingCells(row, {{c, v}});
            else
                m->writeCell(row, c, v);
        };
        const QString columna = i >= 1 ? vb::Trim(g.Caracteristicas[i].ClaveCar)
                                       : Data2.Recordset().field(col).Name();
        auto ganchos = [&](const QString& nuevo) {
            const QString empresa = g.NombreEmpresa.toUpper();
            if (empresa.contains(QLatin1String("BRUNELO")))
                Brunelo(col, oldValue, i, nuevo, fila);
            if (empresa.contains(QLatin1String("ORTEVIA")))
                Ortevia(col, oldValue, cancel, i, nuevo, fila);
        };
        auto registraCambio = [&](const QString& nuevo) {
            if (g.PoliticaSeguridad.RMaBiCa != 1)
                return;
            const QString accion =
                AccionCambio(LangText(3, 67), LangText(4, 67), LangText(5, 67), n, columna, anterior, nuevo);
            if (!accion.isEmpty())
                GrabaLog(accion);
        };
        if (col == kColFecha && !t.isEmpty() && RechazaFechaAdelantada(fechaDe(Table2->PendingValue()))) {
            TeclaEnter = false;
            cancel = true;
            return;
        }
        const RegCaracteristica* car = caracteristica(i);
        if (!car) {
            registraCambio(t);
            ganchos(t);
            return;
        }
        VeredictoCaptura v;
        if (selloF6_)
            v.texto = t;
        else
            v = ValidaCaptura(*car, t, limitesEn(i, fecha));
        if (v.accion == VeredictoCaptura::Accion::Rechazar) {
            // The flash says where, the status bar says why.
            lblMotivo->setText(TextoMotivoRechazo(v.motivo, *car));
            PintaPie(v.etiquetas);
            Pitido();
            Timer4->start(1000);
            // The Return of a refused value moves nothing later: the next
            // Return sets the flag again, a click elsewhere does not.
            TeclaEnter = false;
            cancel = true;
            return;
        }
        lblMotivo->clear();
        if (v.accion == VeredictoCaptura::Accion::Nulo) {
            Table2->setPendingValue(QVariant());
            if (!oldValue.isNull() && !anterior.isEmpty()) {
                registraCambio(QString());
                ganchos(QString());
            }
            return;
        }
        Table2->setPendingValue(v.texto);
        // The log book asks for its note once the value is stored: a new
        // row has no N before that, and no window waits inside the write.
        auto alarmaBitacora = [&](bool soloBitacora) {
            if (!Parametros().ParamGrafica.AlarmaBitacora || g.DerechosUsuario.tiene(Derecho::Monitor))
                return;
            bitacoraPendiente_ = BitacoraPendiente{soloBitacora, i};
        };
        auto correo = [&] {
            const EstadoPrincipal& p = Principal();
            const int idioma = std::clamp(g.IdiomaActual, 1, 7);
            const CorreoAlarma a =
                CorreoCritico(p.CorreoSupervisores, p.DescMaquina[std::size_t(idioma)],
                              p.DescProducto[std::size_t(idioma)], car->Descripciones[std::size_t(idioma)], v.texto,
                              car->Unidad);
            if (a.Para.isEmpty() || !g.Mail)
                return false;
            CorreoAuto c;
            c.Modo = QStringLiteral("AUTO");
            c.Para = a.Para;
            c.Content = a.Content;
            c.Param1 = a.Param1;
            c.Param2 = a.Param2;
            c.Param3 = a.Param3;
            g.Mail(c);
            return true;
        };
        if (car->TipoAnalisis == QLatin1String("D")) {
            if (v.critica) {
                correo();
                alarmaBitacora(true);
            }
        } else if (v.alarma) {
            PintaPie(v.etiquetas);
            Pitido();
            if (EsperaAlarma > 0)
                EsperaSegundos(EsperaAlarma);
            if (v.critica) {
                const EstadoPrincipal& p = Principal();
                bool hayPara = false;
                for (int k = 1; k <= 4; ++k)
                    hayPara = hayPara || !vb::Trim(p.CorreoSupervisores[std::size_t(k)]).isEmpty();
                if (hayPara && EsperaCorreo > 0)
                    EsperaSegundos(EsperaCorreo);
                correo();
                alarmaBitacora(false);
            }
        }
        registraCambio(v.texto);
        ganchos(v.texto);
    } catch (const LayerError& e) {
        const ErrorInfo info = ToErrorInfo(e);
        if (info.number == 6156) {
            cancel = true;
            return;
        }
        const bool sinTabla = info.number == qint64(qint32(0x80040E37));
        ReportError(objectName() + QStringLiteral(". Table2.BeforeColUpdate."), info,
                    sinTabla ? QStringLiteral("\n\n") + g.CadenaDatos + QStringLiteral("\n\n") : QString(),
                    ui::Icon::Exclamation);
        if (!sinTabla)
            cancel = true;
    }
}

void VLTRMain::Table2_AfterColUpdate(int col)
{
    EstadoGlobal& g = Globales();
    EstadoPrincipal& p = Principal();
    const int row = Table2->Row();
    grid::GridModel* m = Table2->model();
    const std::optional<double> fecha = fechaDe(m->value(row, kColFecha));
    if (fecha) {
        p.FechaCambioRangos = std::min(p.FechaCambioRangos, *fecha);
        p.FechaCambioEstado = std::min(p.FechaCambioEstado, *fecha);
    }
    if (col <= 5)
        return;
    const int i = col - 5;
    const RegCaracteristica* car = caracteristica(i);
    if (!car)
        return;
    // What the value brings to its row is written in the value's unit.
    try {
        if (car->ModoCaptura != QLatin1String("C") || empiezaCon(car->FormulaCompilada, "INC"))
            Recalcula(i);
        if (g.TipoFormato != QLatin1String("U"))
            MonitorRow();
    } catch (const LayerError& e) {
        ReportaCaptura(objectName() + QStringLiteral(". Table2.AfterColUpdate."), ToErrorInfo(e), QString());
    }
    if (!ConfirmaUnidadValor())
        return;
    // The cell's text as the grid shows it (numbers in the column's format).
    const QString texto = m->value(row, col).isNull() ? QString() : vb::Trim(m->text(row, col));
    if (PerfilCliente.EcoValor) {
        txtGrevik->setText(texto);
        grid::GridSplit* s = Table2->split(std::clamp(Table2->currentSplit(), 0, Table2->splitCount() - 1));
        const QRect celda = s->visualRect(m->index(row, col));
        const QPoint enRejilla = s->viewport()->mapTo(centralWidget(), celda.topLeft());
        const int x = vb::PixelsToTwips(enRejilla.x());
        if (car->TipoAncho == 1)
            forms::PlaceTwips(txtGrevik, x + 60, vb::PixelsToTwips(enRejilla.y()) - 60, 1230, 500);
        else if (car->TipoAncho == 2)
            forms::PlaceTwips(txtGrevik, x - 210, vb::PixelsToTwips(enRejilla.y()) - 60, 2460, 500);
        txtGrevik->show();
        txtGrevik->raise();
        TimertxtGrevik->start(2000);
    }
    const bool leePuertos = car->ModoCaptura == QLatin1String("A") && AdquisicionActiva() && !texto.isEmpty();
    if (leePuertos && car->TipoAnalisis == QLatin1String("V") && PulsoFueraEspec(*car, TextoANumero(texto)))
        Puertos->pulseDTR(car->Puerto);
    const QString equipo = vb::Trim(car->Equipo).toUpper();
    if (leePuertos && (equipo == QLatin1String("MX8S") || equipo == QLatin1String("MX8CS"))
        && (car->TipoAnalisis == QLatin1String("V") || car->TipoAnalisis == QLatin1String("D")))
        Puertos->write(car->Puerto, ValorBuenoMX8(*car, texto) ? QByteArrayLiteral("St82\r") : QByteArrayLiteral("St85\r"));
    AbreBitacoraPendiente(row);
    const QString replica = vb::Trim(car->TeclaReplica).toUpper();
    if (!replica.isEmpty() && replica != QLatin1String("NO"))
        Replica(i, texto);
    ValorGrabado = true;
    if (TeclaEnter) {
        TeclaEnter = false;
        const QString tras = vb::Trim(car->TeclaTras).toUpper();
        const int filaActual = Table2->Row();
        if (tras == QLatin1String("DOWN") || tras.isEmpty())
            Table2->setCurrentCell(std::min(filaActual + 1, m->rowCount() - 1), col);
        else if (tras == QLatin1String("UP"))
            Table2->setCurrentCell(std::max(filaActual - 1, 0), col);
        else if (tras == QLatin1String("RIGHT") || tras == QLatin1String("TAB"))
            Table2->setCurrentCell(filaActual, std::min(col + 1, Table2->columnCount() - 1));
    }
    PlanUpdate();
}

void VLTRMain::AbreBitacoraPendiente(int row)
{
    const std::optional<BitacoraPendiente> pendiente = std::exchange(bitacoraPendiente_, std::nullopt);
    const RegCaracteristica* car = pendiente ? caracteristica(pendiente->i) : nullptr;
    if (!car)
        return;
    const qint32 n = qint32(vb::Val(textoCelda(Table2->model()->value(row, kColN))));
    const QString titulo26 = LangText(26, 0) + vb::Str(n);
    Bitacora b(this);
    b.SoloBitacora = pendiente->soloBitacora;
    b.NeedsLog = true;
    b.NeedsPass = !pendiente->soloBitacora && Parametros().ParamGrafica.AlarmaVistoBueno;
    b.Titulo = pendiente->soloBitacora
        ? titulo26
        : car->Descripciones[std::size_t(std::clamp(Globales().IdiomaActual, 1, 7))] + u' ' + titulo26;
    b.nReg = n;
    b.ColAbs = qint16(pendiente->i);
    b.BDataProc = Data2.Recordset().Clone();
    b.exec();
}

void VLTRMain::LlenaContextoFormulas(FormulaContext& ctx)
{
    EstadoGlobal& g = Globales();
    FillFormulaContext(ctx, g.Caracteristicas, &g.HistEspecificaciones);
    ctx.Datos = Data2.Recordset();
    ctx.Config = g.ConConfig;
    ctx.FondoTSTV = PerfilCliente.FondoTSTV;
    ctx.EstacionActual = g.EstacionActual;
}

ResultadoCelda VLTRMain::ValorCalculado(int k)
{
    const RegCaracteristica* car = caracteristica(k);
    const int row = Table2->Row();
    if (!car || car->FormulaCompilada.isEmpty() || row < 0 || Table2->onNewRowLine())
        return {};
    FormulaContext ctx;
    LlenaContextoFormulas(ctx);
    Data2.Recordset().setAbsolutePosition(row + 1);
    double numero = 0;
    QString texto;
    bool vaciar = false;
    if (ComputeColumn(ctx, k, car->FormulaCompilada, 0, numero, texto, &vaciar))
        return ValidaResultado(*car, numero, texto);
    ResultadoCelda r;
    if (vaciar)
        r.accion = ResultadoCelda::Accion::Nulo;
    return r;
}

void VLTRMain::Recalcula(int editada)
{
    EstadoGlobal& g = Globales();
    const int row = Table2->Row();
    db::Recordset& rs = Data2.Recordset();
    FormulaContext ctx;
    LlenaContextoFormulas(ctx);
    for (int k = 1; k <= g.NumCaracteristicas && k < g.Caracteristicas.size(); ++k) {
        const RegCaracteristica& c = g.Caracteristicas[k];
        const bool calculada = c.ModoCaptura == QLatin1String("C")
            || (c.ModoCaptura == QLatin1String("M") && !vb::Trim(c.ListaValores).isEmpty()
                && empiezaCon(c.FormulaCompilada, "INC"));
        if (!calculada || c.FormulaCompilada.isEmpty())
            continue;
        // Each formula reads the row as stored so far, earlier results included.
        rs.setAbsolutePosition(row + 1);
        double numero = 0;
        QString texto;
        bool vaciar = false;
        if (ComputeColumn(ctx, k, c.FormulaCompilada, editada, numero, texto, &vaciar))
            ValidaAfterColUpdate(k, numero, texto);
        else if (vaciar && !Table2->model()->value(row, CampoCaracteristica(k)).isNull())
            Table2->model()->writeCell(row, CampoCaracteristica(k), QVariant());
    }
}

void VLTRMain::ValidaAfterColUpdate(int i, double numero, const QString& texto)
{
    const RegCaracteristica* car = caracteristica(i);
    if (!car)
        return;
    const int row = Table2->Row();
    QString valor;
    try {
        const ResultadoCelda r = ValidaResultado(*car, numero, texto);
        if (r.accion == ResultadoCelda::Accion::SinCambio)
            return;
        valor = r.texto;
        const QVariant nuevo = r.accion == ResultadoCelda::Accion::Nulo ? QVariant() : QVariant(r.texto);
        if (Table2->model()->value(row, CampoCaracteristica(i)) != nuevo)
            Table2->model()->writeCell(row, CampoCaracteristica(i), nuevo);
        if (!r.respuestaPuerto.isEmpty())
            Puertos->write(car->Puerto, r.respuestaPuerto.toLatin1());
    } catch (const LayerError& e) {
        const ErrorInfo info = ToErrorInfo(e);
        const QString nombre = vb::Trim(car->ClaveCar);
        ReportaCaptura(objectName() + QStringLiteral(". ValidaAfterColUpdate."), info,
                       QStringLiteral("\n\n")
                           + (info.number == 6156 ? valor + QStringLiteral("\n\nExpand column ") + nombre
                                                        + QStringLiteral(" to Width = 3")
                                                  : nombre));
    }
}

void VLTRMain::Replica(int i, const QString& texto)
{
    const RegCaracteristica& car = Globales().Caracteristicas[i];
    const QString destino = vb::Trim(car.Formula);
    if (destino.isEmpty()) {
        ui::MsgBox(car.Descripciones[std::size_t(std::clamp(Globales().IdiomaActual, 1, 7))]
                       + QStringLiteral("\n\n") + LangText(325, 0),
                   ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    keys::Teclado& teclado = TecladoReplica ? *TecladoReplica : keys::Teclado::DelPrograma();
    if (!teclado.disponible()) {
        if (teclado.avisoPendiente())
            ui::MsgBox(LangText(303, 0), ui::Buttons::Ok, ui::Icon::Information);
        return;
    }
    if (!teclado.activaVentana(destino))
        return;
    vb::DoEvents();
    // Every character is typed as itself: the value reaches the other
    // program exactly as it was stored.
    teclado.escribe(texto);
    teclado.pulsa(keys::TeclaPorNombre(car.TeclaReplica));
    vb::DoEvents();
    const QString propio = Globales().IdiomaActual == 2 ? QStringLiteral("Ostravel") : QStringLiteral("Veltrano");
    if (!teclado.activaVentana(propio)) {
        activateWindow();
        raise();
    }
    vb::DoEvents();
}

void VLTRMain::MonitorRow()
{
    const EstadoGlobal& g = Globales();
    db::Recordset& rs = Data2.Recordset();
    const int row = Table2->Row();
    bool enUpdate = false;
    try {
        if (row < 0 || row >= Table2->model()->dataRows())
            return;
        rs.setAbsolutePosition(row + 1);
        if (rs.Bof() || rs.Eof())
            return;
        const std::optional<double> fecha = fechaDe(rs.value(kColFecha));
        int bits = 0;
        for (int i = 1; i <= g.NumCaracteristicas && i < g.Caracteristicas.size(); ++i) {
            try {
                const QVariant v = rs.value(CampoCaracteristica(i));
                if (v.isNull())
                    continue;
                bits |= BitsValor(g.Caracteristicas[i], v, limitesEn(i, fecha.value_or(0)));
            } catch (const LayerError& e) {
                // A column missing from the row (3265) or a Null where a
                // value was read (94): that characteristic is skipped.
                if (e.number() != 3265 && e.number() != 94)
                    throw;
            }
        }
        const QVariant actual = rs.value(kColFlags);
        const std::optional<int> flags = actual.isNull() ? std::nullopt : std::optional<int>(actual.toInt());
        const int nuevo = NuevaBanderaFila(flags, bits);
        if (flags && *flags == nuevo)
            return;
        enUpdate = true;
        ReintentaOcupado(
            [&] {
                rs.setValue(kColFlags, QVariant::fromValue<qint16>(qint16(nuevo)));
                rs.Update();
            },
            LimiteReintento);
        Table2->model()->rowChanged(row);
    } catch (const LayerError& e) {
        const qint64 numero = e.number();
        if (numero == db::err::MultipleStep || numero == db::err::RowChanged)
            return;
        if (numero == db::err::Unspecified && enUpdate) {
            if (rs.editMode() != db::EditMode::None)
                rs.CancelUpdate();
            return;
        }
        if (rs.isOpen() && rs.editMode() != db::EditMode::None)
            rs.CancelUpdate();
        vb::SetMousePointer(vb::pointer::Default);
        ReportaCaptura(objectName() + QStringLiteral(". MonitorRow."), ToErrorInfo(e),
                       QStringLiteral("\n")
                           + (numero == db::err::Unspecified ? QStringLiteral("\n") + LangText(14, 4) : QString()));
    }
}

void VLTRMain::MonitorRangos()
{
    EstadoGlobal& g = Globales();
    EstadoPrincipal& p = Principal();
    if (g.CadenaDatos.isEmpty() || p.FechaCambioRangos >= sinCambios())
        return;
    const double s = p.FechaCambioRangos;
    vb::SetMousePointer(vb::pointer::Hourglass);
    try {
        if (PerfilCliente.PesoPromedio && LanzaPesoPromedio)
            LanzaPesoPromedio(g.RutaApp + QStringLiteral("PesoProm"),
                              g.CadenaDatos + u',' + vb::GeneralDate(s) + u',' + g.ProductoActual);
        db::Conexion* con = AbreConDatos();
        if (!con)
            throw vb::VbError(db::err::Unspecified, QStringLiteral("MonitorRangos"), QString());
        const QString desde = QStringLiteral(" where Fecha >=") + FechaSQL(g.TipoBD, s, vb::TimeSerial(0, 0, 0));
        {
            db::Recordset rs;
            rs.Open(QStringLiteral("Select Flags from ") + g.TablaDatos + desde, *con, db::CursorType::Keyset,
                    db::LockType::Optimistic);
            for (; !rs.Eof(); rs.MoveNext()) {
                const int f = rs.value(0).toInt();
                if (f & bandera::FueraRango) {
                    rs.setValue(0, QVariant::fromValue<qint16>(qint16(f & bandera::MascaraRango)));
                    rs.Update();
                }
            }
        }
        db::Recordset rs;
        rs.Open(QStringLiteral("Select ") + g.Caracteristicas[0].ColumnasSelect + QStringLiteral(" from ") + g.TablaDatos
                    + desde + QStringLiteral(" order by Fecha,N"),
                *con, db::CursorType::Static, db::LockType::Optimistic);
        const qint64 filas = rs.RecordCount();
        if (filas > 0) {
            for (int i = 1; i <= g.NumCaracteristicas && i < g.Caracteristicas.size(); ++i) {
                const RegCaracteristica& c = g.Caracteristicas[i];
                if (c.TipoAnalisis != QLatin1String("V") || c.Etapa != QLatin1String("C"))
                    continue;
                std::vector<std::optional<double>> valores;
                valores.reserve(std::size_t(filas));
                for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
                    const QVariant v = rs.value(CampoCaracteristica(i));
                    valores.push_back(v.isNull() || vb::Trim(textoCelda(v)).isEmpty()
                                          ? std::nullopt
                                          : std::optional<double>(TextoANumero(textoCelda(v))));
                }
                const std::vector<bool> fuera = RangosFuera(valores, c.TamSubgrupo, c.LimInfRango, c.LimSupRango);
                qint64 k = 0;
                for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext(), ++k) {
                    if (!fuera[std::size_t(k)])
                        continue;
                    const int f = rs.value(kColFlags).toInt();
                    if (!(f & bandera::FueraRango)) {
                        rs.setValue(kColFlags, QVariant::fromValue<qint16>(qint16(f | bandera::FueraRango)));
                        rs.Update();
                    }
                }
            }
        }
        rs.Close();
        p.FechaCambioRangos = sinCambios();
        Table2->Refresh();
        vb::SetMousePointer(vb::pointer::Default);
    } catch (const LayerError& e) {
        vb::SetMousePointer(vb::pointer::Default);
        const qint64 numero = e.number();
        if (numero == db::err::Unspecified)
            return;
        QString cola = QStringLiteral("\n");
        if (numero == -2147217900)
            cola += QStringLiteral("\nSQL Date Format ") + FormatoFechaSQL(g.TipoBD, QStringLiteral("SELECT"));
        else if (numero == -2147217913)
            cola += QStringLiteral("\nSQL Date Format yyyymmdd");
        ReportError(objectName() + QStringLiteral(". MonitorRangos."), ToErrorInfo(e), cola, ui::Icon::Exclamation);
    }
}

void VLTRMain::Table2_MouseDown(int button, int, int, int, int row, int col)
{
    const EstadoPrincipal& p = Principal();
    grid::GridModel* m = Table2->model();
    if (row >= 0 && row != Table2->Row())
        TeclaVertical = true;
    if (button == 2) {
        const RegCaracteristica* car = caracteristica(col - 5);
        if (col < kPrimeraCaracteristica || !car || row < 0 || row >= m->dataRows()
            || (car->TipoAnalisis != QLatin1String("L") && car->TipoAnalisis != QLatin1String("D")))
            return;
        Table2->setCurrentCell(row, col);
        const QString texto = vb::Trim(textoCelda(m->value(row, col)));
        if (texto.contains(u'.'))
            ViewDocumento(RutaDocumento(texto));
        return;
    }
    if (col < 0 || col > 5 || p.BitRevisor < 1 || m->dataRows() == 0 || row < 0 || row >= m->dataRows())
        return;
    try {
        Table2->setCurrentCell(row, col);
        db::Recordset& rs = Data2.Recordset();
        rs.setAbsolutePosition(row + 1);
        const ClicRevision r = RevisaFila(rs.value(kColFlags).toInt(), p.BitRevisor);
        if (!r.cambia)
            return;
        try {
            rs.setValue(kColFlags, QVariant::fromValue<qint16>(qint16(r.flags)));
            rs.Update();
        } catch (const db::DbException& e) {
            if (e.number() != db::err::Reentrancy)
                throw;
            Pitido();
        }
        m->rowChanged(row);
        if (r.limpiado)
            if (const std::optional<double> f = fechaDe(rs.value(kColFecha)))
                Principal().FechaCambioEstado = std::min(Principal().FechaCambioEstado, *f);
    } catch (const LayerError&) {
        // The review click says nothing of a failure: the row keeps its flags.
        Data2.Recordset().CancelUpdate();
    }
}

void VLTRMain::Table2_FetchCellStyle(int row, int col, grid::CellStyle& style)
{
    grid::GridModel* m = Table2->model();
    if (row < 0 || row >= m->dataRows())
        return;
    const QString texto = vb::Trim(textoCelda(m->value(row, col)));
    if (texto.isEmpty())
        return;
    std::optional<EstiloColor> e;
    if (col == kColN) {
        e = EstiloBanderas(m->value(row, kColFlags).toInt());
    } else if (const RegCaracteristica* car = caracteristica(col - 5)) {
        const std::optional<double> fecha = fechaDe(m->value(row, kColFecha));
        if (!fecha)
            return;
        std::optional<double> tstv;
        if (PerfilCliente.FondoTSTV && empiezaCon(car->Formula, "TSTV")) {
            const QStringList partes = car->Formula.split(u',');
            const int n = partes.size() > 1 ? int(vb::Val(partes[1])) : 0;
            if (n > 1)
                tstv = TStudent(n - 1, 0.995);
        }
        e = EstiloCeldaCaracteristica(*car, texto, limitesEn(col - 5, *fecha), tstv);
    }
    if (!e)
        return;
    if (e->texto >= 1 && e->texto <= 15)
        style.foreColor = coloresCaptura_[std::size_t(e->texto)];
    if (e->fondo >= 1 && e->fondo <= 15)
        style.backColor = coloresCaptura_[std::size_t(e->fondo)];
}

void VLTRMain::Table2_FetchRowStyle(int row, grid::CellStyle& style)
{
    grid::GridModel* m = Table2->model();
    if (row < 0 || row >= m->dataRows())
        return;
    const std::optional<EstiloColor> e = EstiloFila(m->value(row, kColFlags).toInt(), Principal().BitRevisor);
    if (!e)
        return;
    style.foreColor = coloresCaptura_[std::size_t(std::clamp(e->texto, 1, 15))];
    style.backColor = coloresCaptura_[std::size_t(std::clamp(e->fondo, 1, 15))];
}

void VLTRMain::TimertxtGrevik_Timer()
{
    txtGrevik->hide();
    TimertxtGrevik->stop();
}

std::optional<double> VLTRMain::FechaFilaActual() const
{
    const int row = Table2->Row();
    if (row < 0 || Table2->onNewRowLine())
        return std::nullopt;
    return fechaDe(Table2->model()->value(row, kColFecha));
}

void VLTRMain::PintaPie(unsigned etiquetas)
{
    const std::pair<QLabel*, unsigned> rojas[] = {
        {PieLInL, vt::PieLInL}, {PieUInL, vt::PieUInL}, {PieLSpL, vt::PieLSpL}, {PieUSpL, vt::PieUSpL}};
    for (const auto& [l, bit] : rojas)
        if (etiquetas & bit)
            pinta(l, kRojo);
    for (const auto& [l, bit] : {std::pair{PieLCoL, unsigned(vt::PieLCoL)}, std::pair{PieUCoL, unsigned(vt::PieUCoL)}})
        if (etiquetas & bit)
            pinta(l, kAmarillo);
}

void VLTRMain::Timer4_Timer()
{
    Timer4->stop();
    pinta(PieLInL, Qt::white);
    pinta(PieUInL, Qt::white);
}

bool VLTRMain::RechazaFechaAdelantada(std::optional<double> fecha)
{
    if (!fecha || !FechaAdelantada(*fecha, vb::Now()))
        return false;
    lblMotivo->setText(TextoMotivoRechazo(MotivoRechazo::FechaAdelantada, RegCaracteristica{}));
    Pitido();
    return true;
}

bool VLTRMain::EnterValue(int caracteristica, const QString& texto, std::optional<double> fecha,
                          const QString& operador, bool enter)
{
    const int col = CampoCaracteristica(caracteristica);
    if (!Table2->isVisible() && !Table2->model()->hasRecordset())
        return false;
    if (col >= Table2->columnCount())
        return false;
    if (RechazaFechaAdelantada(fecha))
        return false;
    int row = std::max(Table2->Row(), 0);
    Table2->setCurrentCell(row, col);
    // What typing the first character runs: the edit's permission (and the
    // row of the new-row line), then the key's.
    bool cancel = false;
    const int tecla = texto.isEmpty() ? 32 : texto.at(0).unicode();
    if (Table2->onNewRowLine()) {
        if (!AntesColEditOK(col))
            return false;
        const bool captura = Globales().DerechosUsuario.tiene(Derecho::Capturar);
        const AccionAntesEditar a = AntesEditar(true, QString(), std::max(tecla, 32), captura);
        if (a == AccionAntesEditar::NegarSinCaptura) {
            ui::MsgBox(LangText(69, 0), ui::Buttons::Ok, ui::Icon::Exclamation);
            Pitido();
            return false;
        }
        if (!CreaFilaNueva(fecha, operador))
            return false;
        row = Table2->Row();
    } else {
        Table2_BeforeColEdit(col, tecla, cancel);
        if (cancel)
            return false;
        // The reading's date and operator are stored with its value.
        QList<QPair<int, QVariant>> celdas;
        if (fecha)
            celdas.append({kColFecha, vb::FromDate(*fecha)});
        if (!operador.isEmpty())
            celdas.append({kColOperador, operador});
        if (!celdas.isEmpty())
            Table2->model()->setPendingCells(row, celdas);
    }
    int k = tecla;
    Table2_KeyPress(k);
    bool guardado = false;
    if (k != 0) {
        TeclaEnter = enter;
        guardado = Table2->commitCell(row, col, texto) && !valorDeshecho_;
        if (!guardado)
            TeclaEnter = false;
    }
    if (!guardado)
        DescartaFilaSinValor();
    return guardado;
}

} // namespace vt
