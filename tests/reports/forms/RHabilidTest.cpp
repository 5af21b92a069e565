#include "HojaMuestra.h"
#include "reports/Habilidad.h"
#include "reports/forms/RHabilid.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <boost/math/distributions/normal.hpp>

#include <cmath>

using namespace vt;

namespace {

// The capability report on the sample's EJE-100 of DIMEN, on TORNO1 and
// TORNO2: DIAM and LONG "V" in subgroups of 5 with both limits, RUGOS "V"
// single values with the upper limit only, ACABADO a list ("L"). Each
// machine's history is written by the test.
class RHabilidForm : public test::HojaMuestra {
protected:
    void SetUp() override
    {
        HojaMuestra::SetUp();
        hoja2.Open(CadenaModelo(Carpeta() + QStringLiteral("Tutorial/DIMEN/TORNO2/EJE-100.mdb")));
        for (db::Conexion* h : {&hoja, &hoja2})
            h->Execute(QStringLiteral("DELETE FROM Datos WHERE Fecha >= ? AND Fecha <= ?"),
                       {vb::FromDate(desde - 1), vb::FromDate(desde + 9)});
        db::Conexion& con = Globales().ConConfig;
        con.Execute(QStringLiteral("DELETE FROM ESP WHERE ESPPRODU='EJE-100'"));
        for (const char* m : {"TORNO1", "TORNO2"}) {
            limites(m, "DIAM", 1, 24.9, 25.0, 25.1, 24.95, 25.0, 25.05);
            limites(m, "LONG", 1, 99.5, 100.0, 100.5, 99.8, 100.0, 100.2);
            limites(m, "RUGOS", 1, 0, 0.8, 1.6, 0, 0.8, 1.4);
        }
        Seleccion().SelFormatos.asigna({QStringLiteral("DIMEN")});
        Seleccion().SelMaquinas.asigna({QStringLiteral("TORNO1"), QStringLiteral("TORNO2")});
        Seleccion().SelProductos.asigna({QStringLiteral("EJE-100")});
    }
    void TearDown() override
    {
        hoja2.Close();
        HojaMuestra::TearDown();
    }
    void limites(const char* maquina, const char* car, double antes, double lie, double nom, double lse, double lic,
                 double lc, double lsc)
    {
        Globales().ConConfig.Execute(
            QStringLiteral("INSERT INTO ESP (ESPMAQUI,ESPPRODU,ESPCARAC,ESPFECHA,ESPLINFE,ESPLMEDE,ESPLSUPE,"
                           "ESPLINFN,ESPLMEDN,ESPLSUPN) VALUES (?,'EJE-100',?,?,?,?,?,?,?,?)"),
            {QString::fromLatin1(maquina), QString::fromLatin1(car), vb::FromDate(desde - antes), lie, nom, lse, lic,
             lc, lsc});
    }
    void valores(db::Conexion& h, double fecha, const QVariant& diam, const QVariant& rugos = QVariant(),
                 const QVariant& nota = QVariant())
    {
        h.Execute(QStringLiteral("INSERT INTO Datos (Fecha, Turno, Operador, Bitacora, Flags, DIAM, RUGOS, ACABADO) "
                                 "VALUES (?, 1, 'OPER1', ?, 0, ?, ?, 'BR')"),
                  {vb::FromDate(fecha), nota, diam, rugos});
    }
    // A row of TORNO1 with LONG and RUGOS only.
    void longitud(double fecha, const QVariant& lon, const QVariant& rugos = QVariant())
    {
        hoja.Execute(QStringLiteral("INSERT INTO Datos (Fecha, Turno, Operador, Flags, LONG, RUGOS, ACABADO) "
                                    "VALUES (?, 1, 'OPER1', 0, ?, ?, 'BR')"),
                     {vb::FromDate(fecha), lon, rugos});
    }
    static void lados(const char* car, const char* l)
    {
        Globales().ConConfig.Execute(
            QStringLiteral("UPDATE CXP SET CXPLIMIT=? WHERE CXPPRODU='EJE-100' AND CXPCARAC=?"),
            {QString::fromLatin1(l), QString::fromLatin1(car)});
    }
    test::HtmlLeido prepara(QRadioButton* RHabilid::*tipo, const QString& minimo = QStringLiteral("2"))
    {
        RHabilid w;
        w.show();
        QCoreApplication::processEvents();
        QTest::mouseClick(w.*tipo, Qt::LeftButton);
        w.txtMinimo->setText(minimo);
        QTest::mouseClick(w.bPreparar, Qt::LeftButton);
        if (w.adjuntar.isEmpty())
            return {};
        return test::LeeHtml(w.adjuntar);
    }
    static double Num(const QString& t) { return t.trimmed().toDouble(); }

