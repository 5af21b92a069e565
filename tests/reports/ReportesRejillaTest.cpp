#include "common/HtmlLeido.h"
#include "common/InstalacionMuestra.h"
#include "core/formats/Especificaciones.h"
#include "core/kinds/ConexionBD.h"
#include "platform/db/Conexion.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Strings.h"
#include "reports/ReporteHTML.h"
#include "reports/ReporteHoja.h"
#include "reports/ReportePareto.h"
#include "reports/ReporteXSR.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>

using namespace vt;

namespace {

// A sheet of three characteristics written by the test, read back through
// the selection's column order, and the report tables written to a file
// that python's html.parser reads back.
class ReportesRejilla : public test::InstalacionMuestra {
protected:
    void SetUp() override
    {
        InstalacionMuestra::SetUp();
        Globales().IdiomaActual = 1;
        ruta = dir.filePath(QStringLiteral("S.mdb"));
        db::Conexion::CreateJetDatabase(ruta);
        con.Open(ConnStr(ruta));
        con.Execute(QStringLiteral("CREATE TABLE Datos (N COUNTER PRIMARY KEY, Fecha DATETIME, Turno TEXT(10), Operador "
                                   "TEXT(8), Bitacora MEMO, Flags LONG, X1 DOUBLE, X2 DOUBLE, X3 TEXT(10))"));
        car = ArregloCaracteristicas(4);
        const auto define = [&](int i, const char* clave, const char* tipo, const char* lados, int tam, int dec) {
            RegCaracteristica& r = car[i];
            r.ClaveCar = QLatin1String(clave);
            r.Descripciones[1] = QStringLiteral("Desc ") + r.ClaveCar;
            r.Unidad = QStringLiteral("mm");
            r.TipoAnalisis = QLatin1String(tipo);
            r.LadosLimite = QLatin1String(lados);
            r.TamSubgrupo = qint16(tam);
            r.FormatoValor = FormatoValorDe(dec);
            r.FormatoMedia = FormatoMediaDe(dec);
        };
        define(1, "X1", "V", "B", 4, 2);
        define(2, "X2", "V", "S", 3, 1);
        define(3, "X3", "D", "B", 1, 0);
        hist.reset(3);
        const auto limites = [&](int i, double inf, double med, double sup) {
            RegEspecificacion e;
            e.FechaVigor = vb::DateSerial(2000, 1, 1);
            e.InfE = e.InfB = e.InfC = inf;
            e.MedE = e.MedB = e.MedC = med;
            e.SupE = e.SupB = e.SupC = sup;
            hist.agrega(i, e);
        };
        limites(1, 9.5, 10, 10.5);
        limites(2, 0, 6, 12);
        limites(3, 1, 2, 3);
    }
    void TearDown() override
    {
        con.Close();
        InstalacionMuestra::TearDown();
    }
    void fila(double minutos, const QVariant& turno, const QVariant& oper, const QVariant& x1, const QVariant& x2,
              const QVariant& x3, const QVariant& nota = QVariant())
    {
        con.Execute(QStringLiteral("INSERT INTO Datos (Fecha, Turno, Operador, Bitacora, Flags, X1, X2, X3) "
                                   "VALUES (?, ?, ?, ?, 0, ?, ?, ?)"),
                    {vb::FromDate(dia + minutos / 1440), turno, oper, nota, x1, x2, x3});
    }
    db::Recordset filas(const QString& columnas = QStringLiteral("X1,X2,X3"))
    {
        db::Recordset rs;
        rs.Open(QStringLiteral("Select N,Fecha,Turno,Operador,Bitacora,") + (columnas.startsWith(u'*') ? QStringLiteral("Flags,X1,X2,X3") : columnas)
                    + QStringLiteral(" from Datos order by Fecha,N"),
                con, db::CursorType::Static, db::LockType::ReadOnly);
        return rs;
    }
    // The tables the writer puts in a file, read back; `lineas` the file's lines.
    test::HtmlLeido escribe(const std::function<void(EscritorHTML&)>& cuerpo)
    {
        const QString archivo = dir.filePath(QStringLiteral("r.htm"));
        EscritorHTML salida;
        EXPECT_TRUE(salida.Abre(archivo));
        salida.Marcado(QStringLiteral("<html><body>"));
        cuerpo(salida);
        salida.Marcado(QStringLiteral("</table></body></html>"));
        EXPECT_TRUE(salida.Cierra());
        QFile f(archivo);
        f.open(QIODevice::ReadOnly);
        lineas = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));  // Qt form: the file is UTF-8
        return test::LeeHtml(archivo);
    }
    static QList<QStringList> textos(const test::HtmlLeido& h)
    {
        QList<QStringList> out;
        for (const test::FilaLeida& f : h.tablas.value(0))
            out << f.textos();
        return out;
    }
    // The row whose fourth cell (the summary's label) starts with `etiqueta`.
    static QStringList linea(const QList<QStringList>& t, const QString& etiqueta)
    {
        for (const QStringList& f : t)
            if (f.value(3) == etiqueta)
                return f.mid(4);
        return {QStringLiteral("missing: ") + etiqueta};
    }

    const double dia = vb::DateSerial(2025, 3, 3);
    QTemporaryDir dir;
    QString ruta;
    db::Conexion con;
    ArregloCaracteristicas car;
    HistEspecificacionesT hist;
    QStringList lineas;
};

