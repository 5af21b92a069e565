#include "common/InstalacionMorvel.h"
#include "core/selection/ListasSeleccion.h"
#include "platform/db/DbTypes.h"
#include "platform/db/Transaccion.h"
#include "reports/Tarimas.h"

using namespace vt;

namespace {

using test::En;
using test::LeeReporte;

// The text followed by blanks up to n characters.
QString P(const QString& t, int n) { return t + QString(n - t.size(), u' '); }

class Tarimas : public test::InstalacionMorvel {
protected:
    void SetUp() override
    {
        InstalacionMorvel::SetUp();
        ASSERT_EQ(Globales().AnchoClaveMaq, 8);
        ASSERT_EQ(Globales().AnchoClavePro, 16);
        Globales().EstacionActual = QStringLiteral("E2");
        Principal().DescEstacion[1] = QStringLiteral("Empaque");
        EstadoSeleccion& s = Seleccion();
        s.SelFormatos.asigna({QStringLiteral("CALIDAD"), QStringLiteral("TONELAJE")});
        s.SelMaquinas.asigna({QStringLiteral("L1"), QStringLiteral("L2"), QStringLiteral("TONELAJE")});
        s.SelProductos.asigna({QStringLiteral("PAN-A"), QStringLiteral("PAN-B"), QStringLiteral("tonelaje")});
    }
    // Seals and lot codes from 3 to 14 May 2016; PAN-C is outside the scope
    // and the 14th outside the period.
    void filas()
    {
        const auto v = [](const char* sello, const char* codigo, double peso) {
            return QList<QPair<QString, QVariant>>{{QStringLiteral("PESO"), peso},
                                                   {QStringLiteral("SELLO"), QLatin1String(sello)},
                                                   {QStringLiteral("CODIGO"), QLatin1String(codigo)}};
        };
        calidad(QStringLiteral("L1/PAN-A"), En(2016, 5, 9), QStringLiteral("Revisión de horno"), v("ok", "L001", 100));
        calidad(QStringLiteral("L1/PAN-A"), En(2016, 5, 10, 11), QVariant(), v("r-roto", "L002", 103));
        calidad(QStringLiteral("L1/PAN-A"), En(2016, 5, 14, 0, 0, 1), QVariant(), v("fuera", "L003", 99));
        calidad(QStringLiteral("L2/PAN-A"), En(2016, 5, 3), QStringLiteral("@peso <me> repetido"),
                v("Rasgado", "L004", 106));
        calidad(QStringLiteral("L1/PAN-B"), En(2016, 5, 12), QVariant(), v("OK", "L000", 0));
        calidad(QStringLiteral("L2/PAN-C"), En(2016, 5, 8), QVariant(), v("bien", "L005", 98));
        tonelaje(En(2016, 5, 9, 6), 10.0, 5.5);
    }
    ContextoCliente contexto()
    {
        ContextoCliente c;
        c.ventana = QStringLiteral("RTarimas");
        c.caption = QStringLiteral("Disposición de Tarimas");
        c.desde[1] = vb::ToDate(En(2016, 5, 1, 0));
        c.hasta[1] = vb::ToDate(En(2016, 5, 13, 23, 59, 59));
        return c;
    }

    ui::TestUi answers;
};

} // namespace

