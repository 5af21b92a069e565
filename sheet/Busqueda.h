#pragma once

// The general search across data sheets: one characteristic gathered with
// every other column of its rows from all the sheets in which it is
// configured, within a period and a filter, and the statistics of each
// result column. The window DialBuscG shows what this computes; the search
// report fills workbook templates from it. Nothing here opens a window.

#include "core/formats/Caracteristicas.h"
#include "platform/db/Conexion.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

namespace vt {

// The results matrix, held column by column in typed storage: numbers and
// dates as doubles (a date as its serial), texts as texts. Rows and
// columns in use count from 1; a cell no sheet filled stays empty. A
// numeric column keeps the odd text a sheet held in it apart, so that its
// numbers stay one double each.
class ValoresBusqueda {
public:
    enum class Clase { Texto, Numero, Fecha };

    void reinicia(qint64 filas);              // rows 1..filas, no columns
    qint64 filas() const { return filas_; }
    int columnas() const { return int(cols_.size()) - 1; }
    // Appends column C + 1 of the class; returns its index.
    int agregaColumna(Clase clase);
    Clase clase(int columna) const { return cols_[size_t(columna)].clase; }
    // Grows or shrinks the rows, keeping the values of the rows kept.
    void ponFilas(qint64 filas);

    void pon(qint64 fila, int columna, const QVariant& valor);
    // The same for a stored number and a stored text, without a value.
    void ponNumero(qint64 fila, int columna, double numero);
    void ponTexto(qint64 fila, int columna, const QString& texto);
    // A date given as its serial.
    void ponFecha(qint64 fila, int columna, double serial);
    // Null for an empty cell; a double (Numero), a QDateTime (Fecha) or a text.
    QVariant valor(qint64 fila, int columna) const;
    bool vacio(qint64 fila, int columna) const;
    // The number of a numeric cell; nullopt for an empty or text cell.
    std::optional<double> numero(qint64 fila, int columna) const;
    QString texto(qint64 fila, int columna) const;

    // Bytes held by the numeric and date columns' storage.
    std::size_t bytesNumericos() const;

private:
    struct Columna {
        Clase clase = Clase::Texto;
        std::vector<double> numeros;          // Numero, Fecha
        std::vector<quint8> estado;           // 0 empty, 1 number, 2 text
        std::unordered_map<qint64, QString> textosSueltos;
        std::vector<QString> textos;          // Texto; null text = empty
    };
    std::vector<Columna> cols_{Columna{}};   // element 0 unused
    qint64 filas_ = 0;
};

// The statistics of one result column.
struct EstadisticaColumna {
    qint32 NDatos = 0;
    double Min = 0, Max = 0, Media = 0, RangoP = 0;
    double SDRMC = 0, SDSSD = 0, SDRD2 = 0, SDRG = 0;
    double PP = 0, PPK = 0, CP = 0, CPK = 0, CPM = 0, CPMK = 0;
    double acn = 0, acni = 0, acns = 0;
};

// Statistics of a numeric column over rows 1..R: a cell counts when it
// holds a number, or a text that is a number. `TMues` below 1 is raised to
// 1 in place. One computation with IndicesCapacidad.
void StatCalc(const QString& UniLim, double LSE, double LIE, double nominal, qint16& TMues,
              const ValoresBusqueda& Valores, int Columna, EstadisticaColumna& out);
// Adds to NDatos the rows whose cell is neither null nor an empty text.
void StatCalcAlfa(const ValoresBusqueda& Valores, int Columna, qint32& NDatos);

// True when `texto` equals one of the entries 1 to the end of `lista`.
bool Selected(const QString& texto, const QStringList& lista);
// "[" + word + "]" replaced by `nuevo`, found in the upper-cased text,
// until none is left.
QString Reemplaza(const QString& texto, const QString& palabra, const QString& nuevo);
// The four bracket words of a filter; a word that names a column of
// `caracteristicas` (elements 1..) is left alone.
QString TraduceFiltro(const QString& filtro, const ArregloCaracteristicas& caracteristicas);
// What typing in the search box writes into the filter box.
QString FiltroBuscar(const QString& clave, const QString& buscar);

// The catalog rows the search needs, read once per search (a fixed number
// of statements, whatever the number of sheets).
struct FilaCXP {
    QString analisis, lados, etapa;
    double lse = 0, nominal = 0, lie = 0, lsc = 0, central = 0, lic = 0;
    qint16 subgrupo = 0, decimales = 0;
};
struct CatalogoBusqueda {
    // Characteristics of each format, in position order.
    std::map<QString, QStringList> caracteristicas;
    // CXP by machine, product and characteristic (upper case, trimmed).
    std::map<std::tuple<QString, QString, QString>, FilaCXP> cxp;
    struct FilaCAR {
        std::array<QString, 8> desc;
        QString unidad;
    };
    std::map<QString, FilaCAR> car;
    int sentencias = 0;

