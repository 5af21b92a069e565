#include "reports/Tarimas.h"

#include "core/Globales.h"
#include "core/kinds/ConexionBD.h"
#include "core/Utilidades.h"
#include "core/config/Etiquetas.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/selection/ListasSeleccion.h"
#include "core/selection/Periodos.h"
#include "core/selection/SeleccionDatos.h"
#include "platform/LayerError.h"
#include "platform/db/DbTypes.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"
#include "reports/HojaCliente.h"
#include "reports/ReporteAmbito.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace vt {

namespace {

const QString kRegla(159, u'-');

} // namespace

const QString& FechaTarima::texto(double fecha)
{
    QDate dia;
    int segundos = 0;
    vb::SplitDate(fecha, &dia, &segundos);
    if (dia != dia_ || textoDia_.isEmpty()) {
        dia_ = dia;
        textoDia_ = vb::FormatDate(fecha, QStringLiteral("dd/mm/yyyy "));
        largoDia_ = textoDia_.size();
    }
    if (horas_.empty())
        horas_.resize(86400);
    QString& h = horas_[std::size_t(std::clamp(segundos, 0, 86399))];
    if (h.isEmpty())
        h = vb::FormatDate(fecha, QStringLiteral("hh:nn:ss"));
    // One text, reused by every call: the caller appends it at once.
    textoDia_.truncate(largoDia_);
    textoDia_ += h;
    return textoDia_;
}

namespace {

// AjustaIzquierda's field (the text followed by blanks, cut to n
// characters) and `blancos` more, appended in place: a listing writes
// millions of them.
void Campo(QString& l, const QString& texto, int n, int blancos)
{
    const qsizetype k = std::min<qsizetype>(texto.size(), std::max(n, 0));
    l.append(QStringView(texto).left(k));
    l.resize(l.size() + std::max(n, 0) - k + blancos, u' ');
}

// The texts of a column's numbers as TextoValor writes them, the last
// ones kept: readings repeat (a balance's grams, a count).
class TextosNumero {
public:
    const QString& texto(double x)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        Entrada& e = tabla_[(bits ^ (bits >> 29) ^ (bits >> 47)) % tabla_.size()];
        if (!e.lleno || e.bits != bits) {
            e.bits = bits;
            e.lleno = true;
            e.texto = TextoValor(x);
        }
        return e.texto;
    }

private:
    struct Entrada {
        std::uint64_t bits = 0;
        bool lleno = false;
        QString texto;
    };
    std::array<Entrada, 64> tabla_;
};

} // namespace

QString LineaTarima(const QString& ordenado, const FilaTarima& f, FechaTarima& fechas)
{
    const EstadoGlobal& g = Globales();
    QString l;
    l.reserve(int(f.valores.size()) * 15 + g.AnchoClaveMaq + g.AnchoClavePro + 80);
    const auto valores = [&] {
        for (const QString& v : f.valores)
            Campo(l, v, 14, 1);
    };
    const auto maquina = [&] { Campo(l, f.maquina, g.AnchoClaveMaq, 1); };
    if (ordenado == kOrdenMaquina) {
        maquina();
        valores();
    } else {
        valores();
        maquina();
    }
    Campo(l, f.producto, g.AnchoClavePro, 4);
    if (f.conFecha)
        l += fechas.texto(f.fecha);
    l += u' ';
    if (f.bitacora)
        l += vb::Left(AjustaRenglones(vb::Trim(QuitaControles(*f.bitacora)), 50), 50);
    return l;
}

QString LineaTarima(const QString& ordenado, const FilaTarima& f)
{
    FechaTarima fechas;
    return LineaTarima(ordenado, f, fechas);
}