QString T(int item, int seccion) { return Globales().TablaIdioma.text(1, item, seccion); }

} // namespace

TEST_F(ReportesRejilla, TheDataSheetSummaryAndCapabilityEqualTheValuesWorkedByHand)
{
    // X1: two subgroups of 4 (ranges 0.4 and 0.4); X2: size 3, seven values,
    // the eighth Null; X3 kind D.
    const double x1[] = {10.0, 10.2, 9.8, 10.1, 10.3, 9.9, 10.0, 10.25};
    const QVariant x2[] = {5, 6, 8, 7, 7, 9, 4, QVariant()};
    for (int i = 0; i < 8; ++i)
        fila(i, i == 2 ? QVariant() : QVariant(QStringLiteral("1")), QStringLiteral("OPER"), x1[i], x2[i],
             i < 3 ? QVariant(QStringLiteral("OK")) : QVariant());
    db::Recordset rs = filas(QStringLiteral("*"));
    OpcionesHoja op;
    op.sumas = op.capCp = op.capPp = op.capCpm = true;
    const test::HtmlLeido h =
        escribe([&](EscritorHTML& s) { VaciaHoja(rs, car, hist, dia + 1, {1, 2, 3}, op, 1, s); });
    ASSERT_TRUE(h.ok) << h.error.toStdString();
    const QList<QStringList> t = textos(h);
    // A, B, C, eight rows, B, C, the summary, nine capability lines, D
    ASSERT_EQ(t.size(), 3 + 8 + 2 + 8 + 9 + 1);
    EXPECT_EQ(t[0], (QStringList{"", "", "", "", "Desc X1", "Desc X2", "Desc X3"}));
    EXPECT_EQ(t[1], (QStringList{T(44, 0), T(45, 0), T(47, 0), T(48, 0), "X1", "X2", "X3"}));
    EXPECT_EQ(t[3], (QStringList{"1", "3/03/2025 00:00:00", "1", "OPER", "10.00", "5.0", "OK"}));
    // a Null shift and a Null value are empty cells
    EXPECT_EQ(t[5].value(2), QString());
    EXPECT_EQ(t[10].value(5), QString());
    EXPECT_EQ(linea(t, T(7, 34)), (QStringList{"8", "7", "3"}));
    EXPECT_EQ(linea(t, T(8, 34)), (QStringList{"80.55", "46.0", ""}));
    EXPECT_EQ(linea(t, T(11, 34)), (QStringList{"10.50", "12.0", ""}));
    EXPECT_EQ(linea(t, T(13, 34)), (QStringList{"10.30", "9.0", ""}));
    EXPECT_EQ(linea(t, T(9, 34)), (QStringList{"10.069", "6.57", ""}));
    EXPECT_EQ(linea(t, T(14, 34)), (QStringList{"9.80", "4.0", ""}));
    EXPECT_EQ(linea(t, T(12, 34)), (QStringList{"9.50", "", ""}));
    // sigma R = mean range / d2: 0.4 / 2.059 and (3 + 2) / 2 / 1.693; the
    // seventh value of X2 is in no subgroup. Kind D with sides B shows 0.000.
    EXPECT_EQ(linea(t, T(10, 34) + " (Cp) :"), (QStringList{"0.194", "1.48", ""}));
    EXPECT_EQ(linea(t, T(4, 34) + " (Cp) :"), (QStringList{"0.858", "", "0.000"}));
    EXPECT_EQ(linea(t, T(5, 34) + " (Cpk) :"), (QStringList{"0.740", "1.225", "0.000"}));
    // overall sigma by n - 1: 0.175128 and 1.718249; Pp labels
    EXPECT_EQ(linea(t, T(10, 34) + " (Pp) :"), (QStringList{"0.175", "1.72", ""}));
    EXPECT_EQ(linea(t, T(4, 34) + " (Pp) :"), (QStringList{"0.952", "", "0.000"}));
    EXPECT_EQ(linea(t, T(5, 34) + " (Ppk) :"), (QStringList{"0.821", "1.053", "0.000"}));
    // Taguchi: sqrt(sigmaR^2 + (mean - T)^2) = 0.206075
    EXPECT_EQ(linea(t, T(10, 34) + " (Cpm) :"), (QStringList{"0.206", "1.58", ""}));
    EXPECT_EQ(linea(t, T(4, 34) + " (Cpm) :"), (QStringList{"0.809", "", "0.000"}));
    EXPECT_EQ(linea(t, T(5, 34) + " (Cpmk) :"), (QStringList{"0.698", "1.143", "0.000"}));
    EXPECT_EQ(t.last(), (QStringList{"", "", "", "", "X1", "X2", "X3"}));
    // rows 1, 3, 5 alternate; head and summary rows carry no class
    const QList<test::FilaLeida>& filasLeidas = h.tablas[0];
    EXPECT_EQ(filasLeidas[3].clase, QStringLiteral("alt"));
    EXPECT_EQ(filasLeidas[4].clase, QString());
    EXPECT_EQ(filasLeidas[5].clase, QStringLiteral("alt"));
    EXPECT_EQ(filasLeidas[1].clase, QString());
    EXPECT_EQ(filasLeidas[14].clase, QString());
    for (const QString& l : lineas) {
        if (l.contains(QStringLiteral("<tr"))) {
            EXPECT_TRUE(l.endsWith(QStringLiteral("</tr>"))) << l.toStdString();
        }
    }
}

