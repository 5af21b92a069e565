#include "sheet/GageComm.h"

#include "core/config/RutaConf.h"
#include "platform/files/Cp1252.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Strings.h"

#include <QFile>

#include <cerrno>
#include <dlfcn.h>

namespace vt {

cCallFunc::~cCallFunc()
{
    if (handle_)
        dlclose(handle_);
}

std::optional<ErrorInfo> cCallFunc::CallFunc(const QString& modulo, const QString& funcion,
                                             const QList<std::intptr_t>& argumentos, qint32& resultado)
{
    const QString fuente = QStringLiteral("cCallFunc");
    bool cambio = false;
    if (!handle_ || modulo.compare(modulo_, Qt::CaseInsensitive) != 0) {
        void* nuevo = modulo.isEmpty() ? nullptr : dlopen(modulo.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
        if (!nuevo)
            return ErrorInfo{kModuloNoCargado, fuente, QStringLiteral("Module not loaded")};
        if (handle_)
            dlclose(handle_);
        handle_ = nuevo;
        modulo_ = modulo;
        cambio = true;
    }
    if (cambio || funcion != funcion_ || !simbolo_) {
        simbolo_ = funcion.startsWith(QLatin1Char('#')) ? nullptr : dlsym(handle_, funcion.toLatin1().constData());
        funcion_ = funcion;
        if (!simbolo_)
            return ErrorInfo{kFuncionNoEncontrada, fuente, QStringLiteral("Function not found")};
    }
    if (argumentos.size() > kMaxArgumentos)
        return ErrorInfo{kDemasiadosParametros, fuente, QStringLiteral("Too many parameters")};
    std::intptr_t a[kMaxArgumentos] = {};
    for (int k = 0; k < argumentos.size(); ++k)
        a[k] = argumentos[k];
    // Every argument travels in a pointer-sized slot; a function declared
    // with fewer parameters ignores the rest under the platform's C calling
    // convention.
    using F = qint32 (*)(std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                         std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                         std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t);
    const F f = reinterpret_cast<F>(simbolo_);
    errno = 0;
    resultado = f(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12], a[13], a[14], a[15]);
    lastError_ = errno;
    return std::nullopt;
}

QString RutaGageCommLib()
{
    const QString ruta = RutaConfLee(QStringLiteral("GageCommLib.omx"));
    QFile f(ruta);
    if (ruta.isEmpty() || !f.open(QIODevice::ReadOnly))
        return QString();
    const QString linea = cp1252::decode(f.readLine()).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    return vb::Trim(linea);
}

QString NombreEstadoGage(qint32 estado)
{
    switch (estado) {
    case -1: return QStringLiteral("GAGECOMM_ERROR");
    case -1001: return QStringLiteral("GAGECOMM_ERROR_USBOPEN");
    case -1002: return QStringLiteral("GAGECOMM_ERROR_USBCLOSE");
    case -1003: return QStringLiteral("GAGECOMM_ERROR_USBSEND");
    case -1004: return QStringLiteral("GAGECOMM_ERROR_USBREAD");
    case -1005: return QStringLiteral("GAGECOMM_ERROR_FILEOPENFAILED");
    case -1006: return QStringLiteral("GAGECOMM_ERROR_NOGAGERESPONSE");
    default: return QStringLiteral("GAGECOMM_ERROR_OTROS");
    }
}

QString TextoEchoError(const QString& funcion, qint32 estado)
{
    return QStringLiteral("EchoComando. ") + funcion + QStringLiteral("\nResultado\nr = ") + NumberText(estado)
           + QLatin1Char(' ') + NombreEstadoGage(estado);
}

void EchoError(const QString& funcion, qint32 estado)
{
    ui::MsgBox(TextoEchoError(funcion, estado), ui::Buttons::Ok, ui::Icon::Exclamation);
}

QString EchoComando(cCallFunc& llamador, const QString& modulo, const QString& comando,
                    std::optional<ErrorInfo>* error)
{
    qint32 r = 0;
    auto llama = [&](const char* funcion, const QList<std::intptr_t>& args) -> bool {
        if (auto e = llamador.CallFunc(modulo, QLatin1String(funcion), args, r)) {
            if (error)
                *error = e;
            r = 0;
            return false;
        }
        if (r != 0) {
            EchoError(QLatin1String(funcion), r);
            return false;
        }
        return true;
    };
    const auto fallo = [&] { return error && error->has_value() ? QString() : NumberText(r); };
    if (!llama("OpenUSB", {}))
        return fallo();
    QByteArray bytes = cp1252::encode(comando);
    if (!llama("SendCommandToGage", {reinterpret_cast<std::intptr_t>(bytes.constData())}))
        return fallo();
    const char* direccion = nullptr;
    qint32 largo = 0;
    if (!llama("GetResponseFromGage",
               {reinterpret_cast<std::intptr_t>(&direccion), reinterpret_cast<std::intptr_t>(&largo)}))
        return fallo();
    const QString respuesta = direccion && largo > 0 ? QString::fromLatin1(direccion, largo) : QString();
    if (!llama("CloseUSB", {}))
        return fallo();
    return respuesta;
}

} // namespace vt
