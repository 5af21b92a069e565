#pragma once

// The USB gauge library, called by function name through cCallFunc: the
// vendor's library is loaded from the path the installation names, so
// nothing of it is linked into the suite.

#include "core/Errores.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace vt {

// Calls functions of a dynamic library by name. Arguments are pointer
// sized: an address does not fit 32 bits here. The module stays loaded
// until another one is asked for or the object goes.
class cCallFunc {
public:
    static constexpr int kMaxArgumentos = 16;
    // 0x80040000 to 0x80040002 as the 32-bit error numbers they are.
    static constexpr qint64 kModuloNoCargado = qint32(0x80040000u);
    static constexpr qint64 kFuncionNoEncontrada = qint32(0x80040001u);
    static constexpr qint64 kDemasiadosParametros = qint32(0x80040002u);

    cCallFunc() = default;
    ~cCallFunc();
    cCallFunc(const cCallFunc&) = delete;
    cCallFunc& operator=(const cCallFunc&) = delete;

    // The function's 32-bit result in `resultado`; an error of the three
    // above instead, with nothing called. "#n" ordinals do not exist in
    // this library format and are not found.
    std::optional<ErrorInfo> CallFunc(const QString& modulo, const QString& funcion,
                                      const QList<std::intptr_t>& argumentos, qint32& resultado);
    // errno after the latest call (cleared before it).
    int LastError() const { return lastError_; }

private:
    void* handle_ = nullptr;
    QString modulo_;
    QString funcion_;
    void* simbolo_ = nullptr;
    int lastError_ = 0;
};

// The library file of GageCommLib: the first line of "GageCommLib.omx" in
// the configuration folder; empty when there is none.
QString RutaGageCommLib();

// The name shown for a gauge library status.
QString NombreEstadoGage(qint32 estado);

// The message of a failed library call.
QString TextoEchoError(const QString& funcion, qint32 estado);
void EchoError(const QString& funcion, qint32 estado);

// One command sent to the USB gauge and its answer (each byte one
// character). A failed call is reported and its status text is the
// answer; a library that cannot be used gives its error in `error`.
QString EchoComando(cCallFunc& llamador, const QString& modulo, const QString& comando,
                    std::optional<ErrorInfo>* error = nullptr);

} // namespace vt
