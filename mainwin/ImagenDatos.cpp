#include "mainwin/ImagenDatos.h"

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
        // Cells are read where they are kept: a value object per cell
        // would cost more than the statistics themselves.
        for (filas.MoveFirst(); !filas.Eof(); filas.MoveNext()) {
            for (std::size_t i = 0; i < columnas.size(); ++i) {
                const int campo = columnas[i].campo;
                if (clases[i] == Clase::Medida) {
                    double d;
                    if (filas.number(campo, &d))
                        acumuladores[i].add(d);
                    else if (const auto v = Numero(filas.value(campo)))
                        acumuladores[i].add(*v);
                } else if (clases[i] == Clase::Defecto) {
                    const QString* texto = filas.text(campo);
                    QString otro;
                    if (!texto) {
                        const QVariant v = filas.value(campo);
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