TEST_F(ReportesRejilla, TheDataSheetOptionsShapeTheTable)
{
    fila(0, "1", "A", 10.0, 5, "OK", QStringLiteral("cambio\r\nde <inserto>"));
    fila(1, "1", "A", 10.2, 6, QVariant());
    struct Caso {
        const char* nombre;
        OpcionesHoja op;
        QList<int> lista;
        QStringList suffixes;  // the overall block's labels
        int filas;
    };
    OpcionesHoja sinDatos;
    sinDatos.datos = false;
    OpcionesHoja ppYcm;
    ppYcm.capPp = ppYcm.capCm = true;
    OpcionesHoja bitacora;
    bitacora.bitacora = true;
    bitacora.resumen = false;
    const Caso casos[] = {
        // row A, row D, row C, the summary (7 lines, 3 overall), row D
        {"no data rows", sinDatos, {1, 2}, {"", ""}, 3 + 7 + 3 + 1},
        {"Pp and Cm: the Cm labels once", ppYcm, {1}, {" (Cm) :", " (Cmk) :"}, 3 + 2 + 2 + 7 + 3 + 1},
        {"no characteristic chosen", OpcionesHoja{}, {}, {"", ""}, 3 + 2 + 2 + 7 + 3 + 1},
        {"log book, no summary", bitacora, {1}, {}, 3 + 2 + 2},
    };
    for (const Caso& c : casos) {
        db::Recordset rs = filas(QStringLiteral("*"));
        const test::HtmlLeido h =
            escribe([&](EscritorHTML& s) { VaciaHoja(rs, car, hist, dia + 1, c.lista, c.op, 1, s); });
        const QList<QStringList> t = textos(h);
        ASSERT_EQ(t.size(), c.filas) << c.nombre;
        EXPECT_EQ(t[0].size(), 4 + c.lista.size() + (c.op.bitacora ? 1 : 0)) << c.nombre;
        if (!c.op.datos) {
            EXPECT_EQ(t[1], (QStringList{"", "", "", "", "X1", "X2"})) << c.nombre;
            EXPECT_EQ(t[2], (QStringList{"", "", "", "", "mm", "mm"})) << c.nombre;
            // the summary still covers every row
            EXPECT_EQ(linea(t, T(7, 34)), (QStringList{"2", "2"})) << c.nombre;
        }
        if (!c.suffixes.isEmpty()) {
            EXPECT_NE(linea(t, T(10, 34) + c.suffixes[0]).value(0), QStringLiteral("missing: ")) << c.nombre;
            EXPECT_EQ(linea(t, T(4, 34) + c.suffixes[0]).size(), c.lista.size()) << c.nombre;
            EXPECT_EQ(linea(t, T(5, 34) + c.suffixes[1]).size(), c.lista.size()) << c.nombre;
        }
        if (c.op.bitacora) {
            EXPECT_EQ(t[1].last(), T(2, 34)) << c.nombre;
            EXPECT_EQ(t[3].last(), QStringLiteral("cambio de <inserto>")) << c.nombre;
            EXPECT_EQ(t[4].last(), QString()) << c.nombre;
        }
    }
    // neither Pp nor Cm: the overall block without suffix, written once
    db::Recordset rs = filas(QStringLiteral("*"));
    const QList<QStringList> t = textos(escribe([&](EscritorHTML& s) {
        VaciaHoja(rs, car, hist, dia + 1, {1}, OpcionesHoja{}, 1, s);
    }));
    EXPECT_EQ(std::count_if(t.begin(), t.end(), [](const QStringList& f) { return f.value(3) == T(10, 34); }), 1);
}

