#include "core/kinds/ConexionBD.h"
#include "core/selection/Filtros.h"
#include "core/Globales.h"
#include "platform/db/Recordset.h"
#include "platform/vb/Vb.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

vt::ArregloCaracteristicas formato()
{
    vt::ArregloCaracteristicas c(4);
    c[1].ClaveCar = "DIAM";
    c[1].TipoAnalisis = "V";
    c[2].ClaveCar = "LOTE";
    c[2].TipoAnalisis = "L";
    c[3].ClaveCar = "FOTO";
    c[3].TipoAnalisis = "X";
    return c;
}

TEST(Filtros, TipoCampoFiltroByColumnAndOperator)
{
    const auto c = formato();
    const std::pair<const char*, const char*> cases[] = {
        {"DIAM =", "*NUM*DIAM"},
        {"x > 1 and lote not like", "*TXT*lote"},
        {"[DIAM]BETWEEN", "*NUM*DIAM"},
        {"a and [LOTE] <>", "*TXT*LOTE"},
        {"foto =", "*BAD*foto"},
        {"turno like", "*NUM*turno"},
        {"[DateTime] >=", "*TXT*DateTime"},
        {"PESO <", "*BAD*PESO"},
    };
    for (const auto& [text, kind] : cases)
        EXPECT_EQ(vt::TipoCampoFiltro(text, c), QString::fromUtf8(kind)) << text;
}

TEST(Filtros, AyudaFiltroAppendsTheOperandTemplate)
{
    const auto c = formato();
    struct Case {
        const char* typed;
        const char* result;
        int caretFromEnd;   // 0: nothing changes
    };
    const Case cases[] = {
        {"DIAM =", "DIAM =", 0},
        {"LOTE =", "LOTE = ' '", 2},
        {"[LOTE] <>", "[LOTE] <> ' '", 2},
        {"turno like", "turno like '% %'", 3},
        {"LOTE NOT LIKE", "LOTE NOT LIKE '% %'", 3},
        {"LOTE BETWEEN", "LOTE BETWEEN ' ' and ''", 9},
        {"DIAM between", "DIAM between   and ", 6},
        {"DIAM", "DIAM", 0},
        {"=", "=", 0},
    };
    for (const Case& k : cases) {
        const vt::AyudaFiltroT r = vt::AyudaFiltroTexto(k.typed, c);
        EXPECT_EQ(r.texto, QString::fromUtf8(k.result)) << k.typed;
        EXPECT_EQ(r.cambia, k.caretFromEnd != 0) << k.typed;
        if (k.caretFromEnd) {
            EXPECT_EQ(r.selInicio, r.texto.size() - k.caretFromEnd) << k.typed;
            EXPECT_EQ(r.selLargo, 1);
        }
        EXPECT_TRUE(r.mensaje.isEmpty());
    }
    const vt::AyudaFiltroT bad = vt::AyudaFiltroTexto("PESO BETWEEN", c);
    EXPECT_FALSE(bad.cambia);
    EXPECT_EQ(bad.texto, "PESO BETWEEN");
    EXPECT_EQ(bad.mensaje, QString::fromUtf8("El campo PESO no es válido"));
}

TEST(Filtros, RebuiltWithBoundParameters)
{
    const auto cols = vt::ColumnasFiltro(formato());
    struct Case {
        const char* filter;
        const char* jet;
        QVariantList params;
    };
    const Case cases[] = {
        {"diam > 2.5", "[DIAM] > ?", {2.5}},
        {"LOTE = 'O''Brien' and not (N <= -3 or [diam] is not null)",
         "[LOTE] = ? AND NOT ([N] <= ? OR [DIAM] IS NOT NULL)", {"O'Brien", qint64(-3)}},
        {"lote not like '%a%' OR lote in ('x', 'y')", "[LOTE] NOT LIKE ? OR [LOTE] IN (?, ?)", {"%a%", "x", "y"}},
        {"DIAM between 1 and 2. and N <> DIAM", "[DIAM] BETWEEN ? AND ? AND [N] <> [DIAM]", {qint64(1), 2.0}},
    };
    for (const Case& c : cases) {
        const vt::FiltroSQL f = vt::AnalizaFiltro(c.filter, cols, vt::tipobd::Jet);
        ASSERT_TRUE(f.valido) << c.filter << " " << f.error.toStdString();
        EXPECT_EQ(f.sql, QString::fromUtf8(c.jet));
        EXPECT_EQ(f.params, c.params) << c.filter;
    }
    // A date, written either way, is bound as a date; Informix quotes names its own way.
    const vt::FiltroSQL d = vt::AnalizaFiltro("FECHA >= '5/03/2024' and fecha < #2024-03-06#", cols, vt::tipobd::Informix);
    ASSERT_TRUE(d.valido);
    EXPECT_EQ(d.sql, "\"fecha\" >= ? AND \"fecha\" < ?");
    EXPECT_EQ(d.params, QVariantList({vt::vb::FromDate(vt::vb::DateSerial(2024, 3, 5)),
                                      vt::vb::FromDate(vt::vb::DateSerial(2024, 3, 6))}));
    EXPECT_TRUE(vt::AnalizaFiltro("   ", cols, vt::tipobd::Jet).sql.isEmpty());
}

