#include "core/kinds/HojasAntiguas.h"

#include "core/kinds/ConexionBD.h"
#include "core/Globales.h"
#include "core/kinds/ModelosMDB.h"
#include "platform/db/Recordset.h"
#include "platform/files/Cp1252.h"
#include "platform/ui/TestUi.h"
#include "platform/vb/Locale.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

using namespace vt;

namespace {

QString pad(const QString& s, int n)
{
    return (s + QString(n, u' ')).left(n);
}

QString num(int v, int n)
{
    return QString::number(v).rightJustified(n, u'0');  // Qt form: fixture text of fixed width
}

struct ColD {
    QString nombre;  // as the old edition wrote it
    int codigo;      // width code digit
};

struct RegD {
    int anio, mes, dia, hora, minuto;
    QString turno;
    QString oper;
    int numB;
    QStringList valores;
};

// The legacy data file of `version` ("" to "XQV"), as the old editions
// laid it out.
QByteArray archivoD(const QString& version, const QList<ColD>& cols, const QList<RegD>& regs)
{
    const bool vieja = version.isEmpty() || version == QLatin1String("011") || version == QLatin1String("012");
    const int a = version == QLatin1String("XQV") ? 8 : 7;
    const int inicio = vieja ? 23 : 25;
    int largo = 0;
    if (vieja)
        largo = 7 * int(cols.size()) + 24;
    else if (version == QLatin1String("XQV"))
        largo = 8 * int(cols.size()) + 26;
    else {
        largo = 24 + 2;
        for (const ColD& c : cols)
            largo += c.codigo <= 1 ? 7 : 7 * c.codigo;
    }
    const auto ancho = [&](const ColD& c) { return a + (c.codigo > 1 ? 7 : 0); };
    const auto cierra = [&](QString r) { return pad(r, largo - 2) + QStringLiteral("\r\n"); };
    QString h = QString::number(regs.size() + 1).rightJustified(6, u' ') + QString::number(cols.size()).rightJustified(3, u' ')  // Qt form: fixture
        + pad(version == QLatin1String("XQV") ? QStringLiteral("015") : version, 3);
    h = pad(h, inicio - 1);
    for (const ColD& c : cols)
        h += pad(pad(c.nombre, 6) + QString::number(c.codigo), ancho(c));  // Qt form: fixture
    QString out = cierra(h);
    for (const RegD& r : regs) {
        QString s = vieja ? num(r.dia, 2) + num(r.mes, 2) + num(r.anio % 100, 2) + num(r.hora, 2) + num(r.minuto, 2)
                          : num(r.anio, 4) + num(r.mes, 2) + num(r.dia, 2) + num(r.hora, 2) + num(r.minuto, 2);
        s += pad(r.turno, 1) + pad(r.oper, 6) + num(r.numB, 5);
        for (int i = 0; i < cols.size(); ++i)
            s += pad(r.valores.value(i), ancho(cols[i]));
        out += cierra(s);
    }
    return cp1252::encode(out);
}

QByteArray archivoB(const QString& version, const QStringList& textos)
{
    const bool vieja = version.isEmpty() || version == QLatin1String("011") || version == QLatin1String("012");
    const int largo = vieja ? 52 : version == QLatin1String("015") ? 1000 : 72;
    QString out = pad(QString::number(textos.size() + 1).rightJustified(5, u' '), largo - 2) + QStringLiteral("\r\n");  // Qt form: fixture
    for (const QString& t : textos)
        out += pad(t, largo - 2) + QStringLiteral("\r\n");
    return cp1252::encode(out);
}

class HojasAntiguas : public ::testing::Test {
protected:
    void SetUp() override
    {
        Globales().reset();
        EstadoGlobal& g = Globales();
        g.TipoBD = tipobd::Jet;
        g.ClaveBD = QStringLiteral("vieja#1");
        g.RutaApp = dir.path() + u'/';
        g.CarpetaHojas = dir.path() + QStringLiteral("/Hojas/");
        ASSERT_TRUE(CreaMDBBasica(g.RutaApp + QStringLiteral("MDBBASICA.MDB")).isEmpty());
        g.TablaDatos = QStringLiteral("Datos");
        g.TablaAudit = QStringLiteral("Audit");
    }
    void TearDown() override
    {
        vb::ResetLocale();
        Globales().reset();
    }

