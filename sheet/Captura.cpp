#include "sheet/Captura.h"

#include "core/stats/Estadistica.h"
#include "core/Globales.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "platform/vb/Locale.h"
#include "platform/vb/Strings.h"
#include "platform/vb/VbError.h"

#include <charconv>
#include <string>

namespace vt {

namespace {

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

bool StartsWithAny(const QString& text, std::initializer_list<const char*> prefixes)
{
    for (const char* p : prefixes)
        if (text.startsWith(QLatin1String(p))) return true;
    return false;
}

} // namespace

std::optional<double> NumeroCapturado(const QString& text)
{
    // Blanks around the number, as vb::Trim removes them.
    qsizetype i = 0, n = text.size();
    while (i < n && text[i] == QLatin1Char(' ')) ++i;
    while (n > i && text[n - 1] == QLatin1Char(' ')) --n;
    const QChar decimal = vb::CurrentLocale().decimal;
    // The same number written with "." as the only decimal point, for Val.
    std::string plain;
    plain.reserve(std::size_t(n - i));
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) plain += char(text[i++].unicode());
    int digits = 0;
    bool decimalSeen = false;
    for (; i < n; ++i) {
        if (IsDigit(text[i])) {
            ++digits;
            plain += char(text[i].unicode());
        } else if (text[i] == decimal && !decimalSeen) {
            decimalSeen = true;
            plain += '.';
        } else {
            break;
        }
    }
    if (digits == 0) return std::nullopt;
    if (i < n && (text[i] == QLatin1Char('E') || text[i] == QLatin1Char('e'))) {
        plain += 'E';
        ++i;
        if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) plain += char(text[i++].unicode());
        int expDigits = 0;
        for (; i < n && IsDigit(text[i]); ++i, ++expDigits) plain += char(text[i].unicode());
        if (expDigits == 0) return std::nullopt;
    }
    if (i != n) return std::nullopt;
    // Val reads such a text as the C library's strtod does; from_chars gives
    // the same correctly rounded value without Val's copies. Out of range
    // (overflow, or a value below the smallest normal) is left to Val, which
    // keeps its own answer for both.
    const char* first = plain.data();
    const char* last = first + plain.size();
    if (*first == '+') ++first;
    double x = 0;
    const std::from_chars_result r = std::from_chars(first, last, x);
    if (r.ec == std::errc() && r.ptr == last) return x;
    try {
        return vb::Val(QString::fromLatin1(plain.data(), qsizetype(plain.size())));
    } catch (const vb::VbError& e) {
        // Only an overflow can come from a text of this form: no value to store.
        if (e.number() == vb::err::Overflow) return std::nullopt;
        throw;
    }
}

namespace {

MotivoRechazo MotivoNoNumero(const QString& texto)
{
    // A number written with the other decimal sign is the commonest slip:
    // it is named, so that the operator does not take it for a bad reading.
    const QChar decimal = vb::CurrentLocale().decimal;
    const QChar otro = decimal == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
    if (texto.count(otro) == 1 && !texto.contains(decimal)) {
        QString t = texto;
        if (NumeroCapturado(t.replace(otro, decimal)))
            return MotivoRechazo::SeparadorDecimal;
    }
    return MotivoRechazo::NoNumero;
}

} // namespace

QString TextoMotivoRechazo(MotivoRechazo motivo, const RegCaracteristica& car)
{
    auto limites = [&](int item) {
        return LangText(item, 0)
            .replace(QStringLiteral("%1"), vb::Trim(vb::Format(car.CapturaMin, car.FormatoValor)))
            .replace(QStringLiteral("%2"), vb::Trim(vb::Format(car.CapturaMax, car.FormatoValor)));
    };
    switch (motivo) {
    case MotivoRechazo::Ninguno:
        return QString();
    case MotivoRechazo::NoNumero:
        return LangText(320, 0);
    case MotivoRechazo::SeparadorDecimal:
        return LangText(321, 0).replace(QStringLiteral("%1"), QString(vb::CurrentLocale().decimal));
    case MotivoRechazo::BajoMinimo:
    case MotivoRechazo::SobreMaximo:
        return limites(322);
    case MotivoRechazo::Defecto:
        return LangText(323, 0);
    case MotivoRechazo::CeldaConValor:
        return LangText(25, 25);
    case MotivoRechazo::FechaAdelantada:
        return LangText(326, 0);
    }
    return QString();
}

