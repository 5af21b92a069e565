#include "core/formats/ParamInstrumentos.h"

#include "core/formats/Caracteristicas.h"
#include "core/selection/LecturaFilas.h"
#include "core/Errores.h"
#include "core/Globales.h"
#include "platform/db/Recordset.h"
#include "platform/vb/Vb.h"

namespace vt {

namespace {

const QString kDondeCom = QStringLiteral("Module1. InitComParameters.");

void serialPorDefecto(RegCaracteristica& reg)
{
    reg.Handshake = 1;
    reg.DTRActivo = true;
    reg.RTSActivo = true;
    reg.TamBuffer = 1024;
    reg.UmbralRecepcion = 1;
}

QString comandoPreparado(const QString& almacenado, const QString& canal)
{
    const QString t = vb::Trim(almacenado);
    if (t.isEmpty())
        return almacenado;
    return DecodificaEscapes(SustituyeCanal(t, canal));
}

} // namespace

QString SustituyeCanal(const QString& texto, const QString& canal)
{
    const qsizetype at = texto.indexOf(QStringLiteral("%CH"), 0, Qt::CaseInsensitive);
    if (at < 0)
        return texto;
    QString out = texto;
    out.replace(at, 3, vb::Trim(canal));
    return out;
}

QString DecodificaEscapes(const QString& texto)
{
    QString out;
    out.reserve(texto.size());
    const qsizetype n = texto.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = texto.at(i);
        if (c == QLatin1Char('/') && i + 3 < n) {
            const QChar d1 = texto.at(i + 1), d2 = texto.at(i + 2), d3 = texto.at(i + 3);
            if (d1 >= QLatin1Char('0') && d1 <= QLatin1Char('2') && d2.isDigit() && d2.unicode() < 128
                && d3.isDigit() && d3.unicode() < 128) {
                const int code = (d1.unicode() - '0') * 100 + (d2.unicode() - '0') * 10 + (d3.unicode() - '0');
                out += vb::Chr(code); // above 255 raises, as the original's Chr does
                i += 3;
                continue;
            }
        }
        out += c;
    }
    return out;
}

void InitComDesdeFila(const db::Recordset* fila, const QString& equipo, RegCaracteristica& reg)
{
    if (!fila) {
        ui::MsgBox(vb::Trim(equipo) + QStringLiteral(". ") + LangText(32, 0), ui::Buttons::Ok,
                   ui::Icon::Exclamation);
        reg.TipoCom.clear();
        reg.ParametrosCom.clear();
        return;
    }
    const db::Recordset& rs = *fila;
    PasosConErrores pasos(kDondeCom);
    pasos.paso([&] {
        QString tipo;
        if (LeeTexto(rs, "INSTIPOC", &tipo))
            reg.TipoCom = vb::Trim(tipo);
        if (reg.TipoCom == QStringLiteral("TCP/IP")) {
            serialPorDefecto(reg);
            LeeTexto(rs, "INSRMTIP", &reg.HostRemoto);
            LeeLong(rs, "INSTCPPR", &reg.PuertoRemoto);
            reg.ParametrosCom = reg.HostRemoto + QLatin1Char(',') + vb::CStr(reg.PuertoRemoto);
        } else if (reg.TipoCom == QStringLiteral("RS-232")) {
            LeeEntero(rs, "INSHNDSH", &reg.Handshake);
            LeeVerdad(rs, "INSDTRA", &reg.DTRActivo);
            LeeVerdad(rs, "INSRTSA", &reg.RTSActivo);
            LeeEntero(rs, "INSBUFFE", &reg.TamBuffer);
            LeeEntero(rs, "INSRCVTH", &reg.UmbralRecepcion);
            reg.HostRemoto = QStringLiteral("127.0.0.1");
            reg.PuertoRemoto = 1007;
            QString baudios, paridad, datos, parada;
            LeeTexto(rs, "INSBAUDI", &baudios);
            LeeTexto(rs, "INSPARID", &paridad);
            LeeTexto(rs, "INSBDATO", &datos);
            LeeTexto(rs, "INSBPARO", &parada);
            reg.ParametrosCom = vb::Trim(baudios) + QLatin1Char(',') + paridad + QLatin1Char(',') + datos
                                + QLatin1Char(',') + parada;
        } else {
            serialPorDefecto(reg);
            LeeTexto(rs, "INSRMTIP", &reg.HostRemoto);
            LeeLong(rs, "INSTCPPR", &reg.PuertoRemoto);
            LeeTexto(rs, "INSCDATO", &reg.ParametrosCom);
        }
    });
    pasos.paso([&] {
        if (LeeTexto(rs, "INSCINIC", &reg.ComandoInicio))
            reg.ComandoInicio = comandoPreparado(reg.ComandoInicio, reg.CanalEquipo);
        if (LeeTexto(rs, "INSCDATO", &reg.ComandoDato))
            reg.ComandoDato = comandoPreparado(reg.ComandoDato, reg.CanalEquipo);
    });
    pasos.paso([&] {
        LeeEntero(rs, "INSINICI", &reg.InicioTrama);
        LeeEntero(rs, "INSTERMI", &reg.FinTrama);
        LeeTexto(rs, "INSTABLA", &reg.TablaTramas);
    });
}

void InitComParameters(const QString& equipo, RegCaracteristica& reg)
{
    try {
        db::Recordset rs = Globales().ConConfig.OpenRecordset(
            QStringLiteral("Select * from INS where INSCLAVE=?"), db::CursorType::Keyset, db::LockType::Optimistic,
            {vb::Trim(equipo)});
        InitComDesdeFila(rs.Eof() ? nullptr : &rs, equipo, reg);
    } catch (const db::DbException& e) {
        ReportError(kDondeCom, ToErrorInfo(e), QStringLiteral("\n\n"), ui::Icon::Critical);
    }
}

} // namespace vt
