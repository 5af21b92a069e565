#include "core/formats/Caracteristicas.h"

#include "core/stats/ConstantesCartas.h"
#include "core/Errores.h"
#include "core/Globales.h"
#include "core/selection/LecturaFilas.h"
#include "core/config/ParamGrafica.h"
#include "core/formats/ParamInstrumentos.h"
#include "core/Utilidades.h"
#include "platform/db/Recordset.h"
#include "platform/vb/Vb.h"

#include <QHash>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace vt {

bool EsNumerica(const RegCaracteristica& r)
{
    const QString t = vb::UCase(vb::Trim(r.TipoAnalisis));
    return t == QLatin1String("V") || t == QLatin1String("A");
}

namespace {

const QString kGenerico = QStringLiteral("***");
const QString kDondeFormato = QStringLiteral("Module1. FormatoInicializa.");

void ordenaDesc(double& alto, double& medio, double& bajo)
{
    double v[3] = {alto, medio, bajo};
    std::sort(v, v + 3, [](double a, double b) { return a > b; });
    alto = v[0], medio = v[1], bajo = v[2];
}

void ordenaLados(const QString& lados, double& sup, double& nom, double& inf)
{
    if (lados == QStringLiteral("B"))
        ordenaDesc(sup, nom, inf);
    else if (lados == QStringLiteral("S")) {
        if (sup < nom)
            std::swap(sup, nom);
    } else if (lados == QStringLiteral("I")) {
        if (nom < inf)
            std::swap(nom, inf);
    }
}

// The INS rows of the instruments a build needs, read once.
struct Instrumentos {
    db::Recordset rs;
    std::map<QString, qint64, ClaveBDLess> posicion; // trimmed key -> absolute position
};

void formatoInicializa(RegCaracteristica& reg, const HistEspecificacionesT& hist, const db::Recordset& rs,
                       Instrumentos* instrumentos)
{
    EstadoGlobal& g = Globales();
    const bool sinHistoria = hist.usadas(reg.Indice) == 0;
    const double ahora = vb::Now();
    PasosConErrores pasos(kDondeFormato);

    pasos.paso([&] {
        QString t;
        if (LeeTexto(rs, "CXPREQUE", &t))
            reg.Requerida = t == QStringLiteral("R");
        QString maq, pro;
        LeeTexto(rs, "CXPMAQUI", &maq);
        LeeTexto(rs, "CXPPRODU", &pro);
        reg.Alcance = QString(vb::Trim(maq) == kGenerico ? QLatin1Char('*') : QLatin1Char('M'))
                      + (vb::Trim(pro) == kGenerico ? QLatin1Char('*') : QLatin1Char('P'));
        if (LeeTexto(rs, "CXPANALI", &t))
            reg.TipoAnalisis = vb::FixedLength(vb::UCase(t), 1);
        reg.ClaveBusqueda = reg.ClaveCar + QLatin1Char('.') + reg.TipoAnalisis;
        if (LeeTexto(rs, "CXPCRITI", &t))
            reg.Criticidad = vb::CInt(vb::Val(t));
        if (reg.Criticidad < 1)
            reg.Criticidad = 1;
        LeeEntero(rs, "CXPTSUBG", &reg.TamSubgrupo);
        if (reg.TamSubgrupo < 1)
            reg.TamSubgrupo = 1;
    });
    pasos.paso([&] {
        if (sinHistoria) {
            // Without any history row the set-up row's limits are the ones
            // in force.
            LeeDoble(rs, "CXPLINFN", &reg.LimInfCtl);
            LeeDoble(rs, "CXPMEDIA", &reg.LinCentral);
            LeeDoble(rs, "CXPLSUPN", &reg.LimSupCtl);
        } else {
            reg.LimInfCtl = LInfCtlEnFecha(hist, reg.Indice, ahora);
            reg.LinCentral = LMedCtlEnFecha(hist, reg.Indice, ahora);
            reg.LimSupCtl = LSupCtlEnFecha(hist, reg.Indice, ahora);
        }
        ordenaDesc(reg.LimSupCtl, reg.LinCentral, reg.LimInfCtl);
    });
    pasos.paso([&] { CalculaLimitesRango(reg); });
    pasos.paso([&] {
        if (sinHistoria) {
            LeeDoble(rs, "CXPLINFE", &reg.EspInf);
            LeeDoble(rs, "CXPLMEDE", &reg.EspNom);
            LeeDoble(rs, "CXPLSUPE", &reg.EspSup);
            LeeDoble(rs, "CXPLINEB", &reg.EspInfB);
            LeeDoble(rs, "CXPLMEEB", &reg.EspNomB);
            LeeDoble(rs, "CXPLSUEB", &reg.EspSupB);
            LeeDoble(rs, "CXPLINEC", &reg.EspInfC);
            LeeDoble(rs, "CXPLMEEC", &reg.EspNomC);
            LeeDoble(rs, "CXPLSUEC", &reg.EspSupC);
            return;
        }
        const qint16 guardado = g.ConjEspVigente;
        double* inf[3] = {&reg.EspInf, &reg.EspInfB, &reg.EspInfC};
        double* nom[3] = {&reg.EspNom, &reg.EspNomB, &reg.EspNomC};
        double* sup[3] = {&reg.EspSup, &reg.EspSupB, &reg.EspSupC};
        for (qint16 k = 0; k < 3; ++k) {
            g.ConjEspVigente = k;
            *inf[k] = LInfEspEnFecha(hist, reg.Indice, ahora);
            *nom[k] = LMedEspEnFecha(hist, reg.Indice, ahora);
            *sup[k] = LSupEspEnFecha(hist, reg.Indice, ahora);
        }
        g.ConjEspVigente = guardado;
    });
    pasos.paso([&] {
        QString t;
        if (LeeTexto(rs, "CXPLIMIT", &t))
            reg.LadosLimite = vb::FixedLength(t, 1);
        ordenaLados(reg.LadosLimite, reg.EspSup, reg.EspNom, reg.EspInf);
        ordenaLados(reg.LadosLimite, reg.EspSupB, reg.EspNomB, reg.EspInfB);
        ordenaLados(reg.LadosLimite, reg.EspSupC, reg.EspNomC, reg.EspInfC);
    });
    pasos.paso([&] {
        LeeDoble(rs, "CXPLSUPC", &reg.CapturaMax);
        LeeDoble(rs, "CXPLINFC", &reg.CapturaMin);
        if (reg.CapturaMax < reg.CapturaMin)
            std::swap(reg.CapturaMax, reg.CapturaMin);
    });
    pasos.paso([&] {
        QString t;
        if (LeeTexto(rs, "CXPETAPA", &t))
            reg.Etapa = vb::Trim(t) == QStringLiteral("C") ? QStringLiteral("C") : QStringLiteral("H");
        LeeDoble(rs, "CXPCPMIN", &reg.CpMinimo);
        LeeEntero(rs, "CXPNMUES", &reg.IntervaloMuestra);
        if (reg.IntervaloMuestra < 1)
            reg.IntervaloMuestra = 1;
        LeeDoble(rs, "CXPCOSTO", &reg.Costo);
        LeeEntero(rs, "CXPDECIM", &reg.Decimales);
        reg.FormatoValor = FormatoValorDe(reg.Decimales);
        reg.FormatoMedia = FormatoMediaDe(reg.Decimales);
    });
    pasos.paso([&] {
        QString t;
        if (LeeTexto(rs, "CXPCAPTU", &t))
            reg.ModoCaptura = vb::FixedLength(t, 1);
        if (LeeTexto(rs, "CXPCATAL", &t))
            reg.ListaValores = vb::Trim(t);
        LeeTexto(rs, "CXPEQUIP", &reg.Equipo);
        if (LeeTexto(rs, "CXPPUERT", &t))
            reg.Puerto = vb::CInt(vb::Val(t));
        if (LeeTexto(rs, "CXPCANAL", &t))
            reg.CanalEquipo = vb::FixedLength(t, 3);
        if (reg.ModoCaptura == QStringLiteral("A")) {
            if (instrumentos) {
                const auto it = instrumentos->posicion.find(vb::Trim(reg.Equipo));
                if (it == instrumentos->posicion.end()) {
                    InitComDesdeFila(nullptr, reg.Equipo, reg);
                } else {
                    instrumentos->rs.setAbsolutePosition(it->second);
                    InitComDesdeFila(&instrumentos->rs, reg.Equipo, reg);
                }
            } else {
                InitComParameters(reg.Equipo, reg);
            }
        }
    });
    pasos.paso([&] {
        QString t;
        if (LeeTexto(rs, "CXPEQOP2", &t))
            reg.RuteoPorCanal = vb::Trim(t) == QStringLiteral("1");
        if (LeeTexto(rs, "CXPEQOP4", &t))
            reg.TeclaTras = TeclaTrasDe(t);
        if (LeeTexto(rs, "CXPEQOP3", &t))
            reg.TeclaReplica = TeclaReplicaDe(t);
        if (LeeTexto(rs, "CXPFORMU", &t)) {
            t = vb::Trim(t);
            if (t.startsWith(QLatin1Char('=')))
                t.remove(0, 1);
            reg.Formula = t;
        }
        reg.FormulaCompilada.clear();
        if (LeeTexto(rs, "CXPAVI01", &t))
            reg.DocAviso1 = RutaDocumento(vb::Trim(t));
        if (LeeTexto(rs, "CXPAVI02", &t))
            reg.DocAviso2 = RutaDocumento(vb::Trim(t));
        if (LeeTexto(rs, "CXPAVI03", &t))
            reg.DocAviso3 = RutaDocumento(vb::Trim(t));
        if (LeeTexto(rs, "CXPINFOP", &t))
            reg.InfoOperador = RutaDocumento(vb::Trim(t));
        LeeSimple(rs, "CXPCOORX", &reg.CoordX);
        LeeSimple(rs, "CXPCOORY", &reg.CoordY);
    });
}

void reportaError(const QString& donde, const LayerError& e)
{
    ReportError(donde, ToErrorInfo(e), QStringLiteral("\n\n"), ui::Icon::Critical);
}

} // namespace