    db::Conexion hoja2;
};

const double kD2de5 = 2.326;   // published d2 for subgroups of 5
const double kD2de2 = 1.128;   // and of 2, for moving ranges

// Within-subgroup sigma from the formula: mean range over d2.
double SigmaR(const std::vector<std::vector<double>>& subgrupos)
{
    double r = 0;
    for (const auto& s : subgrupos)
        r += *std::max_element(s.begin(), s.end()) - *std::min_element(s.begin(), s.end());
    return r / double(subgrupos.size()) / kD2de5;
}
double Media(const std::vector<double>& x)
{
    double s = 0;
    for (double v : x)
        s += v;
    return s / double(x.size());
}
// The normal curve's share beyond z sigmas, at the table's rounding.
double Fuera(double z)
{
    const boost::math::normal n;
    return 100 * (1 - boost::math::cdf(n, std::floor(100 * z + 0.5) / 100));
}

} // namespace

// Semanal's days: a value at the start is day 1, each whole day after
// opens the next, 7 days on is outside. The reciprocal index cell.
TEST(RHabilid, TheDayOfAValueAndTheIndexCell)
{
    const double d = vb::DateSerial(2025, 3, 3) + 0.25;
    const struct {
        double dias;
        int dia;
    } casos[] = {{0, 1}, {1.5, 2}, {2, 3}, {3, 4}, {7 - 1.0 / 86400, 7}, {7, 0}, {-1.0 / 86400, 0}};
    for (const auto& c : casos)
        EXPECT_EQ(rhabilid::DiaSemanal(d + c.dias, d), c.dia) << c.dias;
    EXPECT_EQ(rhabilid::SacaCP(2, QStringLiteral("###0.00"), QStringLiteral("1/CP")), QStringLiteral("<td>0.50</td>"));
    EXPECT_EQ(rhabilid::SacaCP(0, QStringLiteral("###0.00"), QStringLiteral("1/PP")), QStringLiteral("<td></td>"));
    EXPECT_EQ(rhabilid::SacaCP(2, QStringLiteral("###0.00"), QStringLiteral("CPM")), QStringLiteral("<td>2.00</td>"));
}

