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
        std::vector<db::Field> campos;
        campos.reserve(columnas.size());
        for (const ColumnaImagen& c : columnas)
            campos.push_back(filas.field(c.campo));
        for (filas.MoveFirst(); !filas.Eof(); filas.MoveNext()) {
            for (std::size_t i = 0; i < columnas.size(); ++i) {
                const QString& tipo = columnas[i].tipo;
                if (Medida(tipo)) {
                    if (const auto v = Numero(campos[i].Value()))
                        acumuladores[i].add(*v);
                } else if (tipo == u"D") {
                    const QVariant v = campos[i].Value();
                    if (v.isNull())
                        continue;
                    ++r[i].presentes;
                    const QString t = v.toString();  // Qt form: only the first letter is looked at
                    if (t.startsWith(u'A'))
                        ++r[i].aceptados;
                    else if (t.startsWith(u'R'))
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
