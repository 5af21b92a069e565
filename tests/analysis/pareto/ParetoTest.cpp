#include "analysis/Pareto.h"

#include "core/kinds/ConexionBD.h"
#include "core/Paralelo.h"
#include "core/kinds/EsquemaCatalogo.h"
#include "platform/db/Conexion.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Strings.h"
#include "platform/vb/VbError.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace vt;

namespace {

// Characteristic 1's limits are 0..10 until 2026-03-01 and 2..8 from then.
HistEspecificacionesT Historia()
{
    HistEspecificacionesT h;
    h.reset(3);
    RegEspecificacion nuevo;
    nuevo.FechaVigor = vb::DateSerial(2026, 3, 1);
    nuevo.InfE = 2, nuevo.SupE = 8;
    RegEspecificacion viejo;
    viejo.FechaVigor = vb::DateSerial(1900, 1, 1);
    viejo.InfE = 0, viejo.SupE = 10;
    for (int i = 1; i <= 3; ++i) {
        h.agrega(i, nuevo);
        h.agrega(i, viejo);
    }
    return h;
}

// A column of cells as the window reads them.
ColumnaPareto Col(int indice, char16_t tipo, char16_t lados, std::initializer_list<QVariant> celdas)
{
    ColumnaPareto c{indice, tipo, lados, {}};
    for (const QVariant& v : celdas)
        c.valores.push_back(ValorPareto(v, tipo));
    return c;
}

// The exchange sort over positions 1..n, then the fold and the slot count,
// in full, as the drawing rule gives it.
DiagramaPareto Referencia(std::vector<double> m, int F)
{
    DiagramaPareto d;
    const int n = int(m.size()) - 1;
    d.orden.resize(size_t(n) + 1);
    for (int i = 0; i <= n; ++i)
        d.orden[size_t(i)] = i;
    for (int i = 1; i <= n - 1; ++i)
        for (int j = i + 1; j <= n; ++j)
            if (m[size_t(j)] > m[size_t(i)]) {
                std::swap(m[size_t(i)], m[size_t(j)]);
                std::swap(d.orden[size_t(i)], d.orden[size_t(j)]);
            }
    if (n > F && m[size_t(F) + 1] > 0) {
        for (int j = F + 1; j <= n; ++j)
            m[size_t(F)] += m[size_t(j)];
        d.plegado = true;
    }
    d.K = 1;
    for (int i = 1; i <= std::min(F, n); ++i)
        if (m[size_t(i)] > 0)
            ++d.K;
    d.montos = m;
    d.F = F;
    return d;
}

} // namespace

TEST(Pareto, CountsRedAndTotalsByKindAndDate)
{
    const HistEspecificacionesT h = Historia();
    const double enero = vb::DateSerial(2026, 1, 15), marzo = vb::DateSerial(2026, 3, 15);
    const std::vector<double> fechas{enero, enero, marzo, marzo};
    std::vector<ColumnaPareto> cols{
        // V: 9 is inside 0..10 in January, outside 2..8 in March; 1 too.
        Col(1, u'V', u'B', {9.0, 11.0, 9.0, 1.0}),
        // A: 3.7 and 12 (outside in January), Null, 1.5 (outside from March).
        Col(2, u'A', u'S', {QStringLiteral("3.7"), 12.0, QVariant(), 1.5}),
        // D: a lower-case "r" counts as well; L never.
        Col(3, u'D', u'B', {QStringLiteral("R1"), QStringLiteral("rayado"), QStringLiteral("A"), QVariant()}),
    };
    const std::vector<double> rojos = CuentaPareto(fechas, cols, 3, QStringLiteral("R"), h);
    // Worked by hand: V 11 (Jan), 9 and 1 (Mar) = 3; A "S" side only: 12 > 10 = 1; D = 2.
    EXPECT_EQ(rojos, (std::vector<double>{6, 3, 1, 2}));
    const std::vector<double> totales = CuentaPareto(fechas, cols, 3, QStringLiteral("T"), h);
    // A: Int(3.7) + 12 + Int(1.5) = 16.
    EXPECT_EQ(totales, (std::vector<double>{21, 3, 16, 2}));

    cols.push_back(Col(3, u'L', u'B', {1.0, 1.0, 1.0, 1.0}));
    EXPECT_EQ(CuentaPareto(fechas, cols, 3, QStringLiteral("R"), h), rojos);

    // Lower side only counts 1 at March (below 2); 11 is not below 0.
    cols = {Col(1, u'V', u'I', {9.0, 11.0, 9.0, 1.0})};
    EXPECT_EQ(CuentaPareto(fechas, cols, 3, QStringLiteral("R"), h), (std::vector<double>{1, 1, 0, 0}));
}