// Cp's over a product on two machines, worked from the formulas: sigma
// from ranges (d2 of 5) and from moving ranges (1.128), Cp and Cpk by
// side, the normal shares, and the product total weighted by the counts.
// The last 2 of 12 values count in the mean only; a re-analysed value
// counts nowhere; the limits are those of the last value's date.
TEST_F(RHabilidForm, CpsPerMachineAndTheProductTotalFromTheFormulas)
{
    const std::vector<std::vector<double>> g1 = {{25.00, 25.02, 24.98, 25.01, 24.99}, {25.03, 24.97, 25.00, 25.02, 24.98}};
    const std::vector<double> cola = {25.04, 25.06};
    const std::vector<double> rugos = {0.8, 1.0, 0.7};
    std::vector<double> diam1;
    int k = 0;
    for (const auto& s : g1)
        for (double x : s) {
            ++k;
            valores(hoja, desde + k / 1440.0, x, k <= 3 ? QVariant(rugos[size_t(k - 1)]) : QVariant());
            diam1.push_back(x);
        }
    // re-analysed: left out of DIAM, its RUGOS empty
    valores(hoja, desde + 0.5 / 1440, 99.0, QVariant(), QStringLiteral("@DIAM <RA>"));
    for (double x : cola) {
        valores(hoja, desde + (++k) / 1440.0, x);
        diam1.push_back(x);
    }
    const std::vector<double> diam2 = {25.05, 25.04, 25.06, 25.05, 25.12};
    for (double x : diam2)
        valores(hoja2, desde + (++k) / 1440.0, x);
    // A new specification for TORNO1 from just before its last value.
    limites("TORNO1", "DIAM", -(k - 6.5) / 1440.0, 24.8, 25.0, 25.2, 24.95, 25.0, 25.05);
    const test::HtmlLeido h = prepara(&RHabilid::TipoA);
    ASSERT_TRUE(h.ok) << h.error.toStdString();
    // format head, then title table and table for TORNO1, TORNO2, the total
    ASSERT_EQ(h.tablas.size(), 7);
    EXPECT_EQ(h.tablas[1].value(0).textos(), (QStringList{QStringLiteral("EJE-100  Eje de 100 mm"), QString(),
                                                          QStringLiteral("TORNO1  Torno CNC 1")}));
    EXPECT_EQ(h.tablas[5].value(0).textos().value(2), QStringLiteral("TOTAL  Todas las máquinas"));
    const QStringList cab = h.tablas[2].value(0).textos();
    ASSERT_EQ(cab.size(), 15);
    EXPECT_EQ(cab.value(10), QStringLiteral("CP"));
    EXPECT_EQ(cab.value(11), QStringLiteral("CPk"));

    const double s1 = SigmaR(g1), m1 = Media(diam1);
    const double s2 = SigmaR({{25.05, 25.04, 25.06, 25.05, 25.12}}), m2 = Media(diam2);
    const struct {
        int tabla;
        const char* n;
        double media, sigma, lie, lse;
    } casos[] = {{2, "12", m1, s1, 24.8, 25.2}, {4, "5", m2, s2, 24.9, 25.1},
                 {6, "17", (12 * m1 + 5 * m2) / 17, (12 * s1 + 5 * s2) / 17, (12 * 24.8 + 5 * 24.9) / 17,
                  (12 * 25.2 + 5 * 25.1) / 17}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tabla);
        const QList<test::FilaLeida>& t = h.tablas[c.tabla];
        const QStringList f = t.value(1).textos();
        ASSERT_EQ(f.size(), 15);
        EXPECT_EQ(t.value(1).clase, QStringLiteral("alt"));
        EXPECT_EQ(f.mid(0, 3), (QStringList{QStringLiteral("DIAM"), QStringLiteral("Diámetro"), QLatin1String(c.n)}));
        EXPECT_NEAR(Num(f[3]), c.media, 1e-4);
        EXPECT_EQ(f[4], QStringLiteral("5"));
        EXPECT_NEAR(Num(f[5]), c.sigma, 1e-4);
        EXPECT_NEAR(Num(f[6]), 100 * c.sigma / c.media, 0.011);
        EXPECT_NEAR(Num(f[7]), c.lie, 1e-3);
        EXPECT_NEAR(Num(f[9]), c.lse, 1e-3);
        const double cpu = (c.lse - c.media) / c.sigma, cpl = (c.media - c.lie) / c.sigma;
        EXPECT_NEAR(Num(f[10]), (c.lse - c.lie) / (6 * c.sigma), 0.011);
        EXPECT_NEAR(Num(f[11]), std::min(cpu, cpl) / 3, 0.006);  // either sign
        EXPECT_NEAR(Num(f[12]), Fuera(cpl), 0.011);
        EXPECT_NEAR(Num(f[13]), Fuera(cpu), 0.011);
        EXPECT_NEAR(Num(f[14]), Fuera(cpl) + Fuera(cpu), 0.011);
    }
    // RUGOS on TORNO1, upper side only: moving ranges over 1.128.
    const QStringList r = h.tablas[2].value(2).textos();
    EXPECT_EQ(h.tablas[2].value(2).clase, QString());
    ASSERT_EQ(r.size(), 15);
    const double sr = (0.2 + 0.3) / 2 / kD2de2, mr = Media(rugos);
    EXPECT_NEAR(Num(r[5]), sr, 5e-4);  // shown to 3 decimals
    EXPECT_EQ(r[7], QString());
    EXPECT_EQ(r[10], QString());
    EXPECT_NEAR(Num(r[11]), (1.6 - mr) / sr / 3, 0.011);
    EXPECT_EQ(r[12], QString());
    EXPECT_NEAR(Num(r[13]), Fuera((1.6 - mr) / sr), 0.011);
    EXPECT_EQ(r[13], r[14]);
    // TORNO2 has no RUGOS value: the total has DIAM and TORNO1's RUGOS
    EXPECT_EQ(h.tablas[6].size(), 3);
}

