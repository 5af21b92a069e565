#include "catalogs/ConexionesIns.h"

#include "core/Globales.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Strings.h"

namespace vt {

QString ConsultaIns(const QString& orden)
{
    return QStringLiteral("Select * from INS") + orden;
}

QString OrdenInicialIns()
{
    return QStringLiteral(" order by INSCLAVE ASC");
}

namespace {

using Lista = QList<QPair<QString, QString>>;

struct DefIns {
    const char* campo;
    int texto;      // caption: text of section 61
    int tamano;     // shown after the caption: -1 the key's width, -2 the description's, -3 the command's, 0 none
    int ancho;      // twips
    int largo;      // as tamano, or the length itself
    bool centrada;
    Lista valores;
    bool casilla;
};

Lista Mismos(std::initializer_list<const char*> v)
{
    Lista l;
    for (const char* s : v)
        l << qMakePair(QString::fromLatin1(s), QString::fromLatin1(s));
    return l;
}

QList<DefIns> Definiciones()
{
    auto L = [](const char* s) { return QString::fromLatin1(s); };
    return {
        {"INSCLAVE", 1, -1, 1050, -1, false, {}, false},
        {"INSDESCR", 2, -2, 3900, -2, false, {}, false},
        {"INSTIPOC", 3, 6, 1500, 6, true,
         {{L("RS-232"), L("RS-232 Serial")}, {L("TCP/IP"), L("TCP/IP Ethernet")}, {L("GComm"), L("GageCommLib USB")}},
         false},
        {"INSBAUDI", 4, 6, 900, 6, true,
         Mismos({"150", "300", "600", "1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"}), false},
        {"INSPARID", 5, 1, 750, 1, true,
         {{L("N"), L("None")}, {L("E"), L("Even")}, {L("O"), L("Odd")}, {L("M"), L("Mark")}, {L("S"), L("Space")}},
         false},
        {"INSBDATO", 6, 1, 750, 1, true, Mismos({"7", "8"}), false},
        {"INSBPARO", 7, 1, 750, 1, true, Mismos({"1", "2"}), false},
        {"INSHNDSH", 8, 1, 1050, 1, true,
         {{L("0"), L("None")}, {L("1"), L("XOn/XOff")}, {L("2"), L("Cts/Rts")}, {L("3"), L("Both")}}, false},
        {"INSDTRA", 9, 0, 690, 2, true, {}, true},
        {"INSRTSA", 10, 0, 690, 2, true, {}, true},
        {"INSCINIC", 11, -3, 1950, -3, false, {}, false},
        {"INSCDATO", 12, -3, 1950, -3, false, {}, false},
        {"INSBUFFE", 13, 5, 900, 5, true, {}, false},
        {"INSRCVTH", 14, 5, 750, 5, true, {}, false},
        {"INSRMTIP", 15, 15, 1500, 15, true, {}, false},
        {"INSTCPPR", 16, 6, 750, 6, true, {}, false},
        {"INSINICI", 17, 5, 750, 5, true, {}, false},
        {"INSTERMI", 18, 3, 1350, 3, true,
         {{L("3"), L("03 EndOfText")}, {L("10"), L("10 LineFeed")}, {L("13"), L("13 CarReturn")}}, false},
        {"INSTABLA", 19, 4000, 5100, 4000, false, {}, false},
    };
}

} // namespace

QList<ColumnaIns> ColumnasIns(const QStringList& campos, int tamanoComandos)
{
    const EstadoGlobal& g = Globales();
    auto tam = [&](int t) {
        return t == -1 ? int(g.AnchoClaveIns) : t == -2 ? int(g.AnchoDescIns) : t == -3 ? tamanoComandos : t;
    };
    const QList<DefIns> defs = Definiciones();
    QList<ColumnaIns> out;
    for (const QString& campo : campos) {
        ColumnaIns c;
        for (const DefIns& d : defs) {
            if (campo.compare(QLatin1String(d.campo), Qt::CaseInsensitive) != 0)
                continue;
            ColumnaVTC& k = c.columna;
            k.campo = campo;
            k.anchoTwips = d.ancho;
            k.caption = LangText(d.texto, 61);
            if (d.tamano != 0)
                k.caption += QStringLiteral(" (") + vb::CStr(double(tam(d.tamano))) + u')';
            k.largo = tam(d.largo);
            k.centrada = d.centrada;
            k.valores = d.valores;
            c.casilla = d.casilla;
        }
        out << c;
    }
    return out;
}

QList<QPair<QString, QVariant>> ValoresNuevaIns()
{
    auto P = [](const char* campo, const QVariant& v) { return qMakePair(QString::fromLatin1(campo), v); };
    return {P("INSDESCR", QString()),        P("INSCINIC", QString()),        P("INSCDATO", QString()),
            P("INSTIPOC", QStringLiteral("RS-232")), P("INSBAUDI", QStringLiteral("9600")), P("INSPARID", QStringLiteral("N")),
            P("INSBDATO", QStringLiteral("8")), P("INSBPARO", QStringLiteral("1")), P("INSHNDSH", 1),
            P("INSDTRA", -1),               P("INSRTSA", -1),              P("INSBUFFE", 1024),
            P("INSRCVTH", 1),               P("INSRMTIP", QStringLiteral("127.0.0.1")), P("INSTCPPR", 1007),
            P("INSINICI", 1),               P("INSTERMI", 10),               P("INSTABLA", QStringLiteral("No"))};
}

std::optional<QString> ChequeaClaveIns(const QString& clave, QString* aviso)
{
    const QString k = vb::UCase(vb::Trim(clave));
    const ConjuntoClave c = ConjuntoClaveGuion();
    const qsizetype pos = PrimerRechazado(k, c);
    if (pos < 0)
        return k;
    if (aviso)
        *aviso = AvisoRechazo(k[pos], LangText(20, 61), k) + QStringLiteral("\n\n") + LangText(77, 44) + u' '
                 + c.caracteres;
    return std::nullopt;
}

} // namespace vt