bool PuedeModificarFila(const DerechosUsuarioT& derechos, double fechaFila, double ahora)
{
    if (!derechos.tiene(Derecho::Capturar))
        return false;
    return derechos.tiene(Derecho::Modificar) || !FueraDeVentana(fechaFila, ahora, derechos.UsuTWMod);
}

bool FueraDeVentana(double fechaFila, double ahora, double ventana)
{
    const double minutos = (ahora - fechaFila) * 1440.0;
    return minutos < 0 || minutos > ventana;
}

bool FechaAdelantada(double fecha, double ahora) { return fecha - ahora > 1.0; }

PermisoEdicion AntesColEditOK(const ContextoEdicion& ctx, bool& valorAdquirido)
{
    PermisoEdicion r;
    const bool cambiaSiempre = ctx.derechos && ctx.derechos->tiene(Derecho::Modificar);
    if (!cambiaSiempre && !ctx.lineaNueva && ctx.celdaConValor) {
        const double ventana = ctx.derechos ? ctx.derechos->UsuTWMod : 0;
        if (FueraDeVentana(ctx.fechaFila, ctx.ahora, ventana)) {
            r.negativa = NegativaEdicion::VentanaTiempo;
            r.minutos = ventana;
            return r;
        }
    }
    if (ctx.col <= 4 || !ctx.car) {
        r.permitido = ctx.col <= 4;
        return r;
    }
    const RegCaracteristica& car = *ctx.car;
    if (car.ModoCaptura == QLatin1String("C") && !StartsWithAny(car.Formula, {"INC", "SEQ"})) {
        r.negativa = NegativaEdicion::Calculada;
        return r;
    }
    if (car.ModoCaptura == QLatin1String("A") && ctx.adquisicionActiva) {
        if (!valorAdquirido) {
            r.negativa = NegativaEdicion::Adquisicion;
            return r;
        }
        valorAdquirido = false;
    }
    if (car.Posicion >= ctx.usuRColI && car.Posicion <= ctx.usuRColF) {
        r.permitido = true;
        return r;
    }
    r.negativa = NegativaEdicion::Rango;
    return r;
}

AccionAntesEditar AntesEditar(bool permitido, const QString& n, int tecla, bool puedeCapturar)
{
    if (!permitido) return AccionAntesEditar::Cancelar;
    if (!vb::Trim(n).isEmpty()) return AccionAntesEditar::Editar;
    if (tecla == 0) return AccionAntesEditar::Cancelar;
    if (tecla < 32) return AccionAntesEditar::Editar;
    if (!puedeCapturar) return AccionAntesEditar::NegarSinCaptura;
    return AccionAntesEditar::CrearFila;
}

bool PegarPermitido(bool lineaNueva, bool permitido, bool puedeCapturar)
{
    return !lineaNueva && permitido && puedeCapturar;
}

bool FechaF6Permitida(bool lineaNueva, bool permitido, bool puedeCapturar, const QString& tipoAnalisis)
{
    return PegarPermitido(lineaNueva, permitido, puedeCapturar) && tipoAnalisis == QLatin1String("L");
}

QString SelloFechaHora(double ahora, qint64 largo)
{
    const auto cabe = [largo](const QString& t) { return largo <= 0 || t.size() <= largo; };
    const QString general = vb::GeneralDate(ahora);
    if (cabe(general))
        return general;
    QString fecha;
    switch (vb::CurrentLocale().order) {
    case vb::DateOrder::DMY:
        fecha = QStringLiteral("dd/mm/yy");
        break;
    case vb::DateOrder::MDY:
        fecha = QStringLiteral("mm/dd/yy");
        break;
    case vb::DateOrder::YMD:
        fecha = QStringLiteral("yy/mm/dd");
        break;
    }
    const QString corta = vb::FormatDate(ahora, fecha + QStringLiteral(" hh:nn"));
    return cabe(corta) ? corta : QString();
}

