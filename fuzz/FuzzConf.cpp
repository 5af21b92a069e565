// The configuration files of the configuration folder.

#include "fuzz/FuzzEntries.h"
#include "fuzz/FuzzSupport.h"

#include "core/config/Colores.h"
#include "core/config/ConfItems.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "core/config/ParamImpresion.h"
#include "platform/ui/ScriptedUi.h"

namespace vt::fuzz {

namespace {

QByteArray bytesOf(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Fresh program state with the configuration folder in the scratch folder.
QString conf()
{
    Globales().reset();
    Parametros().reset();
    Globales().RutaConf = Scratch() + QStringLiteral("conf/");
    return Globales().RutaConf;
}

} // namespace

int GrafParm(const std::uint8_t* data, std::size_t size)
{
    const QString path = WriteScratch(QStringLiteral("conf/GrafParm.OMX"), bytesOf(data, size));
    ParamGraficaT p;
    (void)LeeGrafParm(path, p);
    (void)LineasGrafParm(p);
    return 0;
}

int SeleData(const std::uint8_t* data, std::size_t size)
{
    const QString path = WriteScratch(QStringLiteral("conf/SeleData.OMX"), bytesOf(data, size));
    ParamGraficaT p;
    (void)LeeSeleData(path, p);
    (void)LineasSeleData(p);
    return 0;
}

int VTTurn(const std::uint8_t* data, std::size_t size)
{
    conf();
    const QString path = WriteScratch(QStringLiteral("conf/VTTurn.OMX"), bytesOf(data, size));
    (void)LeeTurnos(path);
    Parametros().reset();
    return 0;
}

int VTImpre(const std::uint8_t* data, std::size_t size)
{
    const QString path = WriteScratch(QStringLiteral("conf/VTImpre.OMX"), bytesOf(data, size));
    ParamImpresionT p;
    (void)LeeImpre(path, p);
    (void)LineasImpre(p);
    return 0;
}

int VTViewer(const std::uint8_t* data, std::size_t size)
{
    conf();
    WriteScratch(QStringLiteral("conf/VTViewer.OMX"), bytesOf(data, size));
    ui::ScriptedUi ui;
    LeeViewer();
    (void)RutaDocumento(QStringLiteral("manual.pdf"));
    Parametros().reset();
    return 0;
}

// Every colour record the file holds, and one past them.
int ColoresV(const std::uint8_t* data, std::size_t size)
{
    conf();
    const QByteArray bytes = bytesOf(data, size);
    WriteScratch(QStringLiteral("conf/ColoresV.OMX"), bytes);
    qint32 sombra = 0;
    std::array<qint32, 21> colores{};
    LeeRegistroColor(bytes.left(LargoRegistroColor), sombra, colores);
    const int registros = int(size / LargoRegistroColor) + 1;
    for (int r = 1; r <= registros && r <= 64; ++r)
        (void)ColorLee(r);
    Parametros().reset();
    return 0;
}

// The first byte chooses the kinds of the fields read in turn; the rest is
// the file.
int ConfItems(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t plan = data[0];
    const QString path = WriteScratch(QStringLiteral("conf/Items.OMX"), bytesOf(data + 1, size - 1));
    (void)conf::ReadFile(path, [plan](conf::ItemReader& in) {
        qint16 i16 = 0;
        qint32 i32 = 0;
        double d = 0;
        float f = 0;
        for (unsigned k = 0; !in.atEnd(); ++k) {
            switch (((plan >> (k % 4 * 2)) + k / 4) & 3u) {
            case 0: (void)in.text(); break;
            case 1: in.int16(i16, QStringLiteral("a")); in.int32(i32, QStringLiteral("b")); break;
            case 2: in.real(d, QStringLiteral("c")); in.single(f, QStringLiteral("d")); break;
            default: in.date(d); break;
            }
        }
    });
    return 0;
}

} // namespace vt::fuzz