// Cumple: the observed shares, the expected one, minimum and maximum, and
// the summary weighted by N over the rows written with sides B, I or S;
// a kind with reciprocals leaves the summary's Cpk as it is.
TEST_F(RHabilidForm, CumpleSharesAndTheWeightedSummary)
{
    const std::vector<double> diam = {25.00, 25.06, 24.98, 25.12, 24.99, 25.03, 24.97, 25.00, 25.02, 24.98};
    int k = 0;
    for (double x : diam) {
        ++k;
        valores(hoja, desde + k / 1440.0, x, k <= 4 ? QVariant(0.5 + 0.5 * k) : QVariant());
    }
    Parametros().ParamGrafica.CCpk = QStringLiteral("1/CP");
    const test::HtmlLeido h = prepara(&RHabilid::TipoB);
    ASSERT_TRUE(h.ok) << h.error.toStdString();
    ASSERT_EQ(h.tablas.size(), 3);  // one machine with values: no total
    EXPECT_EQ(h.tablas[2].value(0).textos().size(), 18);
    EXPECT_EQ(h.tablas[2].value(0).textos().value(17), QStringLiteral("1/CPk"));
    const QStringList d = h.tablas[2].value(1).textos();
    ASSERT_EQ(d.size(), 18);
    // 25.12 out of specification; 25.06 and 25.12 out of control
    EXPECT_EQ(d.mid(7, 6), (QStringList{QStringLiteral("24.900"), QStringLiteral("25.100"), QStringLiteral("24.9500"),
                                        QStringLiteral("25.0500"), QStringLiteral("24.970"), QStringLiteral("25.120")}));
    EXPECT_EQ(d.mid(13, 3), (QStringList{QStringLiteral("80.00"), QStringLiteral("10.00"), QStringLiteral("10.00")}));
    const double s = SigmaR({{25.00, 25.06, 24.98, 25.12, 24.99}, {25.03, 24.97, 25.00, 25.02, 24.98}});
    const double m = Media(diam), cpu = (25.1 - m) / s, cpl = (m - 24.9) / s;
    EXPECT_NEAR(Num(d[16]), 100 - Fuera(cpu) - Fuera(cpl), 0.011);
    EXPECT_NEAR(Num(d[17]), 3 / std::min(cpu, cpl), 0.006);  // reciprocal
    // RUGOS: values 1.0, 1.5, 2.0, 2.5 against USL 1.6 and UCL 1.4
    const QStringList r = h.tablas[2].value(2).textos();
    ASSERT_EQ(r.size(), 18);
    EXPECT_EQ(r[7], QString());
    EXPECT_EQ(r.mid(13, 3), (QStringList{QStringLiteral("25.00"), QStringLiteral("25.00"), QStringLiteral("50.00")}));
    // the summary: N of all the machine's values, the shares weighted by N
    const QStringList t = h.tablas[2].value(3).textos();
    ASSERT_EQ(t.size(), 18);
    EXPECT_EQ(t[2], QStringLiteral("14"));
    EXPECT_EQ(t[12], QStringLiteral("Resumen ponderado"));
    EXPECT_NEAR(Num(t[13]), (80.0 * 10 + 25 * 4) / 14, 0.011);
    EXPECT_NEAR(Num(t[14]), (10.0 * 10 + 25 * 4) / 14, 0.011);
    const double sr = (0.5 + 0.5 + 0.5) / 3 / kD2de2, mr = 1.75;
    const double cpkR = (1.6 - mr) / sr / 3;
    // weighted Cpk, not inverted
    EXPECT_NEAR(Num(t[17]), (std::min(cpu, cpl) / 3 * 10 + cpkR * 4) / 14, 0.011);
}

// Semanal: seven days from the start, whatever the selection's end, which
// is left 7 days less a second after the start; one row of means, one of
// sigmas and one of shares per characteristic, only the first "alt"; a
// day without values shows 0, 0 and 100.00; a re-analysed value counts in
// no day.
TEST_F(RHabilidForm, SemanalDayByDayOverTheWeekFromTheStart)
{
    const struct {
        double dias;
        double x;
    } filas[] = {{0, 25.00}, {1.5, 25.02}, {1.6, 25.04}, {2, 25.2}, {3, 24.98}, {7, 30}};
    for (const auto& f : filas)
        valores(hoja, desde + f.dias, f.x);
    valores(hoja, desde + 0.1, 40.0, QVariant(), QStringLiteral("@DIAM <RA>"));
    const test::HtmlLeido h = prepara(&RHabilid::TipoC, QStringLiteral("1"));
    ASSERT_TRUE(h.ok) << h.error.toStdString();
    EXPECT_DOUBLE_EQ(Parametros().ParamGrafica.FechaHasta, desde + 7 - 1.0 / 86400);
    ASSERT_EQ(h.tablas.size(), 3);
    const QList<test::FilaLeida>& t = h.tablas[2];
    // 3 March 2025 is a Monday
    const QStringList cab = t.value(0).textos();
    ASSERT_EQ(cab.size(), 17);
    EXPECT_EQ(cab.mid(2, 7), (QStringList{QStringLiteral("Lunes"), QStringLiteral("Martes"),
                                          QStringLiteral("Miércoles"), QStringLiteral("Jueves"),
                                          QStringLiteral("Viernes"), QStringLiteral("Sábado"),
                                          QStringLiteral("Domingo")}));
    ASSERT_EQ(t.size(), 5);  // head and DIAM's four rows
    const QStringList x = t[1].textos(), s = t[2].textos(), p = t[3].textos();
    EXPECT_EQ(t[1].clase, QStringLiteral("alt"));
    EXPECT_EQ(t[2].clase, QString());
    ASSERT_EQ(x.size(), 17);
    EXPECT_EQ(x.mid(0, 9), (QStringList{QStringLiteral("DIAM"), QStringLiteral("X"), QStringLiteral("25.0000"),
                                        QStringLiteral("25.0300"), QStringLiteral("25.2000"), QStringLiteral("24.9800"),
                                        QStringLiteral("0.0000"), QStringLiteral("0.0000"), QStringLiteral("0.0000")}));
    EXPECT_EQ(x.mid(15, 2), (QStringList{QStringLiteral("5"), QStringLiteral("1")}));  // N and out of specification
    EXPECT_EQ(s.size(), 9);
    EXPECT_EQ(s.value(6), QStringLiteral("0.0000"));
    EXPECT_EQ(p.mid(2, 7), (QStringList{QStringLiteral("100.00"), QStringLiteral("100.00"), QStringLiteral("0.00"),
                                        QStringLiteral("100.00"), QStringLiteral("100.00"), QStringLiteral("100.00"),
                                        QStringLiteral("100.00")}));
    EXPECT_TRUE(t[4].textos().isEmpty());
}

