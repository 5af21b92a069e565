// Instrument frames and labelled-frame templates: what devices send and
// what the instrument catalog holds.

#include "fuzz/FuzzEntries.h"
#include "fuzz/FuzzSupport.h"

#include "core/Utilidades.h"
#include "platform/files/Cp1252.h"
#include "sheet/PlantillaTID.h"
#include "sheet/TramasInstrumento.h"

#include <cstdlib>

namespace vt::fuzz {

namespace {

ContextoTrama Context()
{
    ContextoTrama ctx;
    ctx.indice = 2;
    ctx.claves = {QStringLiteral("PESO01"), QStringLiteral("LARGO"), QStringLiteral("ANCHO")};
    ctx.canales = {QStringLiteral("1"), QStringLiteral("02"), QString()};
    ctx.formula = QStringLiteral("2.5");
    ctx.inicioTrama = 3;
    ctx.segundos = 37202;
    return ctx;
}

// Every action names a characteristic that exists: the caller indexes the
// format's fields with it.
void CheckDestinations(const AccionesTrama& acts, const ContextoTrama& ctx)
{
    for (const AccionTrama& a : acts) {
        if (a.tipo == AccionTrama::Tipo::Caracteristica && (a.indice < 1 || a.indice > ctx.claves.size()))
            std::abort();
        if (a.tipo == AccionTrama::Tipo::CaracteristicaRelativa
            && (a.indice < 0 || ctx.indice + a.indice > ctx.claves.size()))
            std::abort();
    }
}

} // namespace

// The first part is the frame, the next ones the port's later complete
// frames; the frame goes through every key's rule and the default rule,
// the keys sharing one memory as the ports of a window do.
int Tramas(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    const QList<QByteArray> parts = Parts(data, size, 8);
    const QString frame = cp1252::decode(parts.first());
    QStringList keys = ClavesTramas();
    keys << QStringLiteral("OTRO");
    MemoriaTramas mem;
    ContextoTrama ctx = Context();
    ctx.memoria = &mem;
    for (const QString& key : keys) {
        qsizetype next = 1;
        ctx.equipo = key;
        ctx.siguienteTrama = [&] {
            return next < parts.size() ? cp1252::decode(parts.at(next++)) : QString::fromLatin1(kSinTerminador);
        };
        CheckDestinations(LeeDirecto(frame, 4, ctx), ctx);
    }
    // The same bytes as a receive buffer cut into frames at line feeds:
    // every cut takes the buffer's head away.
    QString buffer = cp1252::decode(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    for (;;) {
        const qsizetype before = buffer.size();
        if (TraeSD(buffer, 10, QStringLiteral("DXD")) == QLatin1String(kSinTerminador))
            break;
        if (buffer.size() >= before)
            std::abort();
    }
    return 0;
}

// The first part is a template, the second a frame (the template itself
// when there is none), separator-expanded as the port does.
int PlantillaTid(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    const QList<QByteArray> parts = Parts(data, size, 2);
    const QString plantilla = cp1252::decode(parts.first());
    QString frame = cp1252::decode(parts.last());
    EtiquetasTID tablas;
    (void)ComInitTablaTID(tablas, 1, plantilla);
    if (tablas.puertos[1].separador != -99)
        frame = ExpandeSeparador(frame, tablas.puertos[1].separador);
    const ContextoTrama ctx = Context();
    CheckDestinations(TablaBusca(tablas, frame, 1, ctx), ctx);
    return 0;
}

} // namespace vt::fuzz