    struct Fila {
        QDateTime fecha;
        int turno;
        QString oper, bitacora;
        QVariant l1, lote, fechax, nxx;
    };
    QList<Fila> lee(const QString& ruta)
    {
        db::Conexion c;
        c.Open(ConnStr(ruta));
        db::Recordset rs = c.OpenRecordset(QStringLiteral("SELECT * FROM Datos ORDER BY N"));
        QList<Fila> out;
        for (; !rs.Eof(); rs.MoveNext())
            out << Fila{rs.value(QStringLiteral("FECHA")).toDateTime(), int(NuloACero(rs.value(QStringLiteral("TURNO")))),
                        rs.value(QStringLiteral("OPERADOR")).toString(), rs.value(QStringLiteral("BITACORA")).toString(),
                        rs.value(QStringLiteral("L1")), rs.value(QStringLiteral("LOTE")), rs.value(QStringLiteral("FECHAX")),
                        rs.value(QStringLiteral("NXX"))};
        return out;
    }

    QTemporaryDir dir;
    const QList<ColumnaHoja> columnas{{QStringLiteral("L1"), QStringLiteral("V"), 9},
                                      {QStringLiteral("LOTE"), QStringLiteral("T"), 14},
                                      {QStringLiteral("FECHAX"), QStringLiteral("V"), 9},
                                      {QStringLiteral("NXX"), QStringLiteral("T"), 14}};
};

TEST_F(HojasAntiguas, EveryVersionConvertsWithEveryValue)
{
    struct Caso {
        QString version;
        QString carpeta;  // "VORANTIS" forces XQV whatever the header says
        QString viejaExt;
    };
    const QList<Caso> casos = {{"", "A", ".11D"}, {"011", "B", ".11D"}, {"012", "C", ".11D"},
                               {"015", "D", ".15D"}, {"XQV", "VORANTIS", ".15D"}};
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.version.toStdString());
        const bool vieja = k.viejaExt == QLatin1String(".11D");
        // Width code 2 (14 characters) only where the layout gives it room.
        const int codLote = vieja ? 1 : 2;
        const QList<ColD> cols = {{"L1", 1}, {"LOTE", codLote}, {"FECHA", 1}, {"N", 1}, {"OTRA", 1}};
        const QString lote = vieja ? QStringLiteral("LT-7") : QStringLiteral("LOTE-12345678");
        const QList<RegD> regs = {
            {2079, 12, 31, 23, 59, vieja ? "3" : "N", "JUAN", 1, {"12.5", lote, "7", "x1", "zz"}},
            {1980, 1, 1, 6, 5, vieja ? "1" : "D", "ANA", 2, {"-0.25", "", "", "", ""}},
            {1999, 6, 15, 12, 0, "2", "PEDRO", 9, {"", "L3", "3.0", "", ""}},
        };
        const QString carpeta = Globales().CarpetaHojas + k.carpeta + QStringLiteral("/M/");
        QDir().mkpath(carpeta);
        const QString d = carpeta + QStringLiteral("P.d"), b = carpeta + QStringLiteral("P.b");
        QFile fd(d), fb(b);
        ASSERT_TRUE(fd.open(QIODevice::WriteOnly));
        fd.write(archivoD(k.version, cols, regs));
        fd.close();
        ASSERT_TRUE(fb.open(QIODevice::WriteOnly));
        fb.write(archivoB(k.version, {QStringLiteral("*nota de turno"), QStringLiteral("ajuste de máquina")}));
        fb.close();