    void lee(db::Conexion& config);
    // The CXP row of (machine, product), ("***", product), (machine, "***")
    // or ("***", "***"), the first there is.
    const FilaCXP* busca(const QString& maquina, const QString& producto, const QString& caracteristica) const;
};

// One sheet of the first pass.
struct HojaBusqueda {
    QString hoja;        // the JET file's path, or the server table's name
    QString maquina, producto, formato;
    QString cadena;      // its connection string
    QString tabla;       // its data table, ready for SQL
    qint64 registros = 0;
};

// The search, and everything the window and the report read afterwards.
class BusquedaGeneral {
public:
    // Inputs.
    QString clave;            // the characteristic searched
    QString filtro;           // the filter box, as typed
    double desde = 0, hasta = 0;   // the period, date serials
    QStringList formatos, maquinas, productos;   // the scope
    // On a server kind, the data database's connection string; empty for
    // the installation's own, ConnStr(SQLFileDat(CatalogoBD)).
    QString cadenaServidor;

    // What the window shows while the search runs (Label4), and the yield
    // after every catalog row and every sheet; `detener` answers true when
    // the stop button was pressed since the last call.
    std::function<void(const QString&)> etiqueta;
    std::function<bool()> detener;

    // The log box, top line first.
    QStringList log;
    std::vector<HojaBusqueda> hojas;
    ValoresBusqueda Valores;
    ArregloCaracteristicas CaracteristicasBusqueda;   // elements 1..C
    std::vector<EstadisticaColumna> estadisticas;     // 0..C
    std::vector<qint16> subgrupoMostrado;             // 0..C, TamSubgrupo before StatCalc raises it
    int hojasFallidas = 0;
    bool detenida = false;
    // Statements issued on the catalog and on the sheets.
    int sentenciasCatalogo = 0;
    int sentenciasHojas = 0;

    // The search condition of one sheet for its columns: false with the
    // fault in `error` (and its position) when the filter does not hold.
    struct Condicion {
        bool valida = true;
        QString sql;
        QVariantList params;
        QString error;
        int posicion = 0;
        QString columna;   // the word at the fault's position
    };
    Condicion condicion(const QStringList& columnas, const std::vector<bool>& numericas, const QString& tipo) const;

    // The whole search over the catalog `config`: first pass, second
    // pass, statistics. False when it was refused before it began (a
    // filter that does not parse: `error` says where) or ended on an error
    // it cannot go past (`error` holds the message).
    bool busca(db::Conexion& config, QString* error);

    // The result column of one sheet column, made when it is new.
    int NewCol(const QString& maquina, const QString& producto, const QString& caracteristica);
    // The first result column whose ClaveCar equals `nombre` ignoring case; -99 when none.
    int UbicaCol(const QString& nombre) const;

    // The grid's texts: 10 header rows, an empty row, the R rows, an empty
    // row, 15 summary rows and an empty row; column 0 the labels.
    int filasTabla() const;
    int columnasTabla() const { return Valores.columnas() + 1; }
    QString textoTabla(int fila, int columna) const;
    static constexpr int FilasEncabezado = 10;
    static constexpr int FilasResumen = 15;
    // Cells separated by tabs, rows by CR, over rows and columns inclusive.
    QString textoPortapapeles(int fila1, int col1, int fila2, int col2) const;

private:
    CatalogoBusqueda catalogo_;
    // Connections the first pass opened, by connection string, kept for
    // the second pass so that each sheet is opened once per search.
    std::map<QString, db::Conexion> abiertas_;
    db::Conexion conexion(const QString& cadena);
    void primeraPasada(db::Conexion& config);
    bool segundaPasada(QString* error);
    void calcula();
    void agregaLog(const QString& linea, bool arriba);
};

// Newer of a JET file's time and its write-ahead log's: the file's own
// time lags its last write while the log holds it.
QDateTime UltimaEscrituraJet(const QString& path);

} // namespace vt