// One row's line by the order asked: values in 14 characters (a null cell
// blank, a longer value cut), the machine and product codes in their key
// widths, the date, and the log made one line, trimmed and spread at 50
// characters so that no word is split.
TEST_F(Tarimas, ALineLaysOutTheRowByTheOrder)
{
    const QString nota = QStringLiteral("  Revisión\r\nde horno\t ");
    const QString larga = QString(45, u'a') + QStringLiteral(" bbbbbbbbbb fin");
    const QString fecha = QStringLiteral("09/05/2016 10:00:00 ");
    const QString valores = QStringLiteral("00012345678901 ") + QString(15, u' ') + P(QStringLiteral("L001"), 15);
    const QString maquina = P(QStringLiteral("L1"), 9), producto = P(QStringLiteral("PAN-A"), 20);
    const struct {
        QString ordenado;
        const QString* bitacora;
        QString esperada;
    } casos[] = {
        {kOrdenSSCC, &nota, valores + maquina + producto + fecha + QStringLiteral("Revisión de horno")},
        {kOrdenMaquina, &nota, maquina + valores + producto + fecha + QStringLiteral("Revisión de horno")},
        {kOrdenSSCC, nullptr, valores + maquina + producto + fecha},
        {kOrdenSSCC, &larga, valores + maquina + producto + fecha + QString(45, u'a') + QString(5, u' ')},
    };
    for (const auto& c : casos) {
        FilaTarima f;
        f.valores = {QStringLiteral("000123456789012345678"), QString(), QStringLiteral("L001")};
        f.maquina = QStringLiteral("L1");
        f.producto = QStringLiteral("PAN-A");
        f.fecha = vb::ToDate(En(2016, 5, 9));
        f.conFecha = true;
        f.bitacora = c.bitacora;
        EXPECT_EQ(LineaTarima(c.ordenado, f), c.esperada) << c.ordenado.toStdString();
    }
}

// The listing over two formats of different layouts: the positions "3,6"
// name CALIDAD's seal and lot code and nothing of TONELAJE's two columns;
// the lines of every sheet in the scope and period merged in text order
// without regard to case, led by the seal or by the machine; the header
// names the last format read, the filter and the characteristics text.
TEST_F(Tarimas, TheListingMergesEverySheetsLinesInTextOrder)
{
    filas();
    const QString l1 = P(QStringLiteral("L1"), 9), l2 = P(QStringLiteral("L2"), 9);
    const QString pa = P(QStringLiteral("PAN-A"), 20), pb = P(QStringLiteral("PAN-B"), 20);
    const QString lOK = P(QStringLiteral("OK"), 15) + P(QStringLiteral("L000"), 15);
    const QString lok = P(QStringLiteral("ok"), 15) + P(QStringLiteral("L001"), 15);
    const QString lroto = P(QStringLiteral("r-roto"), 15) + P(QStringLiteral("L002"), 15);
    const QString lras = P(QStringLiteral("Rasgado"), 15) + P(QStringLiteral("L004"), 15);
    const QString b = pb + QStringLiteral("12/05/2016 10:00:00 ");
    const QString a1 = pa + QStringLiteral("09/05/2016 10:00:00 Revisión de horno");
    const QString a2 = pa + QStringLiteral("10/05/2016 11:00:00 ");
    const QString a3 = pa + QStringLiteral("03/05/2016 10:00:00 @peso <me> repetido");
    const QString t = P(QStringLiteral("TONELAJE"), 9) + P(QStringLiteral("TONELAJE"), 20) + QStringLiteral("09/05/2016 06:00:00 ");
    const struct {
        QString ordenado;
        QStringList lineas;
        QString regla;
    } casos[] = {
        {kOrdenSSCC,
         {lOK + l1 + b, lok + l1 + a1, lroto + l1 + a2, lras + l2 + a3, t},
         QString(159, u'-')},
        {kOrdenMaquina,
         {l1 + lOK + b, l1 + lok + a1, l1 + lroto + a2, l2 + lras + a3, t},
         QString(159, u'-')},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.ordenado.toStdString());
        ContextoCliente c = contexto();
        c.filtro = QStringLiteral(" N > 0 ");
        const ResultadoCliente r = BitacoProc(c, caso.ordenado, QStringLiteral("3,6"));
        ASSERT_TRUE(r.escrito);
        EXPECT_TRUE(r.algunFormato);
        const QStringList l = LeeReporte(r.ruta);
        ASSERT_EQ(l.size(), 30);
        EXPECT_EQ(l[8], QStringLiteral("Disposición de Tarimas.  ") + LangText(1, 10) + u' '
                            + FecLang(En(2016, 5, 1, 0)) + u' ' + LangText(2, 10) + u' '
                            + FecLang(En(2016, 5, 13, 23, 59, 59)) + u'.');
        EXPECT_EQ(l.mid(9, 5), (QStringList{QString(), QStringLiteral("E2     Empaque"), QStringLiteral("TONELAJE Tonelaje"),
                                            QStringLiteral("N > 0 3,6"), QStringLiteral("Ordenadas por ") + caso.ordenado}));
        EXPECT_EQ(l.mid(14, 3), (QStringList{QStringLiteral("!*"), caso.regla, QString()}));
        EXPECT_EQ(l[17], l[21]);
        EXPECT_EQ(l[18].left(8), caso.ordenado == kOrdenSSCC ? QStringLiteral("@       ") : QStringLiteral("@MAQUINA"));
        EXPECT_EQ(l.mid(22, 5), caso.lineas);
        EXPECT_EQ(l.mid(27), (QStringList{QStringLiteral("!*"), caso.regla, QStringLiteral("5 Registros")}));
    }
    // The header's stops fit the default layout: each value, the machine
    // and the product start under their stop.
    const QStringList cabeza = CabezaTarimas(kOrdenSSCC);
    const QString linea = P(QStringLiteral("SSCC"), 15) + P(QStringLiteral("CAD"), 15) + P(QStringLiteral("COD"), 15)
                          + P(QStringLiteral("DIS"), 15) + P(QStringLiteral("L1"), 9) + P(QStringLiteral("PAN-A"), 20)
                          + QStringLiteral("09/05/2016 10:00:00 nota");
    const QString paradas = cabeza[4].mid(1);
    for (int i = 0; i < paradas.size(); ++i) {
        if (paradas[i] == u'!') {
            EXPECT_TRUE(i == 0 || linea[i - 1] == u' ') << i;
        }
    }
}

