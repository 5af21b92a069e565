#include "reports/Calendario.h"

#include "core/Errores.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/FileIO.h"
#include "platform/vb/VbError.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vt {

namespace {

// A typed or recorded number by its value (Val), cut to a whole number that
// any text, however long its digits, keeps within range.
qint64 Entero(const QString& texto)
{
    const double v = vb::Val(texto);
    if (std::isnan(v))
        return 0;
    return qint64(std::clamp(std::trunc(v), -1e15, 1e15));
}

// One calendar record; fields numbered from 1 as the file's layout names them.
struct RegistroRol {
    std::array<QString, 11> campos;
    const QString& campo(int n) const { return campos[std::size_t(n - 1)]; }
    qint64 numero(int n) const { return Entero(campo(n)); }
    double inicio(int n) const { return vb::CDate(campo(n) + QStringLiteral(" 00:00:00")); }
    double fin(int n) const { return vb::CDate(campo(n) + QStringLiteral(" 23:59:59")); }
};

// Reads the calendar record by record with the runtime's list input, so that
// quoted fields and blanks around plain ones read as the file's writer meant.
class LectorRol {
public:
    explicit LectorRol(const QString& ruta) { f_.Open(ruta, vb::OpenMode::Input); }
    bool siguiente(RegistroRol& r)
    {
        if (f_.Eof())
            return false;
        for (QString& c : r.campos)
            c = f_.InputItem();
        return true;
    }

private:
    vb::VbFile f_;
};

struct Periodo {
    double ini = 0;
    double fin = 0;
};

// The slots a lookup computes, written only once the requested period is found.
using Ranuras = std::array<Periodo, 6>;

QString RutaRol()
{
    return CarpetaCliente() + QStringLiteral("ROL.TXT");
}

void NoEncontrado(const QString& ano, const QString& periodo)
{
    ui::MsgBox(QStringLiteral("No se encontró (") + ano + u' ' + periodo + QStringLiteral(") en ") + RutaRol());
}

void ErrorRol(const char* rutina, const QString& ano, const QString& semana, const vb::VbError& e)
{
    const ErrorInfo info = ToErrorInfo(e);
    ReportError(QStringLiteral("Module1. ") + QLatin1String(rutina) + u'(' + ano + QStringLiteral(", ") + semana + u')',
                info, info.number == 53 ? QStringLiteral("\n") + RutaRol() : QString(), ui::Icon::Critical);
}

// The requested record is matched as typed, so "01" is not week 1.
bool EsPedido(const RegistroRol& r, const QString& ano, const QString& semana)
{
    return r.campo(1) == ano && r.campo(3) == semana;
}

// Tells each period not found, the previous one first, and writes the slots
// 1 to `ultimo` only when the requested period was found: a slot 2 not found
// is emptied rather than left from an earlier run.
ResultadoRol Termina(const Ranuras& s, int ultimo, bool encontrado, bool previo, qint64 aPrevio, qint64 pPrevio,
                     const QString& ano, const QString& semana)
{
    if (!previo)
        NoEncontrado(NumberText(aPrevio), NumberText(pPrevio));
    if (!encontrado) {
        NoEncontrado(ano, semana);
        return ResultadoRol{false, previo};
    }
    ParamGraficaT& p = Parametros().ParamGrafica;
    for (int n = 1; n <= ultimo; ++n) {
        FechaIniSlot(p, n) = s[std::size_t(n)].ini;
        FechaFinSlot(p, n) = s[std::size_t(n)].fin;
    }
    return ResultadoRol{true, previo};
}

} // namespace

QString CarpetaCliente()
{
    return Globales().CarpetaJet + QStringLiteral("Morvel/");
}

int SemanaCliente(double fecha)
{
    return vb::WeekOfYear(fecha, 7);
}

ResultadoRol RolSemanas(const QString& ano, const QString& semana)
{
    const qint64 a = Entero(ano);
    const qint64 w = Entero(semana);
    // Before week 1 comes the previous year's last week, which is 53 in some
    // years: the highest one read is taken, 52 when the calendar has none.
    const bool primera = w == 1;
    const qint64 aPrevio = primera ? a - 1 : a;
    qint64 wPrevio = primera ? 0 : w - 1;
    Ranuras s{};
    bool previo = false;
    bool encontrado = false;
    try {
        LectorRol rol(RutaRol());
        RegistroRol r;
        while (rol.siguiente(r)) {
            const qint64 rw = r.numero(3);
            const bool esPrevio = r.numero(1) == aPrevio && (primera ? rw > 0 && rw >= wPrevio : rw == wPrevio);
            if (esPrevio) {
                s[2] = {r.inicio(4), r.fin(5)};
                wPrevio = rw;
                previo = true;
            }
            if (EsPedido(r, ano, semana)) {
                s[1] = {r.inicio(4), r.fin(5)};
                s[3] = {r.inicio(6), r.fin(5)};
                s[4] = {r.inicio(8), r.fin(5)};
                s[5] = {r.inicio(10), r.fin(5)};
                encontrado = true;
                break;
            }
        }
    } catch (const vb::VbError& e) {
        ErrorRol("RolSemanas", ano, semana, e);
        return ResultadoRol{};
    }
    return Termina(s, 5, encontrado, previo, aPrevio, primera && !previo ? 52 : wPrevio, ano, semana);
}

ResultadoRol RolMeses(const QString& ano, const QString& semana)
{
    Ranuras s{};
    qint64 aPrevio = 0;
    qint64 mPrevio = 0;
    bool previo = false;
    bool encontrado = false;
    try {
        {
            LectorRol rol(RutaRol());
            RegistroRol r;
            while (rol.siguiente(r)) {
                if (EsPedido(r, ano, semana)) {
                    s[1] = {r.inicio(6), r.fin(7)};
                    s[3] = {r.inicio(8), r.fin(7)};
                    s[4] = {r.inicio(10), r.fin(7)};
                    const qint64 a = Entero(ano);
                    const qint64 m = r.numero(2);
                    aPrevio = m != 1 ? a : a - 1;
                    mPrevio = m != 1 ? m - 1 : 12;
                    encontrado = true;
                    break;
                }
            }
        }
        LectorRol rol(RutaRol());
        RegistroRol r;
        while (rol.siguiente(r)) {
            if (r.numero(1) == aPrevio && r.numero(2) == mPrevio) {
                s[2] = {r.inicio(6), r.fin(7)};
                previo = true;
                break;
            }
        }
    } catch (const vb::VbError& e) {
        ErrorRol("RolMeses", ano, semana, e);
        return ResultadoRol{};
    }
    return Termina(s, 4, encontrado, previo, aPrevio, mPrevio, ano, semana);
}

} // namespace vt