QString FormatoValorDe(int d)
{
    if (d < 1)
        return QStringLiteral("######0");
    return vb::FixedLength(vb::Mid(QStringLiteral("####0.000000"), d, 7), 7);
}

bool LadoSuperior(const QString& lados)
{
    const QString l = vb::UCase(vb::Trim(lados));
    return l == QLatin1String("B") || l == QLatin1String("S");
}

bool LadoInferior(const QString& lados)
{
    const QString l = vb::UCase(vb::Trim(lados));
    return l == QLatin1String("B") || l == QLatin1String("I");
}

QString FormatoMediaDe(int d)
{
    if (d < 1)
        return QStringLiteral("######0.0");
    return vb::Mid(QStringLiteral("#####0.0000000"), d, 9);
}

QString TeclaTrasDe(const QString& opcion)
{
    const QString o = vb::UCase(vb::Trim(opcion));
    if (o == QStringLiteral("D") || o == QStringLiteral("1"))
        return QStringLiteral("DOWN");
    if (o == QStringLiteral("U"))
        return QStringLiteral("UP");
    if (o == QStringLiteral("T"))
        return QStringLiteral("TAB");
    if (o == QStringLiteral("N"))
        return QStringLiteral("NO");
    return QStringLiteral("RIGHT");
}

QString TeclaReplicaDe(const QString& opcion)
{
    const QString o = vb::UCase(vb::Trim(opcion));
    if (o == QStringLiteral("D"))
        return QStringLiteral("DOWN");
    if (o == QStringLiteral("U"))
        return QStringLiteral("UP");
    if (o == QStringLiteral("R"))
        return QStringLiteral("RIGHT");
    if (o == QStringLiteral("L"))
        return QStringLiteral("LEFT");
    if (o == QStringLiteral("E"))
        return QStringLiteral("ENTER");
    if (o == QStringLiteral("T"))
        return QStringLiteral("TAB");
    return QStringLiteral("NO");
}