TEST_F(ReportesRejilla, SigmaOfSizeOneWithOneValueIsZeroAndTheSpreadSurvivesAnOffset)
{
    car[1].TamSubgrupo = 1;
    fila(0, "1", "A", 10.0, QVariant(), QVariant());
    db::Recordset rs = filas(QStringLiteral("*"));
    OpcionesHoja op;
    op.capCp = true;
    QList<QStringList> t = textos(escribe([&](EscritorHTML& s) { VaciaHoja(rs, car, hist, dia + 1, {1}, op, 1, s); }));
    EXPECT_EQ(linea(t, T(10, 34) + " (Cp) :"), QStringList{"0.000"});
    EXPECT_EQ(linea(t, T(4, 34) + " (Cp) :"), QStringList{"0.000"});
    // moving ranges over k - 1 and 1.128; the overall sigma about a shift
    AcumuladorHoja a(1), b(1);
    for (double x : {1.0, 1.5, 1.2, 1.9}) {
        a.Agrega(x);
        b.Agrega(x + 1e6);
    }
    EXPECT_NEAR(a.SigmaR(), (0.5 + 0.3 + 0.7) / 3 / 1.128, 1e-12);
    EXPECT_NEAR(b.SigmaP(), a.SigmaP(), 1e-9);
    EXPECT_NEAR(a.SigmaP(), 0.3915780041490244, 1e-12);
    OpcionesHoja o;
    for (const auto& [c, cp, pp, cm, cpm] : {std::tuple{"1/PP", false, true, false, false},
                                            {"CP", true, false, false, false}, {"1/CP", true, false, false, false},
                                            {"CM", false, false, true, false}, {"CPM", false, false, false, true},
                                            {"X", false, false, false, false}}) {
        CapacidadInicial(QLatin1String(c), o);
        EXPECT_EQ(std::tuple(o.capCp, o.capPp, o.capCm, o.capCpm), std::tuple(cp, pp, cm, cpm)) << c;
    }
}

