#pragma once

#include <QImage>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <array>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// Data series, range lines, histogram bars and the run-rule pictograms,
// drawn on the current target in logical units.
//
// The point arrays belong to the drawing: one stage's values, cells and
// alarm words (PuntosEtapa) live for that stage, while the alarm words and
// labels of all the points of a chart (DatosGrafica) are kept by the chart
// window that drew them, so that a click or an alarm message in one window
// never reads what another window drew last.
namespace vt {

[[noreturn]] void RaiseSubscript();

// A table indexed (point 0 to n, column 0 to k) like the original's arrays;
// an index outside raises "Subscript out of range" (9).
// A number no table's state had before: the states of all tables are told
// apart by it, whatever their address.
quint64 NuevaGeneracion();

template <typename T>
class Tabla {
public:
    Tabla() = default;
    Tabla(int n, int k) { Dimensiona(n, k); }
    Tabla(const Tabla&) = default;
    Tabla& operator=(const Tabla&) = default;
    // What is left behind holds nothing and is a state of its own.
    Tabla(Tabla&& o) noexcept
        : n_(o.n_), k_(o.k_), items_(std::move(o.items_)), tocada_(o.tocada_), generacion_(o.generacion_)
    {
        o.vacia();
    }
    Tabla& operator=(Tabla&& o) noexcept
    {
        if (this != &o) {
            n_ = o.n_, k_ = o.k_, items_ = std::move(o.items_);
            tocada_ = o.tocada_, generacion_ = o.generacion_;
            o.vacia();
        }
        return *this;
    }
    void Dimensiona(int n, int k)
    {
        n_ = n < 0 ? -1 : n;
        k_ = k < 0 ? -1 : k;
        items_.assign(static_cast<size_t>((n_ + 1) * (k_ + 1)), T{});
        tocada_ = true;
    }
    int puntos() const { return n_; }
    int columnas() const { return k_; }
    T& operator()(int i, int c)
    {
        tocada_ = true;
        return items_[offset(i, c)];
    }
    const T& operator()(int i, int c) const { return items_[offset(i, c)]; }
    void Borra() { Dimensiona(-1, -1); }
    // The same bounds, but the items a table of the same size held stay:
    // for a pass that writes every item it uses, over a million points,
    // instead of clearing them first.
    void DimensionaSinBorrar(int n, int k)
    {
        n_ = n < 0 ? -1 : n;
        k_ = k < 0 ? -1 : k;
        items_.resize(static_cast<size_t>((n_ + 1) * (k_ + 1)));
        tocada_ = true;
    }
    // Row i's items, columns 0 to k, one after another (the next row
    // follows): the range is checked once for a whole pass.
    T* fila(int i)
    {
        tocada_ = true;
        return items_.data() + offset(i, 0);
    }
    const T* fila(int i) const { return items_.data() + offset(i, 0); }
    // The items' state: the same number while nothing could have written
    // them (no writable access since it was last asked), so that what a
    // drawing worked out from them can be kept until they change. A copy
    // holds the same items and keeps the number.
    quint64 Generacion() const
    {
        if (tocada_) {
            tocada_ = false;
            generacion_ = NuevaGeneracion();
        }
        return generacion_;
    }

private:
    size_t offset(int i, int c) const;
    void vacia()
    {
        n_ = k_ = -1;
        items_.clear();
        tocada_ = true;
    }
    int n_ = -1;
    int k_ = -1;
    std::vector<T> items_;
    mutable bool tocada_ = true;
    mutable quint64 generacion_ = 0;
};

template <typename T>
size_t Tabla<T>::offset(int i, int c) const
{
    if (i < 0 || i > n_ || c < 0 || c > k_)
        RaiseSubscript();
    return static_cast<size_t>(i * (k_ + 1) + c);
}

// The cell number of point i in every column: the point's own number, so
// it is worked out rather than held (a million points would otherwise keep
// a copy per column). Indexed as a Tabla, with the same range check.
class TablaPosiciones {
public:
    void Dimensiona(int n, int k)
    {
        n_ = n < 0 ? -1 : n;
        k_ = k < 0 ? -1 : k;
    }
    int puntos() const { return n_; }
    int columnas() const { return k_; }
    double operator()(int i, int c) const
    {
        if (i < 0 || i > n_ || c < 0 || c > k_)
            RaiseSubscript();
        return i;
    }

private:
    int n_ = -1;
    int k_ = -1;
};

// What the drawing worked out from one stage's points and keeps with them
// (its long lines as drawn on a screen, its ranges by device column). A
// copy of the points starts without it.
struct TrazosPuntos;
class CacheTrazos {
public:
    CacheTrazos() = default;
    CacheTrazos(const CacheTrazos&) {}
    CacheTrazos(CacheTrazos&&) noexcept {}
    CacheTrazos& operator=(const CacheTrazos&)
    {
        p_.reset();
        return *this;
    }
    CacheTrazos& operator=(CacheTrazos&&) noexcept
    {
        p_.reset();
        return *this;
    }
    // Made on first use.
    TrazosPuntos& operator*() const;

private:
    mutable std::shared_ptr<TrazosPuntos> p_;
};

// One stage's arrays: values, cell numbers and alarm words of points 1 to
// n in columns 1 to k (row and column 0 unused).
struct PuntosEtapa {
    Tabla<double> ValoresPunto;
    TablaPosiciones PosicionesPunto;
    Tabla<qint32> AlarmasEtapa;
    // Dropped by itself when the values or alarm words change: see
    // Tabla::Generacion.
    CacheTrazos trazos;

