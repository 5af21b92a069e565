/*
 * Reads and writes the files that hold the chart parameters, data selection, shifts and viewer
 * folders, and keeps their values in the one state returned by Parametros(). GPConfLee runs the
 * readers in a fixed order at start-up and stops at the first file it cannot read, except the
 * viewer list. The readers take items one after another, and each has a Lineas function that
 * produces the same items, so the two must change together. Those line builders serve both the
 * saves and the first writing of a new configuration folder.
 */
#include "core/config/ParamGrafica.h"

#include "core/kinds/ConexionBD.h"
#include "core/selection/SeleccionDatos.h"

#include "core/config/Colores.h"
#include "core/config/ConfItems.h"
#include "core/Globales.h"
#include "core/config/RutaConf.h"
#include "platform/files/Files.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"
#include "platform/vb/VbError.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <map>

namespace vt {

namespace {

// Each stamp is the first item of its file. This one is compared as a number, so a higher stamp
// also counts as current; the one for SeleData.OMX must match exactly as text.
const QString kVersionGrafParm = QStringLiteral("201635");
const QString kVersionSeleData = QStringLiteral("201681");

using conf::ItemReader;

// Takes 48 triples (active, N, M), 144 items in all, in the order IndicesReglas gives. All are
// read under one name, so damage is reported for the table and not for a single rule.
void readRules(ItemReader& in, ParamGraficaT& p)
{
    for (int i : IndicesReglas()) {
        in.int16(p.ReglasActivas[i], QStringLiteral("Rules"));
        in.int16(p.ReglasN[i], QStringLiteral("Rules"));
        in.int16(p.ReglasM[i], QStringLiteral("Rules"));
    }
}

void readNGru(ItemReader& in, ParamGraficaT& p)
{
    SeparaRango(in.text(), p.NGruDesde, p.NGruHasta);
}

// With `full` false the file has no stage or attribute type for this plan. Reading them anyway
// would consume the items that follow, so they are set to 0 instead.
void readMueAt(ItemReader& in, ParamGraficaT& p, bool full)
{
    const QString k = QStringLiteral("MueAt");
    in.int32(p.MueAt.Lote, k);
    p.MueAt.Nivel = in.text();
    in.single(p.MueAt.AQL, k);
    if (full) {
        in.int16(p.MueAt.Etapa, k);
        in.int16(p.MueAt.TipoAtributo, k);
    } else {
        p.MueAt.Etapa = 0;
        p.MueAt.TipoAtributo = 0;
    }
}

// Serves both variables plans; `k` is the name under which a damaged value is reported. As in
// readMueAt, `full` tells whether the stage is present in the file.
void readMueVa(ItemReader& in, PlanVariables& plan, const QString& k, bool full)
{
    in.int32(plan.Lote, k);
    plan.Nivel = in.text();
    in.single(plan.AQL, k);
    if (full)
        in.int16(plan.Etapa, k);
    else
        plan.Etapa = 0;
}

void readMue19(ItemReader& in, ParamGraficaT& p)
{
    const QString k = QStringLiteral("Mue19");
    in.int32(p.Mue19.Lote, k);
    in.int16(p.Mue19.Indice, k);
    p.Mue19.Tipo = in.text();
}

void readTimer(ItemReader& in, ParamGraficaT& p)
{
    in.int16(p.TimerActivo, QStringLiteral("Timer"));
    in.single(p.TimerIntervalo, QStringLiteral("Timer"));
}

void readAlarms(ItemReader& in, ParamGraficaT& p)
{
    const QString k = QStringLiteral("Alarms");
    in.int16(p.AlarmaReinicia, k);
    in.int16(p.AlarmaUltimoPunto, k);
    in.int16(p.AlarmaVistoBueno, k);
    in.int16(p.AlarmaBitacora, k);
}

// The oldest layout: no version and no keys, the fields in a fixed order,
// the first of them already read.
void readOldest(ItemReader& in, ParamGraficaT& p, const QString& first)
{
    p.Limi = first;
    p.ClTM = in.text();
    p.DspGr = in.text();
    in.int16(p.ColX, QStringLiteral("ColX"));
    in.int16(p.Inte, QStringLiteral("Inte"));
    in.real(p.Sigm, QStringLiteral("Sigm"));
    p.TPar = in.text();
    in.int32(p.SubG, QStringLiteral("SubG"));
    in.int32(p.PxGr, QStringLiteral("PxGr"));
    in.int16(p.Tics, QStringLiteral("Tics"));
    p.TEsc = in.text();
    p.PEsc = in.text();
    p.Grid = in.text();
    in.int16(p.NIdi, QStringLiteral("NIdi"));
    p.Alrm = in.text();
    p.Bita = in.text();
    p.CCpk = in.text();
    p.Norm = in.text();
    // No key announces the rule table here; its 144 items follow Norm directly, so one item too
    // few or too many shifts everything after it.
    readRules(in, p);
    readAlarms(in, p);
    in.int16(p.AjuL, QStringLiteral("AjuL"));
    in.int16(p.IDef, QStringLiteral("IDef"));
    in.int16(p.ICos, QStringLiteral("ICos"));
    p.ColC = in.text();
    readNGru(in, p);
    p.CStrat = in.text();
    // The three calls with false reflect that this layout holds no stage for the sampling plans.
    readMueAt(in, p, false);
    readMueVa(in, p.MueVa, QStringLiteral("MueVa"), false);
    readMueVa(in, p.MueZ1, QStringLiteral("MueZ1"), false);
    readTimer(in, p);
    readMue19(in, p);
    // Rang, HisH and CBig have no place in this layout and keep the values `p` already held.
    in.real(p.Lambda, QStringLiteral("Lambda"));
}

// Looks each item up as a key and lets the reader found for it consume the values that belong to
// it. Keys may come in any order, and a repeated key overwrites the earlier value. `current` tells
// whether the sampling plans carry their stage fields.
void readKeyed(ItemReader& in, ParamGraficaT& p, bool current)
{
    using Reader = std::function<void()>;
    // The readers hold references to `in` and to fields of `p`, so they must not outlive this
    // call. The names are captured by value because the strings passed in are temporaries.
    auto text = [&](QString& f) { return Reader([&in, &f] { f = in.text(); }); };
    auto i16 = [&](qint16& f, const QString& k) { return Reader([&in, &f, k] { in.int16(f, k); }); };
    auto i32 = [&](qint32& f, const QString& k) { return Reader([&in, &f, k] { in.int32(f, k); }); };
    auto dbl = [&](double& f, const QString& k) { return Reader([&in, &f, k] { in.real(f, k); }); };

    std::map<QString, Reader> keys = {
        {QStringLiteral("Limi"), text(p.Limi)},
        {QStringLiteral("ClTM"), text(p.ClTM)},
        {QStringLiteral("DspGr"), text(p.DspGr)},
        {QStringLiteral("ColX"), i16(p.ColX, QStringLiteral("ColX"))},
        {QStringLiteral("Inte"), i16(p.Inte, QStringLiteral("Inte"))},
        {QStringLiteral("Sigm"), dbl(p.Sigm, QStringLiteral("Sigm"))},
        {QStringLiteral("TPar"), text(p.TPar)},
        {QStringLiteral("SubG"), i32(p.SubG, QStringLiteral("SubG"))},
        {QStringLiteral("PxGr"), i32(p.PxGr, QStringLiteral("PxGr"))},
        {QStringLiteral("Tics"), i16(p.Tics, QStringLiteral("Tics"))},
        {QStringLiteral("TEsc"), text(p.TEsc)},
        {QStringLiteral("PEsc"), text(p.PEsc)},
        {QStringLiteral("Grid"), text(p.Grid)},
        {QStringLiteral("NIdi"), i16(p.NIdi, QStringLiteral("NIdi"))},
        {QStringLiteral("Alrm"), text(p.Alrm)},
        {QStringLiteral("Bita"), text(p.Bita)},
        {QStringLiteral("CCpk"), text(p.CCpk)},
        {QStringLiteral("Norm"), text(p.Norm)},
        {QStringLiteral("Rules"), [&] { readRules(in, p); }},
        {QStringLiteral("Alarms"), [&] { readAlarms(in, p); }},
        {QStringLiteral("AjuL"), i16(p.AjuL, QStringLiteral("AjuL"))},
        {QStringLiteral("IDef"), i16(p.IDef, QStringLiteral("IDef"))},
        {QStringLiteral("ICos"), i16(p.ICos, QStringLiteral("ICos"))},
        {QStringLiteral("ColC"), text(p.ColC)},
        {QStringLiteral("NGru"), [&] { readNGru(in, p); }},
        {QStringLiteral("CStrat"), text(p.CStrat)},
        {QStringLiteral("MueAt"), [&, current] { readMueAt(in, p, current); }},
        {QStringLiteral("MueVa"), [&, current] { readMueVa(in, p.MueVa, QStringLiteral("MueVa"), current); }},
        {QStringLiteral("MueZ1"), [&, current] { readMueVa(in, p.MueZ1, QStringLiteral("MueZ1"), current); }},
        {QStringLiteral("Mue19"), [&] { readMue19(in, p); }},
        {QStringLiteral("Lambda"), dbl(p.Lambda, QStringLiteral("Lambda"))},
        {QStringLiteral("CBig"), i16(p.CBig, QStringLiteral("CBig"))},
        {QStringLiteral("Timer"), [&] { readTimer(in, p); }},
        {QStringLiteral("AutoExit"), [&] { in.text(); }},
    };
    // In an older file these two keys are not recognised and are passed over like any unknown
    // item.
    if (current) {
        keys.emplace(QStringLiteral("Rang"), text(p.Rang));
        keys.emplace(QStringLiteral("HisH"), text(p.HisH));
    }
    while (!in.atEnd()) {
        // An unknown key is skipped as a single item, and its values are then looked up as keys
        // themselves. With an unknown key followed by 5, both items are passed over and reading
        // resumes at the next known key.
        const auto it = keys.find(in.text());
        if (it != keys.end())
            it->second();
    }
}

// Lists each damaged name once, in the order first met, because the group readers use one name for
// several values: Rules, Rules, Lambda becomes "Rules, Lambda".
QString damageText(const QStringList& damaged)
{
    QStringList unique;
    for (const QString& d : damaged) {
        if (!unique.contains(d))
            unique.append(d);
    }
    return vt::vb::ErrorDescription(vt::vb::err::TypeMismatch) + QStringLiteral(": ") + unique.join(QStringLiteral(", "));
}

// The fatal start-up message: the error, then the path of the file.
void reportStartUp(const ErrorInfo& e, const QString& path)
{
    ReportError(QStringLiteral("Module1. GPConfLee."), e,
                QStringLiteral("\n\n\n") + path + QStringLiteral("\n"), ui::Icon::Critical);
}

void reportDamage(const LecturaConf& r, const QString& path)
{
    if (r.damaged.isEmpty())
        return;
    ReportError(QStringLiteral("Module1. GPConfLee."),
                {vt::vb::err::TypeMismatch, Globales().NombreSistema, damageText(r.damaged)},
                QStringLiteral("\n\n") + path + QStringLiteral("\n"));
}

} // namespace

// The state is built on the first call, and every caller gets the same object, so a change made
// through the reference is seen everywhere.
EstadoParametros& Parametros()
{
    static EstadoParametros state;
    return state;
}

// Gives 14, 27, 40, 53, then 15, 28 and so on up to 64, the last place of a table of 65. readRules
// and LineasGrafParm both follow this order, so changing it would misread files already saved.
QList<int> IndicesReglas()
{
    QList<int> out;
    for (int r = 1; r <= 12; ++r) {
        for (int g = 1; g <= 4; ++g)
            out.append(g * 13 + r);
    }
    return out;
}

// An end outside 1 to 16 is replaced by its own limit, then the ends are put in order: "0-20"
// gives 1 and 16, "12-5" gives 5 and 12.
void SeparaRango(const QString& texto, qint16& a, qint16& b)
{
    const qsizetype dash = texto.indexOf(QLatin1Char('-'));
    double x = 1;
    double y = 0;
    try {
        // A number without a dash is the upper end, and the lower one stays at 1.
        if (dash < 0) {
            y = vt::vb::Val(texto);
        } else {
            x = vt::vb::Val(texto.left(dash));
            y = vt::vb::Val(texto.mid(dash + 1));
        }
    } catch (const vt::vb::VbError&) {
        // Both ends are reset, since `x` may already hold a value when converting the second part
        // fails.
        x = 1;
        y = 16;
    }
    if (x < 1 || x > 16)
        x = 1;
    if (y < 1 || y > 16)
        y = 16;
    // The range test comes before the conversion, so the values are known to fit the 16-bit
    // fields.
    a = static_cast<qint16>(vt::vb::CInt(x));
    b = static_cast<qint16>(vt::vb::CInt(y));
    if (b < a)
        std::swap(a, b);
}

LecturaConf LeeGrafParm(const QString& path, ParamGraficaT& p)
{
    return conf::ReadFile(path, [&p](ItemReader& in) {
        const QString first = in.text();
        // The length of the first item tells the layouts apart. A stamp has six characters, while
        // the oldest layout starts directly with the short Limi value, such as "E". Among the
        // files with a stamp, 201635 or higher is read as current and a lower one as the older
        // keyed layout.
        if (first.size() < 6)
            readOldest(in, p, first);
        else
            readKeyed(in, p, vt::vb::Val(first) >= vt::vb::Val(kVersionGrafParm));
    });
}

// Writes a key and its values per line. The order of the lines is free, as readKeyed looks keys
// up, but the values after a key must stay in the order its reader takes them. AutoExit is still
// accepted on reading but is not written.
QStringList LineasGrafParm(const ParamGraficaT& p)
{
    using conf::Number;
    using conf::Quoted;
    using conf::Single;
    auto q = [](const char* key) { return Quoted(QString::fromLatin1(key)); };
    auto line = [](const QStringList& items) { return conf::Items(items); };
    auto n = [](qint32 v) { return Number(v); };

    QStringList out;
    out << Quoted(kVersionGrafParm);
    out << line({q("Limi"), Quoted(p.Limi)}) << line({q("ClTM"), Quoted(p.ClTM)})
        << line({q("DspGr"), Quoted(p.DspGr)}) << line({q("ColX"), n(p.ColX)})
        << line({q("Inte"), n(p.Inte)}) << line({q("Sigm"), Number(p.Sigm)})
        << line({q("TPar"), Quoted(p.TPar)}) << line({q("SubG"), n(p.SubG)})
        << line({q("PxGr"), n(p.PxGr)}) << line({q("Tics"), n(p.Tics)})
        << line({q("TEsc"), Quoted(p.TEsc)}) << line({q("PEsc"), Quoted(p.PEsc)})
        << line({q("Grid"), Quoted(p.Grid)}) << line({q("NIdi"), n(p.NIdi)})
        << line({q("Alrm"), Quoted(p.Alrm)}) << line({q("Bita"), Quoted(p.Bita)})
        << line({q("Rang"), Quoted(p.Rang)}) << line({q("HisH"), Quoted(p.HisH)})
        << line({q("CCpk"), Quoted(p.CCpk)}) << line({q("Norm"), Quoted(p.Norm)});
    // The key stands alone on its line and the 48 triples follow, one per line, without repeating
    // it.
    out << q("Rules");
    for (int i : IndicesReglas())
        out << line({n(p.ReglasActivas[i]), n(p.ReglasN[i]), n(p.ReglasM[i])});
    // NGru is written as one quoted text such as "1-16", which SeparaRango splits again on
    // reading. The values held as float go through Single, those held as double through Number.
    out << line({q("Alarms"), n(p.AlarmaReinicia), n(p.AlarmaUltimoPunto), n(p.AlarmaVistoBueno),
                 n(p.AlarmaBitacora)})
        << line({q("AjuL"), n(p.AjuL)}) << line({q("IDef"), n(p.IDef)}) << line({q("ICos"), n(p.ICos)})
        << line({q("ColC"), Quoted(p.ColC)})
        << line({q("NGru"), Quoted(n(p.NGruDesde) + QStringLiteral("-") + n(p.NGruHasta))})
        << line({q("CStrat"), Quoted(p.CStrat)})
        << line({q("MueAt"), n(p.MueAt.Lote), Quoted(p.MueAt.Nivel), Single(p.MueAt.AQL), n(p.MueAt.Etapa),
                 n(p.MueAt.TipoAtributo)})
        << line({q("MueVa"), n(p.MueVa.Lote), Quoted(p.MueVa.Nivel), Single(p.MueVa.AQL), n(p.MueVa.Etapa)})
        << line({q("MueZ1"), n(p.MueZ1.Lote), Quoted(p.MueZ1.Nivel), Single(p.MueZ1.AQL), n(p.MueZ1.Etapa)})
        << line({q("Mue19"), n(p.Mue19.Lote), n(p.Mue19.Indice), Quoted(p.Mue19.Tipo)})
        << line({q("Lambda"), Number(p.Lambda)}) << line({q("CBig"), n(p.CBig)})
        << line({q("Timer"), n(p.TimerActivo), Single(p.TimerIntervalo)});
    return out;
}

// The items have no keys, only positions, so a missing one moves all later values to the wrong
// field.
LecturaConf LeeSeleData(const QString& path, ParamGraficaT& p)
{
    return conf::ReadFile(path, [&p](ItemReader& in) {
        const QString first = in.text();
        const bool current = first == kVersionSeleData;
        // A file without the stamp starts with the filter itself, so the item already read is used
        // instead of reading another.
        p.FiltroSel = current ? in.text() : first;
        p.ColumnasSel = in.text();
        in.int16(p.ModoDesde, QStringLiteral("ModoDesde"));
        in.int32(p.MuestraDesde, QStringLiteral("MuestraDesde"));
        in.date(p.FechaDesde);
        in.date(p.FechaDesde2);
        in.date(p.FechaDesde3);
        in.int32(p.SubgruposDesde, QStringLiteral("SubgruposDesde"));
        in.int16(p.CantidadDesde, QStringLiteral("CantidadDesde"));
        in.int16(p.UnidadDesde, QStringLiteral("UnidadDesde"));
        in.int16(p.ModoHasta, QStringLiteral("ModoHasta"));
        in.int32(p.MuestraHasta, QStringLiteral("MuestraHasta"));
        in.date(p.FechaHasta);
        in.date(p.FechaHasta2);
        in.date(p.FechaHasta3);
        in.int32(p.SubgruposHasta, QStringLiteral("SubgruposHasta"));
        in.int16(p.CantidadHasta, QStringLiteral("CantidadHasta"));
        in.int16(p.UnidadHasta, QStringLiteral("UnidadHasta"));
        // Files without the stamp end before these two names, and the fields then keep what `p`
        // held.
        if (current) {
            p.ColumnaDesde = in.text();
            p.ColumnaHasta = in.text();
        }
    });
}

// One line per item, in exactly the order LeeSeleData reads them. The stamp always goes first, so
// the file is read back as current.
QStringList LineasSeleData(const ParamGraficaT& p)
{
    using conf::Number;
    auto n = [](qint32 v) { return Number(v); };
    auto d = [](double date) { return vt::vb::GeneralDate(date); };
    return {kVersionSeleData,
            conf::Quoted(p.FiltroSel),
            conf::Quoted(p.ColumnasSel),
            n(p.ModoDesde),
            n(p.MuestraDesde),
            d(p.FechaDesde),
            d(p.FechaDesde2),
            d(p.FechaDesde3),
            n(p.SubgruposDesde),
            n(p.CantidadDesde),
            n(p.UnidadDesde),
            n(p.ModoHasta),
            n(p.MuestraHasta),
            d(p.FechaHasta),
            d(p.FechaHasta2),
            d(p.FechaHasta3),
            n(p.SubgruposHasta),
            n(p.CantidadHasta),
            n(p.UnidadHasta),
            p.ColumnaDesde,
            p.ColumnaHasta};
}

// The number is padded to four digits before it is cut in two: 600 becomes "0600" and then
// "06:00", 2400 becomes "24:00".
QString EtiquetaTurno(qint16 hhmm)
{
    const QString four = vt::vb::Format(hhmm, QStringLiteral("0000"));
    return four.left(2) + QStringLiteral(":") + four.right(2);
}

// Replaces the whole shift table. The lists must be equally long, since the count comes from the
// names and the labels from the end times; this is not checked here.
void AsignaTurnos(const QStringList& nombres, const QList<qint16>& fines)
{
    EstadoParametros& s = Parametros();
    s.NumTurnos = static_cast<qint16>(nombres.size());
    s.NombresTurno = nombres;
    s.FinTurno = fines;
    s.EtiquetasTurno.clear();
    for (qint16 f : fines)
        s.EtiquetasTurno.append(EtiquetaTurno(f));
}

// Gives the number of shifts, then a line such as "1, 1400" for each, the form LeeTurnos reads
// back.
QStringList LineasTurnos(const QStringList& nombres, const QList<qint16>& fines)
{
    QStringList out{conf::Number(static_cast<qint32>(nombres.size()))};
    for (qsizetype i = 0; i < nombres.size() && i < fines.size(); ++i)
        out.append(nombres[i] + QStringLiteral(", ") + conf::Number(static_cast<qint32>(fines[i])));
    return out;
}

LecturaConf LeeTurnos(const QString& path)
{
    QStringList nombres;
    QList<qint16> fines;
    LecturaConf r = conf::ReadFile(path, [&](ItemReader& in) {
        qint16 n = 0;
        in.int16(n, QStringLiteral("NumTurnos"));
        for (int i = 0; i < n; ++i) {
            nombres.append(in.text());
            qint16 fin = 0;
            in.int16(fin, QStringLiteral("FinTurno"));
            fines.append(fin);
        }
    });
    // The shared table is replaced only after the whole file was read; a failure leaves the
    // previous shifts in place.
    if (r.ok())
        AsignaTurnos(nombres, fines);
    return r;
}

void LeeViewer()
{
    EstadoParametros& s = Parametros();
    // Emptied first, so that reading again replaces the pairs instead of adding to them.
    s.ViewerExtension.clear();
    s.ViewerCarpeta.clear();
    const QString path = Globales().RutaConf + QStringLiteral("VTViewer.OMX");
    try {
        ItemReader in(path);
        while (!in.atEnd()) {
            const QString ext = in.text();
            // FIN in upper or lower case ends the list and anything after it is ignored; the end
            // of the file serves as well.
            if (vt::vb::UCase(ext) == QStringLiteral("FIN"))
                break;
            const QString folder = in.text();
            // The pair is stored only once both parts are read, so an error on the folder cannot
            // leave the two lists with different lengths.
            s.ViewerExtension.append(ext);
            s.ViewerCarpeta.append(folder);
        }
    } catch (const vt::vb::VbError& e) {
        ReportError(QStringLiteral("Module1. LeeViewer()"), conf::FromVbError(e));
    }
}

QString RutaDocumento(const QString& nombre)
{
    const qsizetype dot = nombre.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return nombre;
    // The extension is taken from the last dot and includes it, as in the list: "plano.v2.pdf" is
    // looked up as ".PDF".
    const QString ext = vt::vb::UCase(nombre.mid(dot));
    const EstadoParametros& s = Parametros();
    for (qsizetype i = 0; i < s.ViewerExtension.size() && i < s.ViewerCarpeta.size(); ++i) {
        // The first match with a folder wins; an entry with an empty folder is passed over. Folder
        // and name are joined as they are, so the stored folder must end in its separator.
        if (vt::vb::UCase(s.ViewerExtension[i]) == ext && !s.ViewerCarpeta[i].isEmpty())
            return s.ViewerCarpeta[i] + nombre;
    }
    return Globales().RutaApp + nombre;
}

bool GPConfLee()
{
    EstadoParametros& s = Parametros();
    ParamGraficaT& p = s.ParamGrafica;

    // A file that cannot be read leaves the parameters half read; the
    // program must not go on with them.
    auto step = [](const QString& path, const LecturaConf& r) {
        // On failure nothing after this file is read. Damaged fields alone only produce a message,
        // and the step still counts as passed.
        if (!r.ok()) {
            reportStartUp(r.error, path);
            FinPrograma();
            return false;
        }
        reportDamage(r, path);
        return true;
    };

    QString path = RutaConfLee(QStringLiteral("GrafParm.OMX"));
    if (!step(path, LeeGrafParm(path, p)))
        return false;
    // These fields are not in GrafParm.OMX. Taking them from a new record puts them back to the
    // initial values declared in the struct, also when GPConfLee runs a second time.
    const ParamGraficaT fresh;
    p.EscalaHisto = fresh.EscalaHisto;
    p.EscalaInf = fresh.EscalaInf;
    p.EscalaSup = fresh.EscalaSup;
    p.DatosMinimo = fresh.DatosMinimo;
    p.CpkMinimo = fresh.CpkMinimo;
    p.CpkMaximo = fresh.CpkMaximo;
    p.MarcaFuera = fresh.MarcaFuera;
    p.OrdenRegre = fresh.OrdenRegre;
    p.RetrasoX = fresh.RetrasoX;
    p.OpcionesAnalisis1 = fresh.OpcionesAnalisis1;
    p.OpcionesAnalisis2 = fresh.OpcionesAnalisis2;

    // The panel-placement tables of the multi-panel charts are filled at
    // this point, and the chosen column names rebuilt after the selection
    // file, by the modules that own them.
    path = RutaConfLee(QStringLiteral("SeleData.OMX"));
    if (!step(path, LeeSeleData(path, p)))
        return false;
    // Needs ColumnasSel from the file just read and uses Globales().Caracteristicas as it stands
    // now, so that list must be filled before GPConfLee is called.
    Seleccion().CaractSelec = CamposSeleccion(Globales().Caracteristicas, p.ColumnasSel);

    path = RutaConfLee(QStringLiteral("VTImpre.OMX"));
    if (!step(path, LeeImpre(path, s.ParamImpresion)))
        return false;

    path = RutaConfLee(QStringLiteral("VTTurn.OMX"));
    if (!step(path, LeeTurnos(path)))
        return false;

    // Not passed through `step`: it reports its own error and start-up continues, with
    // RutaDocumento falling back to RutaApp for extensions not listed.
    LeeViewer();

    path = RutaConfLee(QStringLiteral("ColoresV.OMX"));
    LecturaConf colores;
    // ColorLee returns just an error, so it is wrapped in a LecturaConf to get the same handling
    // as the other files.
    colores.error = ColorLee(RegistroCaptura);
    if (!step(path, colores))
        return false;
    // ColoresGrafica holds the capture grid's record at this point: entries 1 to 5 are the
    // backgrounds and 11 to 15 the text colours. They are copied because that array is shared and
    // serves the current chart window afterwards.
    for (int i = 0; i < 5; ++i) {
        s.ColoresFondoCaptura[i] = s.ColoresGrafica[1 + i];
        s.ColoresTextoCaptura[i] = s.ColoresGrafica[11 + i];
    }
    return true;
}

// Files that already exist are left untouched, so it can be run on a folder that is partly filled.
// The result is true only if every file that had to be written was written in full.
bool EscribeArchivosIniciales(const QString& carpeta)
{
    const QString folder = RutaConDiagonal(carpeta);
    auto missing = [&folder](const char* name) {
        return !QFileInfo::exists(files::resolve(folder + QString::fromLatin1(name)));
    };
    bool ok = true;
    auto lines = [&](const char* name, const QStringList& content) {
        // `ok` is tested after the write, so an earlier failure does not keep the remaining files
        // from being written.
        if (missing(name))
            ok = files::writeLines1252(folder + QString::fromLatin1(name), content).ok && ok;
    };
    const ParamGraficaT p;
    lines("GrafParm.OMX", LineasGrafParm(p));
    lines("SeleData.OMX", LineasSeleData(p));
    lines("VTImpre.OMX", LineasImpre(ParamImpresionT()));
    // Shift 3 appears twice, ending at 600 and at 2400, because a shift that runs across midnight
    // takes two entries when the end times ascend.
    lines("VTTurn.OMX", LineasTurnos({QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")},
                                     {600, 1400, 2200, 2400}));
    // The end marker alone means a list without viewers.
    lines("VTViewer.OMX", {QStringLiteral("FIN")});
    if (missing("ColoresV.OMX")) {
        // One record for every chart window, the capture grid's among them.
        QByteArray file;
        for (int r = 1; r <= 40; ++r) {
            std::array<qint32, 21> colours = ColoresGraficaIniciales(r);
            // The capture grid's record is cleared first, so only the ten entries that GPConfLee
            // copies out hold colours.
            if (r == RegistroCaptura) {
                colours.fill(0);
                const auto back = FondosCapturaIniciales();
                const auto fore = TextosCapturaIniciales();
                for (int i = 0; i < 5; ++i) {
                    colours[1 + i] = back[i];
                    colours[11 + i] = fore[i];
                }
            }
            file += RegistroColorBytes(0, colours);
        }
        QFile f(folder + QStringLiteral("ColoresV.OMX"));
        // The write is tried only if the file opened, and fewer bytes than expected count as
        // failure. `ok` comes last to carry over earlier failures without skipping this file.
        ok = f.open(QIODevice::WriteOnly) && f.write(file) == file.size() && ok;
    }
    return ok;
}

// Saves the shared parameters as they are now, in the current layout, so a file read in an older
// layout is replaced by a current one on saving. `opcion` is passed on unchanged.
bool GPConfGuarda(int opcion)
{
    return GuardaLineasConfiguracion(QStringLiteral("GrafParm.OMX"), opcion,
                                     LineasGrafParm(Parametros().ParamGrafica),
                                     QStringLiteral("Module1. GPConfGuarda()"));
}

// Writes the whole selection with its stamp, including the two column names that a file without
// the stamp lacks.
bool GuardaSele(int opcion)
{
    return GuardaLineasConfiguracion(QStringLiteral("SeleData.OMX"), opcion,
                                     LineasSeleData(Parametros().ParamGrafica),
                                     QStringLiteral("Module1. GuardaSele()"));
}

// Returns the field itself, so assigning to the result changes `p`, and the reference is valid
// only as long as `p` is. A number outside 1 to 5 goes to the nearest slot: 0 gives the first, 9
// the fifth.
double& FechaIniSlot(ParamGraficaT& p, int n)
{
    double* const cual[] = {&p.FechaDesde, &p.FechaDesde2, &p.FechaDesde3, &p.FechaDesde4, &p.FechaDesde5};
    return *cual[std::clamp(n, 1, 5) - 1];
}

// Must list its fields in the same slot order as FechaIniSlot, so that one `n` gives the start and
// end of the same period.
double& FechaFinSlot(ParamGraficaT& p, int n)
{
    double* const cual[] = {&p.FechaHasta, &p.FechaHasta2, &p.FechaHasta3, &p.FechaHasta4, &p.FechaHasta5};
    return *cual[std::clamp(n, 1, 5) - 1];
}

} // namespace vt
