#pragma once

// The characteristic records of a capture format: one record per grid
// column, filled from the catalog (CXF, CAR, CXP, INS) for the current
// machine and product. Every later step of capture, charting and reporting
// reads these records instead of the catalog.

#include "core/formats/Especificaciones.h"
#include "platform/db/Recordset.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace vt {

struct RegCaracteristica {
    QString ColumnasSelect;                 // element 0 only
    QString ClaveCar;
    std::array<QString, 8> Descripciones;   // 1 to 7 by language
    qint16 Indice = 0;
    qint16 Posicion = 0;
    qint16 TipoAncho = 0;
    qint16 AnchoColumna = 0;
    bool Requerida = false;
    QString Unidad;
    QString Alcance;                        // "MP", "*P", "M*", "**" or empty
    qint16 Decimales = 0;
    QString FormatoValor = QString(7, QLatin1Char(' '));
    QString FormatoMedia;
    QString TipoAnalisis = QStringLiteral(" ");
    QString ClaveBusqueda;
    QString LadosLimite = QStringLiteral(" ");
    double EspSup = 0, EspNom = 0, EspInf = 0;
    double EspSupB = 0, EspNomB = 0, EspInfB = 0;
    double EspSupC = 0, EspNomC = 0, EspInfC = 0;
    double LimSupCtl = 0, LinCentral = 0, LimInfCtl = 0;
    double LimSupRango = 0, LimInfRango = 0;
    double CapturaMax = 0, CapturaMin = 0;
    QString Etapa = QStringLiteral(" ");
    double CpMinimo = 0;
    qint16 TamSubgrupo = 0;
    QString ModoCaptura = QStringLiteral(" ");
    double Costo = 0;
    qint16 IntervaloMuestra = 0;
    QString ListaValores;
    qint16 Puerto = 0;
    QString Equipo;
    // Communication settings of the instrument (InitComParameters).
    QString TipoCom;
    QString ParametrosCom;
    qint16 Handshake = 0;
    bool DTRActivo = false;
    bool RTSActivo = false;
    qint16 TamBuffer = 0;
    qint16 UmbralRecepcion = 0;
    QString HostRemoto;
    qint32 PuertoRemoto = 0;
    QString ComandoInicio;
    QString ComandoDato;
    qint16 InicioTrama = 0;
    qint16 FinTrama = 0;
    QString TablaTramas;
    QString CanalEquipo = QString(3, QLatin1Char(' '));
    bool RuteoPorCanal = false;
    QString TeclaTras;
    QString TeclaReplica;
    QString Formula;
    QString FormulaCompilada;
    qint16 Criticidad = 0;
    QString DocAviso1, DocAviso2, DocAviso3;
    QString InfoOperador;
    float CoordX = 0, CoordY = 0;
    bool operator==(const RegCaracteristica&) const = default;
};

// Element 0 carries the sheet's column list; elements 1.. the columns.
using ArregloCaracteristicas = QList<RegCaracteristica>;

// The six columns every data sheet starts with.
inline const QString ColumnasReservadas = QStringLiteral("N,Fecha,Turno,Operador,Bitacora,Flags");

// The FRM row of the format: element 0 the key, 1 to 7 the descriptions
// ("*Not Found*" when there is no row). A found row sets TipoFormato.
// Its values are numbers the statistics take: analysis kind "V" (a
// variable) or "A" (an attribute count).
bool EsNumerica(const RegCaracteristica& r);

void LeeFormato(const QString& formato, std::array<QString, 8>& descripciones);

// Rebuilds the array from the format's columns (CXF) and characteristics
// (CAR), in position order. When it is Caracteristicas, NumCaracteristicas
// becomes its count. Errors show "Module1. LeeColumnasFormato.".
void LeeColumnasFormato(const QString& formato, ArregloCaracteristicas& caracteristicas);

// Finds the set-up row (CXP) of the record for the product and machine,
// trying (product, machine), (product, "***"), ("***", machine) and
// ("***", "***"), and fills the record from it, or with the defaults.
void CargaCaracteristica(RegCaracteristica& reg, const HistEspecificacionesT& hist, const QString& producto,
                         const QString& maquina);

// Fills the record from the current row of an open CXP recordset.
void FormatoInicializa(RegCaracteristica& reg, const HistEspecificacionesT& hist, const db::Recordset& rs);

// Set-up rows by characteristic, product and machine: each the row of a
// read recordset (the recordsets are kept with them).
struct FilasPuesta {
    struct Fila {
        db::Recordset rs;
        qint64 pos = 0;
    };
    MapaClavesBD<Fila> filas;
    QList<db::Recordset> lotes;
};

// The same for elements 1 to the end of the array with a few queries in
// all (the set-up rows and instruments of every column at once). Returns
// the keys of the characteristics without a set-up row.
// `leidas`, when given, holds the set-up rows read ahead for the product
// and machine (LeeFilasPuesta): they are not queried then.
QStringList CargaCaracteristicas(ArregloCaracteristicas& caracteristicas, const HistEspecificacionesT& hist,
                                 const QString& producto, const QString& maquina,
                                 const FilasPuesta* leidas = nullptr);

// The set-up rows CargaCaracteristicas reads for `producto` on each of
// `maquinas` at once (with their "***" forms), for a run over the
// product's sheets; none when they could not be read (each sheet then
// reads its own and says why).
std::optional<FilasPuesta> LeeFilasPuesta(const ArregloCaracteristicas& caracteristicas, const QStringList& maquinas,
                                          const QString& producto);

// The fields of a characteristic without a set-up row.
void CaracteristicaPorDefecto(RegCaracteristica& reg);

// Number formats of captured values and of means for `decimales`.
QString FormatoValorDe(int decimales);
QString FormatoMediaDe(int decimales);

// Whether the characteristic's limit sides ("B" both, "S" upper only,
// "I" lower only; blanks and case ignored) include the upper or the lower
// limit.
bool LadoSuperior(const QString& lados);
bool LadoInferior(const QString& lados);

// Key names sent by the capture grid.
QString TeclaTrasDe(const QString& opcion);
QString TeclaReplicaDe(const QString& opcion);

// Range-chart limits from the record's control limits and subgroup size.
void CalculaLimitesRango(RegCaracteristica& reg);

} // namespace vt
