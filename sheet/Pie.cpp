/*
 * Turns a column's record, its limits at a date and the user's rights into the footer's texts,
 * colours, visibility flags and port action. FormatoPie picks the number format with which
 * LimitesPie has FormatoNumero write the nominal and the four limits, and Lado tells LimitesPie
 * and ColorLimites which sides carry a limit. The functions keep no state and change none of their
 * arguments, so they can be called in any order. Kind, side, stage and mode codes are trimmed
 * before the comparison, so padded fields still match.
 */
#include "sheet/Pie.h"

#include "platform/LayerError.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"

#include <QDateTime>

namespace vt {

QString FormatoNumero(double valor, const QString& formato)
{
    // NaN fails both comparisons and so takes the exponent format too.
    if (valor >= -999999999.0 && valor <= 999999999.0)
        return vb::Format(valor, formato);
    return vb::Format(valor, QStringLiteral("0.000#E-#"));
}

QString FormatoPie(const RegCaracteristica& c)
{
    const QString tipo = vb::Trim(c.TipoAnalisis);
    if ((tipo == QLatin1String("A") || tipo == QLatin1String("D")) && c.Decimales == 0)
        return QStringLiteral("####0.0");
    return c.FormatoValor;
}

namespace {

bool Lado(const RegCaracteristica& c, const char* lados)
{
    const QString l = vb::Trim(c.LadosLimite);
    // The length test comes first: it keeps l[0] from being read on a blank side and rejects codes
    // of several letters.
    return l.size() == 1 && QLatin1String(lados).contains(l[0]);
}

bool EnControl(const RegCaracteristica& c)
{
    return vb::Trim(c.Etapa) == QLatin1String("C");
}

// The text colour of a control-limit label against the specification limits.
int TextoControl(double control, const LimitesEnFecha& lim)
{
    // Equality counts as inside: with specification limits 10 and 20, a control limit of 9 gives
    // 15, 21 gives 14, and 10 or 20 gives 12.
    if (lim.infEsp > control)
        return 15;
    if (lim.supEsp < control)
        return 14;
    return 12;
}

} // namespace

ColoresLimites ColorLimites(const RegCaracteristica& c, const LimitesEnFecha& lim)
{
    ColoresLimites r;
    r.LSpL.texto = r.USpL.texto = 12;
    r.LCoL.texto = r.UCoL.texto = 11;
    // Only a side that has a limit is judged; the other keeps text colour 11.
    if (Lado(c, "BI"))
        r.LCoL.texto = TextoControl(lim.infCtl, lim);
    if (Lado(c, "BS"))
        r.UCoL.texto = TextoControl(lim.supCtl, lim);
    if (!EnControl(c)) {
        r.LSpL.fondo = r.USpL.fondo = r.LCoL.fondo = r.UCoL.fondo = 1;
    } else {
        r.LCoL.fondo = r.UCoL.fondo = 2;
        // Colour 3 marks a specification limit that the control limit does not pass: with infEsp
        // 10, an infCtl of 11 or 10 gives 3, and 9 gives 2.
        r.LSpL.fondo = lim.infCtl >= lim.infEsp ? 3 : 2;
        r.USpL.fondo = lim.supCtl <= lim.supEsp ? 3 : 2;
    }
    return r;
}

VisibilidadPie VisiblePie(bool visible, const DerechosUsuarioT& d, bool esUnion)
{
    VisibilidadPie v;
    v.etiquetas = visible;
    // With the footer hidden both buttons keep their default of false, whatever the rights.
    if (visible) {
        v.cmdConf = d.tiene(Derecho::Configurar);
        v.cmdVisual = !esUnion && d.tiene(Derecho::Capturar) && !d.tiene(Derecho::Monitor);
    }
    return v;
}

PieColumna LimitesPie(const RegCaracteristica& c, double nominal, const LimitesEnFecha& lim)
{
    PieColumna p;
    const QString f = FormatoPie(c);
    p.linea = vb::Trim(c.ClaveCar) + QStringLiteral("  ") + vb::Trim(c.Descripciones[1]) + QStringLiteral(" (")
        + FormatoNumero(nominal, f) + u' ' + c.Unidad + u')';
    p.PieNomb = u' ' + vb::CStr(int(c.Posicion)) + QStringLiteral(". ") + p.linea;
    p.verLSpL = Lado(c, "BI");
    p.verUSpL = Lado(c, "BS");
    // The limit texts are filled even for a side that is not shown; verLSpL, verUSpL and
    // verControl alone decide visibility.
    p.PieLSpL = FormatoNumero(lim.infEsp, f);
    p.PieUSpL = FormatoNumero(lim.supEsp, f);
    p.verControl = vb::Trim(c.TipoAnalisis) != QLatin1String("L");
    p.PieLCoL = FormatoNumero(lim.infCtl, f);
    p.PieUCoL = FormatoNumero(lim.supCtl, f);
    p.verOpEspec = Lado(c, "BIS");
    if (vb::Trim(c.TipoAnalisis) == QLatin1String("D")) {
        p.PieLInL = QStringLiteral("R");
        p.PieUInL = QStringLiteral("A");
    } else {
        // The capture range uses the column's own format, not f, so the "####0.0" that FormatoPie
        // may substitute does not reach it.
        p.PieLInL = FormatoNumero(c.CapturaMin, c.FormatoValor);
        p.PieUInL = FormatoNumero(c.CapturaMax, c.FormatoValor);
    }
    return p;
}

QString TextoPieForm(const RegCaracteristica& c, bool mSerial, const QString& textoCanal,
                     const QString& textoSinLectura)
{
    QString t;
    const QString modo = vb::Trim(c.ModoCaptura);
    if (modo == QLatin1String("M")) {
        t = u' ' + c.ListaValores;
        if (!vb::Trim(c.ListaValores).isEmpty() && c.Formula.startsWith(QLatin1String("INC"), Qt::CaseInsensitive))
            t += u' ' + c.Formula;
    } else if (modo == QLatin1String("A")) {
        t = u' ' + c.Equipo;
        if (!vb::Trim(c.CanalEquipo).isEmpty())
            t += u'-' + c.CanalEquipo;
        // With Equipo "X", CanalEquipo "2", Puerto 3 and ParametrosCom "9600,N,8,1", an RS-232
        // column reads " X-2 COM3:9600,N,8,1".
        const QString tipo = vb::Trim(c.TipoCom);
        const QString puerto = vb::CStr(int(c.Puerto));
        if (tipo == QLatin1String("TCP/IP"))
            t += QStringLiteral(" SCK") + puerto + u':' + c.ParametrosCom;
        else if (tipo == QLatin1String("RS-232"))
            t += QStringLiteral(" COM") + puerto + u':' + c.ParametrosCom;
        else if (tipo == QLatin1String("GComm"))
            t += QStringLiteral(" USB GageCommLib:") + c.ParametrosCom;
        else
            t += u' ' + c.TipoCom;
        if (c.RuteoPorCanal)
            t += u' ' + textoCanal;
        if (!mSerial)
            t += u' ' + textoSinLectura;
    } else if (modo == QLatin1String("C")) {
        t = u' ' + c.Formula;
    }
    // From here on the additions apply to every mode, also to one that left the text empty. The
    // values "RIGHT" and "NO" add nothing.
    const QString tras = vb::Trim(c.TeclaTras);
    if (!tras.isEmpty() && tras.toUpper() != QLatin1String("RIGHT"))
        t += QStringLiteral(" {") + tras.toLower() + u'}';
    const QString replica = vb::Trim(c.TeclaReplica);
    if (!replica.isEmpty() && replica.toUpper() != QLatin1String("NO"))
        t += u' ' + c.Formula + QStringLiteral(" {") + replica.toLower() + u'}';
    if (!vb::Trim(c.ComandoDato).isEmpty())
        t += u' ' + c.ComandoDato;
    return t;
}

AccionPuerto AccionPuertoPie(const RegCaracteristica& c, bool mSerial, const QString& tagPuerto,
                             const QString& ajustesPuerto)
{
    if (vb::Trim(c.ModoCaptura) != QLatin1String("A") || !mSerial)
        return AccionPuerto::Ninguna;
    // Tested before the port number, so "CLOSE" asks for closing even when Puerto is below 1.
    if (vb::Trim(c.Equipo).toUpper() == QLatin1String("CLOSE"))
        return AccionPuerto::Cerrar;
    if (c.Puerto < 1)
        return AccionPuerto::Ninguna;
    // Only serial ports are compared with what they hold now; the other link kinds go straight to
    // Abrir.
    if (vb::Trim(c.TipoCom) == QLatin1String("RS-232")
        && (vb::Trim(tagPuerto).toUpper() != vb::Trim(c.Equipo).toUpper()
            || vb::Trim(ajustesPuerto).toUpper() != vb::Trim(c.ParametrosCom).toUpper()))
        return AccionPuerto::Reabrir;
    return AccionPuerto::Abrir;
}

namespace {

// FECHA as a date serial: stored dates come back as date-times, a text
// date of a server kind through the runtime's date reading.
double FechaSerial(const QVariant& v)
{
    if (v.isNull())
        return vb::DateSerial(2020, 1, 1);
    if (v.canConvert<QDateTime>() && v.typeId() == QMetaType::QDateTime)
        return vb::ToDate(v.toDateTime());
    if (v.typeId() == QMetaType::QDate)
        return vb::ToDate(QDateTime(v.toDate(), QTime(0, 0)));
    const QString t = v.toString(); // Qt form: a stored text, read below by the runtime
    return vb::IsDate(t) ? vb::CDate(t) : vb::DateSerial(2020, 1, 1);
}

} // namespace

double UltimaMuestra(const db::Recordset& rs, int campo)
{
    constexpr int CampoFecha = 1;
    const double inicial = vb::DateSerial(2020, 1, 1);
    if (!rs.isOpen())
        return inicial;
    const qint64 n = rs.RecordCount();
    // Rows count from 1 and fields from 0, hence the check of campo against FieldCount with >=.
    if (n <= 0 || campo >= rs.FieldCount())
        return inicial;
    qint64 pasadas = 0;
    for (qint64 p = n; p >= 1; --p) {
        if (!rs.valueAt(p, campo).isNull())
            return FechaSerial(rs.valueAt(p, CampoFecha));
        // With 300 rows that are all Null in the field, row 300 makes the count 1 and row 100
        // makes it 201, so the search ends at row 100.
        if (++pasadas > 200)
            return FechaSerial(rs.valueAt(p, CampoFecha));
    }
    return inicial;
}

qint32 ColorPlan(qint64 minutos, int intervalo)
{
    // With an interval of 30, 26 minutes is green, 27 to 29 amber and 30 red. An interval of 3 or
    // less has no green from 0 minutes on.
    if (minutos < intervalo - 3)
        return PlanVerde;
    if (minutos < intervalo)
        return PlanAmbar;
    return PlanRojo;
}

} // namespace vt