TEST_F(ReportesRejilla, TheXSRSubgroupsAndIndividualsEqualTheValuesWorkedByHand)
{
    // size 5 over 12 values: two subgroups, the last two nowhere; a Null
    // in the first subgroup lengthens its span to 6 minutes
    car[1].TamSubgrupo = 5;
    const double v[] = {1, 2, 3, 4, 5, 2, 4, 6, 8, 10, 7, 7};
    int m = 0;
    for (double x : v) {
        if (m == 2)
            fila(m++, "1", "A", QVariant(), QVariant(), QVariant());
        fila(m++, "1", "A", x, QVariant(), QVariant());
    }
    db::Recordset rs = filas(QStringLiteral("X1"));
    QList<QStringList> t = textos(escribe([&](EscritorHTML& s) { VaciaXSR(rs, car[1], 1, s); }));
    ASSERT_EQ(t.size(), 1 + 2 + 2);
    EXPECT_EQ(t[0].value(0), TituloColumna(T(4, 35), 1) + " (n = 5)");
    EXPECT_EQ(t[0].size(), 12);
    // means 3 and 6, s sqrt(2.5) and sqrt(10), ranges 4 and 8
    EXPECT_EQ(t[1], (QStringList{"1", "3/03/2025 00:00:00", "3/03/2025 00:05:00", "300", "1", "A", "3.000", "1.581",
                                 "1.00", "5.00", "4.00", ""}));
    EXPECT_EQ(t[2].mid(6), (QStringList{"6.000", "3.162", "2.00", "10.00", "8.00", "3.000"}));
    EXPECT_EQ(t[3], (QStringList{"", "", "", "", "", T(1, 35), "4.500", "2.372", "", "", "6.000", "3.000"}));
    // sd of the means 2.121320, of the s 1.117984, of the ranges 2.828427
    EXPECT_EQ(t[4], (QStringList{"", "", "", "", "", T(2, 35), "2.121", "1.118", "", "", "2.828", ""}));

    // individuals: moving ranges, the mean one over i - 1
    car[2].TamSubgrupo = 1;
    con.Execute(QStringLiteral("DELETE FROM Datos"));
    fila(0, "1", "A", QVariant(), 5.0, QVariant());
    fila(1, "1", "A", QVariant(), QVariant(), QVariant());
    fila(2, "1", "A", QVariant(), 7.0, QVariant());
    fila(3, "1", "A", QVariant(), 4.0, QVariant());
    rs = filas(QStringLiteral("X2"));
    t = textos(escribe([&](EscritorHTML& s) { VaciaXSR(rs, car[2], 1, s); }));
    ASSERT_EQ(t.size(), 1 + 3 + 2);
    EXPECT_EQ(t[0].value(0), TituloColumna(T(3, 35), 1) + " (n = 1)");
    EXPECT_EQ(t[1], (QStringList{"1", "3/03/2025 00:00:00", "1", "A", "5.0", ""}));
    EXPECT_EQ(t[3], (QStringList{"3", "3/03/2025 00:03:00", "1", "A", "4.0", "3.0"}));
    // mean 16/3, mean moving range (2 + 3) / 2, sd 1.527525
    EXPECT_EQ(t[4], (QStringList{"", "", "", T(1, 35), "5.33", "2.50"}));
    EXPECT_EQ(t[5], (QStringList{"", "", "", T(2, 35), "1.53", ""}));

    // one value, or one whole subgroup: no summary
    for (int tam : {1, 3}) {
        car[2].TamSubgrupo = qint16(tam);
        con.Execute(QStringLiteral("DELETE FROM Datos"));
        for (int i = 0; i < tam; ++i)
            fila(i, "1", "A", QVariant(), 5.0 + i, QVariant());
        rs = filas(QStringLiteral("X2"));
        EXPECT_EQ(textos(escribe([&](EscritorHTML& s) { VaciaXSR(rs, car[2], 1, s); })).size(), 2) << tam;
    }
}