        ui::TestUi ui;
        ui.answer(ui::Answer::Ok);
        const QString nueva = carpeta + QStringLiteral("P.mdb");
        ASSERT_TRUE(VersionActualOK(nueva, d, b, columnas));
        ASSERT_EQ(ui.shown().size(), 1);
        EXPECT_TRUE(ui.last().text.startsWith(d + u'\n' + b));

        const QList<Fila> f = lee(nueva);
        ASSERT_EQ(f.size(), 3);
        EXPECT_EQ(f[0].fecha, QDateTime(QDate(2079, 12, 31), QTime(23, 59)));
        EXPECT_EQ(f[1].fecha, QDateTime(QDate(1980, 1, 1), QTime(6, 5)));
        EXPECT_EQ(f[2].fecha, QDateTime(QDate(1999, 6, 15), QTime(12, 0)));
        EXPECT_EQ(f[0].turno, vieja ? 3 : 2);
        EXPECT_EQ(f[1].turno, 1);
        EXPECT_EQ(f[2].turno, 2);
        EXPECT_EQ(f[0].oper, QStringLiteral("JUAN  "));
        // Log-book record 1 is the count line; the texts follow.
        EXPECT_EQ(f[1].bitacora, vieja ? QStringLiteral("(nota de turno)") : QStringLiteral("*nota de turno"));
        EXPECT_TRUE(f[2].bitacora.isEmpty()) << "number beyond the log book's count";
        EXPECT_DOUBLE_EQ(NuloACero(f[0].l1), 12.5);
        EXPECT_DOUBLE_EQ(NuloACero(f[1].l1), -0.25);
        EXPECT_TRUE(f[2].l1.isNull());
        EXPECT_EQ(f[0].lote.toString(), lote);
        EXPECT_TRUE(f[1].lote.isNull());
        EXPECT_DOUBLE_EQ(NuloACero(f[0].fechax), 7.0) << "FECHA looked up as FECHAX";
        EXPECT_DOUBLE_EQ(NuloACero(f[2].fechax), 3.0);
        EXPECT_EQ(f[0].nxx.toString(), QStringLiteral("x1")) << "N looked up as NXX";

        // Renamed, so a second opening finds no legacy pair.
        EXPECT_FALSE(QFile::exists(d));
        EXPECT_TRUE(QFile::exists(carpeta + QStringLiteral("P") + k.viejaExt));
        EXPECT_TRUE(QFile::exists(carpeta + QStringLiteral("P") + QString(k.viejaExt).replace(u'D', u'B')));
        QFile::remove(nueva);
        ui.answer(ui::Answer::Cancel);
        EXPECT_FALSE(VersionActualOK(nueva, d, b, columnas));
        EXPECT_TRUE(ui.last().text.endsWith(QStringLiteral("\n\n") + LangText(40, 0)));
    }
}