namespace {

bool SoloAscii(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// The weight of each ASCII character in the JET text order, read off
// compareJetText itself: characters it holds equal (a letter and its other
// case) weigh the same.
const std::array<unsigned char, 128>& PesosAscii()
{
    static const std::array<unsigned char, 128> pesos = [] {
        std::array<QString, 128> t;
        std::array<int, 128> orden{};
        for (int c = 0; c < 128; ++c) {
            // Between two letters, so that a blank is never a trailing one.
            t[std::size_t(c)] = QStringLiteral("x") + QChar(c) + u'x';
            orden[std::size_t(c)] = c;
        }
        const auto menor = [&](int x, int y) { return db::compareJetText(t[std::size_t(x)], t[std::size_t(y)]) < 0; };
        std::sort(orden.begin(), orden.end(), menor);
        std::array<unsigned char, 128> p{};
        unsigned char peso = 1;
        for (std::size_t k = 0; k < orden.size(); ++k) {
            if (k > 0 && menor(orden[k - 1], orden[k]))
                ++peso;
            p[std::size_t(orden[k])] = peso;
        }
        return p;
    }();
    return pesos;
}

} // namespace

void ListaTarimas::ordena()
{
    // Between two ASCII texts the JET order weighs them character by
    // character, trailing blanks left out, the shorter first when one is the
    // start of the other: the order of their weights as bytes, which a
    // listing's million lines are compared by at memory speed. A line beyond
    // ASCII is compared by compareJetText whole. The lines stay where they
    // are while references to them are put in order, the reading order
    // breaking ties.
    struct Ref {
        std::size_t desde;      // its weights in `pesos`
        std::uint32_t n, i;
        bool ascii;
    };
    const std::array<unsigned char, 128>& w = PesosAscii();
    const std::size_t n = lineas_.size();
    std::vector<Ref> refs(n);
    std::size_t total = 0;
    for (const QString& l : lineas_)
        total += std::size_t(l.size());
    std::vector<unsigned char> pesos;
    pesos.reserve(total);
    for (std::size_t i = 0; i < n; ++i) {
        const QString& l = lineas_[i];
        Ref& r = refs[i];
        r.i = std::uint32_t(i);
        r.desde = pesos.size();
        r.ascii = SoloAscii(l);
        r.n = 0;
        if (!r.ascii)
            continue;
        qsizetype largo = l.size();
        while (largo > 0 && l[largo - 1] == u' ')
            --largo;
        const QChar* c = l.constData();
        for (qsizetype k = 0; k < largo; ++k)
            pesos.push_back(w[c[k].unicode()]);
        r.n = std::uint32_t(largo);
    }
    const unsigned char* p = pesos.data();
    std::sort(refs.begin(), refs.end(), [&](const Ref& a, const Ref& b) {
        int r;
        if (a.ascii && b.ascii) {
            r = std::memcmp(p + a.desde, p + b.desde, std::min(a.n, b.n));
            if (r == 0)
                r = a.n < b.n ? -1 : a.n > b.n ? 1 : 0;
        } else {
            r = db::compareJetText(lineas_[a.i], lineas_[b.i]);
        }
        return r != 0 ? r < 0 : a.i < b.i;
    });
    std::vector<QString> ordenadas;
    ordenadas.reserve(n);
    for (const Ref& r : refs)
        ordenadas.push_back(std::move(lineas_[r.i]));
    lineas_ = std::move(ordenadas);
}

QStringList CabezaTarimas(const QString& ordenado)
{
    QString paradas, cabeza, subrayado;
    if (ordenado == kOrdenSSCC) {
        paradas = QStringLiteral("!------------- !------------- !------------- !------------- !------- !---------------"
                                 "    !------------------ !-------------------------------------------------");
        cabeza = QStringLiteral("@        SSCC       CADUCIDAD     CODIGO         DISPOSICION   MAQUINA    PRODUCTO"
                                "             FECHA              BITACORA");
        subrayado = QStringLiteral("-------------- -------------- -------------- -------------- -------- ----------------"
                                   "    ------------------- --------------------------------------------------");
    } else if (ordenado == kOrdenMaquina) {
        paradas = QStringLiteral("!------- !------------- !------------- !------------- !------------- !---------------"
                                 "    !------------------ !-------------------------------------------------");
        cabeza = QStringLiteral("@MAQUINA         SSCC        CADUCIDAD     CODIGO          DISPOSICION    PRODUCTO"
                                "             FECHA              BITACORA");
        subrayado = QStringLiteral("-------- -------------- -------------- -------------- -------------- ----------------"
                                   "    ------------------- --------------------------------------------------");
    } else {
        return {};
    }
    return {QStringLiteral("Ordenadas por ") + ordenado,
            QStringLiteral("!*"),
            kRegla,
            QString(),
            u'@' + paradas,
            cabeza,
            QStringLiteral("@!*"),
            u'@' + subrayado,
            u'@' + paradas};
}

QStringList PieTarimas(const QString& ordenado, std::size_t cuenta)
{
    const bool conRegla = ordenado == kOrdenSSCC || ordenado == kOrdenMaquina;
    return {QStringLiteral("!*"), conRegla ? kRegla : QString(),
            vb::CStr(qint64(cuenta)) + QStringLiteral(" Registros")};
}

void BitacoProcDeta(const ContextoCliente& c, const QString& ordenado, const FormatoCliente& f,
                    const QString& caractSelec, ListaTarimas& lista)
{
    const EstadoSeleccion& s = Seleccion();
    for (const QString& p : ProductosDelFormato(f.clave, s.SelProductos.lista())) {
        for (const QString& m : MaquinasDelProducto(p, s.SelMaquinas.lista())) {
            if (c.progreso)
                c.progreso(LangText(23, 0) + QStringLiteral(".. ") + vb::Trim(f.clave) + u'\\' + m + u'\\' + p);
            HojaCliente h(f.clave, m, p, f.caracteristicas, c.idioma, false);
            // Only the listed columns are read.
            const ArregloCaracteristicas& car = h.hoja.caracteristicas;
            QStringList elegidas;
            QString columnas = QStringLiteral("Fecha,Bitacora");
            for (int k = 1; k < int(car.size()); ++k)
                if (caractSelec.contains(u'_' + car[k].ClaveCar + u'?')) {
                    elegidas << car[k].ClaveCar;
                    columnas += u',' + CampoSQL(car[k].ClaveCar);
                }
            if (h.Abre() && h.Periodo(c.desde[1], c.hasta[1], c.base, c.filtro, columnas)) {
                // The fields of the chosen characteristics, in column order;
                // -1 for one the rows lack, which lists as a null cell.
                std::vector<int> campos;
                for (const QString& c : elegidas)
                    campos.push_back(h.Campo(c));
                std::vector<TextosNumero> numeros(campos.size());
                const int fFecha = h.Campo(QStringLiteral("Fecha")), fBitacora = h.Campo(QStringLiteral("Bitacora"));
                FilaTarima fila;
                FechaTarima fechas;
                fila.maquina = m;
                fila.producto = p;
                for (; !h.rs.Eof(); h.rs.MoveNext()) {
                    fila.valores.clear();
                    for (std::size_t k = 0; k < campos.size(); ++k) {
                        const int i = campos[k];
                        double x = 0;
                        const QString* t = i >= 0 ? h.rs.text(i) : nullptr;
                        fila.valores << (t                         ? *t
                                         : i < 0                   ? QString()
                                         : h.rs.number(i, &x)      ? numeros[k].texto(x)
                                                                   : TextoValor(h.rs.value(i)));
                    }
                    fila.conFecha = fFecha >= 0 && h.rs.dateSerial(fFecha, &fila.fecha);
                    QString nota;
                    fila.bitacora = nullptr;
                    if (fBitacora >= 0) {
                        fila.bitacora = h.rs.text(fBitacora);
                        if (!fila.bitacora) {
                            const QVariant v = h.rs.value(fBitacora);
                            if (!v.isNull()) {
                                nota = TextoValor(v);
                                fila.bitacora = &nota;
                            }
                        }
                    }
                    lista.agrega(LineaTarima(ordenado, fila, fechas));
                }
                h.CierraPeriodo();
            }
            if (c.progreso)
                c.progreso(QString());
        }
    }
}

ResultadoCliente BitacoProc(const ContextoCliente& c, const QString& ordenado, const QString& columnas)
{
    ResultadoCliente res;
    ReporteCliente r;
    if (!r.Abre(c))
        return res;
    try {
        IniciaSelFormatos(0);
        IniciaSelMaquinas(0);
        IniciaSelProductos(0);
        ListaTarimas lista;
        FormatoCliente ultimo;
        for (const QString& clave : Seleccion().SelFormatos.lista()) {
            FormatoCliente f = LeeFormatoCliente(clave, c.idioma);
            if (!f.existe)
                continue;
            // Each format's positions name its own columns.
            Seleccion().CaractSelec = CamposSeleccion(f.caracteristicas, columnas);
            const QString caractSelec = Seleccion().CaractSelec;
            ultimo = f;
            if (!f.tieneColumnas()) {
                AvisoFormatoSinColumnas(clave);
                continue;
            }
            res.algunFormato = true;
            try {
                BitacoProcDeta(c, ordenado, f, caractSelec, lista);
            } catch (const LayerError& e) {
                // The rest of the format is given up; its lines read so far stay.
                ErrorProcedimientoCliente(c, "BitacoProcDeta", e);
                if (c.progreso)
                    c.progreso(QString());
            }
        }
        lista.ordena();
        const std::size_t i = std::size_t(std::clamp(c.idioma, 1, 7));
        r.Linea(LineaTituloCliente(c, QStringLiteral("Disposición de Tarimas.  ")));
        r.Linea(QString());
        r.Linea(Globales().EstacionActual + QStringLiteral("     ") + Principal().DescEstacion[i]);
        r.Linea(ultimo.clave + u' ' + ultimo.descripcion);
        r.Linea(vb::Trim(c.filtro) + u' ' + vb::Trim(columnas));
        for (const QString& l : CabezaTarimas(ordenado))
            r.Linea(l);
        for (const QString& l : lista.lineas())
            r.Linea(l);
        for (const QString& l : PieTarimas(ordenado, lista.cuenta()))
            r.Linea(l);
    } catch (const LayerError& e) {
        ErrorProcedimientoCliente(c, "BitacoProc", e);
    }
    TerminaReporteCliente(r, res);
    return res;
}

} // namespace vt