void CalculaLimitesRango(RegCaracteristica& reg)
{
    const qint16 n = std::max<qint16>(1, reg.TamSubgrupo);
    const double rMedio = Stat_d2f(n) * (reg.LimSupCtl - reg.LimInfCtl) * std::sqrt(double(n)) / 6;
    reg.LimSupRango = Stat_dd4(n) * rMedio;
    reg.LimInfRango = std::max(0.0, Stat_dd3(n) * rMedio);
}

void CaracteristicaPorDefecto(RegCaracteristica& reg)
{
    reg.Requerida = false;
    reg.Alcance.clear();
    reg.TipoAnalisis = QStringLiteral("V");
    reg.ClaveBusqueda = reg.ClaveCar + QStringLiteral(".V");
    reg.Criticidad = 1;
    reg.TamSubgrupo = 1;
    reg.LimSupCtl = 1;
    reg.LinCentral = 0.5;
    reg.LimInfCtl = 0;
    CalculaLimitesRango(reg);
    reg.EspSup = 1;
    reg.EspNom = 0.5;
    reg.EspInf = 0;
    reg.LadosLimite = QStringLiteral("B");
    reg.CapturaMax = 9999999;
    reg.CapturaMin = -9999999;
    reg.Etapa = QStringLiteral("H");
    reg.IntervaloMuestra = 60;
    reg.Costo = 1;
    reg.Decimales = 3;
    reg.FormatoValor = FormatoValorDe(3);
    reg.FormatoMedia = FormatoMediaDe(3);
    reg.ModoCaptura = QStringLiteral("M");
    reg.ListaValores.clear();
    reg.Formula.clear();
    reg.FormulaCompilada.clear();
    reg.Equipo = QString(5, QLatin1Char(' '));
    reg.Puerto = 0;
    reg.CanalEquipo = QString(3, QLatin1Char(' '));
    reg.RuteoPorCanal = false;
    reg.TeclaTras = QStringLiteral("RIGHT");
    reg.DocAviso1 = reg.DocAviso2 = reg.DocAviso3 = reg.InfoOperador = QString(12, QLatin1Char(' '));
    reg.CoordX = 10;
    reg.CoordY = float(9 + QRandomGenerator::global()->bounded(1, 81));
}

