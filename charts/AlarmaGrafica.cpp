/*
 * Builds the message for one alarmed chart point as text: the rows behind the point, their
 * statistics, and the rules or limits its alarm words report. ComponeAlarma rejects input without
 * rows or with a point below 1, then a Composicion writes the heading, finds the rows by
 * individual value, by fixed-size subgroup or by period group, and adds the alarm text. The pieces
 * append to one shared MensajeAlarma, so their order is the order of the text. When the rows
 * cannot all be found, everything written so far is dropped and only error 3021 comes back.
 */
#include "charts/AlarmaGrafica.h"

#include "charts/CartaAtributos.h"

#include "charts/HerramientasPunto.h"
#include "charts/NotasBitacora.h"
#include "core/stats/Estadistica.h"
#include "core/Globales.h"
#include "core/config/Idioma.h"
#include "core/Utilidades.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"

#include <cmath>

namespace vt {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// The leading space in each of these masks is literal and parts the number from the label or colon
// before it; 0.0 keeps at least one decimal, so 3 prints as 3.0.
const QString kEstad = QStringLiteral(" ######0.0######");
const QString kF1 = QStringLiteral(" ######0.0#####");
// The percent sign makes the format multiply by 100, so a ratio of 0.03 prints as 3.0%; pass the
// ratio, not a percentage.
const QString kF2 = QStringLiteral(" ######0.0###%");

// The rule a bit belongs to and its text (section 45); 0 for the
// capability and specification bits.
struct ReglaBit {
    int regla;
    int texto;
};
// Two bits can share a rule: 1 and 2 give rule 1, 8 and 16 give rule 3. Rules do not follow bit
// order: 32 to 512 are rules 8 to 12, and 1024 to 8192 are rules 4 to 7.
ReglaBit ReglaDeBit(qint32 bit)
{
    switch (bit) {
    case 1: case 2: return {1, 4};
    case 4: return {2, 5};
    case 8: case 16: return {3, 6};
    case 32: return {8, 11};
    case 64: return {9, 11};
    case 128: return {10, 11};
    case 256: return {11, 11};
    case 512: return {12, 11};
    case 1024: return {4, 7};
    case 2048: return {5, 8};
    case 4096: return {6, 9};
    case 8192: return {7, 10};
    default: return {0, 0};
    }
}

// Works on references to the caller's input and rows, which must outlive it. conValor_ may point
// at the object's own propias_, so a copied object would still point into the one it came from.
class Composicion {
public:
    explicit Composicion(const EntradaAlarma& e) : e_(e), f_(*e.filas)
    {
        if (e.conValor) {
            conValor_ = e.conValor;
        } else {
            propias_ = PosicionesConValor(f_);
            conValor_ = &propias_;
        }
    }

    MensajeAlarma compone();

private:
    QString t(int item, int seccion) const { return e_.texto ? e_.texto(item, seccion) : QString(); }
    int seccion() const { return e_.ventana == VentanaAlarma::EWMA ? 57 : 27; }
    QString valorTexto(qsizetype i) const
    {
        if (!e_.crudos.empty())
            return e_.crudos[size_t(i)].toString();
        return vb::CStr(f_.valor[size_t(i)]);
    }
    QString renglon(qsizetype i) const { return RenglonAlarma(f_, i, e_.columna, valorTexto(i)); }
    void cabeza();
    bool individuos();
    bool subgrupo(int n, int seccionEstad);
    bool grupoPeriodo();
    void alarmaReglas();
    void alarmaPeriodo(int grupoReglas);
    void alarmaArcoIris();
    void resumenAtributos(double d, double s, qsizetype r, double maximo, double minimo);
    QString lineaRegla(qint32 bit, int grupoReglas) const;

    // Position of the v-th value (1-based); -1 past the data.
    qsizetype valor(qint64 v) const
    {
        return v >= 1 && v <= qint64(conValor_->size()) ? (*conValor_)[size_t(v - 1)] : -1;
    }

