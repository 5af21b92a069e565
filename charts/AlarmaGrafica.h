#pragma once

// The alarm message of one point of a control chart, composed from the
// chart's cached rows and the point's alarm words: the plain-text message
// with the point's rows and statistics, the coloured alarm text with the
// rules it broke, the log window's title, the row the log entry goes to
// and the reaction group whose notice opens afterwards. The windows differ
// in small ways (sections of their texts, statistics, panels, groups);
// each is a variant of one composition.

#include "charts/CartaVariables.h"
#include "charts/Reglas.h"
#include "core/formats/Caracteristicas.h"
#include "core/config/ParamGrafica.h"

#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <vector>

namespace vt {

enum class VentanaAlarma { GrVar, Group, EWMA, Gr3D, ArcoIris, MinMax, GrAtr };

// The alarm bits of each reaction group (besides the bits of the first
// panel's tolerance check, which belong to the limits).
namespace bitsreaccion {
constexpr qint32 Limites = BanderasAlarma::SobreLimite | BanderasAlarma::BajoLimite;  // rule 1
constexpr qint32 Patrones = 0x2ff8;  // rules 3, 4, 5, 7, 8 to 12
constexpr qint32 Adhesion = BanderasAlarma::ZonaExterior | BanderasAlarma::Estratificacion;  // rules 2 and 6
} // namespace bitsreaccion

struct EntradaAlarma {
    VentanaAlarma ventana = VentanaAlarma::GrVar;
    const FilasCarta* filas = nullptr;
    // The positions of the rows with a value, in order (PosicionesConValor),
    // kept by the window with its rows so that a point's rows are found at
    // once; null: found by walking the rows.
    const std::vector<qsizetype>* conValor = nullptr;
    qint32 punto = 0;       // 1-based
    int n = 1;              // subgroup size; 1 individuals
    QString columna;
    QString descripcion;    // in the current language
    bool nominal = false;   // stage mode "C"
    bool xr = true;         // GrVar's second panel: X-R (Tag "1") or X-S
    // The point's alarm words of panels 1 to 3; ArcoIris: its code in [0].
    std::array<qint32, 3> palabras{};
    double cpMinimo = 0;
    double lsl = 0, usl = 0;  // specification limits in force
    TablaReglas reglasN{}, reglasM{};
    // MinMax and GrAtr: the period key of every row.
    std::vector<QString> periodos;
    // GrAtr: kind "A" (counts with a sample size) or "D" (one item a row),
    // its TipGra ("ATC", "ATN", "ATP", "ATU"), the charted values as the
    // sheet holds them, the sample-size column and each row's sample size,
    // and the nominal sample size.
    QString clase = QStringLiteral("A");
    QString tipGra;
    std::vector<QVariant> crudos;
    QString columnaTamano;
    std::vector<QVariant> tamanos;
    double tamanoNominal = 0;
    // Language text item/section in the current language.
    std::function<QString(int item, int seccion)> texto;
};

struct MensajeAlarma {
    QString Mensaje;
    QString Alarma;
    QString Titulo;
    qint32 nReg = 0;
    int grupo = 0;     // reaction group 1, 2, 3; 0 none
    int error = 0;     // 3021: the point's rows are not all there
};

// The whole composition for the window of `e.ventana`.
MensajeAlarma ComponeAlarma(const EntradaAlarma& e);

// The reaction group of alarm words (panels 1 to `paneles`): 1 for the
// control limits (rule 1 of any panel, the tolerance bits of panel 1)
// before 2 for patterns before 3 for rules 2 and 6; 0 for none (the
// capability bit belongs to none). `sinAdhesion`: groups 1 and 2 only.
int GrupoReaccion(const std::array<qint32, 3>& palabras, int paneles, bool sinAdhesion = false);
// The pre-control chart's group of its code: 3 and 4 limits, 1 patterns, 2 rules 2 and 6.
int GrupoReaccionCodigo(qint32 codigo);

// The trimmed notice of the group (CXPAVI01 to 03); empty for group 0.
QString AvisoDeGrupo(const RegCaracteristica& c, int grupo);

// One row of a message: N right-aligned in 7, date and time, shift,
// operator and value, CR LF, then the row's log note for the column.
QString RenglonAlarma(const FilasCarta& f, qsizetype fila, const QString& columna, const QString& valor);

} // namespace vt