void LeeFormato(const QString& formato, std::array<QString, 8>& descripciones)
{
    const QString clave = vb::Trim(formato);
    descripciones[0] = clave;
    try {
        db::Recordset rs = Globales().ConConfig.OpenRecordset(QStringLiteral("Select * from FRM where FRMCLAVE=?"),
                                                              db::CursorType::Static, db::LockType::ReadOnly, {clave});
        if (rs.Eof()) {
            for (int i = 1; i <= 7; ++i)
                descripciones[i] = QStringLiteral("*Not Found*");
            return;
        }
        for (int i = 1; i <= 7; ++i) {
            QString t;
            LeeTexto(rs, QStringLiteral("FRMDESC%1").arg(i).toLatin1().constData(), &t);
            descripciones[i] = t;
        }
        QString tipo;
        LeeTexto(rs, "FRMTIPO", &tipo);
        Globales().TipoFormato = vb::UCase(tipo);
    } catch (const db::DbException& e) {
        reportaError(QStringLiteral("Module1. LeeFormato."), e);
    }
}

void LeeColumnasFormato(const QString& formato, ArregloCaracteristicas& caracteristicas)
{
    EstadoGlobal& g = Globales();
    const bool global = &caracteristicas == &g.Caracteristicas;
    caracteristicas.resize(1);
    caracteristicas[0] = RegCaracteristica();
    if (global)
        g.NumCaracteristicas = 0;
    const bool ortevia = vb::UCase(g.NombreEmpresa).contains(QStringLiteral("ORTEVIA"));
    try {
        db::Recordset rs = g.ConConfig.OpenRecordset(
            QStringLiteral("Select CXFCARAC,CXFPOSIC,CXFANCHO,CAR.* from CXF, CAR where CXFFORMA=? and "
                           "CXFCARAC=CARCLAVE order by CXFPOSIC"),
            db::CursorType::Static, db::LockType::Optimistic, {vb::Trim(formato)});
        for (; !rs.Eof(); rs.MoveNext()) {
            RegCaracteristica reg;
            QString t;
            LeeTexto(rs, "CXFCARAC", &t);
            reg.ClaveCar = vb::Trim(t);
            reg.Indice = qint16(caracteristicas.size());
            LeeEntero(rs, "CXFPOSIC", &reg.Posicion);
            qint16 ancho = 1;
            LeeEntero(rs, "CXFANCHO", &ancho);
            switch (ancho) {
            case 2: reg.TipoAncho = 2, reg.AnchoColumna = 14; break;
            case 3: reg.TipoAncho = 3, reg.AnchoColumna = 30; break;
            default: reg.TipoAncho = 1, reg.AnchoColumna = 9; break;
            }
            if (ortevia && reg.TipoAncho >= 2) {
                const QString nombre = vb::UCase(reg.ClaveCar);
                if (nombre == QStringLiteral("ORDEN"))
                    reg.AnchoColumna = 12;
                else if (nombre == QStringLiteral("DCOMPRA"))
                    reg.AnchoColumna = 10;
            }
            for (int i = 1; i <= 7; ++i) {
                QString d;
                LeeTexto(rs, QStringLiteral("CARDESC%1").arg(i).toLatin1().constData(), &d);
                reg.Descripciones[i] = CapitalizaTitulo(d);
            }
            if (LeeTexto(rs, "CARUNIDM", &t))
                reg.Unidad = vb::Trim(t);
            caracteristicas.append(reg);
        }
    } catch (const LayerError& e) {
        reportaError(QStringLiteral("Module1. LeeColumnasFormato."), e);
    }
    QString columnas = ColumnasReservadas;
    for (qsizetype i = 1; i < caracteristicas.size(); ++i)
        columnas += QLatin1Char(',') + ColumnaSQL(caracteristicas[i].ClaveCar);
    caracteristicas[0].ColumnasSelect = columnas;
    if (global)
        g.NumCaracteristicas = int(caracteristicas.size()) - 1;
}