TEST_F(HojasAntiguas, LossesAreListedInOneMessageAndTheFilesRenamedOnlyWhenAccepted)
{
    vb::Locale coma = vb::Locale::Default();
    coma.decimal = u',';
    coma.grouping = u'.';
    vb::SetLocale(coma);
    const QList<ColD> cols = {{"L1", 1}, {"FECHA", 1}};
    const QList<RegD> regs = {
        {2020, 5, 4, 8, 0, "D", "ANA", 0, {"2,5", "1.25"}},
        {2020, 5, 4, 9, 0, "D", "ANA", 0, {"abc", "3"}},
        {2020, 2, 31, 10, 0, "D", "ANA", 0, {"4", "4"}},   // no such day
        {2020, 5, 4, 25, 0, "N", "ANA", 0, {"5", "5"}},    // no such hour
    };
    const QString carpeta = Globales().CarpetaHojas + QStringLiteral("F/M/");
    QDir().mkpath(carpeta);
    const QString d = carpeta + QStringLiteral("P.d"), b = carpeta + QStringLiteral("P.b");
    const auto escribe = [&](const QList<RegD>& r) {
        QFile fd(d);
        ASSERT_TRUE(fd.open(QIODevice::WriteOnly));
        fd.write(archivoD(QStringLiteral("015"), cols, r));
        fd.close();
        QFile fb(b);
        ASSERT_TRUE(fb.open(QIODevice::WriteOnly));
        fb.write(archivoB(QStringLiteral("015"), {}));
    };
    const QString nueva = carpeta + QStringLiteral("P.mdb");
    escribe(regs);

    ui::TestUi ui;
    ui.answer(ui::Answer::Ok);
    ui.answer(ui::Answer::No);
    EXPECT_FALSE(VersionActualOK(nueva, d, b, columnas));
    ASSERT_EQ(ui.shown().size(), 2);
    const QString msg = ui.last().text;
    EXPECT_EQ(ui.last().buttons, ui::Buttons::YesNo);
    EXPECT_TRUE(msg.contains(LangText(23, 67) + QStringLiteral("\nRow 3, L1\n\n"))) << msg.toStdString();
    EXPECT_TRUE(msg.contains(LangText(24, 67) + QStringLiteral("\nRow 4, FECHA\nRow 5, FECHA\n\n"))) << msg.toStdString();
    // Refused: no sheet is made, and the legacy files stay under their names
    // to be looked at, so that the next opening offers them again.
    EXPECT_FALSE(QFile::exists(nueva));
    EXPECT_TRUE(QFile::exists(d));
    EXPECT_TRUE(QFile::exists(b));
    EXPECT_EQ(QDir(carpeta).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), (QStringList{"P.b", "P.d"}));

    ui.answer(ui::Answer::Ok);
    ui.answer(ui::Answer::Yes);
    ASSERT_TRUE(VersionActualOK(nueva, d, b, columnas));
    EXPECT_EQ(ui.shown().size(), 4);
    const QList<Fila> f = lee(nueva);
    ASSERT_EQ(f.size(), 2);
    EXPECT_DOUBLE_EQ(NuloACero(f[0].l1), 2.5);
    EXPECT_DOUBLE_EQ(NuloACero(f[0].fechax), 1.25) << "the files' own form is read too";
    EXPECT_TRUE(f[1].l1.isNull());
    EXPECT_DOUBLE_EQ(NuloACero(f[1].fechax), 3.0);
    EXPECT_FALSE(QFile::exists(d));
    EXPECT_TRUE(QFile::exists(carpeta + QStringLiteral("P.15D")));

    // Under a "." locale a comma is no decimal: listed, never read as 25;
    // with nothing dropped the files are renamed after the message.
    vb::ResetLocale();
    QFile::remove(nueva);
    QFile::remove(carpeta + QStringLiteral("P.15D"));
    QFile::remove(carpeta + QStringLiteral("P.15B"));
    escribe(regs.mid(0, 1));
    ui.answer(ui::Answer::Ok);
    ui.answer(ui::Answer::Ok);
    ASSERT_TRUE(VersionActualOK(nueva, d, b, columnas));
    EXPECT_EQ(ui.last().icon, ui::Icon::Exclamation);
    EXPECT_TRUE(ui.last().text.endsWith(LangText(23, 67) + QStringLiteral("\nRow 2, L1")));
    EXPECT_TRUE(lee(nueva).value(0).l1.isNull());
    EXPECT_TRUE(QFile::exists(carpeta + QStringLiteral("P.15D")));
}