TEST(Pareto, RowsInAnyOrderCountAsTheirOwnDatesLimitsSay)
{
    // Rows on both sides of the change, dates equal to the change among
    // them, Nulls mixed in: counted in date order (by stretches of one set
    // of limits) and shuffled (row by row) both equal a count that looks
    // each row's limits up itself.
    const HistEspecificacionesT h = Historia();
    std::mt19937 gen(7);
    const double cambio = vb::DateSerial(2026, 3, 1);
    std::vector<std::pair<double, double>> filas;
    for (int i = 0; i < 500; ++i) {
        const double fecha = i % 50 == 0 ? cambio : cambio - 40 + double(gen() % 80) + 0.25 * double(gen() % 4);
        filas.push_back({fecha, i % 17 == 0 ? std::nan("") : double(gen() % 13) - 1});
    }
    std::sort(filas.begin(), filas.end());
    for (const bool barajadas : {false, true}) {
        if (barajadas)
            std::shuffle(filas.begin(), filas.end(), gen);
        for (const char16_t lados : {u'B', u'S', u'I'}) {
            std::vector<double> fechas;
            ColumnaPareto c{1, u'V', lados, {}};
            double esperado = 0;
            for (const auto& [f, v] : filas) {
                fechas.push_back(f);
                c.valores.push_back(v);
                if (!std::isnan(v) && FueraDeEspecificacion(v, lados, LInfEspEnFecha(h, 1, f), LSupEspEnFecha(h, 1, f)))
                    esperado += 1;
            }
            ASSERT_GT(esperado, 0);
            EXPECT_EQ(CuentaPareto(fechas, {c}, 1, QStringLiteral("R"), h)[1], esperado)
                << (barajadas ? "shuffled " : "in order ") << char(lados);
        }
    }
}

TEST(Pareto, LimitIndexEqualsHistoryLookups)
{
    const HistEspecificacionesT h = Historia();
    const LimitesEspIndice ix(h, 1);
    for (double f : {-10.0, 1.0, 2.0, vb::DateSerial(2026, 2, 28), vb::DateSerial(2026, 3, 1),
                     vb::DateSerial(2026, 3, 1) + 0.5, 60000.0}) {
        double inf = 0, sup = 0;
        ix.en(f, inf, sup);
        EXPECT_EQ(inf, LInfEspEnFecha(h, 1, f)) << f;
        EXPECT_EQ(sup, LSupEspEnFecha(h, 1, f)) << f;
    }
}

TEST(Pareto, ManyCharacteristicsAllTakePart)
{
    const int n = 300;
    HistEspecificacionesT h;
    h.reset(n);
    std::vector<ColumnaPareto> cols;
    for (int i = 1; i <= n; ++i)
        cols.push_back(Col(i, u'D', u'B', {QStringLiteral("R")}));
    const std::vector<double> m = CuentaPareto({1.0}, cols, n, QStringLiteral("R"), h);
    ASSERT_EQ(m.size(), size_t(n) + 1);
    EXPECT_EQ(m[0], n);
    EXPECT_EQ(m[size_t(n)], 1);
}