// Cp's Tabla: one table for the format with its head row only when no
// machine has values; with values each row is led by product and machine.
// An unattended window is Cp's with a minimum of 2.
TEST_F(RHabilidForm, CpsTablaKeepsOneTableForTheFormat)
{
    test::HtmlLeido h = prepara(&RHabilid::TipoAT);
    ASSERT_TRUE(h.ok) << h.error.toStdString();
    ASSERT_EQ(h.tablas.size(), 2);
    ASSERT_EQ(h.tablas[1].size(), 1);
    EXPECT_EQ(h.tablas[1][0].textos().size(), 19);
    EXPECT_EQ(h.tablas[1][0].textos().value(1), QStringLiteral("Producto"));
    for (int i = 0; i < 5; ++i) {
        valores(hoja, desde + (i + 1) / 1440.0, 25.0);
        valores(hoja2, desde + (i + 1) / 1440.0, 25.01);
    }
    h = prepara(&RHabilid::TipoAT);
    ASSERT_TRUE(h.ok);
    ASSERT_EQ(h.tablas.size(), 2);
    const QList<test::FilaLeida>& t = h.tablas[1];
    ASSERT_EQ(t.size(), 4);  // head, TORNO1, TORNO2, the total
    EXPECT_EQ(t[1].textos().mid(0, 5), (QStringList{QStringLiteral("EJE-100"), QStringLiteral("Eje de 100 mm"),
                                                    QStringLiteral("TORNO1"), QStringLiteral("Torno CNC 1"),
                                                    QStringLiteral("DIAM")}));
    EXPECT_EQ(t[3].textos().mid(2, 2), (QStringList{QStringLiteral("TOTAL"), QStringLiteral("Todas las máquinas")}));
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(t[r].clase, QStringLiteral("alt"));

    RHabilid w;
    w.Modo = QStringLiteral("AUTO");
    w.TipoC->setChecked(true);
    w.Form_Load();
    EXPECT_TRUE(w.TipoA->isChecked());
    EXPECT_EQ(w.txtMinimo->text(), QStringLiteral("2"));
}