LimitesEnFecha LimitesDeCaptura(const HistEspecificacionesT& hist, int i, double fecha)
{
    LimitesEnFecha l;
    l.infEsp = LInfEspEnFecha(hist, i, fecha);
    l.supEsp = LSupEspEnFecha(hist, i, fecha);
    l.infCtl = LInfCtlEnFecha(hist, i, fecha);
    l.supCtl = LSupCtlEnFecha(hist, i, fecha);
    return l;
}

VeredictoCaptura ValidaCaptura(const RegCaracteristica& car, const QString& texto, const LimitesEnFecha& lim)
{
    using Accion = VeredictoCaptura::Accion;
    VeredictoCaptura v;
    const QString t = vb::Trim(texto);
    v.texto = t;
    if (t.isEmpty()) {
        v.accion = Accion::Nulo;
        return v;
    }
    const QString& kind = car.TipoAnalisis;
    auto reject = [&](unsigned labels, MotivoRechazo motivo) {
        v.accion = Accion::Rechazar;
        v.etiquetas = labels;
        v.motivo = motivo;
        return v;
    };
    if (kind == QLatin1String("D")) {
        // Case-sensitive: "a" and "r" are refused here, although the row
        // flags read a lower-case "r" as rejected.
        if (!t.startsWith(QLatin1Char('A')) && !t.startsWith(QLatin1Char('R')))
            return reject(PieLInL | PieUInL, MotivoRechazo::Defecto);
        v.critica = t.startsWith(QLatin1Char('R')) && car.Criticidad == 3;
        return v;
    }
    if (kind != QLatin1String("L") && kind != QLatin1String("V") && kind != QLatin1String("A")) return v;

    const std::optional<double> numero = NumeroCapturado(t);
    if (!numero && kind == QLatin1String("L") && !vb::Trim(car.ListaValores).isEmpty()) {
        // A reading column over a value list holds the list's keys (texts
        // such as "BR"): the text stays as chosen, its leading number (0 for
        // a word) within the capture bounds.
        const double x = TextoANumero(t);
        if (x < car.CapturaMin) return reject(PieLInL, MotivoRechazo::BajoMinimo);
        if (x > car.CapturaMax) return reject(PieUInL, MotivoRechazo::SobreMaximo);
        return v;
    }
    if (!numero) return reject(PieLInL | PieUInL, MotivoNoNumero(t));
    const double x = *numero;
    if (x < car.CapturaMin) return reject(PieLInL, MotivoRechazo::BajoMinimo);
    if (x > car.CapturaMax) return reject(PieUInL, MotivoRechazo::SobreMaximo);

    if (kind == QLatin1String("L")) {
        if (x != 0 && !StartsWithAny(car.FormulaCompilada, {"INC", "SEQ"}) && car.Decimales > 0)
            v.texto = vb::Format(x, car.FormatoValor);
        return v;
    }
    v.texto = vb::Format(x, car.FormatoValor);
    const QString& lados = car.LadosLimite;
    const bool lower = lados == QLatin1String("I") || lados == QLatin1String("B");
    const bool upper = lados == QLatin1String("S") || lados == QLatin1String("B");
    if (lower && x < lim.infEsp) v.etiquetas |= PieLSpL;
    if (upper && x > lim.supEsp) v.etiquetas |= PieUSpL;
    if (car.Etapa == QLatin1String("C")) {
        if (x < lim.infCtl) v.etiquetas |= PieLCoL;
        if (x > lim.supCtl) v.etiquetas |= PieUCoL;
    }
    v.alarma = v.etiquetas != 0;
    v.critica = v.alarma && car.Criticidad == 3;
    return v;
}

