#pragma once

// The writer of the text reports (certificates, the customer reports): lines
// in Windows-1252, each ended by CR LF. The file is written whole beside its
// name and renamed over it when it is closed (files::WholeFileWriter), so a
// run that fails or is stopped half way leaves neither a partial report nor
// a damaged earlier one; what a killed run left there is removed when the
// next opens in the folder.

#include "platform/files/WholeFileWriter.h"

#include <QByteArray>
#include <QString>

namespace vt {

class SalidaTexto {
public:
    SalidaTexto() = default;
    SalidaTexto(const SalidaTexto&) = delete;
    SalidaTexto& operator=(const SalidaTexto&) = delete;
    ~SalidaTexto();

    // Starts the file at `ruta`; false when it cannot be created.
    bool abre(const QString& ruta);
    bool abierta() const { return f_.isOpen(); }
    const QString& ruta() const { return ruta_; }
    void escribe(const QString& linea);
    // Puts what was written in place; false when it could not be written.
    bool cierra();
    // Drops what was written.
    void descarta();

private:
    void vacia();
    QString ruta_;
    files::WholeFileWriter f_;
    QByteArray bloque_;
};

} // namespace vt
