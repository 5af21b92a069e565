#pragma once

#include "analysis/TablaArchivo.h"

#include <QString>

#include <array>

// The variables plans' tables: MIL-STD-414 and ANSI/ASQ Z1.9 code letters
// and master tables (n and M by stage), the estimates of the batch percent
// defective from a quality index, and the standard normal areas. Each
// reader works on its file as read once for the drawing; a record outside
// the file is raised (TablaArchivo), never read as blanks.
namespace vt {

constexpr int LargoVT414B3 = 86, LargoVT414 = 218, LargoVTZ19B3 = 68, LargoVTZ19B5 = 107, LargoVTacnt = 94;
inline const QString ArchivoVT414B3 = QStringLiteral("VT414B3.OMX");
inline const QString ArchivoVT414 = QStringLiteral("VT414.OMX");
inline const QString ArchivoVTZ19B3 = QStringLiteral("VTZ19B3.OMX");
inline const QString ArchivoVTZ19B5 = QStringLiteral("VTZ19B5.OMX");
inline const QString ArchivoVTacnt = QStringLiteral("VTacnt.OMX");

// The block readers: kind "TM" (sample size n) or "MP" (maximum percent
// defective M) for the code-letter index and AQL column; any other kind
// reads no record and gives 0.
double Tabla414Normal(const TablaArchivo& t, const QString& tipo, int letra, int columna);
double Tabla414Estricta(const TablaArchivo& t, const QString& tipo, int letra, int columna);
double Tabla414Reducida(const TablaArchivo& t, const QString& tipo, int letra, int columna);
double TablaZ19Normal(const TablaArchivo& t, const QString& tipo, int letra, int columna);
double TablaZ19Estricta(const TablaArchivo& t, const QString& tipo, int letra, int columna);
double TablaZ19Reducida(const TablaArchivo& t, const QString& tipo, int letra, int columna);

// MIL-STD-414's estimate in percent from VT414.OMX: the letter's
// polynomial in Q for 0 < Q <= Qmax (a negative value as 0), 50 for Q <= 0,
// 0.01 above Qmax.
double PorcDef414(const TablaArchivo& t, double q, int letra);
// Z1.9's estimate: the row of Q to the nearest hundredth (a half going
// down), limited to Q = 0.00 to 3.90 for any Q.
double PorcDefZ19(const TablaArchivo& t, double q, int letra);
// The normal table's areas as one drawing reads them: each record's
// columns 0 to 10 parsed on its first use (a record outside the file is
// raised then), so that the hundreds of lookups of an OC curve parse no
// field twice. It refers to `tabla`, which outlives it.
class TablaNormal {
public:
    explicit TablaNormal(const TablaArchivo& tabla) : tabla_(tabla) {}
    // Column n (0 to 10) of record `fila`.
    double Area(int fila, int n) const;

private:
    const TablaArchivo& tabla_;
    mutable std::array<std::array<double, 11>, 44> areas_{};
    mutable std::array<bool, 44> leidas_{};
};

// The z >= 0 whose area from the mean is `area` (limited to 0 to 0.499),
// interpolated between the table's hundredths; 0 when no row holds it.
double ZDeAreaMedia(const TablaNormal& normal, double area);
// The area between the mean and z (limited to -6 to 6), with the sign of
// z: interpolated below 4, the tail's tenth from 4 on.
double AreaMediaDeZ(const TablaNormal& normal, double z);
inline double ZDeAreaMedia(const TablaArchivo& normal, double area)
{
    return ZDeAreaMedia(TablaNormal(normal), area);
}
inline double AreaMediaDeZ(const TablaArchivo& normal, double z)
{
    return AreaMediaDeZ(TablaNormal(normal), z);
}

} // namespace vt
