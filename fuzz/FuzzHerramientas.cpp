// The inputs of the sheet tools: the ERP settings file and the texts an
// operator types into the search and row boxes.

#include "fuzz/FuzzEntries.h"
#include "fuzz/FuzzSupport.h"

#include "platform/files/Cp1252.h"
#include "sheet/HerramientasHoja.h"
#include "sheet/Ortevia.h"

#include <QByteArray>

namespace vt::fuzz {

int DireccionErp(const std::uint8_t* data, std::size_t size)
{
    if (size > 8192)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto d = LeeDireccionERP(cp1252::decode(bytes)))
        (void)CadenaERP(*d);
    return 0;
}

// Parts: the search text, then the cells of one row (FECHA, TURNO,
// OPERADOR, BITACORA and the characteristics).
int BuscaHoja(const std::uint8_t* data, std::size_t size)
{
    if (size > 8192)
        return 0;
    const QList<QByteArray> parts = Parts(data, size, 8);
    const QString texto = QString::fromUtf8(parts.value(0));
    (void)NumeroRenglon(texto);
    (void)PatronLiteral(texto);
    ArregloCaracteristicas car(1);
    QVariantList reservadas, valores;
    for (qsizetype k = 1; k < parts.size(); ++k) {
        const QString celda = QString::fromUtf8(parts[k]);
        if (k <= 4) {
            reservadas << celda;
        } else {
            RegCaracteristica r;
            r.ClaveCar = QStringLiteral("C");
            car << r;
            valores << celda;
        }
    }
    for (bool auditoria : {false, true}) {
        QList<Acierto> aciertos;
        const QString pegado = TextoPegado(reservadas, valores, auditoria, car);
        AgregaAciertos(aciertos, 1, pegado, texto);
        for (const Acierto& a : aciertos)
            if (a.campo < 1 || a.campo > CuentaBarras(pegado) || aciertos.size() > kMaxAciertos)
                __builtin_trap();
    }
    return 0;
}

} // namespace vt::fuzz
