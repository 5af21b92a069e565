#pragma once

#include "core/Errores.h"

#include <QByteArray>

#include <array>

// The colour file ColoresV.OMX: fixed records of 222 bytes, one per chart
// window (record 18 belongs to the capture grid): the shading value and 21
// colours, each right-aligned in 10 characters, then CR LF.
namespace vt {

constexpr int LargoRegistroColor = 222;
constexpr int RegistroCaptura = 18;

QByteArray RegistroColorBytes(qint32 sombra, const std::array<qint32, 21>& colores);
void LeeRegistroColor(const QByteArray& bytes, qint32& sombra, std::array<qint32, 21>& colores);

// Loads ColoresGrafica and SombraColor of Parametros() from the record;
// record 0 clears the colours without reading.
ErrorInfo ColorLee(int registro);
// Writes the record from SombraColor and ColoresGrafica with the save scope
// (DialConf's Opcion); other records stay byte for byte.
bool ColorGuarda(int registro, int opcion);

// The capture grid's colours as a new installation has them (and as the
// capture-colour dialog's Reset brings them back): row backgrounds 1 to 5,
// value texts 1 to 5.
std::array<qint32, 5> FondosCapturaIniciales();
std::array<qint32, 5> TextosCapturaIniciales();

// The colour code of the capture (record 18), entries 1 to 15 (element 0
// unused): the record's colours, or the initial ones when it cannot be
// read. The chart colours and shading in force are left as they were.
std::array<qint32, 16> ColoresCodigo();

// The 21 distinct colours a chart window starts with. The axis labels
// (colour 15) stand on the white page itself, so theirs is a dark cyan that
// reads there (7:1) rather than the pale screen cyan.
std::array<qint32, 21> ColoresGraficaIniciales();
// Those of record `registro` of a new installation's ColoresV.OMX: the
// collective histogram's (5), box plots' (15) and capability summary's
// (12) write their statistics text, the pre-control chart's (14) its row
// captions (colour 10), on the page itself, not on a statistics box, and
// so start with a dark one.
std::array<qint32, 21> ColoresGraficaIniciales(int registro);

bool ColorEnTabla(qint32 color);
// The first index (0 to 20) of the colour in ColoresGrafica, -1 when none.
int IndiceColor(qint32 color);

// The chosen colour moved until it differs from every colour of the
// window: each component one step towards the middle while it is taken.
// Near the middle that walk can swing between two taken colours, so it is
// bounded and then gives way to a search of the neighbouring colours.
qint32 ColorUnico(qint32 color, const std::array<qint32, 21>& colores);

} // namespace vt
