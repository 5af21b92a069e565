#pragma once

#include "core/Errores.h"
#include "core/config/ParamImpresion.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// The chart parameters shared by the charts, analyses and reports for the
// whole run, and the configuration files they are kept in: GrafParm.OMX,
// SeleData.OMX, VTTurn.OMX, VTViewer.OMX (and, through Colores.h and
// ParamImpresion.h, ColoresV.OMX and VTImpre.OMX).
namespace vt {

struct PlanAtributos {      // "MueAt"
    qint32 Lote = 1000;
    QString Nivel = QStringLiteral("II");
    float AQL = 1.0F;
    qint16 Etapa = 0;
    qint16 TipoAtributo = 0;
    bool operator==(const PlanAtributos&) const = default;
};

struct PlanVariables {      // "MueVa", "MueZ1"
    qint32 Lote = 1000;
    QString Nivel = QStringLiteral("II");
    float AQL = 1.0F;
    qint16 Etapa = 0;
    bool operator==(const PlanVariables&) const = default;
};

struct PlanCeroAceptacion { // "Mue19"
    qint32 Lote = 1000;
    qint16 Indice = 1;
    QString Tipo = QStringLiteral("A");
    bool operator==(const PlanCeroAceptacion&) const = default;
};

// Run-rule tables are indexed group (1 to 4) x 13 + rule (1 to 12).
constexpr int TamanoReglas = 65;
using TablaReglas = std::array<qint16, TamanoReglas>;
// The stored indexes in file order: rule 1 to 12, each with groups 1 to 4.
QList<int> IndicesReglas();

// How the first (ModoDesde) and the last (ModoHasta) sample of a data
// selection are found; the values are those SeleData.OMX stores.
struct ModoSeleccion {
    enum : qint16 {
        Muestra = 0,         // by row number N
        Fecha = 1,           // by date and time
        PrimerValor = 2,     // the first (last) row where the column has a value
        Cursor = 3,          // the grid's current row
        SubgrupoCursor = 4,  // the ends of the cursor's subgroup
        Subgrupos = 5,       // a number of subgroups back (forward)
        Periodo = 6,         // calendar periods around the cursor's
        MismoValor = 7,      // the rows sharing a column's value with the cursor
    };
};

// The period unit of ModoSeleccion::Periodo (UnidadDesde, UnidadHasta).
struct UnidadPeriodo {
    enum : qint16 { Minuto = 0, Hora = 1, Dia = 2, Semana = 3, Mes = 4, Anio = 5 };
};

struct ParamGraficaT {
    // GrafParm.OMX; the initial values are those of a new installation.
    QString Limi = QStringLiteral("E");
    QString ClTM;
    QString DspGr = QStringLiteral("D");
    qint16 ColX = 1;
    qint16 Inte = 10;
    double Sigm = 3;
    QString TPar = QStringLiteral("R");
    qint32 SubG = 5;
    qint32 PxGr = 25;
    qint16 Tics = 1;
    QString TEsc = QStringLiteral("R");
    QString PEsc = QStringLiteral("DD/MM HH:mm");
    QString Grid = QStringLiteral("N");
    qint16 NIdi = 1;
    QString Alrm = QStringLiteral("S");
    QString Bita = QStringLiteral("S");
    QString Rang = QStringLiteral("N");
    QString HisH = QStringLiteral("N");
    QString CCpk = QStringLiteral("CP");
    QString Norm = QStringLiteral("N");
    TablaReglas ReglasActivas{};
    TablaReglas ReglasN{};
    TablaReglas ReglasM{};
    qint16 AlarmaReinicia = 0;
    qint16 AlarmaUltimoPunto = 0;
    qint16 AlarmaVistoBueno = 0;
    qint16 AlarmaBitacora = 0;
    qint16 AjuL = 0;
    qint16 IDef = -1;
    qint16 ICos = 0;
    QString ColC;
    qint16 NGruDesde = 1;   // "NGru": characters a to b of the strata value
    qint16 NGruHasta = 16;
    QString CStrat;
    PlanAtributos MueAt;
    PlanVariables MueVa;
    PlanVariables MueZ1;
    PlanCeroAceptacion Mue19;
    double Lambda = 0.8;
    // Not saved: the label column of scale "C" and the group chart's
    // subgroups of n consecutive columns of one row.
    qint16 ColumnaEscala = 1;
    bool SubgrupoHorizontal = false;
    qint16 CBig = 0;
    qint16 TimerActivo = 0;
    float TimerIntervalo = 10000.0F;
    // The chart kind (1 to 30) the main window's dispatch is opening, set
    // right before each dispatch; every chart window keeps it in its Tag.
    // Never saved.
    qint16 IndiceGrafica = 0;
    // Period slots 4 and 5, which the customer reports fill beside the
    // selection's three; never saved.
    double FechaDesde4 = 0;
    double FechaDesde5 = 0;
    double FechaHasta4 = 0;
    double FechaHasta5 = 0;