// Values the runtime cannot hold, in the middle of a file and in the
// record's own fields: each is left empty (or its record listed) and every
// other record is converted; the sheet appears only whole.
TEST_F(HojasAntiguas, ValuesBeyondTheRuntimesRangeAreListedAndTheOtherRowsKept)
{
    const QList<ColD> cols = {{"L1", 1}, {"FECHA", 1}};
    const QList<RegD> regs = {
        {2021, 3, 1, 8, 0, "D", "ANA", 0, {"1.5", "1"}},
        {2021, 3, 1, 9, 0, "D", "ANA", 0, {"1E999", "-1E400"}},
        {2021, 3, 1, 10, 0, "D", "ANA", 0, {"2.5", "3"}},
    };
    QByteArray bytes = archivoD(QStringLiteral("015"), cols, regs + QList<RegD>{{2021, 3, 1, 11, 0, "D", "ANA", 0, {"4", "4"}}});
    // The fourth record's year is "9E99": a number, but no year.
    const qsizetype cuarto = bytes.lastIndexOf("2021");
    bytes.replace(cuarto, 4, "9E99");
    const QString carpeta = Globales().CarpetaHojas + QStringLiteral("F/M/");
    QDir().mkpath(carpeta);
    const QString d = carpeta + QStringLiteral("P.d"), b = carpeta + QStringLiteral("P.b");
    vt::test::writeAll(d, bytes);
    vt::test::writeAll(b, archivoB(QStringLiteral("015"), {}));
    const QString nueva = carpeta + QStringLiteral("P.mdb");
    ui::TestUi ui;
    ui.answer(ui::Answer::Ok);
    ui.answer(ui::Answer::Yes);
    ASSERT_TRUE(VersionActualOK(nueva, d, b, columnas));
    ASSERT_EQ(ui.shown().size(), 2);
    const QString msg = ui.last().text;
    EXPECT_TRUE(msg.contains(LangText(23, 67) + QStringLiteral("\nRow 3, L1\nRow 3, FECHAX\n\n"))) << msg.toStdString();
    EXPECT_TRUE(msg.contains(LangText(24, 67) + QStringLiteral("\nRow 5, FECHA\n\n"))) << msg.toStdString();
    const QList<Fila> f = lee(nueva);
    ASSERT_EQ(f.size(), 3);
    EXPECT_DOUBLE_EQ(NuloACero(f[0].l1), 1.5);
    EXPECT_TRUE(f[1].l1.isNull());
    EXPECT_TRUE(f[1].fechax.isNull());
    EXPECT_EQ(f[1].fecha, QDateTime(QDate(2021, 3, 1), QTime(9, 0)));
    EXPECT_DOUBLE_EQ(NuloACero(f[2].l1), 2.5);
    EXPECT_TRUE(QFile::exists(carpeta + QStringLiteral("P.15D")));
}