TEST_F(ReportesRejilla, TheParetoKeysTotalsSharesAndDescriptions)
{
    // key X3 (a value list), measure X1, size X2
    car[3].ListaValores = QStringLiteral("L'1");
    ASSERT_TRUE(OpenDBOK(Globales().CadenaConfig, Globales().ConConfig, true));
    db::Conexion& cfg = Globales().ConConfig;
    cfg.Execute(QStringLiteral("INSERT INTO AXC (AXCTABLA, AXCCLAVE, AXCDESC1) VALUES (?, 'B', 'Bueno')"),
                {car[3].ListaValores});
    cfg.Execute(QStringLiteral("INSERT INTO AXC (AXCTABLA, AXCCLAVE, AXCDESC1) VALUES (?, 'C', NULL)"),
                {car[3].ListaValores});
    fila(0, "1", "A", 2.0, 100, "A");
    fila(1, "1", "A", 3.0, 100, "B");
    fila(2, "1", "A", 3.0, QVariant(), "A");
    fila(3, "1", "A", 1.0, 100, "C");
    fila(4, "1", "A", -2.0, 100, "D");   // its total is under 0: unlisted, yet in the measure's total
    fila(5, "1", "A", QVariant(), 100, "A");   // no measure: not counted, its size neither
    fila(6, "1", "A", 4.0, 100, QVariant());   // no key
    ColumnasPareto c;
    c.medida = 1;
    c.clave = QStringLiteral("X3");
    c.claveCar = 3;
    c.tamano = 2;
    db::Recordset rs = filas(QStringLiteral("X1,X3,X2"));
    const test::HtmlLeido h = escribe([&](EscritorHTML& s) { VaciaPareto(rs, car, c, 1, s); });
    Globales().ConConfig.Close();
    ASSERT_TRUE(h.ok);
    EXPECT_TRUE(h.textos().contains(T(1, 49) + " (X2): 400"));
    const QList<QStringList> t = textos(h);
    // the head, three keys, the empty row and the total row
    ASSERT_EQ(t.size(), 1 + 3 + 1 + 1);
    EXPECT_EQ(t[0].value(1), vb::Trim(TituloColumna(T(2, 49), 2, 12)) + " (X3)");
    EXPECT_EQ(t[0].value(2), vb::Trim(TituloColumna(T(2, 49), 3, 12)) + " (X1)");
    // A 5 and B 3 tie-free; measure total 2 + 3 + 3 + 1 - 2 = 7
    // the key is its 15 characters; a key missing from the list reads
    // "key .", a Null description is empty
    const auto clave = [](const char* k) { return QString::fromLatin1(k).leftJustified(15) + u' '; };
    EXPECT_EQ(t[1], (QStringList{"1", clave("A") + ".", "5", "1.25%", "12,500.0", "71.43%", "71.43%"}));
    EXPECT_EQ(t[2], (QStringList{"2", clave("B") + "Bueno", "3", "0.75%", "7,500.0", "42.86%", "114.29%"}));
    EXPECT_EQ(t[3], (QStringList{"3", clave("C"), "1", "0.25%", "2,500.0", "14.29%", "128.57%"}));
    EXPECT_EQ(t[4], QStringList());
    EXPECT_EQ(t[5], (QStringList{"", "", "9", "2.25%", "22,500.0", "", ""}));
}

