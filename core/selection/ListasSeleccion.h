#pragma once
// The selection chain of the main window: the lists of users, stations,
// machines, products and formats, and what choosing a station, machine or
// product reads from the catalog. Keys go to the catalog as bound values.
#include "platform/db/Conexion.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <array>

namespace vt {

enum class Nivel { Usuario, Estacion, Maquina, Producto, Formato };

// What the choices keep beside the current keys of the program state.
struct EstadoPrincipal {
    std::array<QString, 8> DescEstacion, DescMaquina, DescProducto;   // 1..7
    QString MapaEstacion, MapaMaquina, MapaProducto;
    double FechaCambioRangos = 0, FechaCambioEstado = 0;
    int BitRevisor = 0;
    std::array<QString, 5> CorreoSupervisores;   // 1..4
    void reset() { *this = EstadoPrincipal(); }
};
EstadoPrincipal& Principal();

struct FilaLista {
    QString clave;
    QString descripcion;
    // What the list shows once chosen: the key, two blanks, the description.
    QString texto() const;
};

// The list query of a level and the values it binds (the current keys of
// the program state, trimmed). `orden` is the product list's sort column.
QString ConsultaLista(Nivel n, int idioma, const QString& orden = QStringLiteral("PROCLAVE"));
QVariantList ValoresLista(Nivel n);
// What the error box of a list adds for the errors that have a known
// cause: a missing component (430), a catalog that cannot be reached
// (3709) or lacks a column (-2147217904); the connection string is shown
// with its password masked.
QString ExplicaErrorLista(Nivel n, qint64 numero);

QList<FilaLista> LeeLista(db::Conexion& con, Nivel n, const QString& orden = QStringLiteral("PROCLAVE"));

// The exclamation box of an empty list.
QString MensajeListaVacia(Nivel n);

// The key the list shows before a pick: the user's last station, the
// station's last machine, the machine's last product and format.
QString ClavePreseleccion(Nivel n);

enum class Eleccion { Hecha, SinFila, SinRelacion };
// Reads the chosen row and sets the keys the next list preselects. For a
// product, `mensaje` gets the text of the box of a missing relation row.
Eleccion EligeNivel(db::Conexion& con, Nivel n, const QString& clave, QString* mensaje = nullptr);

// One label of the plant map: what it names, where it stands (percent of
// the picture) and the row's status for its colours.
struct EtiquetaMapa {
    QString tag;        // level code and keys, each padded to its width
    QString caption;    // " code " and, for a pending review, " (n)"
    QString tooltip;    // " code | description "
    double x = 0, y = 0;
    QVariant estado;    // the status column (status bits 1, 2 and 4)
    QString etapa;      // CXPETAPA at the format level
};
// The picture of a level's map and the labels of its rows (none at the
// user level).
QString ImagenMapa(Nivel n);
QList<EtiquetaMapa> LeeMapa(db::Conexion& con, Nivel n);

// The colour-code entries of a label for its status s: the text colour
// (12 "Dentro Esp.", 13 "Rechazo", 11 "Etiquetas") and the background
// (1 "No Controlado", 2 "Controlado" for a controlled format-level row, 3,
// 4 and 5 out of control in X, R, or both).
QPair<int, int> EntradasColorMapa(const QVariant& estado, bool controlado = false);

// The colours (RGB) of those entries in the capture colour code (record 18
// of ColoresV.OMX: backgrounds 1 to 5, texts 11 to 15): text, background.
// Before the colour file has been read, the starting colours serve.
QPair<qint32, qint32> ColoresEntradasMapa(const QPair<int, int>& entradas);

// Records the log-off time of the current user; nothing without one.
void UsuLogOut(db::Conexion& con);

} // namespace vt
