#pragma once

// The customer's pallet-disposition listing: every row of the scope's
// sheets over the period, one line per row (the chosen characteristics'
// values, the machine, the product, the row's date and the start of its
// log), the lines of all sheets merged in the JET text order so that the
// listing comes out by SSCC (the first chosen characteristic leads) or by
// machine (the machine code leads), followed by their count.

#include "reports/ReporteCliente.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace vt {

// The two orders the main window asks for; any other text lists the
// values first and writes no column heading.
inline const QString kOrdenSSCC = QStringLiteral("SSCC");
inline const QString kOrdenMaquina = QStringLiteral("MAQUINA");

// The cells of one row that make its line: the chosen characteristics'
// texts in the format's column order (empty for a null cell), the machine
// and product codes, the row's FECHA as a date serial, and its log text
// (null for a null BITACORA).
struct FilaTarima {
    QStringList valores;
    QString maquina, producto;
    double fecha = 0;
    bool conFecha = false;
    const QString* bitacora = nullptr;
};

// FECHA as "dd/mm/yyyy hh:nn:ss" (the locale's separators), as
// vb::FormatDate writes it, kept by day and by second of the day: a
// listing writes one for every row.
class FechaTarima {
public:
    const QString& texto(double fecha);

private:
    QDate dia_;
    QString textoDia_;
    qsizetype largoDia_ = 0;
    std::vector<QString> horas_;
};

// The line of a row for `ordenado`: each value in 14 characters and a
// blank, the machine code in the machine-key width and a blank (first for
// "MAQUINA"), the product code in the product-key width and four blanks,
// FECHA as "dd/mm/yyyy hh:nn:ss" and a blank, and the first 50 characters
// of the log made one line, trimmed and spread so that no word crosses 50.
QString LineaTarima(const QString& ordenado, const FilaTarima& f, FechaTarima& fechas);
QString LineaTarima(const QString& ordenado, const FilaTarima& f);

// The listing's lines, kept in the JET text order (case ignored, as the
// sorted list compared them); lines equal in that order keep the order they
// were read in. The count has no limit.
class ListaTarimas {
public:
    void agrega(QString linea) { lineas_.push_back(std::move(linea)); }
    // Puts the lines in order; called once, after the last line.
    void ordena();
    const std::vector<QString>& lineas() const { return lineas_; }
    std::size_t cuenta() const { return lineas_.size(); }

private:
    std::vector<QString> lineas_;
};

// The heading lines of `ordenado` after the format's line and the filter's
// ("Ordenadas por ", the rule, the column stops, the heading, ...), and the
// closing lines before the count.
QStringList CabezaTarimas(const QString& ordenado);
QStringList PieTarimas(const QString& ordenado, std::size_t cuenta);

// Reads one format's sheets (its products in the scope by key, their
// machines in the scope by key) over slot 1 of the run on its date basis
// under its filter into `lista`, the characteristics of `caractSelec`
// (the "_" + column + "?" text of CamposSeleccion). A sheet refused by its
// structure check or without rows adds nothing. Raises the layer's error
// for a refused filter or a failing query.
void BitacoProcDeta(const ContextoCliente& c, const QString& ordenado, const FormatoCliente& f,
                    const QString& caractSelec, ListaTarimas& lista);

// The listing procedure: the file with its first lines, every format of the
// scope (an empty selection takes the current key) read into one list, then
// the title, the station, the last format read, the filter and the
// characteristics text, the heading, the lines in order and their count.
// `columnas` is the characteristics text ("1-3,23"), positions of each
// format's own columns. An error in a format shows ". BitacoProcDeta." and
// the next format is read; the file keeps what was written when the
// procedure itself fails.
ResultadoCliente BitacoProc(const ContextoCliente& c, const QString& ordenado, const QString& columnas);

} // namespace vt