// A conversion killed at any moment leaves the legacy files as they were
// and either no sheet or the whole one; what the stopped run left in its
// work folder goes with the next conversion.
TEST_F(HojasAntiguas, AConversionKilledAtAnyMomentLeavesTheLegacyFilesAndNoHalfSheet)
{
    const QList<ColD> cols = {{"L1", 1}, {"LOTE", 2}};
    QList<RegD> regs;
    const int n = 1000;
    for (int i = 0; i < n; ++i)
        regs << RegD{2019 + i % 5, 1 + i % 12, 1 + i % 28, i % 24, i % 60, "D", "OPER", 0,
                     {QString::number(i) + QStringLiteral(".5"), QStringLiteral("L") + QString::number(i)}}; // Qt form: fixture
    const QString carpeta = Globales().CarpetaHojas + QStringLiteral("F/M/");
    QDir().mkpath(carpeta);
    const QString d = carpeta + QStringLiteral("P.d"), b = carpeta + QStringLiteral("P.b");
    const QString nueva = carpeta + QStringLiteral("P.mdb");
    const QByteArray bytesD = archivoD(QStringLiteral("015"), cols, regs);
    const QByteArray bytesB = archivoB(QStringLiteral("015"), {QStringLiteral("nota")});
    const auto pone = [&] {
        for (const QString& f : QDir(carpeta).entryList(QDir::Files))
            QFile::remove(carpeta + f);
        vt::test::writeAll(d, bytesD);
        vt::test::writeAll(b, bytesB);
    };
    const auto convierte = [&] {
        ui::TestUi ui;
        ui.answer(ui::Answer::Ok);
        VersionActualOK(nueva, d, b, columnas);
    };
    pone();
    const qint64 entera = vt::test::RunKilledAfter(convierte, 600'000'000);
    ASSERT_GT(entera, 0);
    std::printf("whole conversion: %lld us\n", static_cast<long long>(entera));
    ASSERT_EQ(lee(nueva).size(), n);

    std::mt19937 azar(std::random_device{}());
    int sinHoja = 0, conHoja = 0;
    for (int vuelta = 0; vuelta < 20; ++vuelta) {
        pone();
        const qint64 en = std::uniform_int_distribution<qint64>(0, entera)(azar);
        SCOPED_TRACE("killed after " + std::to_string(en) + " us of " + std::to_string(entera));
        if (vt::test::RunKilledAfter(convierte, en) >= 0)
            continue;
        // The legacy pair, under its old or its new names, untouched.
        const QString dd = QFile::exists(d) ? d : carpeta + QStringLiteral("P.15D");
        const QString bb = QFile::exists(b) ? b : carpeta + QStringLiteral("P.15B");
        EXPECT_EQ(vt::test::readAll(dd), bytesD);
        EXPECT_EQ(vt::test::readAll(bb), bytesB);
        QStringList otros = QDir(carpeta).entryList(QDir::Files);
        otros.removeAll(QFileInfo(dd).fileName());
        otros.removeAll(QFileInfo(bb).fileName());
        if (QFile::exists(nueva)) {
            ++conHoja;
            otros.removeAll(QStringLiteral("P.mdb"));
            EXPECT_EQ(lee(nueva).size(), n);
            db::Conexion c;
            c.Open(ConnStr(nueva));
            EXPECT_EQ(c.OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM Datos WHERE LOTE = 'l999'")).value(0).toInt(), 1);
            c.Close();
        } else {
            ++sinHoja;
        }
        EXPECT_TRUE(otros.isEmpty()) << otros.join(u' ').toStdString();
    }
    std::printf("conversion killed: %d times without the sheet, %d with the whole sheet\n", sinHoja, conHoja);
    EXPECT_GT(sinHoja, 0);
    // The next conversion clears what a stopped one left.
    pone();
    ui::TestUi ui;
    ui.answer(ui::Answer::Ok);
    ASSERT_TRUE(VersionActualOK(nueva, d, b, columnas));
    EXPECT_EQ(lee(nueva).size(), n);
    EXPECT_EQ(QDir(carpeta).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"P.15B", "P.15D", "P.mdb"}));
}

TEST_F(HojasAntiguas, RecordLengthOfVersion015)
{
    const QByteArray d = archivoD(QStringLiteral("015"), {{"A", 0}, {"B", 2}, {"C", 1}}, {});
    EXPECT_EQ(LonRegD(d), 24 + 7 + 14 + 7 + 2);
    EXPECT_EQ(LeeCabeceraD(QStringLiteral("/x/P.d"), d).largoRegistro, 54);
    EXPECT_EQ(LeeCabeceraD(QStringLiteral("/x/vorantis/P.d"), d).version, QStringLiteral("XQV"));
}

TEST_F(HojasAntiguas, WithoutLegacyFilesAnEmptySheetIsMadeOnOk)
{
    ui::TestUi ui;
    const QString nueva = Globales().CarpetaHojas + QStringLiteral("F/M/P.mdb");
    ui.answer(ui::Answer::Ok);
    ASSERT_TRUE(VersionActualOK(nueva, Globales().CarpetaHojas + QStringLiteral("F/M/P.d"),
                                Globales().CarpetaHojas + QStringLiteral("F/M/P.b"), columnas));
    EXPECT_TRUE(lee(nueva).isEmpty());
    db::Conexion c;
    c.Open(ConnStr(nueva));
    db::Recordset rs = c.OpenRecordset(QStringLiteral("SELECT * FROM Datos"));
    EXPECT_EQ(rs.FieldCount(), 10);
}

} // namespace