TEST(Pareto, TiesFollowTheExchangeSort)
{
    const DiagramaPareto d = AcumulaN({17, 5, 5, 7}, 10);
    EXPECT_EQ(d.orden[1], 3);
    EXPECT_EQ(d.orden[2], 2);
    EXPECT_EQ(d.orden[3], 1);
    EXPECT_EQ(d.K, 4);
    EXPECT_FALSE(d.plegado);

    std::mt19937 gen(45);
    for (int caso = 0; caso < 1000; ++caso) {
        const int n = 1 + int(gen() % 60);
        std::vector<double> m(size_t(n) + 1, 0.0);
        for (int i = 1; i <= n; ++i) {
            m[size_t(i)] = double(gen() % 5);  // many ties and zeros
            m[0] += m[size_t(i)];
        }
        for (int F : {10, 20}) {
            const DiagramaPareto got = AcumulaN(m, F);
            const DiagramaPareto want = Referencia(m, F);
            ASSERT_EQ(got.K, want.K) << caso;
            ASSERT_EQ(got.plegado, want.plegado) << caso;
            for (int i = 0; i < got.K; ++i) {
                ASSERT_EQ(got.montos[size_t(i)], want.montos[size_t(i)]) << caso << " slot " << i;
                ASSERT_EQ(got.categoria(i), (want.plegado && i == F) ? 0 : want.orden[size_t(i)]) << caso;
            }
        }
    }
}

TEST(Pareto, FoldAndSlots)
{
    // Exactly F positive categories fold nothing.
    std::vector<double> m{0};
    for (int i = 1; i <= 10; ++i) {
        m.push_back(i);
        m[0] += i;
    }
    DiagramaPareto d = AcumulaN(m, 10);
    EXPECT_FALSE(d.plegado);
    EXPECT_EQ(d.K, 11);
    EXPECT_EQ(d.categoria(10), 1);

    // One more: slot 10 is the sum of the two smallest and names none.
    m.push_back(0.5);
    m[0] += 0.5;
    d = AcumulaN(m, 10);
    EXPECT_TRUE(d.plegado);
    EXPECT_EQ(d.K, 11);
    EXPECT_EQ(d.montos[10], 1.5);
    EXPECT_EQ(d.categoria(10), 0);
    EXPECT_EQ(d.categoria(9), 2);

    // With one diagram 20 slots hold them all.
    d = AcumulaN(m, 20);
    EXPECT_FALSE(d.plegado);
    EXPECT_EQ(d.K, 12);

    // Nothing counted: slot 0 only.
    d = AcumulaN({0, 0, 0, 0}, 10);
    EXPECT_EQ(d.K, 1);
    d = AcumulaN({}, 10);
    EXPECT_EQ(d.K, 1);
}

TEST(Pareto, CostPassScales)
{
    struct Caso {
        double cantidad, costo;
        int escala;
        double total;
    };
    const Caso casos[] = {{10, 999.9, 0, 9999}, {125, 100, 1, 12.5}, {2500, 10000, 2, 25}};
    for (const Caso& c : casos) {
        const DiagramaPareto d = AcumulaC({c.cantidad, c.cantidad}, {0, c.costo}, 10);
        EXPECT_EQ(d.escala, c.escala) << c.cantidad;
        EXPECT_NEAR(d.montos[0], c.total, 1e-9) << c.cantidad;
        EXPECT_NEAR(d.montos[1], c.total, 1e-9) << c.cantidad;
    }
    // The cost pass reorders by cost and leaves the counts as they were.
    const std::vector<double> crudos{5, 4, 1};
    const DiagramaPareto d = AcumulaC(crudos, {0, 1, 10}, 10);
    EXPECT_EQ(d.orden[1], 2);
    EXPECT_EQ(d.montos[0], 14);
    EXPECT_EQ(crudos, (std::vector<double>{5, 4, 1}));
}

