#include "core/config/Colores.h"

#include "core/config/ConfItems.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "core/config/RutaConf.h"
#include "platform/files/Files.h"
#include "platform/files/Cp1252.h"
#include "platform/vb/Convert.h"
#include "platform/vb/FileIO.h"
#include "platform/vb/Strings.h"
#include "platform/vb/VbError.h"

#include <QFileInfo>

#include <algorithm>

namespace vt {

namespace {

constexpr int kBadRecordNumber = 63;

QString rightAligned(qint32 value)
{
    const QString t = vt::vb::CStr(static_cast<int>(value));
    return t.size() >= 10 ? t.right(10) : vt::vb::Space(10 - t.size()) + t;
}

double fieldValue(const QByteArray& bytes, int from)
{
    QByteArray field = bytes.mid(from, 10);
    field.replace('\0', ' ');
    try {
        return vt::vb::Val(QString::fromLatin1(field));
    } catch (const vt::vb::VbError&) {
        return 0;
    }
}

qint32 toColour(double v)
{
    if (v < -2147483648.0 || v > 2147483647.0)
        return 0;
    return vt::vb::CLng(v);
}

qint64 recordStart(int registro)
{
    return static_cast<qint64>(registro - 1) * LargoRegistroColor + 1;
}

} // namespace

QByteArray RegistroColorBytes(qint32 sombra, const std::array<qint32, 21>& colores)
{
    QString text = rightAligned(sombra);
    for (qint32 c : colores)
        text += rightAligned(c);
    text += QStringLiteral("\r\n");
    return text.toLatin1();
}

void LeeRegistroColor(const QByteArray& bytes, qint32& sombra, std::array<qint32, 21>& colores)
{
    sombra = static_cast<qint32>(std::clamp(fieldValue(bytes, 0), -100.0, 100.0));
    for (int i = 0; i < 21; ++i)
        colores[i] = toColour(fieldValue(bytes, 10 + 10 * i));
}

ErrorInfo ColorLee(int registro)
{
    EstadoParametros& s = Parametros();
    if (registro == 0) {
        s.ColoresGrafica.fill(0);
        return {};
    }
    try {
        if (registro < 0)
            vt::vb::Raise(kBadRecordNumber);
        const QString path = RutaConfLee(QStringLiteral("ColoresV.OMX"));
        // Binary access would create a missing file.
        if (!QFileInfo::exists(files::resolve(path)))
            vt::vb::Raise(vt::vb::err::FileNotFound);
        vt::vb::VbFile f;
        f.Open(path, vt::vb::OpenMode::Binary);
        const QByteArray bytes = f.Get(recordStart(registro), LargoRegistroColor);
        f.Close();
        LeeRegistroColor(bytes, s.SombraColor, s.ColoresGrafica);
    } catch (const vt::vb::VbError& e) {
        return conf::FromVbError(e);
    }
    return {};
}

bool ColorGuarda(int registro, int opcion)
{
    const EstadoParametros& s = Parametros();
    const QByteArray bytes = RegistroColorBytes(s.SombraColor, s.ColoresGrafica);
    const QString where = QStringLiteral("Module1. ColorGuarda(") + vt::vb::CStr(registro) + QStringLiteral(")");
    return GuardaConfiguracion(
        QStringLiteral("ColoresV.OMX"), opcion,
        [&](const QString& path) {
            try {
                if (registro < 1)
                    vt::vb::Raise(kBadRecordNumber);
                vt::vb::VbFile f;
                f.Open(path, vt::vb::OpenMode::Binary);
                f.Put(recordStart(registro), bytes);
                f.Close();
            } catch (const vt::vb::VbError& e) {
                return conf::FromVbError(e);
            }
            return ErrorInfo();
        },
        where);
}

namespace {
constexpr qint32 rgb(int r, int g, int b)
{
    return r | (g << 8) | (b << 16);
}
} // namespace

std::array<qint32, 5> FondosCapturaIniciales()
{
    return {rgb(255, 255, 255), rgb(190, 243, 197), rgb(255, 255, 192), rgb(255, 255, 128), rgb(255, 255, 64)};
}

std::array<qint32, 5> TextosCapturaIniciales()
{
    return {rgb(0, 0, 0), rgb(0, 143, 0), rgb(255, 0, 0), rgb(255, 0, 0), rgb(255, 0, 0)};
}

std::array<qint32, 16> ColoresCodigo()
{
    EstadoParametros& p = Parametros();
    const auto colores = p.ColoresGrafica;
    const qint32 sombra = p.SombraColor;
    const ErrorInfo e = ColorLee(RegistroCaptura);
    const auto fondos = FondosCapturaIniciales();
    const auto textos = TextosCapturaIniciales();
    std::array<qint32, 16> out{};
    for (std::size_t k = 1; k <= 15; ++k) {
        out[k] = p.ColoresGrafica[k];
        if (e.number != 0)
            out[k] = k <= 5 ? fondos[k - 1] : k >= 11 ? textos[k - 11] : 0;
    }
    p.ColoresGrafica = colores;
    p.SombraColor = sombra;
    return out;
}

std::array<qint32, 21> ColoresGraficaIniciales()
{
    return {rgb(255, 255, 255), rgb(0, 0, 0),       rgb(0, 0, 255),     rgb(255, 0, 0),     rgb(0, 128, 0),
            rgb(255, 128, 0),   rgb(128, 0, 128),   rgb(0, 128, 128),   rgb(128, 128, 128), rgb(192, 192, 192),
            rgb(255, 255, 225), rgb(0, 0, 128),     rgb(128, 0, 0),     rgb(0, 192, 0),     rgb(255, 0, 255),
            rgb(0, 96, 128),    rgb(64, 64, 64),    rgb(240, 240, 240), rgb(255, 192, 192), rgb(192, 255, 192),
            rgb(192, 192, 255)};
}

std::array<qint32, 21> ColoresGraficaIniciales(int registro)
{
    std::array<qint32, 21> c = ColoresGraficaIniciales();
    if (registro == 5 || registro == 12 || registro == 14 || registro == 15)
        c[10] = rgb(32, 32, 32);
    // The sampling windows (records 6 and 8) write their axis titles in
    // colour 10 on the white page and their plan on the panel of colour 3:
    // dark text on a cream panel reads on both.
    if (registro == 6 || registro == 8) {
        c[3] = rgb(255, 255, 225);
        c[10] = rgb(32, 32, 32);
    }
    return c;
}

int IndiceColor(qint32 color)
{
    const auto& c = Parametros().ColoresGrafica;
    for (int i = 0; i < 21; ++i) {
        if (c[i] == color)
            return i;
    }
    return -1;
}

bool ColorEnTabla(qint32 color)
{
    return IndiceColor(color) >= 0;
}

qint32 ColorUnico(qint32 color, const std::array<qint32, 21>& colores)
{
    auto taken = [&colores](qint32 c) { return std::find(colores.begin(), colores.end(), c) != colores.end(); };
    auto towardsMiddle = [](int v) { return v > 127 ? v - 1 : v + 1; };
    qint32 c = color & 0xFFFFFF;
    if (!taken(color))
        return color;
    // The walk of the components towards 127/128: each step is one of at
    // most 256 distinct colours before it settles into swinging.
    for (int step = 0; step < 256 && taken(c); ++step) {
        const int r = towardsMiddle(c & 0xFF);
        const int g = towardsMiddle((c >> 8) & 0xFF);
        const int b = towardsMiddle((c >> 16) & 0xFF);
        c = r | (g << 8) | (b << 16);
    }
    // Twenty-one colours cannot fill every neighbour of a colour.
    for (int d = 1; taken(c) && d < 256; ++d) {
        for (int shift : {16, 8, 0}) {
            for (int sign : {-1, 1}) {
                const int v = ((c >> shift) & 0xFF) + sign * d;
                if (v < 0 || v > 255)
                    continue;
                const qint32 candidate = (c & ~(0xFF << shift)) | (v << shift);
                if (!taken(candidate))
                    return candidate;
            }
        }
    }
    return c;
}

} // namespace vt
