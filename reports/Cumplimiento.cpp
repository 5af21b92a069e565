#include "reports/Cumplimiento.h"

#include "core/Errores.h"
#include "core/Globales.h"
#include "core/TextoBitacora.h"
#include "core/kinds/ConexionBD.h"
#include "core/stats/Estadistica.h"
#include "platform/LayerError.h"
#include "platform/db/Transaccion.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"
#include "reports/Defectos.h"
#include "reports/ReporteHTML.h"

#include <algorithm>
#include <vector>

namespace vt::cumplimiento {

namespace {

// Of the reserved columns only the date and the log are read: the other
// cells would be fetched and converted for every row of every sheet.
const QString kReservadasLeidas = QStringLiteral("Fecha,Bitacora");
constexpr int kFecha = 0;
constexpr int kBitacora = 1;
constexpr int kReservadas = 2;
// The mark of a downtime in a log book, followed by its hours.
const QString kMarca = QStringLiteral("TM=");

QString TextoC(int item) { return LangText(item, 77); }

// The hours written after a "TM=" at `desde`.
double HorasTras(const QString& texto, qsizetype desde)
{
    return TextoANumero(texto.mid(desde + kMarca.size()));
}

// The sheet's rows of one characteristic judged, with the limits at the
// last value's date: its row of table C, if it is to have one.
std::optional<FilaC> Juzga(const PeticionCumplimiento& p, const HojaAmbito& h, int ch, const CuentaCaracteristica& k,
                           double periodoDias)
{
    const RegCaracteristica& c = h.caracteristicas[ch];
    const AcumuladorHoja& a = k.acc;
    if (a.n < p.minimo)
        return std::nullopt;
    const QString lados = vb::UCase(vb::Trim(c.LadosLimite));
    // Sides of none of the three kinds give no index to judge by.
    if (lados != QLatin1String("B") && lados != QLatin1String("I") && lados != QLatin1String("S"))
        return std::nullopt;
    const QString kind = vb::UCase(vb::Trim(p.cCpk));
    const double fecha = k.ultimaFecha;
    double sigma = 0;
    if (kind == QLatin1String("PP") || kind == QLatin1String("1/PP") || kind == QLatin1String("CM"))
        sigma = a.SigmaP();
    else if (kind == QLatin1String("CP") || kind == QLatin1String("1/CP"))
        sigma = a.SigmaR();
    else if (kind == QLatin1String("CPM"))
        sigma = a.SigmaM(LMedEspEnFecha(h.hist, ch, fecha));
    const double usl = LSupEspEnFecha(h.hist, ch, fecha), lsl = LInfEspEnFecha(h.hist, ch, fecha);
    const double media = a.sumas.media();
    const double cpk = IndiceCpk(lados, usl, lsl, media, sigma).value_or(0);
    if (cpk < p.cpkMinimo || cpk > p.cpkMaximo)
        return std::nullopt;
    FilaC f;
    f.maquina = h.maquina;
    f.proceso = h.producto;
    f.formato = h.formato;
    f.caracteristica = vb::Trim(c.ClaveCar);
    const double intervalo = std::max<double>(c.IntervaloMuestra, 1);
    const double tamano = std::max<double>(c.TamSubgrupo, 1);
    // Downtime that fills the period plans nothing, never a negative count.
    f.nPlan = std::max(0.0, (periodoDias - k.paroDias) * 24 * 60 / intervalo * tamano);
    f.nReal = a.n;
    f.nFuera = k.fuera;
    f.nBitacora = k.bitacora;
    f.cp = IndiceCp(lados, usl, lsl, sigma);
    f.cpk = cpk;
    return f;
}

// One sheet: its rows of the period read and judged, its rows of table C written.
void HojaCumplimiento(const PeticionCumplimiento& p, HojaAmbito& h, db::Conexion& trabajo, double periodoDias)
{
    ContextoReporte c;
    c.ventana = p.ventana;
    c.desde = p.desde;
    c.hasta = p.hasta;
    db::Conexion con;
    db::Recordset rs;
    QList<int> leidas;
    if (!AbreFilasHoja(c, h, CaracteristicasContadas(h.caracteristicas, p.niveles), con, rs, leidas,
                       db::CursorType::ForwardOnly, kReservadasLeidas))
        return;
    const QList<CuentaCaracteristica> cuentas = CuentaHoja(rs, h.caracteristicas, h.hist, leidas);
    rs.Close();
    con.Close();
    for (const FilaC& f : JuzgaHoja(p, h, leidas, cuentas, periodoDias))
        Grabar(trabajo, f);
}

// The listing's definition and order of each grouping (1 to 3; another is 1).
struct Agrupacion {
    const char* nombre;
    const char* orden;
};
Agrupacion Agrupaciones(int agrupacion)
{
    static constexpr Agrupacion a[] = {
        {"InspAMPFC", "Area, Maquina, Proceso, Formato, Caracteristica"},
        {"InspAPMFC", "Area, Proceso, Maquina, Formato, Caracteristica"},
        {"InspAPCFM", "Area, Proceso, Caracteristica, Formato, Maquina"},
    };
    return a[agrupacion >= 1 && agrupacion <= 3 ? agrupacion - 1 : 0];
}

} // namespace

double HorasParo(const QString& bitacora, const QString& columna)
{
    // The column's own note first: "@" + name + " TM=".
    for (qsizetype at = BuscaEtiquetaColumna(bitacora, u'@', columna); at >= 0;
         at = BuscaEtiquetaColumna(bitacora, u'@', columna, at + 1)) {
        const qsizetype tras = at + 1 + vb::Trim(columna).size();
        if (QStringView(bitacora).mid(tras).startsWith(QStringLiteral(" ") + kMarca, Qt::CaseInsensitive))
            return HorasTras(bitacora, tras + 1);
    }
    // Else the row's general text: a "TM=" before any note.
    const qsizetype tm = bitacora.indexOf(kMarca, 0, Qt::CaseInsensitive);
    if (tm < 0)
        return 0;
    const qsizetype nota = bitacora.indexOf(u'@');
    if (nota >= 0 && nota < tm)
        return 0;
    return HorasTras(bitacora, tm);
}

QList<int> CaracteristicasContadas(const ArregloCaracteristicas& car, const std::array<bool, 4>& niveles)
{
    QList<int> l;
    for (int i = 1; i < int(car.size()); ++i) {
        const QString tipo = vb::UCase(vb::Trim(car[i].TipoAnalisis));
        if (tipo != QLatin1String("V") && tipo != QLatin1String("A") && tipo != QLatin1String("D"))
            continue;
        const int nivel = car[i].Criticidad;
        if (nivel >= 1 && nivel <= 3 && !niveles[size_t(nivel)])
            continue;
        l << i;
    }
    return l;
}

QList<CuentaCaracteristica> CuentaHoja(db::Recordset& rs, const ArregloCaracteristicas& car,
                                       const HistEspecificacionesT& hist, const QList<int>& lista)
{
    QList<CuentaCaracteristica> cuentas;
    QList<QString> columnas;
    std::vector<JuicioDefecto> juicios;
    for (int ch : lista) {
        cuentas << CuentaCaracteristica(car[ch].TamSubgrupo);
        columnas << vb::Trim(car[ch].ClaveCar);
        juicios.emplace_back(car[ch], hist, ch);
    }
    QString bitacora;
    for (; !rs.Eof(); rs.MoveNext()) {
        double fecha = 0;
        rs.dateSerial(kFecha, &fecha);
        const QString* b = rs.text(kBitacora);
        bitacora = b ? *b : TextoDeBitacora(rs.value(kBitacora));
        // What each column's search could find, looked for once per row: a
        // log text mostly holds none of it.
        const bool reanalisis = !bitacora.isEmpty() && bitacora.contains(QLatin1String("<RA>"), Qt::CaseInsensitive);
        const bool paro = !bitacora.isEmpty() && bitacora.contains(kMarca, Qt::CaseInsensitive);
        const bool notas = bitacora.contains(u'@');
        for (qsizetype k = 0; k < lista.size(); ++k) {
            const int campo = int(kReservadas + k);
            // A stored number is read where it stands: a sheet has many.
            double x = 0;
            QVariant v;
            const bool numero = rs.number(campo, &x);
            if (!numero) {
                v = rs.value(campo);
                if (v.isNull())
                    continue;
            }
            const QString& col = columnas[k];
            if (reanalisis && ValorReanalizado(bitacora, col))
                continue;
            CuentaCaracteristica& cu = cuentas[k];
            if (!numero)
                x = TextoANumero(v.toString());
            cu.acc.Agrega(x);
            cu.ultimaFecha = fecha;
            if (paro)
                cu.paroDias += HorasParo(bitacora, col) / 24;
            if (numero ? juicios[size_t(k)].Numero(x, fecha) : juicios[size_t(k)](v, fecha)) {
                ++cu.fuera;
                if (notas && TieneNotaColumna(bitacora, col))
                    ++cu.bitacora;
            }
        }
    }
    return cuentas;
}

QList<FilaC> JuzgaHoja(const PeticionCumplimiento& p, const HojaAmbito& h, const QList<int>& lista,
                       const QList<CuentaCaracteristica>& cuentas, double periodoDias)
{
    QList<FilaC> filas;
    const bool algunValor =
        std::any_of(cuentas.begin(), cuentas.end(), [](const CuentaCaracteristica& k) { return k.acc.n > 0; });
    if (!algunValor)
        return filas;
    for (qsizetype k = 0; k < lista.size(); ++k)
        if (const std::optional<FilaC> f = Juzga(p, h, lista[k], cuentas[k], periodoDias))
            filas << *f;
    return filas;
}

void Grabar(db::Conexion& trabajo, const FilaC& f)
{
    trabajo.Execute(QStringLiteral("Insert into C (Area, Maquina, Proceso, Formato, Caracteristica, nPlan, nReal, "
                                   "nFuera, nBitacora, CP, CPK) values ('..', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {vb::Trim(f.maquina), vb::Trim(f.proceso), vb::Trim(f.formato), vb::Trim(f.caracteristica), f.nPlan,
                     f.nReal, f.nFuera, f.nBitacora, f.cp ? QVariant(*f.cp) : QVariant(), f.cpk});
}

void HabiliProcDeta(const PeticionCumplimiento& p, const QString& formato, const ArregloCaracteristicas& car,
                    db::Conexion& trabajo)
{
    try {
        const double dias = double(vb::DateDiff(QStringLiteral("n"), p.desde, p.hasta)) / 60 / 24;
        ContextoReporte c;
        c.productos = p.productos;
        c.maquinas = p.maquinas;
        c.progreso = p.progreso;
        RecorreHojas(c, formato, car, [&](HojaAmbito& h) { HojaCumplimiento(p, h, trabajo, dias); });
    } catch (const LayerError& e) {
        if (p.progreso)
            p.progreso(QString());
        ReportError(p.ventana + QStringLiteral(". HabiliProcDeta."), ToErrorInfo(e), QString(), ui::Icon::Critical);
    }
}

ResultadoCumplimiento HabiliProc(const PeticionCumplimiento& p)
{
    ResultadoCumplimiento r;
    EstadoGlobal& g = Globales();
    try {
        db::Conexion trabajo;
        // OpenDBOK has told why it could not open the database.
        if (!OpenDBOK(g.CadenaTrabajo, trabajo, true))
            return r;
        if (TablaExisteSQL(trabajo, QStringLiteral("C")) == QLatin1String("NO")) {
            trabajo.Close();
            ui::MsgBox(TextoC(4) + QStringLiteral("\n\n") + MaskPasswords(g.CadenaTrabajo), ui::Buttons::Ok,
                       ui::Icon::Exclamation, p.ventana);
            return r;
        }
        {
            const GuardaNombresHoja guarda;
            db::Transaccion t(trabajo);
            trabajo.Execute(QStringLiteral("Delete from C"));
            for (const QString& clave : p.formatos) {
                const QString f = vb::Trim(clave);
                db::Recordset rs;
                rs.Open(QStringLiteral("Select FRMCLAVE from FRM where FRMCLAVE = ?"), g.ConConfig,
                        db::CursorType::ForwardOnly, db::LockType::ReadOnly, {f});
                if (rs.Eof()) {
                    rs.Close();
                    continue;
                }
                const QString formato = rs.value(0).toString();
                rs.Close();
                ArregloCaracteristicas car;
                LeeColumnasFormato(f, car);
                if (car.size() <= 1)
                    continue;
                HabiliProcDeta(p, formato, car, trabajo);
                r.algunFormato = true;
            }
            db::Recordset n = trabajo.OpenRecordset(QStringLiteral("Select Count(*) from C"),
                                                    db::CursorType::ForwardOnly, db::LockType::ReadOnly);
            r.filas = n.value(0).toInt();
            n.Close();
            t.commit();
        }
        trabajo.Close();
        r.ok = true;
    } catch (const LayerError& e) {
        ReportError(p.ventana + QStringLiteral(". HabiliProc."), ToErrorInfo(e), QString(), ui::Icon::Critical);
    }
    return r;
}

QString NombreDefinicion(int agrupacion) { return QLatin1String(Agrupaciones(agrupacion).nombre); }

QString OrdenAgrupacion(int agrupacion) { return QLatin1String(Agrupaciones(agrupacion).orden); }

QList<ColumnaFiltro> ColumnasTablaC()
{
    QList<ColumnaFiltro> c;
    for (const char* n : {"Area", "Maquina", "Proceso", "Formato", "Caracteristica"})
        c << ColumnaFiltro{QLatin1String(n), ColumnaFiltro::Texto};
    for (const char* n : {"nPlan", "nReal", "nFuera", "nBitacora", "CP", "CPK"})
        c << ColumnaFiltro{QLatin1String(n), ColumnaFiltro::Numero};
    return c;
}

QString ListaCumplimiento(const ListadoCumplimiento& l)
{
    const EstadoGlobal& g = Globales();
    const QString filtro = vb::Trim(l.filtro);
    VarianteListado v;
    if (!filtro.isEmpty()) {
        const FiltroSQL f = AnalizaFiltro(filtro, ColumnasTablaC(), tipobd::Jet);
        if (!f.valido) {
            ui::MsgBox(f.error, ui::Buttons::Ok, ui::Icon::Exclamation, l.ventana);
            return QString();
        }
        v.condicion.sql = f.sql;
        v.condicion.valores = f.params;
        v.condicion.texto = filtro;
    }
    const QString nombre = NombreDefinicion(l.agrupacion);
    const QString ruta = PreparaRutaReporte(nombre);
    if (ruta.isEmpty())
        return QString();  // CreaDir said why
    v.cadena = g.CadenaTrabajo;
    v.columnasSonda = QStringLiteral(", 50.00 as PInsp, 50.00 as PBita");
    // A row planned nothing or without values out of specification has no
    // share: an empty cell, not a division by zero.
    v.columnasConsulta = QStringLiteral(", IIf(nPlan > 0, nReal/nPlan*100, Null) as PInsp, "
                                        "IIf(nFuera > 0, nBitacora/nFuera*100, Null) as PBita");
    v.orden = OrdenAgrupacion(l.agrupacion);
    const QString mascara = QStringLiteral("dd/mm/yyyy hh:nn:ss");
    v.cabeza = [&](EscritorHTML& w) {
        w.Parrafo(g.NombreEmpresa);
        w.Elemento("h1", TextoC(0));
        w.Elemento("h2", LangText(1, 10) + u' ' + vb::FormatDate(l.desde, mascara) + u' ' + LangText(2, 10) + u' '
                             + vb::FormatDate(l.hasta, mascara));
        w.Parrafo(LangText(14, 58) + u' ' + v.orden);
        if (!filtro.isEmpty())
            w.Parrafo(QStringLiteral("Filtro: ") + filtro);
        w.Parrafo(vb::FormatDate(vb::Now(), QStringLiteral("dd/mmm/yy hh:nn:ss")));
    };
    PeticionListado p;
    p.ventana = l.ventana;
    p.reporte = nombre;
    p.fuente = l.fuente;
    if (!InfGenera(p, ruta, l.progreso, &v))
        return QString();
    return ruta;
}

} // namespace vt::cumplimiento