TEST(Pareto, FreeKeysInOrderOfAppearance)
{
    // FECHA with characters 1 to 7: one category per month.
    ClavesPareto k;
    const double d1 = vb::DateSerial(2026, 1, 3), d2 = vb::DateSerial(2026, 2, 9), d3 = vb::DateSerial(2026, 1, 30);
    const std::pair<double, double> filas[] = {{d2, 1.5}, {d1, 2}, {d3, 3}};
    for (const auto& [f, v] : filas)
        k.suma(CategoriaPareto(f, true, 1, 7), MontoFila(v, u'V'));
    EXPECT_EQ(k.claves, (QStringList{QString(), QStringLiteral("2026-02"), QStringLiteral("2026-01")}));
    EXPECT_EQ(k.montos, (std::vector<double>{6.5, 1.5, 5}));
    EXPECT_EQ(CategoriaPareto(QStringLiteral("2026-01-03 10:00:00"), true, 1, 14), QStringLiteral("2026-01-03"));
    EXPECT_EQ(CategoriaPareto(QStringLiteral(" O'Brien "), false, 1, 3), QStringLiteral("O'B"));
    EXPECT_EQ(CategoriaPareto(QStringLiteral("AB"), false, 1, 4), QStringLiteral("AB  "));
    // Every cut of a text equals characters a to b of the trimmed text and
    // 20 blanks, and of a date those of its "yyyy-mm-dd".
    for (const QString& t : {QString(), QStringLiteral("   "), QStringLiteral(" O'Brien "), QStringLiteral("x"),
                             QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ")})
        for (int a = 1; a <= 50; ++a)
            for (int b = a - 2; b <= 50; ++b)
                ASSERT_EQ(CategoriaPareto(t, false, a, b),
                          vb::Mid(vb::Trim(t) + QString(20, u' '), a, std::max(0, b - a + 1)))
                    << t.toStdString() << ' ' << a << '-' << b;
    for (const double f : {d1, vb::DateSerial(999, 12, 31), vb::DateSerial(9999, 1, 2)})
        for (int a = 1; a <= 12; ++a)
            for (int b = a - 1; b <= 14; ++b)
                ASSERT_EQ(CategoriaPareto(f, true, a, b),
                          vb::Mid(QStringLiteral("%1-%2-%3")
                                      .arg(vb::Year(f), 4, 10, QLatin1Char('0'))
                                      .arg(vb::Month(f), 2, 10, QLatin1Char('0'))
                                      .arg(vb::Day(f), 2, 10, QLatin1Char('0')),
                                  a, std::max(0, b - a + 1)));
    EXPECT_EQ(MontoFila(QStringLiteral("x"), u'D'), 1);
    EXPECT_THROW(MontoFila(QStringLiteral("x"), u'V'), vb::VbError);

    // No bound on the number of keys.
    ClavesPareto muchas;
    for (int i = 0; i < 1200; ++i)
        muchas.suma(QString::number(i % 600), 1);
    EXPECT_EQ(muchas.cuenta(), 600);
    EXPECT_EQ(muchas.montos[0], 1200);
    const DiagramaPareto d = AcumulaN(muchas.montos, 20);
    EXPECT_TRUE(d.plegado);
    EXPECT_EQ(d.montos[20], 2 * (600 - 19));
}

TEST(Pareto, KeyColumnCorrections)
{
    const QStringList nombres{QStringLiteral("DIAM"), QStringLiteral("DEFECTO")};
    struct Caso {
        const char* colC;
        char16_t tipo;
        const char* columna;
        const char* clave;
    };
    const Caso casos[] = {{"TURNO", u'V', "DIAM", "TURNO"},     {"DEFECTO", u'A', "DIAM", "DEFECTO"},
                          {"NADA", u'V', "DIAM", "DIAM"},       {"FECHA", u'D', "DEFECTO", "DEFECTO"},
                          {"", u'L', "NOTA", "NOTA"}};
    for (const Caso& c : casos)
        EXPECT_EQ(ColumnaClaveEfectiva(QString::fromLatin1(c.colC), c.tipo, QString::fromLatin1(c.columna), nombres),
                  QString::fromLatin1(c.clave))
            << c.colC;
    qint16 a = 0, b = 16;
    LimitaGrupo(a, b);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 14);
}

class ParetoCatalogo : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("Veltrano.MDB"));
        db::Conexion::CreateJetDatabase(path);
        con.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path + QStringLiteral(";"));
        CreaTablas(con, tipobd::Jet, {*BuscaTabla(QStringLiteral("AXC")), *BuscaTabla(QStringLiteral("CAR")),
                                      *BuscaTabla(QStringLiteral("CXP"))});
        const auto axc = [this](const char* clave, double valor, const char* desc) {
            con.Execute(QStringLiteral("INSERT INTO AXC (AXCTABLA, AXCCLAVE, AXCVALOR, AXCDESC2) VALUES ('DEFS', ?, ?, ?)"),
                        {QString::fromUtf8(clave), valor, desc ? QVariant(QString::fromUtf8(desc)) : QVariant()});
        };
        axc("O'Brien", 7.5, "Operator O'Brien");
        axc("RAYA", 2, nullptr);
        const auto car = [this](const char* clave, const char* desc) {
            con.Execute(QStringLiteral("INSERT INTO CAR (CARCLAVE, CARDESC2) VALUES (?, ?)"),
                        {QString::fromUtf8(clave), QString::fromUtf8(desc)});
        };
        for (const char* c : {"C1", "C2", "C3", "C4", "C'5"})
            car(c, "DIAMETRO DEL EJE");
        const auto cxp = [this](const char* prod, const char* maq, const char* clave, double costo) {
            con.Execute(QStringLiteral("INSERT INTO CXP (CXPPRODU, CXPMAQUI, CXPCARAC, CXPCOSTO) VALUES (?, ?, ?, ?)"),
                        {QString::fromUtf8(prod), QString::fromUtf8(maq), QString::fromUtf8(clave), costo});
        };
        // Every scope for C1, so that the first wins; each later scope alone for C2..C4.
        cxp("P1", "M1", "C1", 1);
        cxp("P1", "***", "C1", 2);
        cxp("***", "M1", "C1", 3);
        cxp("***", "***", "C1", 4);
        cxp("P1", "***", "C2", 20);
        cxp("***", "M1", "C3", 30);
        cxp("***", "***", "C4", 40);
        cxp("P1", "M1", "C'5", 50);
        cxp("P2", "M1", "C2", 99);  // another product
    }
    void TearDown() override { con.Close(); }

    QTemporaryDir dir;
    db::Conexion con;
};

