#include "catalogs/ClaveCatalogo.h"

#include "core/Errores.h"
#include "core/Globales.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Strings.h"

#include <QStringList>

namespace vt {

const QString& RechazadosDBCS()
{
    static const QString juego = [] {
        QString s;
        for (char16_t c = 0; c <= 34; ++c)
            s += QChar(c);
        s += QStringLiteral("'()*+,-./:;<=>?@[\\]^`abcdefghijklmnopqrstuvwxyz{|}~");
        s += QChar(char16_t(127));
        return s;
    }();
    return juego;
}

bool IdiomaDBCS(int idioma)
{
    return idioma == 4 || idioma == 5;
}

bool CaracterPermitido(QChar c, const QString& juego, bool permitidos)
{
    return juego.contains(c) == permitidos;
}

QString LimpiaClave(const QString& clave, const QString& juego, bool permitidos)
{
    QString kept;
    for (qsizetype i = 0; i < clave.size(); ++i) {
        const QChar c = clave[i];
        if (CaracterPermitido(c, juego, permitidos)) {
            kept += c;
            continue;
        }
        QString texto = clave.left(i) + u'[' + c + u']' + clave.mid(i + 1) + QStringLiteral("\n\n(Unicode ")
            + NumberText(c.unicode()) + QStringLiteral(") ") + LangText(66, 44) + u' ' + clave;
        if (permitidos)
            texto += QStringLiteral("\n\n") + LangText(77, 44) + u' ' + juego;
        ui::MsgBox(texto, ui::Buttons::Ok, ui::Icon::Exclamation);
    }
    return kept;
}

QString GoodClave(const QString& codigo, const QString& nivel)
{
    QString s = vb::UCase(vb::Trim(codigo));
    const bool maquina = nivel == QLatin1String("MXE") || nivel == QLatin1String("PXM") || nivel == QLatin1String("FXP");
    const bool caracteristica = nivel == QLatin1String("CXF");
    // The generic machine, product or format.
    if (maquina && s == QLatin1String("***"))
        return s;
    if (IdiomaDBCS(Globales().IdiomaActual))
        s = LimpiaClave(s, RechazadosDBCS(), false);
    else
        s = LimpiaClave(s, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789#$%&_") + (caracteristica ? u':' : u'-'),
                        true);
    // The reserved columns of a data sheet.
    static const QStringList columnas = {QStringLiteral("N"),        QStringLiteral("FECHA"),
                                         QStringLiteral("TURNO"),    QStringLiteral("OPERADOR"),
                                         QStringLiteral("BITACORA"), QStringLiteral("FLAGS")};
    if (caracteristica && columnas.contains(s)) {
        ui::MsgBox(LangText(78, 44), ui::Buttons::Ok, ui::Icon::Exclamation);
        return CancelaClave;
    }
    // Device names, which cannot be folder or file names.
    static const QStringList dispositivos = [] {
        QStringList l = {QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"), QStringLiteral("NUL")};
        for (int i = 1; i <= 9; ++i)
            l << QStringLiteral("COM") + QChar(u'0' + i) << QStringLiteral("LPT") + QChar(u'0' + i);
        return l;
    }();
    if (maquina && dispositivos.contains(s)) {
        ui::MsgBox(LangText(88, 44), ui::Buttons::Ok, ui::Icon::Exclamation);
        return CancelaClave;
    }
    if (vb::Trim(s).isEmpty())
        return CancelaClave;
    return s;
}

} // namespace vt
