#pragma once

#include <QByteArray>
#include <QString>

// A sampling-table file of the configuration folder, read whole once per
// drawing: fixed-length records (the text of a line and its CR LF), fields
// at fixed columns read by the leading-number rule ("." decimals in every
// locale). Every read checks that its record lies inside the file, so that
// a short or damaged file is reported, never judged as a plan of zeros.
namespace vt {

class TablaArchivo {
public:
    TablaArchivo() = default;
    // The bytes of a file called `nombre` (for messages), records of
    // `largo` bytes.
    TablaArchivo(const QString& nombre, QByteArray datos, int largo);

    // Reads `nombre` from `carpeta` (its case ignored). A missing or
    // unreadable file raises the runtime's file-not-found error naming it.
    static TablaArchivo Lee(const QString& carpeta, const QString& nombre, int largo);
    // How many files Lee has read in this process (the benchmark's count
    // of reads per drawing).
    static qint64 Lecturas();

    const QString& Nombre() const { return nombre_; }
    bool Vacia() const { return largo_ <= 0; }

    // The text of record `registro` (from 1) without its line end. A record
    // that does not lie whole in the file (its text, the line end aside)
    // raises "input past end of file" naming the file and the record.
    QByteArray Registro(int registro) const;
    // The `ancho` characters from column `columna` (from 1) of the record;
    // columns beyond the record's text read as blanks.
    QByteArray Campo(int registro, int columna, int ancho) const;
    // That field by the leading-number rule: blanks before the digits are
    // skipped, reading stops at the first character that cannot continue
    // the number, no digits give 0.
    double Numero(int registro, int columna, int ancho) const;
    // A field's text by the same rule.
    static double NumeroDe(const QByteArray& campo);

private:
    QString nombre_;
    QByteArray datos_;
    int largo_ = 0;
};

} // namespace vt