TEST_F(ParetoCatalogo, ValueListGivesDescriptionsAndCosts)
{
    const QStringList claves{QString(), QStringLiteral("O'Brien") + QString(20, u' '), QStringLiteral("RAYA"),
                             QStringLiteral("OTRA")};
    const CatalogoClaves c = LeeCatalogoClaves(con, claves, QStringLiteral("DEFS"), 2, QStringLiteral("P1"),
                                               QStringLiteral("M1"));
    EXPECT_FALSE(c.listaFaltante);
    EXPECT_EQ(c.descripciones[1], QStringLiteral("Operator O'Brien"));
    EXPECT_EQ(c.costos[1], 7.5);
    EXPECT_EQ(c.descripciones[2], QString());  // a Null description reads as empty
    EXPECT_EQ(c.costos[2], 2);
    EXPECT_EQ(c.descripciones[3], QStringLiteral("OTRA"));
    EXPECT_EQ(c.costos[3], 0);

    const CatalogoClaves faltante =
        LeeCatalogoClaves(con, claves, QStringLiteral("NOHAY"), 2, QStringLiteral("P1"), QStringLiteral("M1"));
    EXPECT_TRUE(faltante.listaFaltante);
    EXPECT_EQ(faltante.descripciones, claves);
    EXPECT_EQ(faltante.costos, (std::vector<double>(4, 0.0)));
}