    // Dimensions all three for n points and k columns, zeroed.
    void Dimensiona(int n, int k);
    // Every column's cell number of point i is i (kept for the callers
    // that number the cells after dimensioning; nothing left to do).
    void NumeraPosiciones() {}
};

// The alarm words (point 0 to N, panel 0 to P) and x labels of one chart
// window, kept after its drawing for its point tools and alarm messages.
struct DatosGrafica {
    Tabla<qint32> AlarmasGrafica;
    QStringList EtiquetasX;

    // Copies column `columna` of the stage's alarm words to panel `panel`:
    // the stage's j-th of `n` points goes to point puntosHastaAhora - n + j.
    // Only while option Alrm is "S".
    void CopiaAlarmasEtapa(const PuntosEtapa& etapa, int columna, int panel,
                           int puntosHastaAhora, int n);
};

// The alarm bits that have a pictogram, lowest first.
constexpr qint32 BitsPictograma[] = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192};
constexpr qint32 BitEspSuperior = 0x8000;
constexpr qint32 BitEspInferior = 0x10000;

// The marker radius in device pixels for the pixels available per point.
double RadioMarcador(double pixelesPorPunto);

// Styles: 0 line, -1 steps, 2 and 3 translucent bars to the top / bottom
// (screen only), 4 and 5 shaded boxes to the top / bottom. With `marcas`
// each point gets a circle, or the pictogram of its lowest alarm bit.
void DibujaSerie(const PuntosEtapa& p, int columna, int izq, int arr, int der, int aba, qint32 n,
                 int extra, double maximo, double minimo, int indiceColor, int marcas, int estilo,
                 int primero);
