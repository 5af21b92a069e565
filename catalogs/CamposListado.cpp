#include "catalogs/CamposListado.h"

#include "core/Globales.h"
#include "platform/vb/Convert.h"

#include <algorithm>

namespace vt {

namespace {

// How a caption is found: a language text, a fixed text, or the seven
// description columns' captions.
enum class Rotulo { Texto, Fijo, Descripcion };

struct Campo {
    const char* nombre;
    char tipo;
    Rotulo rotulo;
    int item;           // Texto: the item; Descripcion: the item of language 5's caption
    int seccion;        // Texto: the section; Descripcion: its section
    const char* fijo;   // Fijo: the text; Descripcion: appended to language 5's caption
};

constexpr Campo T(const char* n, int item, int seccion) { return {n, 'T', Rotulo::Texto, item, seccion, nullptr}; }
constexpr Campo N(const char* n, int item, int seccion) { return {n, 'N', Rotulo::Texto, item, seccion, nullptr}; }
constexpr Campo D(const char* n, int item, int seccion) { return {n, 'D', Rotulo::Texto, item, seccion, nullptr}; }
constexpr Campo Clave(const char* n) { return T(n, 8, 44); }
constexpr Campo Imagen(const char* n) { return {n, 'T', Rotulo::Fijo, 0, 0, "Imagen"}; }
// The seven description columns prefix + "Desc1" to "Desc7".
constexpr Campo Desc(const char* prefijo, int item, int seccion, const char* cola)
{
    return {prefijo, 'T', Rotulo::Descripcion, item, seccion, cola};
}

struct Listado {
    const char* nombre;
    int item;   // of section 46
    std::initializer_list<Campo> campos;
};

const Listado kListados[] = {
    {"VTUsu", 2,
     {Clave("USUClave"), T("USUDescr", 9, 44), T("USUEMAIL", 12, 44), T("USUSSTAT", 21, 42), T("USUPROFI", 85, 44),
      T("USUGRAFI", 10, 44), T("USUREPOR", 82, 44), T("USUPODER", 11, 44), D("USUCreDa", 97, 44), D("USUBEGIN", 98, 44),
      T("USULstOn", 51, 44), T("USULstOf", 52, 44)}},
    {"VTEst", 3, {Clave("ESTClave"), Desc("EST", 2, 44, "5"), Imagen("ESTMapa")}},
    {"VTMaq", 4, {Clave("MAQClave"), Desc("MAQ", 3, 44, "5"), Imagen("MAQMapa")}},
    {"VTPro", 5, {Clave("PROClave"), Desc("PRO", 4, 44, "5"), Imagen("PROMapa")}},
    {"VTFrm", 6, {Clave("FRMClave"), Desc("FRM", 5, 44, "5"), T("FRMTIPO", 13, 44)}},
    {"VTCar", 7, {Clave("CARClave"), Desc("CAR", 19, 44, "5"), T("CARUNIDM", 20, 44)}},
    {"VTExU", 8, {Clave("EXUEstac"), T("ESTDesc1", 2, 44), Clave("EXUUsuar"), T("USUDescr", 9, 44)}},
    {"VTMxE", 9, {Clave("MXEEstac"), T("ESTDesc1", 2, 44), Clave("MXEMaqui"), T("MAQDesc1", 3, 44)}},
    {"VTPxM", 10, {Clave("PXMMaqui"), T("MAQDesc1", 3, 44), Clave("PXMProdu"), T("PRODesc1", 4, 44)}},
    {"VTFxP", 11, {Clave("FXPProdu"), T("PRODesc1", 4, 44), Clave("FXPForma"), T("FRMDesc1", 5, 44)}},
    {"VTCxF", 13,
     {Clave("CXFForma"), T("FRMDesc1", 5, 44), Clave("CXFCarac"), T("CARDesc1", 19, 44), N("CXFPosic", 21, 44),
      N("CXFAncho", 65, 44), T("FRMTipo", 13, 44)}},
    {"VTCxP", 12,
     {Clave("CXPProdu"), T("PRODesc1", 4, 44), Clave("CXPCarac"), T("CARDesc1", 19, 44), Clave("CXPMaqui"),
      T("MAQDesc1", 3, 44), T("CXPAnali", 23, 44), T("CXPEtapa", 79, 44), T("CARUnidM", 20, 44), N("CXPTSubG", 39, 44),
      N("CXPLSupE", 32, 44), N("CXPLMedE", 33, 44), N("CXPLInfE", 34, 44), N("CXPLSupN", 32, 44), N("CXPMedia", 33, 44),
      N("CXPLInfN", 34, 44), N("CXPLSupC", 32, 44), N("CXPLInfC", 34, 44), T("CXPCaptu", 35, 44), N("CXPNMues", 83, 44),
      T("CXPCatal", 7, 44), T("CXPEquip", 37, 44), T("CXPFormu", 38, 44), T("CXPCriti", 45, 44), N("CXPCosto", 49, 44),
      T("CXPInfoP", 1, 85), T("CXPAvi01", 2, 85), T("CXPAvi02", 3, 85), T("CXPAvi03", 4, 85)}},
    {"VTIns", 15,
     {T("INSClave", 1, 61), T("INSDescr", 2, 61), T("INSTIPOC", 3, 61), N("INSBAUDI", 4, 61), T("INSPARID", 5, 61),
      N("INSBDATO", 6, 61), N("INSBPARO", 7, 61), T("INSHNDSH", 8, 61), T("INSDTRA", 9, 61), T("INSRTSA", 10, 61),
      N("INSBUFFE", 13, 61), N("INSRCVTH", 14, 61), T("INSRMTIP", 15, 61), N("INSTCPPR", 16, 61), T("INSCINIC", 11, 61),
      T("INSCDATO", 12, 61), N("INSINICI", 17, 61), N("INSTERMI", 18, 61), T("INSTABLA", 19, 61)}},
    {"VTAxC", 14, {T("AXCTabla", 5, 80), T("AXCClave", 1, 80), Desc("AXC", 2, 80, ""), N("AXCValor", 3, 80)}},
};

const Listado* Busca(const QString& reporte)
{
    for (const Listado& l : kListados)
        if (reporte.compare(QLatin1String(l.nombre), Qt::CaseInsensitive) == 0)
            return &l;
    return nullptr;
}

// The caption of description column `n` (1 to 7): each in its own
// language, the fifth from a text of the language asked for.
QString RotuloDescripcion(int n, const Campo& c, int idioma)
{
    switch (n) {
    case 1: return QStringLiteral("Descripción");
    case 2: return QStringLiteral("Description");
    case 3: return QStringLiteral("Descrição");
    case 4: return QStringLiteral("Miáoshù");
    case 5: return Globales().TablaIdioma.text(idioma, c.item, c.seccion) + QLatin1String(c.fijo);
    case 6: return QStringLiteral("Description");
    default: return QStringLiteral("Beskrivning");
    }
}

} // namespace

const QStringList& NombresListados()
{
    static const QStringList nombres = [] {
        QStringList out;
        for (const Listado& l : kListados)
            out << QLatin1String(l.nombre);
        return out;
    }();
    return nombres;
}

int ItemListado(const QString& reporte)
{
    const Listado* l = Busca(reporte);
    return l ? l->item : 0;
}

QList<CampoListado> CamposListado(const QString& reporte, int idioma)
{
    QList<CampoListado> out;
    const Listado* l = Busca(reporte);
    if (!l)
        return out;
    idioma = std::clamp(idioma, 1, 7);
    for (const Campo& c : l->campos) {
        switch (c.rotulo) {
        case Rotulo::Texto:
            out << CampoListado{QLatin1String(c.nombre), QLatin1Char(c.tipo),
                                Globales().TablaIdioma.text(idioma, c.item, c.seccion)};
            break;
        case Rotulo::Fijo:
            out << CampoListado{QLatin1String(c.nombre), QLatin1Char(c.tipo), QString::fromUtf8(c.fijo)};
            break;
        case Rotulo::Descripcion:
            for (int n = 1; n <= 7; ++n)
                out << CampoListado{QLatin1String(c.nombre) + QStringLiteral("Desc") + vb::CStr(n),
                                    QLatin1Char(c.tipo), RotuloDescripcion(n, c, idioma)};
            break;
        }
    }
    return out;
}

} // namespace vt
