// The attribute sampling tables as any bytes: the MIL-STD-105 letters and
// plans, the MIL-STD-1916 table. Each gives a plan, a notice (no plan) or
// the runtime's error for a record outside the file, never a crash, and a
// plan's probabilities stay within 0 and 1.

#include "fuzz/FuzzEntries.h"
#include "fuzz/FuzzSupport.h"

#include "analysis/Plan105.h"
#include "analysis/Plan1916.h"
#include "platform/LayerError.h"

#include <cmath>
#include <cstdlib>

namespace vt::fuzz {

namespace {

void Probabilidad(double pa)
{
    if (!(pa >= -1e-9 && pa <= 1 + 1e-9) && !std::isnan(pa))
        std::abort();
}

} // namespace

// The first byte chooses the settings; the rest is the file's content.
int TablasAtributos(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 20000)
        return 0;
    const std::uint8_t b = data[0];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    static const char* const niveles[] = {"S1", "S2", "S3", "S4", "I", "II", "III", "X"};
    static const qint32 lotes[] = {1, 2, 90, 1000, 35000, 9999999, 10000000, -5};
    try {
        const TablaArchivo t(QStringLiteral("VT105A2N.OMX"), bytes, LargoRegistro105);
        PlanAtributos a;
        a.Nivel = QLatin1String(niveles[b % 8]);
        a.Lote = lotes[(b / 8) % 8];
        a.TipoAtributo = qint16(b / 64 % 3);
        a.AQL = float(0.005 * (1 << (b % 16)));
        a.Etapa = qint16(b % 4);
        const Plan105 p = BuscaPlan105(a, t, t);
        if (!p.sinPlan) {
            Juzga105(p, ConteoAtributos{b, double(b % 7)});
            for (const PuntoOC& q : CurvaOC105(p))
                Probabilidad(q.pa);
            for (const PuntoOC& q : TablaOC105(p))
                Probabilidad(q.pa);
        }
    } catch (const LayerError&) {
        // A record outside the file, or a number out of range: reported.
    }
    try {
        const TablaArchivo t(ArchivoTabla1916, bytes, LargoRegistro1916);
        PlanCeroAceptacion a;
        a.Lote = lotes[b % 8];
        a.Indice = qint16(b % 11 - 1);
        a.Tipo = QString(QChar(u"NARTX"[b % 5]));
        const Plan1916 p = BuscaPlan1916(a, t, b % 2 == 0);
        if (!p.sinPlan) {
            Juzga1916Atributos(p, ConteoAtributos{b, 0});
            for (const PuntoOC& q : CurvaOC1916(p))
                Probabilidad(q.pa);
            Juzga1916Variables(p, {1, 2, 3, double(b)}, QStringLiteral("B"), 0, 10);
        }
    } catch (const LayerError&) {
    }
    return 0;
}

} // namespace vt::fuzz