// No line at all still writes the header, the heading, the closing lines
// and "0 Registros"; a format without columns gets its box, one missing
// from FRM nothing, and a scope without columns the timed box. Another
// order writes no heading and closes with an empty line.
TEST_F(Tarimas, NoLineStillWritesTheHeaderAndTheCount)
{
    db::Conexion& con = Globales().ConConfig;
    con.Execute(QStringLiteral("INSERT INTO FRM (FRMCLAVE, FRMDESC1, FRMDESC2) VALUES ('VACIO', 'Sin columnas', 'Empty')"));
    Seleccion().SelFormatos.asigna({QStringLiteral("NOHAY"), QStringLiteral("VACIO")});
    answers.answer(ui::Answer::Ok);
    ResultadoCliente r = BitacoProc(contexto(), kOrdenSSCC, QStringLiteral("1-3,23"));
    ASSERT_TRUE(r.escrito);
    EXPECT_FALSE(r.algunFormato);
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(answers.messages()[0].contains(QStringLiteral("VACIO")));
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_EQ(avisos[0].first, LangText(1, 26));
    QStringList l = LeeReporte(r.ruta);
    ASSERT_EQ(l.size(), 25);
    EXPECT_EQ(l[11], QStringLiteral("VACIO Sin columnas"));
    EXPECT_EQ(l[12], QStringLiteral(" 1-3,23"));
    EXPECT_EQ(l[13], QStringLiteral("Ordenadas por SSCC"));
    EXPECT_EQ(l.mid(22), (QStringList{QStringLiteral("!*"), QString(159, u'-'), QStringLiteral("0 Registros")}));

    Seleccion().SelFormatos.asigna({QStringLiteral("CALIDAD")});
    r = BitacoProc(contexto(), QStringLiteral("OTRO"), QStringLiteral("1-3,23"));
    l = LeeReporte(r.ruta);
    ASSERT_EQ(l.size(), 16);
    EXPECT_EQ(l[11], QStringLiteral("CALIDAD Calidad Morvel"));
    EXPECT_EQ(l.mid(13), (QStringList{QStringLiteral("!*"), QString(), QStringLiteral("0 Registros")}));
}