// What a line of more points than its plot has device columns drew on a
// screen, column by column: kept by the chart that draws it, a repaint of
// the same line at the same size and colours draws the same primitives
// again without visiting its points. Its owner clears it whenever the
// points are computed again.
struct TrazoSerie {
    struct Clave {
        const void* datos = nullptr;
        qint32 n = 0;
        int columna = 0, izq = 0, arr = 0, der = 0, aba = 0, extra = 0, primero = 0;
        double maximo = 0, minimo = 0;
        qint32 color = 0, marca = 0, relleno = 0;
        bool marcas = false, alarmas = false;
        int anchoPx = 0, altoPx = 0, anchoLinea = 0, estiloLinea = 0;
        double izqEscala = 0, arrEscala = 0, anchoEscala = 0, altoEscala = 0;
        // The states of the points' values and alarm words it was drawn from.
        quint64 valores = 0, alarmasPuntos = 0;
        bool operator==(const Clave&) const = default;
    };
    struct Orden {
        enum Tipo : quint8 { Linea, Relleno, Caja, Circulo, Pictograma } tipo;
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        qint32 bit = 0;
    };
    bool valido = false;
    Clave clave;
    std::vector<Orden> ordenes;
    // What a repaint of a long line on a screen puts on the picture: every
    // pixel its line and markers set (all opaque, drawn without smoothing),
    // so that laying it over any background leaves the pixels drawing them
    // in order leaves. Kept for the key and the target's state it was drawn
    // from, with the state the drawing left.
    struct Estado {
        double actualX = 0, actualY = 0;
        qint32 tinta = 0, relleno = 0;
        int estiloRelleno = 0, estiloLinea = 0, anchoLinea = 0;
        bool pixeles = false;
        bool operator==(const Estado&) const = default;
    };
    struct Lamina {
        bool valida = false;
        Clave clave;
        bool envolvente = false;
        Estado antes, despues;
        QImage imagen;
        int x = 0, y = 0;
    } lamina;
    // The pictograms' layer as it was put on the picture (none when they
    // were drawn one by one or there were none), at device pixel (x, y).
    struct Capa {
        bool valida = false;
        QImage imagen;
        int x = 0, y = 0;
    } capa;
};
// The lines of one chart, by stage and column.
struct TrazosSerie {
    std::map<std::pair<int, int>, TrazoSerie> lineas;
    TrazoSerie* de(int etapa, int columna) { return &lineas[{etapa, columna}]; }
    void clear() { lineas.clear(); }
};
// What the drawing keeps with one stage's points (CacheTrazos).
struct RangosPorColumna;
struct TrazosPuntos {
    // DibujaSerie's long lines, by column and first point.
    std::map<std::pair<int, int>, TrazoSerie> lineas;
    // DibujaRangosDensos's ranges by device column and what they came from.
    struct Rangos {
        std::array<qint64, 5> clave{};
        quint64 valores = 0;
        std::shared_ptr<const RangosPorColumna> r;
    } rangos;
    // The runs of equal values of a column (the attribute charts' limit
    // steps), counted up to `tope` runs when `mas` says there are more.
    struct Escalones {
        quint64 valores = 0;
        qint32 grupos = -1;
        double tope = 0;
        bool mas = false;
        std::vector<qint32> fin;
        std::vector<double> valor;
    };
    std::map<int, Escalones> escalones;
    // The attribute charts' notes: how many groups up to the last with a
    // note, for the notes of `datos` (`n` of them) computed with the
    // values of state `valores` (the same computation writes both).
    struct UltimaNota {
        quint64 valores = 0;
        const void* datos = nullptr;
        size_t n = 0, hasta = 0;
    } ultimaNota;
};
// DibujaSerie through `trazo` (null: as DibujaSerie).
void DibujaSerie(TrazoSerie* trazo, const PuntosEtapa& p, int columna, int izq, int arr, int der, int aba,
                 qint32 n, int extra, double maximo, double minimo, int indiceColor, int marcas, int estilo,
                 int primero);
// Marker circles of radius `radio` device pixels centred on whole device
// pixels of one column x, at rows `filas`, on the current target at pixel
// scale with its fill colour `color`: the same pixels as one Circle each
// (recorded as such while the target keeps a record).
void CirculosEnColumna(int x, const std::vector<int>& filas, double radio, qint32 color);
// Where a series puts point i of a column (the cell centre and the height).
QPointF PosicionPunto(const PuntosEtapa& p, int i, int columna, int izq, int arr, int der, int aba,
                      qint32 n, int extra, double maximo, double minimo);
// A vertical line per point between two columns; end marks: 1 a tick,
// 2 an X, other none.
void DibujaRangos(const PuntosEtapa& p, int columna1, int columna2, int izq, int arr, int der,
                  int aba, qint32 n, int extra, double maximo, double minimo, int indiceColor,
                  int marcaFinal, int primero);
// Histogram bars of the first `clases` frequencies, colour 11, outlined.
void DibujaBarras(const QList<double>& frecuencias, int izq, int arr, int der, int aba, int clases);
// A side histogram of 2m + 1 classes (class 0 at the bottom) growing right
// from x = izq over the span between y1 and y2, a little widened.
void DibujaBarrasLaterales(const QList<double>& frecuencias, int izq, int y1, int der, int y2, int m);
// One rule pictogram at (x, y) of the target's scale.
void DibujaPictograma(double x, double y, qint32 bit, double tamano);
// The direction string of a pictogram and its fill points relative to the
// centre; an empty string for a bit without one.
QString RumboPictograma(qint32 bit);
QList<QPointF> PuntosRelleno(qint32 bit);
// A closed outline from a direction string of 5-character commands
// (heading, count, separator), one count 640 x scale units across and
// 480 x scale down; returns the outline's corners from the pen-down point.
QList<QPointF> TrazaRumbos(double x, double y, const QString& rumbos, double escala);
// Text with one Greek letter (given as its letter of the "Symbol" font,
// "s" for sigma) between two texts.
void ImprimeSimboloIzq(int x, int y, const QString& antes, const QString& letra, const QString& despues);
void ImprimeSimboloDer(int x, int y, const QString& antes, const QString& letra, const QString& despues);
void ImprimeSimboloCentro(int x, int y, const QString& antes, const QString& letra, const QString& despues);
// The Unicode Greek letter of a "Symbol" font letter.
QString LetraGriega(const QString& letra);

} // namespace vt
