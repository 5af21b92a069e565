// Text certificate templates: any file, header and body, against a small
// fixed context (two characteristics, three rows) gives its lines or a
// reported error, never more than a bounded number of lines.

#include "fuzz/FuzzEntries.h"

#include "platform/db/DbTypes.h"
#include "platform/files/Cp1252.h"
#include "platform/files/Files.h"
#include "platform/ui/ScriptedUi.h"
#include "reports/Certificado.h"

#include <QDateTime>

#include <cstdlib>

namespace vt::fuzz {

namespace {

struct Fijo {
    ArregloCaracteristicas car;
    db::Recordset rows;
    ContextoCertificado ctx;
};

Fijo& Contexto()
{
    static Fijo f = [] {
        Fijo x;
        x.car.resize(3);
        x.car[1].ClaveCar = QStringLiteral("DIAM");
        x.car[1].Descripciones[1] = QStringLiteral("Diámetro");
        x.car[1].TipoAnalisis = QStringLiteral("V");
        x.car[1].LadosLimite = QStringLiteral("B");
        x.car[1].AnchoColumna = 9;
        x.car[1].FormatoValor = QStringLiteral("###0.000");
        x.car[2].ClaveCar = QStringLiteral("ACABADO");
        x.car[2].TipoAnalisis = QStringLiteral("D");
        x.car[2].LadosLimite = QStringLiteral("N");
        x.car[2].AnchoColumna = 14;
        x.rows.AppendField(QStringLiteral("N"), db::adtype::Integer);
        x.rows.AppendField(QStringLiteral("FECHA"), db::adtype::Date);
        x.rows.AppendField(QStringLiteral("TURNO"), db::adtype::Integer);
        x.rows.AppendField(QStringLiteral("OPERADOR"), db::adtype::VarWChar, 20);
        x.rows.AppendField(QStringLiteral("DIAM"), db::adtype::Double);
        x.rows.AppendField(QStringLiteral("ACABADO"), db::adtype::VarWChar, 20);
        x.rows.OpenFabricated();
        const QVariant diam[] = {25.01, QVariant(), 24.98};
        const char* acabado[] = {"BR", "0) Or (1", "\"MA\""};
        for (int i = 0; i < 3; ++i) {
            x.rows.AddNew();
            x.rows.setValue(0, i + 1);
            x.rows.setValue(1, QDateTime(QDate(2025, 3, 3), QTime(8 + i, 0)));
            x.rows.setValue(2, 1);
            x.rows.setValue(3, QStringLiteral("OPER1"));
            x.rows.setValue(4, diam[i]);
            x.rows.setValue(5, QString::fromLatin1(acabado[i]));
            x.rows.Update();
        }
        x.ctx.car = &x.car;
        x.ctx.num = 2;
        // Statistics as the two rows' values give them; fixed here, so
        // that no table file is needed.
        x.ctx.stats.resize(3);
        IndicesCap& e = x.ctx.stats[1];
        e.count = 2, e.min = 24.98, e.max = 25.01, e.mean = 24.995, e.sdN = 0.015, e.sdN1 = 0.0212132;
        e.sdR = 0.0265957, e.Pp = 0.785674, e.Ppk = 0.70710, e.Cp = 0.626667, e.Cpk = 0.564;
        x.ctx.esSup = {0, 25.05, 0};
        x.ctx.esInf = {0, 24.95, 0};
        x.ctx.cabecera = {{QStringLiteral("CU"), QStringLiteral("AB")}, {QStringLiteral("CP"), QStringLiteral("EJE-100")}};
        x.ctx.rows = &x.rows;
        return x;
    }();
    return f;
}

} // namespace

int CertificadoTxt(const std::uint8_t* data, std::size_t size)
{
    if (size > 8192)
        return 0;
    Fijo& f = Contexto();
    ui::ScriptedUi ui;
    QStringList lineas =
        files::splitLines(cp1252::decode(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))));
    for (QString& l : lineas)
        l = SpacexTab(l);
    const CabeceraCertificado h = LeeCabeceraCertificado(lineas);
    if (h.conceptos.size() > MaxConceptos || h.inicioCuerpo > lineas.size())
        std::abort();
    f.ctx.valores = h.conceptos;
    f.rows.MoveFirst();
    qint64 escritas = 0;
    const ResultadoCertificado r = ProcesaCuerpo(lineas, h.inicioCuerpo, f.ctx, [&](const QString&) { ++escritas; });
    // A body line gives one line per row at most, and an alarm four more.
    const qint64 cuerpo = lineas.size() - h.inicioCuerpo;
    if (escritas != r.lineas || escritas > cuerpo * (3 + 4))
        std::abort();
    return 0;
}

} // namespace vt::fuzz