// Limit sides "N" write the common cells and one empty cell in Cp's and
// Cumple, and one empty cell for the week's shares in Semanal; sides "I"
// give the lower side's cells only. The Cumple summary leaves "N" out.
TEST_F(RHabilidForm, LimitSidesNoneAndLowerOnlyInEachKind)
{
    lados("LONG", "I");
    lados("RUGOS", "N");
    const std::vector<double> lon = {100.0, 100.1, 99.9, 100.2, 99.8};
    const std::vector<double> rugos = {0.8, 1.0, 0.7};
    for (size_t i = 0; i < lon.size(); ++i)
        longitud(desde + double(i + 1) / 1440, lon[i], i < rugos.size() ? QVariant(rugos[i]) : QVariant());
    const double s = SigmaR({lon}), m = Media(lon), cpl = (m - 99.5) / s;
    const QStringList comunes = {QStringLiteral("RUGOS"), QStringLiteral("Rugosidad Ra"), QStringLiteral("3"),
                                 QStringLiteral("0.833"), QStringLiteral("1")};

    test::HtmlLeido h = prepara(&RHabilid::TipoA);
    ASSERT_TRUE(h.ok) << h.error.toStdString();
    ASSERT_EQ(h.tablas.size(), 3);
    QStringList l = h.tablas[2].value(1).textos(), r = h.tablas[2].value(2).textos();
    ASSERT_EQ(l.size(), 15);
    EXPECT_EQ(l[0], QStringLiteral("LONG"));
    EXPECT_EQ(l.mid(7, 4), (QStringList{QStringLiteral("99.50"), QStringLiteral("100.00"), QString(), QString()}));
    EXPECT_NEAR(Num(l[11]), cpl / 3, 0.006);
    EXPECT_NEAR(Num(l[12]), Fuera(cpl), 0.011);
    EXPECT_EQ(l[13], QString());
    EXPECT_EQ(l[14], l[12]);
    ASSERT_EQ(r.size(), 8);
    EXPECT_EQ(r.mid(0, 5), comunes);
    EXPECT_EQ(r[7], QString());

    h = prepara(&RHabilid::TipoB);
    ASSERT_TRUE(h.ok) << h.error.toStdString();
    ASSERT_EQ(h.tablas.size(), 3);
    l = h.tablas[2].value(1).textos(), r = h.tablas[2].value(2).textos();
    ASSERT_EQ(l.size(), 18);
    EXPECT_EQ(l.mid(7, 6), (QStringList{QStringLiteral("99.50"), QString(), QStringLiteral("99.800"),
                                        QStringLiteral("100.200"), QStringLiteral("99.80"), QStringLiteral("100.20")}));
    EXPECT_NEAR(Num(l[16]), 100 - Fuera(cpl), 0.011);
    EXPECT_NEAR(Num(l[17]), cpl / 3, 0.006);
    ASSERT_EQ(r.size(), 8);
    EXPECT_EQ(r.mid(0, 5), comunes);
    EXPECT_EQ(r[7], QString());
    // the summary counts every value but weighs LONG's row alone
    const QStringList t = h.tablas[2].value(3).textos();
    ASSERT_EQ(t.size(), 18);
    EXPECT_EQ(t[2], QStringLiteral("8"));
    EXPECT_EQ(t[16], l[16]);
    EXPECT_EQ(t[17], l[17]);

    h = prepara(&RHabilid::TipoC);
    ASSERT_TRUE(h.ok) << h.error.toStdString();
    ASSERT_EQ(h.tablas.size(), 3);
    const QList<test::FilaLeida>& c = h.tablas[2];
    ASSERT_EQ(c.size(), 9);  // head, then four rows each
    EXPECT_EQ(c[1].textos().size(), 17);
    r = c[5].textos();
    ASSERT_EQ(r.size(), 16);
    EXPECT_EQ(r[0], QStringLiteral("RUGOS"));
    EXPECT_EQ(r.mid(13, 3), (QStringList{QString(), QStringLiteral("3"), QStringLiteral("0")}));
}

// With no chosen characteristic measured, or no row in the period, the
// report holds the format's head alone, and Cp's Tabla its table's head
// row.
TEST_F(RHabilidForm, NothingInScopeLeavesTheFormatHeadOnly)
{
    const struct {
        const char* seleccion;   // the selection's characteristics text
        double dia;              // of the rows, from the start
    } casos[] = {{"4", 0.5}, {"", -0.5}, {"", 8}};  // ACABADO alone is a list
    const struct {
        QRadioButton* RHabilid::*tipo;
        int tablas;
    } tipos[] = {{&RHabilid::TipoA, 1}, {&RHabilid::TipoAT, 2}, {&RHabilid::TipoB, 1}, {&RHabilid::TipoC, 1}};
    for (const auto& c : casos) {
        hoja.Execute(QStringLiteral("DELETE FROM Datos"));
        for (int i = 0; i < 5; ++i)
            valores(hoja, desde + c.dia + i / 1440.0, 25.0, 1.0);
        Parametros().ParamGrafica.ColumnasSel = QString::fromLatin1(c.seleccion);
        for (const auto& t : tipos) {
            Parametros().ParamGrafica.FechaHasta = hasta;
            SCOPED_TRACE(testing::Message() << c.seleccion << " " << c.dia << " " << t.tablas);
            const test::HtmlLeido h = prepara(t.tipo);
            ASSERT_TRUE(h.ok) << h.error.toStdString();
            ASSERT_EQ(h.tablas.size(), t.tablas);
            EXPECT_EQ(h.tablas[0].value(0).textos(), QStringList{QStringLiteral("DIMEN Dimensiones")});
            if (t.tablas == 2) {
                ASSERT_EQ(h.tablas[1].size(), 1);
                EXPECT_EQ(h.tablas[1][0].textos().size(), 19);
            }
        }
    }
}