ResultadoCelda ValidaResultado(const RegCaracteristica& car, double numero, const QString& texto)
{
    using Accion = ResultadoCelda::Accion;
    ResultadoCelda r;
    const QString& kind = car.TipoAnalisis;
    auto inBounds = [&](double x) { return x >= car.CapturaMin && x <= car.CapturaMax; };
    if (kind == QLatin1String("V") || kind == QLatin1String("A")) {
        if (!inBounds(numero)) {
            r.accion = Accion::Nulo;
            return r;
        }
        r.accion = Accion::Escribir;
        r.texto = vb::Format(numero, car.FormatoValor);
        return r;
    }
    if (kind == QLatin1String("L")) {
        const double x = TextoANumero(texto);
        if (texto.isEmpty() || !inBounds(x)) {
            r.accion = Accion::Nulo;
            return r;
        }
        r.accion = Accion::Escribir;
        r.texto = texto;
        if (x != 0 && !StartsWithAny(car.FormulaCompilada, {"INC", "SEQ", "TIS"}))
            r.texto = vb::Format(x, car.FormatoValor);
        else if (car.FormulaCompilada.startsWith(QLatin1String("TIS")) && texto == QLatin1String("NOCHANGE"))
            r.accion = Accion::SinCambio;
        return r;
    }
    if (kind == QLatin1String("D")) {
        const bool a = texto == QLatin1String("A");
        if (!a && texto != QLatin1String("R")) {
            r.accion = Accion::Nulo;
            return r;
        }
        r.accion = Accion::Escribir;
        r.texto = texto;
        if (car.Equipo == QLatin1String("MX8S"))
            r.respuestaPuerto = a ? QStringLiteral("St82\r") : QStringLiteral("St85\r");
        return r;
    }
    return r;
}

FaltaRequerida ColumnasRequeridas(const ArregloCaracteristicas& caracteristicas, const QList<QVariant>& valores,
                                  int idioma, const QString& textoFalta)
{
    FaltaRequerida f;
    for (qsizetype i = 1; i < caracteristicas.size(); ++i) {
        const RegCaracteristica& car = caracteristicas[i];
        if (!car.Requerida) continue;
        const QVariant v = i < valores.size() ? valores[i] : QVariant();
        if (!v.isNull() && !v.toString().isEmpty()) continue;
        if (f.columna == 0) f.columna = 5 + int(i);
        const QString desc = idioma >= 1 && idioma <= 7 ? car.Descripciones[std::size_t(idioma)] : QString();
        f.texto += vb::CStr(qint64(i)) + QLatin1Char(' ') + desc + QLatin1Char(' ') + textoFalta +
                   QStringLiteral("!\n");
    }
    return f;
}

CorreoAlarma CorreoCritico(const std::array<QString, 5>& correoSupervisores, const QString& maquina,
                           const QString& producto, const QString& descripcion, const QString& texto,
                           const QString& unidad)
{
    CorreoAlarma m;
    QStringList to;
    for (int k = 1; k <= 4; ++k)
        if (!correoSupervisores[k].isEmpty()) to << correoSupervisores[k];
    m.Para = to.join(QStringLiteral("; "));
    m.Param1 = maquina;
    m.Param2 = producto;
    m.Param3 = descripcion + QLatin1Char(' ') + texto + QLatin1Char(' ') + unidad;
    return m;
}

QString AccionCambio(const QString& textoCambio, const QString& textoA, const QString& textoBorrado, qint32 n,
                     const QString& columna, const QString& anterior, const QString& nuevo)
{
    if (anterior.isEmpty() || anterior == nuevo) return QString();
    QString s = textoCambio + QStringLiteral(" N=") + vb::CStr(n) + QLatin1Char(' ') + columna + QLatin1Char(' ') +
                anterior + QLatin1Char(' ');
    if (nuevo.isEmpty()) return s + textoBorrado;
    return s + textoA + QLatin1Char(' ') + nuevo;
}

} // namespace vt
