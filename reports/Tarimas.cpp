#include "reports/Tarimas.h"

#include "core/Globales.h"
#include "core/Utilidades.h"
#include "core/config/Etiquetas.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/selection/ListasSeleccion.h"
#include "core/selection/Periodos.h"
#include "core/selection/SeleccionDatos.h"
#include "platform/LayerError.h"
#include "platform/db/DbTypes.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"
#include "reports/HojaCliente.h"
#include "reports/ReporteAmbito.h"

#include <algorithm>

namespace vt {

namespace {

const QString kRegla(159, u'-');

} // namespace

QString LineaTarima(const QString& ordenado, const FilaTarima& f)
{
    const EstadoGlobal& g = Globales();
    QString valores;
    for (const QString& v : f.valores)
        valores += AjustaIzquierda(v, 14) + u' ';
    const QString maquina = AjustaIzquierda(f.maquina, g.AnchoClaveMaq) + u' ';
    QString l = ordenado == kOrdenMaquina ? maquina + valores : valores + maquina;
    l += AjustaIzquierda(f.producto, g.AnchoClavePro) + QStringLiteral("    ");
    l += (f.conFecha ? vb::FormatDate(f.fecha, QStringLiteral("dd/mm/yyyy hh:nn:ss")) : QString()) + u' ';
    if (f.bitacora)
        l += vb::Left(AjustaRenglones(vb::Trim(QuitaControles(*f.bitacora)), 50), 50);
    return l;
}

void ListaTarimas::ordena()
{
    std::stable_sort(lineas_.begin(), lineas_.end(),
                     [](const QString& a, const QString& b) { return db::compareJetText(a, b) < 0; });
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
            if (h.Abre() && h.Periodo(c.desde[1], c.hasta[1], c.base, c.filtro)) {
                const ArregloCaracteristicas& car = h.hoja.caracteristicas;
                // The fields of the chosen characteristics, in column order;
                // -1 for one the rows lack, which lists as a null cell.
                std::vector<int> campos;
                for (int k = 1; k < int(car.size()); ++k)
                    if (caractSelec.contains(u'_' + car[k].ClaveCar + u'?'))
                        campos.push_back(h.Campo(car[k].ClaveCar));
                const int fFecha = h.Campo(QStringLiteral("Fecha")), fBitacora = h.Campo(QStringLiteral("Bitacora"));
                FilaTarima fila;
                fila.maquina = m;
                fila.producto = p;
                for (; !h.rs.Eof(); h.rs.MoveNext()) {
                    fila.valores.clear();
                    for (int i : campos) {
                        const QString* t = i >= 0 ? h.rs.text(i) : nullptr;
                        fila.valores << (t ? *t : i >= 0 ? TextoValor(h.rs.value(i)) : QString());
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
                    lista.agrega(LineaTarima(ordenado, fila));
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