// The capability kind chooses the sigma and titles the index columns:
// "PP" the overall s with n - 1, also for values near 1,000,000 with a
// spread of 0.01; "CPM" the within sigma about the nominal, equal to
// "CP"'s when the mean is on it.
TEST_F(RHabilidForm, TheCapabilityKindChoosesTheSigmaAndTheTitles)
{
    const auto s1 = [](const std::vector<double>& x) {
        const double m = Media(x);
        double q = 0;
        for (double v : x)
            q += (v - m) * (v - m);
        return std::sqrt(q / double(x.size() - 1));
    };
    const std::vector<double> lejos = {1000000.00, 1000000.01, 1000000.02, 1000000.00, 1000000.01};
    const std::vector<double> fuera = {25.03, 25.05, 25.01, 25.04, 25.02, 25.06, 25.00, 25.03, 25.05, 25.01};
    const std::vector<double> centro = {25.00, 25.02, 24.98, 25.01, 24.99, 25.01, 24.99, 25.03, 24.97, 25.00};
    const auto grupos = [](const std::vector<double>& x) {
        return std::vector<std::vector<double>>{{x.begin(), x.begin() + 5}, {x.begin() + 5, x.end()}};
    };
    const struct {
        const char* tipo;
        std::vector<double> x;
        double sigma;
    } casos[] = {{"PP", lejos, s1(lejos)},
                 {"PP", centro, s1(centro)},
                 {"CPM", fuera, std::hypot(SigmaR(grupos(fuera)), Media(fuera) - 25.0)},
                 {"CPM", centro, SigmaR(grupos(centro))},
                 {"CP", centro, SigmaR(grupos(centro))}};
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.tipo << " " << c.x[0]);
        hoja.Execute(QStringLiteral("DELETE FROM Datos"));
        for (size_t i = 0; i < c.x.size(); ++i)
            valores(hoja, desde + double(i + 1) / 1440, c.x[i]);
        Parametros().ParamGrafica.CCpk = QString::fromLatin1(c.tipo);
        const test::HtmlLeido h = prepara(&RHabilid::TipoA);
        ASSERT_TRUE(h.ok) << h.error.toStdString();
        ASSERT_EQ(h.tablas.size(), 3);
        const QStringList cab = h.tablas[2].value(0).textos(), f = h.tablas[2].value(1).textos();
        EXPECT_EQ(cab.mid(10, 2), (QStringList{QString::fromLatin1(c.tipo), QString::fromLatin1(c.tipo) + u'k'}));
        ASSERT_EQ(f.size(), 15);
        EXPECT_NEAR(Num(f[5]), c.sigma, 6e-5);
        EXPECT_NEAR(Num(f[10]), 0.2 / (6 * c.sigma), 0.006 * std::max(1.0, 0.2 / (6 * c.sigma)));
    }
}

// A minimum of 0, or a text with no leading number, gives every chosen
// characteristic its row, with a count of 0 where it has no value; one
// single value has a sigma of 0. ACABADO, a list, never has a row.
TEST_F(RHabilidForm, AMinimumOfNoneGivesEveryMeasuredCharacteristicItsRow)
{
    for (int i = 1; i <= 3; ++i)
        valores(hoja, desde + i / 1440.0, 25.0 + 0.01 * i, i == 1 ? QVariant(0.9) : QVariant());
    for (const char* minimo : {"0", "sin"}) {
        SCOPED_TRACE(minimo);
        const test::HtmlLeido h = prepara(&RHabilid::TipoA, QString::fromLatin1(minimo));
        ASSERT_TRUE(h.ok) << h.error.toStdString();
        ASSERT_EQ(h.tablas.size(), 3);
        const QList<test::FilaLeida>& t = h.tablas[2];
        ASSERT_EQ(t.size(), 4);
        const struct {
            const char* car;
            const char* n;
        } filas[] = {{"DIAM", "3"}, {"LONG", "0"}, {"RUGOS", "1"}};
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(t[r + 1].textos().value(0), QLatin1String(filas[r].car));
            EXPECT_EQ(t[r + 1].textos().value(2), QLatin1String(filas[r].n));
        }
        EXPECT_EQ(t[2].textos().value(5), QStringLiteral("0.000"));
        EXPECT_EQ(t[3].textos().value(5), QStringLiteral("0.000"));
    }
}