TEST(Filtros, AnythingElseIsRefusedWithItsPosition)
{
    const auto cols = vt::ColumnasFiltro(formato());
    const std::pair<const char*, int> cases[] = {
        {"DIAM > 1; DROP TABLE H", 9},
        {"DIAM > 1 -- and", 10},
        {"DIAM > 1 /* x */", 10},
        {"DIAM in (select DIAM from H)", 10},
        {"N = (SELECT max(N) FROM H)", 5},
        {"DIAM > 1 union select * from USU", 10},
        {"LOTE = 'abc", 8},
        {"PESO = 1", 1},
        {"DIAM = ucase(LOTE)", 8},
        {"(DIAM = 1", 1},
        {"DIAM 1", 6},
        {"FECHA = #nunca#", 9},
        {"DIAM = 1 or", 12},
        {"DIAM > 1E999", 8},
        {"N < -1e400 or N > 1", 6},
    };
    for (const auto& [filter, pos] : cases) {
        const vt::FiltroSQL f = vt::AnalizaFiltro(filter, cols, vt::tipobd::SqlServer);
        EXPECT_FALSE(f.valido) << filter;
        EXPECT_EQ(f.posicion, pos) << filter;
        EXPECT_TRUE(f.sql.isEmpty() && f.params.isEmpty());
    }
}

TEST(Filtros, ValuesWithQuotesReachTheDatabaseAsValues)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("F.mdb");
    vt::db::Conexion::CreateJetDatabase(path);
    vt::db::Conexion con;
    con.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path + ";");
    con.Execute("CREATE TABLE H (N INTEGER, FECHA DATETIME, TURNO TEXT(5), LOTE TEXT(20), DIAM DOUBLE)");
    con.Execute("INSERT INTO H VALUES (1, #2024-03-05 08:00:00#, '1', 'O''Brien', 2.5)");
    con.Execute("INSERT INTO H VALUES (2, #2024-03-06 08:00:00#, '2', 'x'' or ''1''=''1', 3.5)");
    con.Execute("INSERT INTO H VALUES (3, #2024-03-07 08:00:00#, '3', 'B', 4.5)");
    const auto cols = vt::ColumnasFiltro(formato());
    auto rows = [&](const char* filter) {
        const vt::FiltroSQL f = vt::AnalizaFiltro(filter, cols, vt::tipobd::Jet);
        EXPECT_TRUE(f.valido) << f.error.toStdString();
        vt::db::Recordset rs = con.OpenRecordset("Select N from H where (" + f.sql + ") order by N",
                                                 vt::db::CursorType::Static, vt::db::LockType::ReadOnly, f.params);
        QList<int> ns;
        for (; !rs.Eof(); rs.MoveNext())
            ns << rs.value("N").toInt();
        return ns;
    };
    EXPECT_EQ(rows("LOTE = 'O''Brien'"), QList<int>({1}));
    EXPECT_EQ(rows("LOTE = 'x'' or ''1''=''1'"), QList<int>({2}));
    EXPECT_EQ(rows("lote like '%''%' and DIAM between 3 and 5"), QList<int>({2}));
    EXPECT_EQ(rows("FECHA >= '6/03/2024' or diam < 3"), QList<int>({1, 2, 3}));
    EXPECT_EQ(rows("FECHA > '6/03/2024 08:00:00'"), QList<int>({3}));
    // A shift kept as text still matches the number typed.
    EXPECT_EQ(rows("TURNO = 2 or turno in (3)"), QList<int>({2, 3}));
}

} // namespace