// A filter that one format's sheets lack fails its query: the box names
// the format's procedure and the next format is still listed.
TEST_F(Tarimas, AnErrorInAFormatGivesItsBoxAndTheNextFormatIsRead)
{
    filas();
    Seleccion().SelFormatos.asigna({QStringLiteral("TONELAJE"), QStringLiteral("CALIDAD")});
    answers.answer(ui::Answer::Ok);
    ContextoCliente c = contexto();
    c.filtro = QStringLiteral("PESO > 50");
    const ResultadoCliente r = BitacoProc(c, kOrdenSSCC, QStringLiteral("1"));
    ASSERT_TRUE(r.escrito);
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(answers.messages()[0].startsWith(QStringLiteral("RTarimas. BitacoProcDeta.")));
    const QStringList l = LeeReporte(r.ruta);
    ASSERT_FALSE(l.isEmpty());
    EXPECT_EQ(l.last(), QStringLiteral("3 Registros"));
    EXPECT_EQ(l[11], QStringLiteral("CALIDAD Calidad Morvel"));
}

// 40,000 rows, beyond what a 16-bit count holds, are all listed in order
// and counted.
TEST_F(Tarimas, FortyThousandLinesAreListedAndCounted)
{
    {
        db::Conexion con;
        con.Open(CadenaModelo(files::resolve(dir.filePath(QStringLiteral("CALIDAD/L1/PAN-A.mdb")))));
        db::Transaccion t(con);
        for (int i = 0; i < 40000; ++i)
            con.Execute(QStringLiteral("INSERT INTO Datos (Fecha, Turno, Operador, Flags, PESO, SELLO) "
                                       "VALUES (?, 1, 'OPER1', 0, ?, ?)"),
                        {En(2016, 5, 2).addSecs(i), double(i % 977), i % 3 ? QStringLiteral("ok") : QStringLiteral("OK")});
        t.commit();
        con.Close();
    }
    Seleccion().SelFormatos.asigna({QStringLiteral("CALIDAD")});
    const ResultadoCliente r = BitacoProc(contexto(), kOrdenSSCC, QStringLiteral("1,3"));
    const QStringList l = LeeReporte(r.ruta);
    ASSERT_EQ(l.size(), 22 + 40000 + 3);
    EXPECT_EQ(l.last(), QStringLiteral("40000 Registros"));
    for (int i = 23; i < 22 + 40000; ++i)
        ASSERT_LE(db::compareJetText(l[i - 1], l[i]), 0) << i;
}

// The listing's order is compareJetText's over lines of every kind: case
// ignored, trailing blanks ignored, punctuation before digits before
// letters, a start before its longer text, lines beyond ASCII among the
// others; lines it holds equal keep the order they were read in.
TEST(ListaTarimas, PutsTheLinesInTheJetTextOrderKeepingTiesInReadingOrder)
{
    const QStringList lineas{QStringLiteral("abc"),    QStringLiteral("ABC  "),  QStringLiteral("ab"),
                             QStringLiteral("ab-"),    QStringLiteral("ab0"),    QStringLiteral("abz"),
                             QStringLiteral("Ábc"),    QStringLiteral("a c"),    QStringLiteral("a_c"),
                             QStringLiteral(""),       QStringLiteral("   "),    QStringLiteral("abc"),
                             QStringLiteral("ab:"),    QStringLiteral("aBc d"),  QStringLiteral("abc\t"),
                             QStringLiteral("ñandú"),  QStringLiteral("nandu"),  QStringLiteral("Z9"),
                             QStringLiteral("z10"),    QStringLiteral("0012 x"), QStringLiteral("0012"),
                             QStringLiteral("~"),      QStringLiteral("{"),      QStringLiteral("abd")};
    ListaTarimas l;
    // Read in a scrambled order, each line marked with its reading position.
    QStringList leidas;
    for (int i = 0; i < 3 * int(lineas.size()); ++i)
        leidas << lineas[(i * 7) % lineas.size()];
    for (const QString& x : leidas)
        l.agrega(x);
    l.ordena();
    ASSERT_EQ(l.cuenta(), std::size_t(leidas.size()));
    QStringList esperadas = leidas;
    std::stable_sort(esperadas.begin(), esperadas.end(),
                     [](const QString& a, const QString& b) { return db::compareJetText(a, b) < 0; });
    EXPECT_EQ(QStringList(l.lineas().begin(), l.lineas().end()), esperadas);
}