TEST_F(ParetoCatalogo, CharacteristicCodesFindEachCostScopeInOrder)
{
    const QStringList claves{QString(),          QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("C3"),
                             QStringLiteral("C4"), QStringLiteral("C'5"), QStringLiteral("ZZ")};
    const CatalogoClaves c =
        LeeCatalogoClaves(con, claves, QString(), 2, QStringLiteral("P1"), QStringLiteral("M1"));
    EXPECT_EQ(c.costos, (std::vector<double>{0, 1, 20, 30, 40, 50, 0}));
    EXPECT_EQ(c.descripciones[1], QStringLiteral("Diametro del Eje"));
    EXPECT_EQ(c.descripciones[5], QStringLiteral("Diametro del Eje"));
    EXPECT_EQ(c.descripciones[6], QStringLiteral("ZZ"));
}

// A long free diagram is counted with its amounts and key hashes made on
// all the cores: its categories must come in the order of their first
// row and every total must be the row-by-row sum, bit for bit, for keys
// whose texts share their characters or only equal them, Nulls, two
// texts that trim to one category, and a key that is not a text.
TEST(Pareto, ALongFreeCountKeepsFirstRowOrderAndRowByRowSumsOnAnyNumberOfThreads)
{
    std::mt19937 gen(7);
    const QStringList pool = {QStringLiteral("OP1"), QStringLiteral(" OP1"), QStringLiteral("D'Angelo"),
                              QStringLiteral("Ñandú"), QStringLiteral("X")};
    std::vector<QVariant> claves, valores;
    for (int r = 0; r < 60000; ++r) {
        const int k = int(gen() % 700);
        QString t = k < 5 ? pool[k] : QStringLiteral("K%1").arg(k);
        if (r % 2)
            t = QString::fromUtf8(t.toUtf8()); // equal text, characters of its own
        claves.emplace_back(r % 997 == 0 ? QVariant() : QVariant(t));
        valores.emplace_back(r % 991 == 0 ? QVariant() : QVariant(double(gen() % 100000) / 1000 - 20));
    }
    const auto porFila = [&](const std::vector<QVariant>& cl) {
        ClavesPareto k;
        for (size_t r = 0; r < cl.size(); ++r)
            if (!cl[r].isNull() && !valores[r].isNull())
                k.suma(CategoriaPareto(cl[r], false, 1, 14), MontoFila(valores[r], u'V'));
        return k;
    };
    const auto igual = [](const ClavesPareto& a, const ClavesPareto& b) {
        EXPECT_EQ(a.claves, b.claves);
        ASSERT_EQ(a.montos.size(), b.montos.size());
        for (size_t i = 0; i < a.montos.size(); ++i)
            ASSERT_EQ(std::memcmp(&a.montos[i], &b.montos[i], sizeof(double)), 0) << i;
    };
    std::vector<QVariant> conNumero = claves;
    conNumero[45000] = QVariant(12);
    const ClavesPareto esperado = porFila(claves), esperadoNumero = porFila(conNumero);
    EXPECT_EQ(esperado.cuenta(), 699) << "the two OP1 texts are one category";
    std::vector<QVariant> malos = valores;
    malos[30001] = QVariant(QStringLiteral("not a number"));
    for (const int hilos : {1, 2, 3, 8}) {
        SCOPED_TRACE(hilos);
        FijaHilosCalculo(hilos);
        igual(CuentaClaves(claves, valores, false, 1, 14, u'V'), esperado);
        igual(CuentaClaves(conNumero, valores, false, 1, 14, u'V'), esperadoNumero);
        EXPECT_THROW(CuentaClaves(claves, malos, false, 1, 14, u'V'), vb::VbError);
    }
    FijaHilosCalculo(0);
}
