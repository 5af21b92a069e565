#include "reports/CumplimientoCliente.h"

#include "core/Errores.h"
#include "core/Globales.h"
#include "core/Utilidades.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/selection/Periodos.h"
#include "core/selection/SeleccionDatos.h"
#include "core/kinds/ConexionBD.h"
#include "core/stats/TablasEstadisticas.h"
#include "platform/db/Conexion.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaccion.h"
#include "reports/HojaCliente.h"
#include "reports/ReporteAmbito.h"
#include "reports/ReporteCliente.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Strings.h"
#include "platform/vb/VbError.h"

#include <cmath>

namespace vt::cumplimiento_cliente {

namespace {

constexpr double kNoAplica = -999.9;

QString Texto60(const QString& t) { return vb::Trim(vb::Left(t, 60)); }

} // namespace

PasadaCaracteristica::PasadaCaracteristica(QChar tipo, QChar lados, int subgrupo)
    : tipo_(tipo), lados_(lados), k_(std::max(subgrupo, 1))
{
}

void PasadaCaracteristica::Cierra()
{
    if (!acc_)
        return;
    acc_->finish(QString(lados_), abierta_.lse, abierta_.nom, abierta_.lie, abierta_.cap);
    corridas_.push_back(abierta_);
    acc_.reset();
}

void PasadaCaracteristica::Valor(double x, const QString& texto, const LimitesVigentes& l)
{
    // A run closes on a change of any of the four limits; the first value
    // opens the first run instead of closing one of no values.
    if (acc_ && (l.lie != abierta_.lie || l.lse != abierta_.lse || l.lic != abierta_.lic || l.lsc != abierta_.lsc))
        Cierra();
    if (!acc_) {
        acc_.emplace(k_);
        abierta_ = Corrida();
    }
    acc_->add(x);
    abierta_.lie = l.lie, abierta_.nom = l.nom, abierta_.lse = l.lse;
    abierta_.lic = l.lic, abierta_.lc = l.lc, abierta_.lsc = l.lsc;
    if (tipo_ == u'D') {
        const bool cero = texto.contains(u'0');
        abierta_.fueraEsp += cero ? 1 : 0;
        abierta_.fueraCtl += cero || texto.contains(u'3') ? 1 : 0;
        return;
    }
    const bool esp = lados_ == u'B' ? (x < l.lie || x > l.lse)
                     : lados_ == u'I' ? x < l.lie
                     : lados_ == u'S' ? x > l.lse
                                      : false;
    abierta_.fueraEsp += esp ? 1 : 0;
    abierta_.fueraCtl += x < l.lic || x > l.lsc ? 1 : 0;
}

std::vector<Corrida> PasadaCaracteristica::Termina()
{
    Cierra();
    return std::move(corridas_);
}

Capacidad SacaB(const Corrida& r, QChar lados)
{
    Capacidad c;
    const double n = r.cap.count;
    const double media = r.cap.mean, sw = r.cap.sdR, so = r.cap.sdN1;
    c.pDC = 100 * (1 - DivSegura(r.fueraCtl, n));
    c.P = 100 * (1 - DivSegura(r.fueraEsp, n));
    const auto indice = [&](double sigma) -> std::optional<double> {
        if (!(sigma > 0))
            return std::nullopt;
        const double zu = (r.lse - media) / sigma, zl = (media - r.lie) / sigma;
        if (lados == u'I')
            return zl / 3;
        if (lados == u'S')
            return zu / 3;
        // The side nearer the mean; the upper one when both are as near.
        return (std::fabs(zu) <= std::fabs(zl) ? zu : zl) / 3;
    };
    c.Cpk = indice(sw);
    c.Ppk = indice(so);
    if (!(so > 0)) {
        const bool dentro = lados == u'I' ? media >= r.lie : lados == u'S' ? media <= r.lse
                                                                           : media >= r.lie && media <= r.lse;
        c.Cnf = dentro ? 100 : 0;
        return c;
    }
    double entre = 0, bajo = 0, sobre = 0;
    AreasNormal((media - r.lie) / so, (r.lse - media) / so, entre, bajo, sobre);
    c.Cnf = lados == u'I' ? 100 - 100 * bajo : lados == u'S' ? 100 - 100 * sobre : 100 * entre;
    return c;
}

double MinimoDatos(const QString& texto)
{
    const QString t = vb::Trim(texto);
    double v = 0;
    try {
        v = vb::CDbl(t);
    } catch (const vb::VbError&) {
        return 1;  // not a number: every run of values is written
    }
    return std::isfinite(v) && v >= 1 ? v : 1;
}

std::vector<FilaMR5> SacaRenglon(const Corrida& r, QChar tipo, QChar lados, const TextosFila& t, double minimo,
                                 bool totalPorTipo)
{
    std::vector<FilaMR5> out;
    const double n = r.cap.count;
    if (n < 1 || n < minimo)
        return out;
    if (lados != u'B' && lados != u'I' && lados != u'S' && lados != u'N')
        return out;
    const Capacidad c = SacaB(r, lados);
    FilaMR5 f;
    f.Formato = Texto60(t.formato);
    f.Maquina = Texto60(t.maquina);
    f.Proceso = Texto60(t.proceso);
    f.Tipo = vb::Trim(t.tipo);
    f.Caracteristica = Texto60(t.caracteristica);
    f.Datos = n;
    f.DatosP = tipo == u'D' ? 0 : n;
    f.Media = r.cap.mean;
    f.DesvStd = r.cap.sdN1;
    const bool ninguno = lados == u'N';
    f.EspInf = lados == u'B' || lados == u'I' ? r.lie : kNoAplica;
    f.EspSup = lados == u'B' || lados == u'S' ? r.lse : kNoAplica;
    f.CtlInf = ninguno ? kNoAplica : r.lic;
    f.CtlSup = ninguno ? kNoAplica : r.lsc;
    f.Minimo = ninguno ? kNoAplica : r.cap.min;
    f.Maximo = ninguno ? kNoAplica : r.cap.max;
    f.pDC = ninguno ? kNoAplica : c.pDC;
    f.DC = ninguno ? kNoAplica : c.pDC / 100 * n;
    f.pDE_DC = ninguno ? kNoAplica : c.P - c.pDC;
    f.DE_DC = ninguno ? kNoAplica : (c.P - c.pDC) / 100 * n;
    f.pFE = ninguno ? kNoAplica : 100 - c.P;
    f.FE = ninguno ? kNoAplica : (100 - c.P) / 100 * n;
    f.Cnf = ninguno ? kNoAplica : c.Cnf;
    if (!ninguno) {
        f.CPK = c.Cpk;
        f.PPK = c.Ppk;
    }
    out.push_back(f);
    if (totalPorTipo) {
        FilaMR5 total = f;
        total.Maquina = QStringLiteral("TODAS LAS MAQUINAS");
        total.Proceso = Texto60(QChar(0xB7) + QStringLiteral("TOTAL ") + t.tipo);
        out.push_back(total);
    }
    return out;
}

bool Grabar(const std::vector<FilaMR5>& filas)
{
    db::Conexion con;
    if (!OpenDBOK(Globales().CadenaTrabajo, con, true))
        return false;
    {
        db::Transaccion t(con);
        con.Execute(QStringLiteral("Delete from MR5"));
        const QString sql = QStringLiteral(
            "Insert into MR5 (Formato, Maquina, Proceso, Tipo, Caracteristica, Datos, DatosP, Media, DesvStd, EspInf, "
            "EspSup, CtlInf, CtlSup, Minimo, Maximo, DC, pDC, DE_DC, pDE_DC, FE, pFE, Cnf, CPK, PPK) values "
            "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        const auto opcional = [](const std::optional<double>& v) { return v ? QVariant(*v) : QVariant(); };
        for (const FilaMR5& f : filas)
            con.Execute(sql, {f.Formato, f.Maquina, f.Proceso, f.Tipo, f.Caracteristica, f.Datos, f.DatosP, f.Media,
                              f.DesvStd, f.EspInf, f.EspSup, f.CtlInf, f.CtlSup, f.Minimo, f.Maximo, f.DC, f.pDC,
                              f.DE_DC, f.pDE_DC, f.FE, f.pFE, f.Cnf, opcional(f.CPK), opcional(f.PPK)});
        t.commit();
    }
    con.Close();
    return true;
}

namespace {

// The characteristics a sheet reads: in the text, of a ticked level (3 or
// more is critical: only levels 1 to 3 have a box), of kind V, A or D.
std::vector<int> Elegidas(const ContextoCumplimiento& c, const ArregloCaracteristicas& car)
{
    std::vector<int> out;
    const QString texto = CamposSeleccion(car, c.columnas);
    for (int k = 1; k < int(car.size()); ++k) {
        const QString tipo = vb::UCase(vb::Left(car[k].TipoAnalisis, 1));
        const int nivel = std::clamp<int>(car[k].Criticidad, 1, 3);
        if (texto.contains(u'_' + car[k].ClaveCar + u'?') && c.niveles[std::size_t(nivel)]
            && (tipo == QLatin1String("V") || tipo == QLatin1String("A") || tipo == QLatin1String("D")))
            out.push_back(k);
    }
    return out;
}

QChar Letra(const QString& s) { return vb::UCase(vb::Left(s, 1)).append(u' ').at(0); }

// The products of the format in the scope, by their description in the
// report language, then by key.
QStringList ProductosPorDescripcion(const QString& formato, const QStringList& productos, int idioma)
{
    const QString d = QStringLiteral("PRODESC") + vb::CStr(std::clamp(idioma, 1, 7));
    QStringList out;
    db::Recordset r;
    r.Open(QStringLiteral("Select FXPPRODU, ") + d + QStringLiteral(" from FXP left join PRO on FXP.FXPPRODU=PRO.PROCLAVE")
               + QStringLiteral(" where FXPFORMA = ? order by ") + d + QStringLiteral(", FXPPRODU"),
           Globales().ConConfig, db::CursorType::ForwardOnly, db::LockType::ReadOnly, {vb::Trim(formato)});
    for (; !r.Eof(); r.MoveNext()) {
        const QString k = vb::UCase(vb::Trim(r.value(0).toString()));
        for (const QString& p : productos)
            if (vb::UCase(vb::Trim(p)) == k && !out.contains(k))
                out << k;
    }
    r.Close();
    return out;
}

// One sheet's runs of every chosen characteristic into `filas`.
void Hoja(const ContextoCumplimiento& c, const FormatoCliente& f, const QString& producto, const QString& maquina,
          std::vector<FilaMR5>& filas, int& paso)
{
    paso = 40;
    if (c.progreso)
        c.progreso(LangText(23, 0) + QStringLiteral(".. ") + vb::Trim(f.clave) + u'\\' + maquina + u'\\' + producto);
    HojaCliente h(f.clave, maquina, producto, f.caracteristicas, c.idioma, true);
    paso = 41;
    const ArregloCaracteristicas& car = h.hoja.caracteristicas;
    paso = 43;
    if (h.Abre()) {
        paso = 44;
        if (h.Periodo(c.desde, c.hasta, c.base, c.filtro)) {
            paso = 45;
            const std::vector<int> elegidas = Elegidas(c, car);
            std::vector<PasadaCaracteristica> pasadas;
            std::vector<CursorLimites> limites;
            std::vector<int> campos;
            std::vector<QString> marcaRA, marcaME;
            std::vector<char> porTexto;   // kind D judges the cell's text
            for (int k : elegidas) {
                pasadas.emplace_back(Letra(car[k].TipoAnalisis), Letra(car[k].LadosLimite), car[k].TamSubgrupo);
                limites.emplace_back(h.hoja.hist, k);
                campos.push_back(h.Campo(car[k].ClaveCar));
                marcaRA.push_back(u'@' + vb::UCase(vb::Trim(car[k].ClaveCar)) + QStringLiteral(" <RA>"));
                marcaME.push_back(u'@' + vb::UCase(vb::Trim(car[k].ClaveCar)) + QStringLiteral(" <ME>"));
                porTexto.push_back(Letra(car[k].TipoAnalisis) == u'D');
            }
            const int fFecha = h.Campo(QStringLiteral("Fecha")), fBitacora = h.Campo(QStringLiteral("Bitacora"));
            // Every pass reads the rows in the same order and alone: one
            // walk over them serves all.
            for (; !h.rs.Eof(); h.rs.MoveNext()) {
                // Most rows have no note: the text is read where it is kept.
                const QString* t = fBitacora >= 0 ? h.rs.text(fBitacora) : nullptr;
                const QString nota = t ? *t : fBitacora >= 0 ? TextoValor(h.rs.value(fBitacora)) : QString();
                const QString marcas = nota.contains(u'@') ? vb::UCase(nota) : QString();
                double fecha = 0;
                if (fFecha >= 0)
                    h.rs.dateSerial(fFecha, &fecha);
                for (std::size_t i = 0; i < pasadas.size(); ++i) {
                    if (campos[i] < 0)
                        continue;
                    double x = 0;
                    QString texto;
                    if (!h.rs.number(campos[i], &x)) {
                        texto = TextoValor(h.rs.value(campos[i]));
                        if (texto.isEmpty())
                            continue;
                        x = TextoANumero(texto);
                    } else if (porTexto[i]) {
                        texto = TextoValor(x);
                    }
                    if (!marcas.isEmpty() && (marcas.contains(marcaRA[i]) || marcas.contains(marcaME[i])))
                        continue;
                    pasadas[i].Valor(x, texto, limites[i].en(fecha));
                }
            }
            h.CierraPeriodo();
            paso = 46;
            for (std::size_t i = 0; i < pasadas.size(); ++i) {
                const RegCaracteristica& r = car[elegidas[i]];
                TextosFila t;
                t.formato = vb::Trim(f.clave) + u' ' + f.descripcion;
                t.maquina = maquina + u' ' + h.hoja.descMaquina;
                t.proceso = producto + u' ' + h.hoja.descProducto;
                t.tipo = h.hoja.descProducto;
                t.caracteristica = vb::Right(QStringLiteral("0") + vb::CStr(int(r.Posicion)), 2) + u' '
                                   + r.Descripciones[std::size_t(std::clamp(c.idioma, 1, 7))];
                for (const Corrida& corrida : pasadas[i].Termina())
                    for (FilaMR5& fila : SacaRenglon(corrida, Letra(r.TipoAnalisis), Letra(r.LadosLimite), t,
                                                     c.minimo, c.totalPorTipo))
                        filas.push_back(std::move(fila));
            }
            paso = 47;
        }
    }
    paso = 49;
    if (c.progreso)
        c.progreso(QString());
}

} // namespace

ResultadoCumplimiento HabiliProc(const ContextoCumplimiento& c)
{
    ResultadoCumplimiento res;
    try {
        IniciaSelFormatos(0);
        IniciaSelMaquinas(0);
        IniciaSelProductos(0);
        const EstadoSeleccion& s = Seleccion();
        for (const QString& clave : s.SelFormatos.lista()) {
            const FormatoCliente f = LeeFormatoCliente(clave, c.idioma);
            if (!f.existe)
                continue;
            if (!f.tieneColumnas()) {
                AvisoFormatoSinColumnas(clave);
                continue;
            }
            res.algunFormato = true;
            int paso = 0;
            std::vector<FilaMR5> filas;
            try {
                const QStringList productos = ProductosPorDescripcion(f.clave, s.SelProductos.lista(), c.idioma);
                for (const QString& p : productos) {
                    paso = 20;
                    const QStringList maquinas = MaquinasDelProducto(p, s.SelMaquinas.lista());
                    paso = 30;
                    for (const QString& m : maquinas)
                        Hoja(c, f, p, m, filas, paso);
                    paso = 50;
                }
            } catch (const LayerError& e) {
                // The rest of the format is given up; what it wrote before stays.
                ReportError(c.ventana + QStringLiteral(". HabiliProcDeta. Línea ") + vb::CStr(paso), ToErrorInfo(e),
                            QString(), ui::Icon::Critical);
            }
            for (FilaMR5& fila : filas)
                res.filas.push_back(std::move(fila));
        }
        if (!res.algunFormato)
            AvisoNadaReportado();
        res.grabado = Grabar(res.filas);
    } catch (const LayerError& e) {
        ReportError(c.ventana + QStringLiteral(". HabiliProc."), ToErrorInfo(e), QString(), ui::Icon::Critical);
    }
    return res;
}

} // namespace vt::cumplimiento_cliente