    // SeleData.OMX: the data selection. Dates are date serials.
    QString FiltroSel;
    QString ColumnasSel;
    qint16 ModoDesde = 0;   // ModoSeleccion
    qint32 MuestraDesde = 1;
    double FechaDesde = 0;
    double FechaDesde2 = 0;
    double FechaDesde3 = 0;
    qint32 SubgruposDesde = 0;
    qint16 CantidadDesde = 0;
    qint16 UnidadDesde = 0;
    qint16 ModoHasta = 0;   // ModoSeleccion
    qint32 MuestraHasta = 1;
    double FechaHasta = 0;
    double FechaHasta2 = 0;
    double FechaHasta3 = 0;
    qint32 SubgruposHasta = 0;
    qint16 CantidadHasta = 0;
    qint16 UnidadHasta = 0;
    QString ColumnaDesde;
    QString ColumnaHasta;

    // Set at start-up, never saved.
    QString EscalaHisto = QStringLiteral("S");
    double EscalaInf = -9999;
    double EscalaSup = 9999;
    qint16 DatosMinimo = 2;
    // The Cpk window of the compliance report: rows outside it are left out.
    double CpkMinimo = -9999;
    double CpkMaximo = 9999;
    qint16 MarcaFuera = 0;
    qint16 OrdenRegre = 1;
    qint16 RetrasoX = 0;  // the regression's lag of X in rows
    std::array<qint16, 4> OpcionesAnalisis1{1, 1, 0, 0};
    std::array<qint16, 3> OpcionesAnalisis2{0, 1, 1};

    bool operator==(const ParamGraficaT&) const = default;
};

// Period slot n (1 to 5): its start and its end.
double& FechaIniSlot(ParamGraficaT& p, int n);
double& FechaFinSlot(ParamGraficaT& p, int n);

// The parameter records and tables that live for the whole run.
struct EstadoParametros {
    ParamGraficaT ParamGrafica;
    ParamImpresionT ParamImpresion;
    Impresora Printer;

    // Shift table (VTTurn.OMX), 0-based lists of NumTurnos entries.
    qint16 NumTurnos = 0;
    QStringList NombresTurno;
    QList<qint16> FinTurno;
    QStringList EtiquetasTurno;

    // Viewer lists (VTViewer.OMX): extension (with its dot) and folder.
    QStringList ViewerExtension;
    QStringList ViewerCarpeta;

    // Colours of the current chart window (ColoresV.OMX).
    std::array<qint32, 21> ColoresGrafica{};
    qint32 SombraColor = 0;     // the record's shading value, -100 to 100
    qint32 RegistroColor = 0;
    qint32 ColorClic = 0;
    std::array<qint32, 5> ColoresFondoCaptura{};
    std::array<qint32, 5> ColoresTextoCaptura{};

    void reset() { *this = EstadoParametros(); }
};

EstadoParametros& Parametros();

// SeparaRango: "a-b" into a and b within 1 to 16, in order ("7" alone is 1-7).
void SeparaRango(const QString& texto, qint16& a, qint16& b);

// GrafParm.OMX in any of its three layouts into `p`; absent keys keep their values.
LecturaConf LeeGrafParm(const QString& path, ParamGraficaT& p);
// The current layout of GrafParm.OMX, as lines.
QStringList LineasGrafParm(const ParamGraficaT& p);

LecturaConf LeeSeleData(const QString& path, ParamGraficaT& p);
QStringList LineasSeleData(const ParamGraficaT& p);

// VTTurn.OMX into the shift table of Parametros().
LecturaConf LeeTurnos(const QString& path);
// The label of a shift end time: "hh:mm" of its four-digit form.
QString EtiquetaTurno(qint16 hhmm);
// Sets the shift table of Parametros() from names and end times.
void AsignaTurnos(const QStringList& nombres, const QList<qint16>& fines);
QStringList LineasTurnos(const QStringList& nombres, const QList<qint16>& fines);

// VTViewer.OMX (read from RutaConf directly) into the viewer lists; an
// error shows "Module1. LeeViewer()" and keeps the pairs read so far.
void LeeViewer();
// The folder the viewer lists give for the name's extension (else RutaApp)
// followed by the name; a name without "." is returned unchanged.
QString RutaDocumento(const QString& nombre);

// The start-up reading of every file above, in the system's order. A file
// that cannot be read shows the critical message with its path and ends the
// program (FinPrograma); false is returned only when that returns (tests). Damaged fields are reported (exclamation) with
// the file's path and the reading goes on.
bool GPConfLee();

// Writes into `carpeta` (a configuration folder) each of these files that
// is missing, with the starting values of a new installation: GrafParm.OMX,
// SeleData.OMX, VTImpre.OMX, VTTurn.OMX, VTViewer.OMX and ColoresV.OMX.
bool EscribeArchivosIniciales(const QString& carpeta);

// Writers with the save scope the user chose in DialConf (Opcion 0 to 3).
bool GPConfGuarda(int opcion);
bool GuardaSele(int opcion);

} // namespace vt