void FormatoInicializa(RegCaracteristica& reg, const HistEspecificacionesT& hist, const db::Recordset& rs)
{
    formatoInicializa(reg, hist, rs, nullptr);
}

void CargaCaracteristica(RegCaracteristica& reg, const HistEspecificacionesT& hist, const QString& producto,
                         const QString& maquina)
{
    const QString pro = vb::Trim(producto);
    const QString maq = vb::Trim(maquina);
    try {
        for (const auto& [p, m] : {std::pair{pro, maq}, std::pair{pro, kGenerico}, std::pair{kGenerico, maq},
                                   std::pair{kGenerico, kGenerico}}) {
            db::Recordset rs = Globales().ConConfig.OpenRecordset(
                QStringLiteral("Select * from CXP where CXPPRODU=? and CXPMAQUI=? and CXPCARAC=?"),
                db::CursorType::Static, db::LockType::Optimistic, {p, m, reg.ClaveCar});
            if (!rs.Eof()) {
                formatoInicializa(reg, hist, rs, nullptr);
                return;
            }
        }
    } catch (const db::DbException& e) {
        reportaError(QStringLiteral("Module1. CargaCaracteristica."), e);
        return;
    }
    CaracteristicaPorDefecto(reg);
}

namespace {

// Every set-up row of the characteristics for `pro` and "***" on each
// machine of `maquinas` (which holds "***" too). Raises what the query
// raises.
FilasPuesta filasPuesta(const ArregloCaracteristicas& caracteristicas, const QStringList& maquinas, const QString& pro)
{
    const QStringList claves = ClavesCaracteristicas(caracteristicas);
    QVariantList fijos{pro, kGenerico};
    for (const QString& m : maquinas)
        fijos.append(m);
    FilasPuesta out; // characteristic, product, machine
    for (const QStringList& parte : KeyBatches(claves)) {
        db::Recordset rs = Globales().ConConfig.OpenRecordset(
            QStringLiteral("Select * from CXP where CXPPRODU in (?,?) and CXPMAQUI in (") + Marcadores(maquinas.size())
                + QStringLiteral(") and CXPCARAC in (") + Marcadores(parte.size()) + QLatin1Char(')'),
            db::CursorType::Static, db::LockType::Optimistic, ParamsWithKeys(fijos, parte));
        for (; !rs.Eof(); rs.MoveNext()) {
            out.filas.try_emplace({rs.value(QStringLiteral("CXPCARAC")).toString(),
                                   rs.value(QStringLiteral("CXPPRODU")).toString(),
                                   rs.value(QStringLiteral("CXPMAQUI")).toString()},
                                  FilasPuesta::Fila{rs, rs.AbsolutePosition()});
        }
        out.lotes.append(rs);
    }
    return out;
}

} // namespace