    const EntradaAlarma& e_;
    const FilasCarta& f_;
    std::vector<qsizetype> propias_;
    const std::vector<qsizetype>* conValor_ = nullptr;
    MensajeAlarma m_;
};

void Composicion::cabeza()
{
    int item = 28, sec = seccion();
    if (e_.ventana == VentanaAlarma::MinMax || e_.ventana == VentanaAlarma::GrAtr)
        item = 17, sec = 40;
    m_.Mensaje = e_.columna + QLatin1Char(' ') + e_.descripcion + kCrLf + t(item, sec);
    // The extra heading matches the sample size that grupoPeriodo inserts at the end of each row
    // of a class A chart.
    if (e_.ventana == VentanaAlarma::GrAtr && vb::UCase(e_.clase) == QLatin1String("A"))
        m_.Mensaje += QLatin1Char('\t') + e_.columnaTamano;
    m_.Mensaje += kCrLf + kCrLf;
}

// An individuals chart has one value per point, so the point number is directly the position in
// conValor_. With point 3 the row is that of the third value, however many empty rows lie between.
bool Composicion::individuos()
{
    const qsizetype fila = valor(e_.punto);
    const qsizetype previa = valor(qint64(e_.punto) - 1);
    if (fila < 0)
        return false;
    m_.Mensaje += renglon(fila) + kCrLf;
    m_.nReg = f_.N[size_t(fila)];
    // Shows how the moving range was worked out: 5.2 after 5.0 prints as abs( 5.2 - 5.0 ) = 0.2.
    // Point 1 has no earlier value and gets no such line.
    if (e_.ventana == VentanaAlarma::GrVar && e_.punto > 1 && previa >= 0) {
        const QString mascara = QStringLiteral("0.0######");
        const double v = f_.valor[size_t(fila)], a = f_.valor[size_t(previa)];
        m_.Mensaje += kCrLf + t(43, 27) + QStringLiteral(" = abs( ") + vb::Format(v, mascara) + QStringLiteral(" - ")
                      + vb::Format(a, mascara) + QStringLiteral(" ) = ") + vb::Format(std::abs(v - a), mascara) + kCrLf;
    }
    return true;
}

// Lists the n rows of the subgroup and gathers the statistics in the same pass. Counting is over
// rows with a value: point 3 with n = 5 starts at value 11 and ends at value 15. nReg is
// overwritten at each row and ends as the N of the last one.
bool Composicion::subgrupo(int n, int seccionEstad)
{
    // Point k is its ((k - 1) x n + 1)-th value and the n - 1 after it
    // (point 1 starts at the selection's first row: the empty values that
    // lead it list nothing).
    SumasDesplazadas sumas;
    double minimo = 1E300, maximo = -1E300;
    int listados = 0;
    const qint64 primero = (qint64(e_.punto) - 1) * n + 1;
    for (; listados < n; ++listados) {
        const qsizetype i = valor(primero + listados);
        if (i < 0)
            break;
        const double v = f_.valor[size_t(i)];
        m_.Mensaje += renglon(i);
        m_.nReg = f_.N[size_t(i)];
        sumas.agrega(v);
        minimo = std::min(minimo, v);
        maximo = std::max(maximo, v);
    }
    // The rows ran out inside the subgroup: no current row.
    if (listados < n)
        return false;
    const double media = sumas.media();
    const double s = sumas.desviacion();
    m_.Mensaje += kCrLf + t(29, seccionEstad) + vb::Format(media, kEstad) + kCrLf + t(30, seccionEstad)
                  + vb::Format(maximo - minimo, kEstad) + kCrLf + t(31, seccionEstad) + vb::Format(s, kEstad) + kCrLf;
    return true;
}

// Writes one broken rule as N, a linking text, M and the rule's text. The tables hold 13 places
// for each rule group, with the rule number as the offset: group 2, rule 3 reads place 2 x 13 + 3
// = 29. A place past the end shows 0 instead of reading outside the table.
QString Composicion::lineaRegla(qint32 bit, int grupoReglas) const
{
    const ReglaBit r = ReglaDeBit(bit);
    const qsizetype idx = qsizetype(grupoReglas) * 13 + r.regla;
    const bool dentro = idx >= 0 && idx < qsizetype(e_.reglasN.size());
    QString nn = dentro ? vb::CStr(int(e_.reglasN[size_t(idx)])) : QStringLiteral("0");
    QString mm = dentro ? vb::CStr(int(e_.reglasM[size_t(idx)])) : QStringLiteral("0");
    // Rules 1 and 2 have fixed sizes (the rule dialog shows them locked):
    // whatever a settings file stores at their places, the message says
    // what the evaluator judged.
    if (r.regla == 1) {
        nn = QStringLiteral("1");
        mm = QStringLiteral("1");
    } else if (r.regla == 2) {
        nn = QStringLiteral("2");
        mm = QStringLiteral("3");
    }
    return QStringLiteral("  ") + nn + QLatin1Char(' ') + t(3, 45) + QLatin1Char(' ') + mm + QLatin1Char(' ')
           + t(r.texto, 45) + kCrLf;
}

// Writes the alarm text for the charts judged by panels. A panel whose word is 0 gets no title,
// and if all are 0 Alarma stays empty. Each panel selects both its title and the rule group whose
// N and M lineaRegla prints.
void Composicion::alarmaReglas()
{
    const bool grvar = e_.ventana == VentanaAlarma::GrVar;
    const int paneles = e_.ventana == VentanaAlarma::Gr3D ? 3 : 2;
    qint64 suma = 0;
    for (int p = 0; p < paneles; ++p)
        suma += e_.palabras[size_t(p)];
    if (suma <= 0)
        return;
    m_.Alarma = QStringLiteral("<RGB(191,0,0)>") + t(18, 12) + QLatin1Char(':') + kCrLf;
    const int sec = seccion();
    const bool indiv = e_.n <= 1;
    for (int p = 1; p <= paneles; ++p) {
        const qint32 w = e_.palabras[size_t(p - 1)];
        if (w <= 0)
            continue;
        int titulo = 0, grupoReglas = 0;
        if (p == 1) {
            // Panel 1 uses rule group 1 for individuals and 2 for subgroups; nominal changes only
            // the title, not the rules.
            titulo = indiv ? (e_.nominal ? 9 : 7) : (e_.nominal ? 3 : 1);
            grupoReglas = indiv ? 1 : 2;
        } else if (p == 2) {
            if (indiv)
                titulo = 8, grupoReglas = 3;
            else if (!grvar || e_.xr)
                titulo = e_.nominal ? 4 : 2, grupoReglas = 4;
            else
                titulo = e_.nominal ? 6 : 5, grupoReglas = 4;
        } else {
            titulo = 8, grupoReglas = 3;
        }
        m_.Alarma += (grvar ? QStringLiteral(" ") : QString()) + t(titulo, p == 3 ? 27 : sec) + kCrLf;
        const QString sep = grvar ? QStringLiteral(" (") : QStringLiteral(": ");
        const QString fin = grvar ? QStringLiteral(")") : QString();
        // Walks the word one bit at a time from 1 up to BajoEspecificacion, so the lines follow
        // bit order, not rule number. A flag placed above that one would not be listed.
        for (qint32 bit = 1; bit <= BanderasAlarma::BajoEspecificacion; bit <<= 1) {
            if (!(w & bit))
                continue;
            if (bit == BanderasAlarma::CapacidadBaja)
                m_.Alarma += QStringLiteral("  ") + t(22, 45) + sep + vb::CStr(e_.cpMinimo) + fin + kCrLf;
            else if (bit == BanderasAlarma::SobreEspecificacion)
                m_.Alarma += QStringLiteral("  ") + t(23, 45) + sep + vb::CStr(e_.usl) + fin + kCrLf;
            else if (bit == BanderasAlarma::BajoEspecificacion)
                m_.Alarma += QStringLiteral("  ") + t(24, 45) + sep + vb::CStr(e_.lsl) + fin + kCrLf;
            else
                m_.Alarma += lineaRegla(bit, grupoReglas);
        }
    }
}

// Finds the group numbered punto by counting changes of period key, then lists its rows. A key is
// compared only with the one before it, so keys A, A, B, A make three groups. Empty rows neither
// open a group nor appear in the text. The statistics run in the same pass, and nReg is the N of
// the group's first row with a value.
bool Composicion::grupoPeriodo()
{
    // Groups by period key: a row with a value whose key differs from the
    // current one opens the next group.
    const bool minmax = e_.ventana == VentanaAlarma::MinMax;
    const bool claseA = vb::UCase(e_.clase) == QLatin1String("A");
    if (f_.size() == 0)
        return false;
    qint32 grupo = 1;
    // The first group opens at the first row with a value, whatever the
    // period of the empty rows before it.
    qsizetype primera = 0;
    while (primera < f_.size() && f_.nulo[size_t(primera)])
        ++primera;
    // Rows without any value make no group: there is no point to tell of.
    if (primera >= f_.size())
        return false;
    QString actual = size_t(primera) < e_.periodos.size() ? e_.periodos[size_t(primera)] : QString();
    double d = 0, s = 0, maximo = -1E300, minimo = 1E300, suma = 0;
    qsizetype r = 0;
    for (qsizetype i = 0; i < f_.size(); ++i) {
        const QString clave = size_t(i) < e_.periodos.size() ? e_.periodos[size_t(i)] : QString();
        const bool conValor = !f_.nulo[size_t(i)];
        if (conValor && clave != actual) {
            actual = clave;
            // The break comes before primera moves, so primera still marks the group that was
            // asked for.
            if (++grupo > e_.punto)
                break;
            primera = i;
        }
        if (grupo != e_.punto || !conValor)
            continue;
        QString linea = renglon(i);
        if (minmax) {
            const double v = f_.valor[size_t(i)];
            suma += v;
            maximo = std::max(maximo, v);
            minimo = std::min(minimo, v);
            ++r;
            m_.Mensaje += linea;
            continue;
        }
        // Attributes: a value or a sample size that is no number skips
        // its own step and the composition goes on.
        const QString crudo = valorTexto(i);
        if (claseA) {
            const QVariant tam = size_t(i) < e_.tamanos.size() ? e_.tamanos[size_t(i)] : QVariant();
            // The size goes before the first line break, because a log note may follow it in the
            // same string.
            const qsizetype fin = linea.indexOf(kCrLf);
            if (fin >= 0)
                linea.insert(fin, QLatin1Char('\t') + tam.toString());
            m_.Mensaje += linea;
            ++r;
            if (vb::IsNumeric(crudo)) {
                const double v = vb::Val(crudo);
                d += v;
                maximo = std::max(maximo, v);
                minimo = std::min(minimo, v);
            }
            if (vb::IsNumeric(tam.toString()))
                s += vb::Val(tam.toString());
        } else {
            m_.Mensaje += linea;
            ++r;
            s += 1;
            if (EsDefectuoso(crudo))
                d += 1;
        }
    }
    if (grupo < e_.punto)
        return false;
    m_.nReg = f_.N[size_t(primera)];
    if (minmax) {
        const double media = r > 0 ? suma / double(r) : 0;
        if (r == 0)
            maximo = minimo = 0;
        m_.Mensaje += kCrLf + t(10, 27) + vb::Format(maximo, kEstad) + kCrLf + t(11, 27) + vb::Format(media, kEstad)
                      + kCrLf + t(12, 27) + vb::Format(minimo, kEstad) + kCrLf;
        return true;
    }
    // Extremes still at their start values are crossed: this is so for class D, which does not set
    // them, and for class A rows without a number. Zero is shown instead of 1E300.
    if (r == 0 || maximo < minimo)
        maximo = minimo = 0;
    resumenAtributos(d, s, r, maximo, minimo);
    return true;
}

// Writes the totals and then the specification limit, shaped by class and type. For class A, ATP
// with d = 6 and s = 200 shows 6.0 / 200.0 = 0.03 = 3.0%, and a limit of 4 with nominal size 50
// shows 0.08 = 8.0%. ATU stops at the ratio, and the other types show d without one.
void Composicion::resumenAtributos(double d, double s, qsizetype r, double maximo, double minimo)
{
    const bool claseA = vb::UCase(e_.clase) == QLatin1String("A");
    const QString tipo = vb::UCase(vb::Trim(e_.tipGra));
    const double usl = e_.usl;
    const double q = DivSegura(usl, e_.tamanoNominal);
    QString& m = m_.Mensaje;
    m += kCrLf;
    const QString extremos = t(10, 27) + vb::Format(maximo, kF1) + kCrLf + t(11, 27)
                             + vb::Format(DivSegura(d, double(r)), kF1) + kCrLf + t(12, 27) + vb::Format(minimo, kF1)
                             + kCrLf;
    if (claseA) {
        if (tipo == QLatin1String("ATP")) {
            m += t(3, 34) + QLatin1Char(':') + vb::Format(d, kF1) + QStringLiteral(" /") + vb::Format(s, kF1)
                 + QStringLiteral(" = ") + vb::Format(DivSegura(d, s), kF1) + QStringLiteral(" = ")
                 + vb::Format(DivSegura(d, s), kF2) + kCrLf + extremos;
            m += t(24, 40) + QLatin1Char(':') + vb::Format(usl, kF1) + QStringLiteral(" /")
                 + vb::Format(e_.tamanoNominal, kF1) + QStringLiteral(" = ") + vb::Format(q, kF1)
                 + QStringLiteral(" = ") + vb::Format(q, kF2) + kCrLf;
        } else if (tipo == QLatin1String("ATU")) {
            m += t(3, 34) + QLatin1Char(':') + vb::Format(d, kF1) + QStringLiteral(" /") + vb::Format(s, kF1)
                 + QStringLiteral(" = ") + vb::Format(DivSegura(d, s), kF1) + kCrLf + extremos;
            m += t(24, 40) + QLatin1Char(':') + vb::Format(usl, kF1) + QStringLiteral(" /")
                 + vb::Format(e_.tamanoNominal, kF1) + QStringLiteral(" = ") + vb::Format(q, kF1) + kCrLf;
        } else {
            m += t(3, 34) + QLatin1Char(':') + vb::Format(d, kF1) + kCrLf + t(10, 27) + vb::Format(maximo, kF1)
                 + kCrLf + t(11, 27) + vb::Format(DivSegura(d, double(r)), kF1) + kCrLf + t(12, 27)
                 + vb::Format(minimo, kF1) + kCrLf;
            m += t(24, 40) + QLatin1Char(':') + vb::Format(usl, kF1) + kCrLf;
        }
    } else {
        // For ATP and ATU a class D limit is divided by 100 and not by the nominal size: 5 gives
        // 0.05, printed as 5.0% for ATP. The extremes are left out, as grupoPeriodo passes them as
        // 0 for this class.
        if (tipo == QLatin1String("ATP")) {
            m += t(3, 34) + QStringLiteral(": ") + vb::CStr(d) + QStringLiteral(" / ") + vb::CStr(s)
                 + QStringLiteral(" = ") + vb::Format(DivSegura(d, s), kF1) + QStringLiteral(" = ")
                 + vb::Format(DivSegura(d, s), kF2) + kCrLf;
            m += t(24, 40) + QLatin1Char(':') + vb::Format(DivSegura(usl, 100), kF2) + kCrLf;
        } else if (tipo == QLatin1String("ATU")) {
            m += t(3, 34) + QStringLiteral(": ") + vb::CStr(d) + QStringLiteral(" / ") + vb::CStr(s)
                 + QStringLiteral(" = ") + vb::Format(DivSegura(d, s), kF1) + kCrLf;
            m += t(24, 40) + QLatin1Char(':') + vb::Format(usl, kF1) + QStringLiteral(" / 100 =")
                 + vb::Format(DivSegura(usl, 100), kF1) + kCrLf;
        } else {
            m += t(3, 34) + QStringLiteral(": ") + vb::CStr(d) + kCrLf;
            m += t(24, 40) + QLatin1Char(':') + vb::Format(usl, kF1) + kCrLf;
        }
    }
}

void Composicion::alarmaPeriodo(int grupoReglas)
{
    const qint32 w = e_.palabras[0];
    if (w <= 0)
        return;
    const bool claseA = vb::UCase(e_.clase) == QLatin1String("A");
    const QString tipo = vb::UCase(vb::Trim(e_.tipGra));
    const bool atributos = e_.ventana == VentanaAlarma::GrAtr;
    m_.Alarma = QStringLiteral("<RGB(191,0,0)>") + t(18, 12) + QLatin1Char(':') + kCrLf;
    const double q = DivSegura(e_.usl, e_.tamanoNominal);
    for (qint32 bit = 1; bit <= BanderasAlarma::BajoEspecificacion; bit <<= 1) {
        if (!(w & bit))
            continue;
        if (bit == BanderasAlarma::CapacidadBaja) {
            m_.Alarma += QStringLiteral("  ") + t(22, 45) + QStringLiteral(": ") + vb::CStr(e_.cpMinimo) + kCrLf;
        } else if (bit == BanderasAlarma::SobreEspecificacion) {
            QString limite = vb::CStr(e_.usl);
            // With a limit of 4 and a nominal size of 50, class A shows 100 x 4 / 50 = 8.0 %. A
            // class D limit is already a percentage and shows 4.0 %. The percent sign is added as
            // plain text, so the format does not multiply again.
            if (atributos && tipo == QLatin1String("ATP"))
                limite = vb::Format(claseA ? 100 * q : e_.usl, QStringLiteral("0.0#")) + QStringLiteral(" %");
            else if (atributos && tipo == QLatin1String("ATU"))
                limite = vb::Format(claseA ? q : DivSegura(e_.usl, 100), QStringLiteral("0.0###"));
            m_.Alarma += QStringLiteral("  ") + t(23, 45) + (atributos ? QStringLiteral(" (") : QStringLiteral(": "))
                         + limite + (atributos ? QStringLiteral(")") : QString()) + kCrLf;
        } else if (bit == BanderasAlarma::BajoEspecificacion) {
            QString limite = vb::CStr(e_.lsl);
            // The lower limit shows its division: 2 with a nominal size of 50 gives 2.0 / 50.0 =
            // 4.0 %. Here the percent sign is inside the mask and does the multiplying, so the
            // plain ratio is passed.
            if (atributos && (tipo == QLatin1String("ATP") || tipo == QLatin1String("ATU")))
                limite = vb::Format(e_.lsl, QStringLiteral("0.0#")) + QStringLiteral(" / ")
                         + vb::Format(e_.tamanoNominal, QStringLiteral("0.0#")) + QStringLiteral(" = ")
                         + vb::Format(DivSegura(e_.lsl, e_.tamanoNominal),
                                      tipo == QLatin1String("ATP") ? QStringLiteral("0.0# %") : QStringLiteral("0.0##"));
            m_.Alarma += QStringLiteral("  ") + t(24, 45) + (atributos ? QStringLiteral(" (") : QStringLiteral(": "))
                         + limite + (atributos ? QStringLiteral(")") : QString()) + kCrLf;
        } else {
            m_.Alarma += lineaRegla(bit, grupoReglas);
        }
    }
}

// The first word holds a code here, not bits; codes 1 to 4 pick items 10 to 13 of section 52, and
// other codes leave Alarma empty.
void Composicion::alarmaArcoIris()
{
    const qint32 c = e_.palabras[0];
    if (c < 1 || c > 4)
        return;
    m_.Alarma = QStringLiteral("<RGB(191,0,0)>") + t(18, 12) + QLatin1Char(':') + kCrLf + QStringLiteral("  ")
                + t(9 + c, 52) + kCrLf;
}

MensajeAlarma Composicion::compone()
{
    cabeza();
    bool ok = false;
    const QString tipo = vb::UCase(vb::Trim(e_.tipGra));
    switch (e_.ventana) {
    case VentanaAlarma::ArcoIris:
        ok = subgrupo(2, 27);
        alarmaArcoIris();
        m_.grupo = GrupoReaccionCodigo(e_.palabras[0]);
        break;
    case VentanaAlarma::MinMax:
        ok = grupoPeriodo();
        // Rule group 0 belongs to MinMax; GrAtr uses 2 for the ratio types and 1 for the others.
        alarmaPeriodo(0);
        m_.grupo = GrupoReaccion(e_.palabras, 1, true);
        break;
    case VentanaAlarma::GrAtr:
        ok = grupoPeriodo();
        alarmaPeriodo(tipo == QLatin1String("ATP") || tipo == QLatin1String("ATU") ? 2 : 1);
        m_.grupo = GrupoReaccion(e_.palabras, 1, true);
        break;
    default:
        ok = e_.n <= 1 ? individuos() : subgrupo(e_.n, seccion());
        alarmaReglas();
        m_.grupo = GrupoReaccion(e_.palabras, e_.ventana == VentanaAlarma::Gr3D ? 3 : 2);
        break;
    }
    // A fresh message is returned so that no half-written text reaches the caller along with the
    // error.
    if (!ok) {
        MensajeAlarma vacio;
        vacio.error = 3021;
        return vacio;
    }
    m_.Titulo = t(32, seccion()) + QLatin1Char(' ') + vb::CStr(int(e_.punto));
    return m_;
}

} // namespace