// One format with an empty characteristics text reports its "V" and "A"
// characteristics, never a list ("L") nor a defect ("D"); over several
// formats only those of the ticked criticality levels, which the head
// names.
TEST_F(RHabilidForm, TheFormatsChooseTheCharacteristicsReported)
{
    db::Conexion inspeccion;
    inspeccion.Open(CadenaModelo(Carpeta() + QStringLiteral("Tutorial/INSPEC/TORNO1/EJE-100.mdb")));
    inspeccion.Execute(QStringLiteral("DELETE FROM Datos WHERE Fecha >= ?"), {vb::FromDate(desde - 1)});
    for (int i = 1; i <= 3; ++i) {
        inspeccion.Execute(QStringLiteral("INSERT INTO Datos (Fecha, Turno, Operador, Flags, RAYAS, GOLPES, COLOR, "
                                          "DEFECTO) VALUES (?, 1, 'OPER1', 0, ?, ?, 'OK', 'RAY')"),
                           {vb::FromDate(desde + i / 1440.0), i, 2 * i});
        valores(hoja, desde + i / 1440.0, 25.0 + 0.01 * i, 0.8);
    }
    inspeccion.Close();
    const struct {
        const char* car;
        int nivel;
    } criticos[] = {{"DIAM", 3}, {"LONG", 3}, {"RUGOS", 1}, {"RAYAS", 1}, {"GOLPES", 3}};
    for (const auto& c : criticos)
        Globales().ConConfig.Execute(
            QStringLiteral("UPDATE CXP SET CXPCRITI=? WHERE CXPPRODU='EJE-100' AND CXPCARAC=?"),
            {c.nivel, QString::fromLatin1(c.car)});
    const auto columnas = [](const QList<test::FilaLeida>& t) {
        QStringList l;
        for (qsizetype r = 1; r < t.size(); ++r)
            l << t[r].textos().value(0);
        return l;
    };

    // A window opens on the current format when one alone is chosen.
    Globales().FormatoActual = QStringLiteral("INSPEC");
    test::HtmlLeido h = prepara(&RHabilid::TipoA, QStringLiteral("1"));
    ASSERT_TRUE(h.ok) << h.error.toStdString();
    ASSERT_EQ(h.tablas.size(), 3);
    EXPECT_EQ(columnas(h.tablas[2]), (QStringList{QStringLiteral("RAYAS"), QStringLiteral("GOLPES")}));

    Seleccion().SelFormatos.asigna({QStringLiteral("DIMEN"), QStringLiteral("INSPEC")});
    Seleccion().NivelesCriticos = {0, 0, 0, 1};
    h = prepara(&RHabilid::TipoA, QStringLiteral("1"));
    ASSERT_TRUE(h.ok) << h.error.toStdString();
    ASSERT_EQ(h.tablas.size(), 6);  // each format's head, title table and table
    EXPECT_EQ(h.tablas[0].value(0).textos().value(0).left(5), QStringLiteral("DIMEN"));
    EXPECT_EQ(columnas(h.tablas[2]), QStringList{QStringLiteral("DIAM")});
    EXPECT_EQ(columnas(h.tablas[5]), QStringList{QStringLiteral("GOLPES")});
    const QString critica = Globales().TablaIdioma.text(1, 46, 44), mayor = Globales().TablaIdioma.text(1, 47, 44);
    EXPECT_TRUE(std::any_of(h.bloques.begin(), h.bloques.end(), [&](const test::BloqueLeido& b) {
        return b.texto.endsWith(u' ' + critica) && !b.texto.contains(mayor);
    }));
}

// A value whose row's log marks it re-analysed counts in no kind.
TEST_F(RHabilidForm, AReanalysedValueCountsInNoKind)
{
    for (int i = 1; i <= 5; ++i)
        valores(hoja, desde + i / 1440.0, 25.0 + 0.01 * i);
    valores(hoja, desde + 6 / 1440.0, 99.0, QVariant(), QStringLiteral("Repetida @DIAM <RA>"));
    const struct {
        QRadioButton* RHabilid::*tipo;
        int tabla, celdaN, celdaMedia;
    } tipos[] = {{&RHabilid::TipoA, 2, 2, 3}, {&RHabilid::TipoAT, 1, 6, 7}, {&RHabilid::TipoB, 2, 2, 3},
                 {&RHabilid::TipoC, 2, 15, 9}};
    for (const auto& t : tipos) {
        SCOPED_TRACE(t.celdaN);
        const test::HtmlLeido h = prepara(t.tipo);
        ASSERT_TRUE(h.ok) << h.error.toStdString();
        const QStringList f = h.tablas.value(t.tabla).value(1).textos();
        EXPECT_EQ(f.value(t.celdaN), QStringLiteral("5"));
        EXPECT_EQ(f.value(t.celdaMedia), QStringLiteral("25.0300"));
    }
}
