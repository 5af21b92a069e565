#include "mainwin/ImagenDatos.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace vt::mainwin {

namespace {

bool Medida(const QString& tipo)
{
    return tipo == u"V" || tipo == u"A";
}

// Stored numbers as they are, texts through the system's reading of
// captured values, as the statistics routines read a selection.
std::optional<double> Numero(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    if (v.typeId() == QMetaType::QString)
        return TextoANumero(v.toString());
    return v.toDouble();  // Qt form: a number the database stored as a number, no text involved
}

} // namespace

std::vector<ResumenImagen> EstadisticasImagen(db::Recordset& filas, const std::vector<ColumnaImagen>& columnas)
{
    std::vector<ResumenImagen> r(columnas.size());
    std::vector<AcumuladorCapacidad> acumuladores;
    acumuladores.reserve(columnas.size());
    for (const ColumnaImagen& c : columnas)
        acumuladores.emplace_back(c.subgrupo);

    if (!(filas.Eof() && filas.Bof())) {
        // The kind of each column is looked at once, not per cell.
        enum class Clase { Medida, Defecto, Otra };
        std::vector<Clase> clases;
        clases.reserve(columnas.size());
        for (const ColumnaImagen& c : columnas) {
            (void)filas.field(c.campo);  // a missing field raises before the walk
            clases.push_back(Medida(c.tipo) ? Clase::Medida : c.tipo == u"D" ? Clase::Defecto : Clase::Otra);
        }
        // The rows are taken a block at a time, and within a block one
        // column after another, each read where the recordset keeps it: a
        // row at a time, every column's storage would be walked at once,
        // more streams of memory than the processor follows ahead, and a
        // value object per cell would cost more than the statistics.
        filas.MoveFirst();  // a pending edit is saved, as moving saves it
        constexpr std::size_t kBloque = 512;
        double numeros[kBloque];
        bool guardados[kBloque];
        const QString* textos[kBloque];
        for (qint64 inicio = 1;;) {
            std::size_t filasBloque = 0;
            for (std::size_t i = 0; i < columnas.size(); ++i) {
                const int campo = columnas[i].campo;
                std::size_t hechas = 0;
                while (clases[i] != Clase::Otra && hechas < kBloque) {
                    const qint64 p = inicio + qint64(hechas);
                    std::size_t n;
                    if (clases[i] == Clase::Medida) {
                        n = filas.numbersAt(p, campo, kBloque - hechas, numeros, guardados);
                        // Cells that are no stored number are read as values
                        // in their place, so that the order of the sums holds.
                        std::size_t desde = 0;
                        for (std::size_t k = 0; k < n; ++k) {
                            // memchr: most blocks hold stored numbers only.
                            const void* falta = std::memchr(guardados + k, 0, n - k);
                            if (!falta)
                                break;
                            k = std::size_t(static_cast<const bool*>(falta) - guardados);
                            acumuladores[i].add(numeros + desde, guardados + desde, k - desde);
                            desde = k + 1;
                            if (const auto v = Numero(filas.valueAt(p + qint64(k), campo)))
                                acumuladores[i].add(*v);
                        }
                        acumuladores[i].add(numeros + desde, guardados + desde, n - desde);
                    } else {
                        n = filas.textsAt(p, campo, kBloque - hechas, textos);
                        for (std::size_t k = 0; k < n; ++k) {
                            const QString* texto = textos[k];
                            QString otro;
                            if (!texto) {
                                const QVariant v = filas.valueAt(p + qint64(k), campo);
                                if (v.isNull())
                                    continue;
                                otro = v.toString();  // Qt form: only the first letter is looked at
                                texto = &otro;
                            }
                            ++r[i].presentes;
                            if (texto->startsWith(u'A'))
                                ++r[i].aceptados;
                            else if (texto->startsWith(u'R'))
                                ++r[i].rechazados;
                        }
                    }
                    if (n == 0)
                        break;
                    hechas += n;
                }
                filasBloque = std::max(filasBloque, hechas);
            }
            if (filasBloque < kBloque)
                break;
            inicio += qint64(kBloque);
        }
        filas.MoveFirst();
    }
    for (std::size_t i = 0; i < columnas.size(); ++i)
        if (Medida(columnas[i].tipo))
            acumuladores[i].finish(columnas[i].lados, columnas[i].superior, columnas[i].nominal,
                                   columnas[i].inferior, r[i].cap);
    return r;
}

} // namespace vt::mainwin