QString RenglonAlarma(const FilasCarta& f, qsizetype fila, const QString& columna, const QString& valor)
{
    const size_t i = size_t(fila);
    return AjustaDerecha(f.N[i], 7) + QLatin1Char('\t') + FecLang(vb::FromDate(f.FECHA[i])) + QLatin1Char('\t')
           + QStringLiteral("     ") + f.TURNO[i].toString() + QLatin1Char('\t') + f.OPERADOR[i]
           + QStringLiteral("\t\t") + valor + kCrLf + NotaBitacoraCampo(f.BITACORA[i], columna);
}

// The tolerance bits are read from the first word alone, before the loop; panels past paneles are
// ignored even when their word is set. Limits outrank patterns wherever they occur: a rule 1 bit
// in panel 2 wins over a pattern in panel 1. Rule 6 alone (4096) gives 3, or 0 with sinAdhesion.
int GrupoReaccion(const std::array<qint32, 3>& palabras, int paneles, bool sinAdhesion)
{
    bool limites = (palabras[0] & (BanderasAlarma::SobreEspecificacion | BanderasAlarma::BajoEspecificacion)) != 0;
    bool patrones = false, adhesion = false;
    for (int p = 0; p < paneles && p < 3; ++p) {
        const qint32 w = palabras[size_t(p)];
        limites = limites || (w & bitsreaccion::Limites);
        patrones = patrones || (w & bitsreaccion::Patrones);
        adhesion = adhesion || (w & bitsreaccion::Adhesion);
    }
    if (limites)
        return 1;
    if (patrones)
        return 2;
    if (adhesion && !sinAdhesion)
        return 3;
    return 0;
}

int GrupoReaccionCodigo(qint32 codigo)
{
    switch (codigo) {
    case 3: case 4: return 1;
    case 1: return 2;
    case 2: return 3;
    default: return 0;
    }
}

QString AvisoDeGrupo(const RegCaracteristica& c, int grupo)
{
    switch (grupo) {
    case 1: return vb::Trim(c.DocAviso1);
    case 2: return vb::Trim(c.DocAviso2);
    case 3: return vb::Trim(c.DocAviso3);
    default: return QString();
    }
}

MensajeAlarma ComponeAlarma(const EntradaAlarma& e)
{
    if (!e.filas || e.punto < 1) {
        MensajeAlarma m;
        m.error = 3021;
        return m;
    }
    return Composicion(e).compone();
}

} // namespace vt