std::optional<FilasPuesta> LeeFilasPuesta(const ArregloCaracteristicas& caracteristicas, const QStringList& maquinas,
                                          const QString& producto)
{
    const std::optional<QStringList> todas = MaquinasLectura(maquinas);
    if (!todas)
        return std::nullopt;
    try {
        return filasPuesta(caracteristicas, *todas, vb::Trim(producto));
    } catch (const db::DbException&) {
        return std::nullopt;
    }
}

QStringList CargaCaracteristicas(ArregloCaracteristicas& caracteristicas, const HistEspecificacionesT& hist,
                                 const QString& producto, const QString& maquina, const FilasPuesta* leidas)
{
    const QString pro = vb::Trim(producto);
    const QString maq = vb::Trim(maquina);
    QStringList sinCxp;
    db::Conexion& con = Globales().ConConfig;
    try {
        // Every set-up row of the format's characteristics for the product
        // and machine and their generic forms, in a few queries; each
        // characteristic then takes the first scope that has a row.
        FilasPuesta propias;
        if (!leidas)
            propias = filasPuesta(caracteristicas, {maq, kGenerico}, pro);
        const MapaClavesBD<FilasPuesta::Fila>& filas = (leidas ? *leidas : propias).filas;
        using Fila = FilasPuesta::Fila;
        QList<const Fila*> elegida(caracteristicas.size(), nullptr);
        QStringList equipos;
        for (qsizetype i = 1; i < caracteristicas.size(); ++i) {
            const QString& c = caracteristicas[i].ClaveCar;
            for (const auto& [p, m] : {std::pair{pro, maq}, std::pair{pro, kGenerico}, std::pair{kGenerico, maq},
                                       std::pair{kGenerico, kGenerico}}) {
                const auto it = filas.find({c, p, m});
                if (it != filas.end()) {
                    elegida[i] = &it->second;
                    break;
                }
            }
            if (!elegida[i])
                continue;
            db::Recordset rs = elegida[i]->rs;
            rs.setAbsolutePosition(elegida[i]->pos);
            QString captura, equipo;
            if (LeeTexto(rs, "CXPCAPTU", &captura) && vb::FixedLength(captura, 1) == QStringLiteral("A")
                && LeeTexto(rs, "CXPEQUIP", &equipo))
                equipos.append(vb::Trim(equipo));
        }
        equipos.removeDuplicates();

        Instrumentos instrumentos;
        if (!equipos.isEmpty()) {
            QVariantList params;
            for (const QString& e : equipos)
                params.append(e);
            instrumentos.rs = con.OpenRecordset(
                QStringLiteral("Select * from INS where INSCLAVE in (") + Marcadores(equipos.size()) + QLatin1Char(')'),
                db::CursorType::Static, db::LockType::ReadOnly, params);
            for (; !instrumentos.rs.Eof(); instrumentos.rs.MoveNext()) {
                const QString k = vb::Trim(instrumentos.rs.value(QStringLiteral("INSCLAVE")).toString());
                instrumentos.posicion.try_emplace(k, instrumentos.rs.AbsolutePosition());
            }
        }

        for (qsizetype i = 1; i < caracteristicas.size(); ++i) {
            RegCaracteristica& reg = caracteristicas[i];
            if (!elegida[i]) {
                CaracteristicaPorDefecto(reg);
                sinCxp.append(reg.ClaveCar);
                continue;
            }
            db::Recordset rs = elegida[i]->rs;
            rs.setAbsolutePosition(elegida[i]->pos);
            formatoInicializa(reg, hist, rs, &instrumentos);
        }
    } catch (const db::DbException& e) {
        reportaError(QStringLiteral("Module1. CargaCaracteristica."), e);
    }
    return sinCxp;
}

} // namespace vt