TEST_F(ReportesRejilla, TheParetoKeepsEveryKeyAndCutsKeysToTheGroupingLevel)
{
    struct Caso {
        int desde, hasta;
        QString primera;
    };
    // FECHA at 1-7 (months), 1-4 (years), 1-10 (days)
    const Caso casos[] = {{1, 7, "2025-03"}, {1, 4, "2025"}, {1, 10, "2025-03-03"}, {1, 15, "2025-03-03"}};
    fila(0, "1", "ANA", 1.0, QVariant(), QVariant());
    fila(60 * 24 * 40, "1", "ANABEL", 1.0, QVariant(), QVariant());
    for (const Caso& k : casos) {
        ColumnasPareto c;
        c.medida = 3;  // kind D: each row counts 1
        c.clave = QStringLiteral("FECHA");
        c.desde = k.desde;
        c.hasta = k.hasta;
        db::Recordset rs = filas(QStringLiteral("X1"));
        c.medida = 1;
        car[1].TipoAnalisis = QStringLiteral("D");
        const SumasPareto s = SumaPareto(rs, car, c);
        car[1].TipoAnalisis = QStringLiteral("V");
        ASSERT_FALSE(s.entradas.isEmpty());
        EXPECT_EQ(s.entradas[0].clave, k.primera) << k.hasta;
        EXPECT_EQ(s.entradas.size(), k.hasta == 4 ? 1 : 2) << k.hasta;
    }
    // OPERADOR at 1-3: ANA and ANABEL are one key
    ColumnasPareto c;
    c.medida = 1;
    c.clave = QStringLiteral("OPERADOR");
    c.desde = 1;
    c.hasta = 3;
    db::Recordset rs = filas(QStringLiteral("X1"));
    SumasPareto s = SumaPareto(rs, car, c);
    ASSERT_EQ(s.entradas.size(), 1);
    EXPECT_EQ(s.entradas[0].clave, QStringLiteral("ANA"));
    EXPECT_EQ(s.entradas[0].total, 2);

    // 600 keys, each with its own total, listed by total, ties in order of
    // first appearance; no size column gives 0 shares
    con.Execute(QStringLiteral("DELETE FROM Datos"));
    for (int i = 0; i < 600; ++i)
        fila(i, "1", QStringLiteral("OP%1").arg(i), double(i % 300 + 1), QVariant(), QVariant());
    c.hasta = 15;
    rs = filas(QStringLiteral("X1"));
    s = SumaPareto(rs, car, c);
    ASSERT_EQ(s.entradas.size(), 600);
    const QList<EntradaPareto> o = s.Ordenadas();
    EXPECT_EQ(vb::Trim(o[0].clave), QStringLiteral("OP299"));
    EXPECT_EQ(vb::Trim(o[1].clave), QStringLiteral("OP599"));
    EXPECT_EQ(o[599].total, 1);
    EXPECT_EQ(vb::Trim(o[598].clave), QStringLiteral("OP0"));
    const QList<QStringList> t = textos(escribe([&](EscritorHTML& out) {
        EscribePareto(s, nullptr, c.clave, QStringLiteral("X1"), QString(), 1, out);
    }));
    ASSERT_EQ(t.size(), 1 + 600 + 2);
    EXPECT_EQ(t[1].mid(2, 3), (QStringList{"300", "0.00%", "0.0"}));
    EXPECT_EQ(t[1][1], QStringLiteral("OP299").leftJustified(15) + QStringLiteral(" ."));
}
