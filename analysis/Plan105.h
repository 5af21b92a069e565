#pragma once

#include "analysis/TablaArchivo.h"
#include "core/config/ParamGrafica.h"

#include <QString>
#include <QVariant>

#include <array>
#include <vector>

// MIL-STD-105 single sampling by attributes: from the batch size, level,
// AQL, stage and attribute type of the "MueAt" settings the code letter,
// the plan (n, Ac, Re) of the stage's table, the verdict on the units and
// defectives found, and the plan's OC curve and five-point OC table. Pure
// functions over the table files as read once for the drawing.
namespace vt {

// The table files of the three stages, records of 164 bytes.
constexpr int LargoRegistro105 = 164;
QString ArchivoTabla105(int etapa);

// The files one drawing reads, each once: the normal file (code letters,
// AQL row and normal plans) and the stage's (the normal one again for
// normal inspection or a stage outside 0 to 2).
struct Tablas105 {
    TablaArchivo letras, etapa;
};
Tablas105 LeeTablas105(const QString& carpeta, int etapa);

// The code letters of the rows, by their position (1 to 17).
inline constexpr char Letras105[] = "ABCDEFGHJKLMNPQRS";

// The plan look-up of one stage's file: item "TM" (sample size), "AC",
// "RE" or "EF" (the index of the row whose plan applies) for the letter
// index (1 to 17) and AQL column (1 to 26). A letter in the plan's field
// redirects to that letter's row once. Any other item gives 0.
double Tabla105(const TablaArchivo& tabla, const QString& item, int indiceLetra, int columnaAQL);

struct Plan105 {
    // No batch-size row covers the batch (or the table names no letter, or
    // no AQL step reaches the AQL): nothing below is set.
    bool sinPlan = false;
    qint32 lote = 0;
    QString nivel;
    int etapa = 0;
    int tipo = 0;              // 0 percent defective, 1 defects per hundred units
    QString unidad;            // "%Def", "DHU" or empty for another type
    QString formatoAQL;        // chosen from the AQL before snapping
    float aql = 0;             // snapped
    QString letra;             // of the batch-size row and level
    int indiceLetra = 0;
    int columnaAQL = 0;
    int indiceEfectivo = 0;    // after a redirection
    QString letraEfectiva;
    qint32 n = 0;              // the sample size, not above the batch size
    int ac = 0, re = 0;
    bool completo() const { return n == lote; }  // the whole batch inspected
};

// Bounds the settings (written back, with the snapped AQL) and looks the
// plan up: `letras` is the normal file (code letters and AQL row), `etapa`
// the file of the settings' stage (the same file for normal inspection).
// A stage outside 0 to 2 is taken, and stored, as normal. Table errors
// (a record outside its file) are raised.
Plan105 BuscaPlan105(PlanAtributos& ajustes, const TablaArchivo& letras, const TablaArchivo& etapa);

// The units and defectives of the selected rows: every value that is not
// Null is a unit; in a column of text results (kind D) a value beginning
// with "R" or "r" is one defective, in a count column (kind A) the value is
// the number of defectives or defects.
struct ConteoAtributos {
    qint64 unidades = 0;
    double defectos = 0;
    void agrega(const QVariant& valor, bool textos);
};

enum class Veredicto { Rechazado, Aceptado, Faltan };
struct Juicio {
    Veredicto veredicto = Veredicto::Faltan;
    int segundaLinea = 0;      // item of the line under an acceptance (31, 32), 0 none
    qint64 faltan = 0;         // units missing to the sample size
};
// Defectives above Re - 1 reject, also short of data; otherwise the batch
// is accepted when the units reach the sample size, with the note of a
// count above Ac under normal or reduced inspection.
Juicio Juzga105(const Plan105& plan, const ConteoAtributos& conteo);

struct PuntoOC {
    double calidad = 0;        // percent defective or defects per hundred units
    double pa = 0;             // probability of acceptance
};
// True when the plan has a curve: types 0 and 1, and for percent
// defective an AQL not above 10.
bool TieneCurva105(const Plan105& plan);
// The OC curve, 281 points from quality 0 to 8 x AQL (one per unit of the
// plot's 280), and the table at 0.5, 1, 2, 4 and 8 times the AQL.
std::vector<PuntoOC> CurvaOC105(const Plan105& plan);
std::array<PuntoOC, 5> TablaOC105(const Plan105& plan);

} // namespace vt
