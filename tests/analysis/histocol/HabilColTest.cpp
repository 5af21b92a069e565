// The capability summary window over a real catalog of two formats, two
// products and two machines with a sheet each, offscreen: its classes per
// period, one data statement per sheet, the cancel between sheets, the
// list behind a bar segment and a format without columns.

#include "CatalogoCaracteristicasFixture.h"
#include "ColectivosFixture.h"
#include "common/Modal.h"

#include "analysis/forms/HabilCol.h"
#include "core/config/Idioma.h"
#include "dialogs/Aviso2.h"

#include <QDir>

namespace vt::test {
namespace {

// The catalog fixture's row writers, used on this test's catalog.
struct Catalogo : CatalogoCaracteristicas {
    using CatalogoCaracteristicas::Caracteristica;
    using CatalogoCaracteristicas::Cxp;
    using CatalogoCaracteristicas::Inserta;
};

class HabilColTest : public ColectivosFixture {
protected:
    void SetUp() override
    {
        ColectivosFixture::SetUp();
        RegistraHabilCol();
        EstadoGlobal& g = Globales();
        catalogoVacio();
        g.CarpetaHojas = dir.filePath(QStringLiteral("hojas")) + u'/';
        for (const char* f : {"F1", "F2", "F3"})
            Catalogo::Inserta(QStringLiteral("FRM"), {{QStringLiteral("FRMCLAVE"), QString::fromLatin1(f)},
                                                     {QStringLiteral("FRMTIPO"), QStringLiteral("N")}});
        for (const char* c : {"C1", "C2"}) {
            Catalogo::Caracteristica(QStringLiteral("F1"), QString::fromLatin1(c), c[1] - '0');
            Catalogo::Inserta(QStringLiteral("CXF"), {{QStringLiteral("CXFFORMA"), QStringLiteral("F2")},
                                                     {QStringLiteral("CXFCARAC"), QString::fromLatin1(c)},
                                                     {QStringLiteral("CXFPOSIC"), c[1] - '0'},
                                                     {QStringLiteral("CXFANCHO"), 1}});
            const double k = c[1] - '0';
            // C1 around 11, C2 around 12; limits 5 either side.
            Catalogo::Cxp(QStringLiteral("***"), QStringLiteral("***"), QString::fromLatin1(c),
                          {{QStringLiteral("CXPLINFE"), 5 + k}, {QStringLiteral("CXPLMEDE"), 10 + k},
                           {QStringLiteral("CXPLSUPE"), 15 + k}, {QStringLiteral("CXPLINFN"), 8 + k},
                           {QStringLiteral("CXPMEDIA"), 10 + k}, {QStringLiteral("CXPLSUPN"), 12 + k},
                           {QStringLiteral("CXPTSUBG"), 4}});
        }
        for (const char* f : {"F1", "F2"})
            for (const char* p : {"P1", "P2"}) {
                Catalogo::Inserta(QStringLiteral("FXP"), {{QStringLiteral("FXPFORMA"), QString::fromLatin1(f)},
                                                         {QStringLiteral("FXPPRODU"), QString::fromLatin1(p)}});
                for (const char* m : {"M1", "M2"}) {
                    if (f[1] == '1')
                        Catalogo::Inserta(QStringLiteral("PXM"),
                                          {{QStringLiteral("PXMPRODU"), QString::fromLatin1(p)},
                                           {QStringLiteral("PXMMAQUI"), QString::fromLatin1(m)}});
                    const QString carpeta = g.CarpetaHojas + QLatin1String(f) + u'/' + QLatin1String(m);
                    ASSERT_TRUE(QDir().mkpath(carpeta));
                    // P2's sheets carry the extension in lower case: names are matched as on disk.
                    EscribeHoja(carpeta + u'/' + QLatin1String(p) + (p[1] == '2' ? QStringLiteral(".mdb") : QStringLiteral(".MDB")), 2);
                }
            }
        EstadoSeleccion& s = Seleccion();
        s.SelFormatos.asigna({QStringLiteral("F1"), QStringLiteral("F2")});
        s.SelMaquinas.asigna({QStringLiteral("M1"), QStringLiteral("M2")});
        s.SelProductos.asigna({QStringLiteral("P1"), QStringLiteral("P2")});
        ParamGraficaT& p = Parametros().ParamGrafica;
        // Period 2 starts on 1/1/1900: it is neither read nor drawn.
        p.FechaDesde2 = vb::ToDate(QDate(1900, 1, 1));
        p.FechaHasta2 = vb::ToDate(QDate(2027, 1, 1));
        p.FechaDesde3 = vb::ToDate(QDate(2026, 12, 1));
        p.FechaHasta3 = vb::ToDate(QDate(2026, 12, 1));
        p.DatosMinimo = 2;
        p.MarcaFuera = 0;
    }
    void TearDown() override
    {
        Globales().ConConfig.Close();
        ColectivosFixture::TearDown();
    }
    HabilCol* abreResumen()
    {
        Parametros().ParamGrafica.IndiceGrafica = 19;
        auto* v = dynamic_cast<HabilCol*>(CreaVentana(19));
        EXPECT_NE(v, nullptr);
        v->resize(900, 700);
        v->show();
        v->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(v));
        QApplication::processEvents();
        return v;
    }
};

TEST_F(HabilColTest, EightSheetsInThreePeriodsOneStatementEach)
{
    auto* v = abreResumen();
    Snapshot(v, QStringLiteral("habilcol"));
    EXPECT_EQ(v->HojasTotales, 8);
    EXPECT_EQ(v->HojasLeidas, 8);
    EXPECT_EQ(v->Sentencias, 8);
    EXPECT_FALSE(v->Cancelado);
    const auto& cp = v->Tablas.cuentas[0];
    const auto& cpk = v->Tablas.cuentas[1];
    // Sixteen characteristics, all capable, in periods 1 and 3; period 2 skipped.
    EXPECT_EQ(cp[1][1], 16);
    EXPECT_EQ(cpk[1][1], 16);
    EXPECT_EQ(cp[0][1], 16);
    EXPECT_EQ(cp[1][3], 16);
    EXPECT_EQ(cp[0][2], 0);
    ASSERT_EQ(answers.progressShown().size(), 8);
    EXPECT_TRUE(answers.progressShown()[1].text.endsWith(QStringLiteral("F1\\M2\\P1")));

    // A view-only redraw draws the kept tables without a statement.
    const quint64 antes = db::StatementCount();
    registra(v, Motivo::Foco);
    EXPECT_EQ(db::StatementCount(), antes);
    EXPECT_GE(cuentaTexto(v, QStringLiteral("Cpk ")), 1);
    // Class 1 and the total of periods 1 and 3 in both charts.
    EXPECT_EQ(cuentaTexto(v, QStringLiteral("16")), 8);

    // A click on the capable segment of period 1: its list.
    QString mensaje;
    OnModal([&](QWidget* w) {
        mensaje = Aviso2::Instance().Mensaje;
        w->close();
    });
    EXPECT_TRUE(v->ClicSegmento(170, 300));
    EXPECT_TRUE(mensaje.contains(QStringLiteral("F1\tM1\tP1\tC1\t120\t")));
    EXPECT_EQ(mensaje.count(QStringLiteral("\r\n")), 17);
}

TEST_F(HabilColTest, TheHeadingNamesTheScopeTheCharacteristicsAndThePeriodsAsEveryChartHeading)
{
    EstadoGlobal& g = Globales();
    g.EstacionActual = QStringLiteral("E1");
    g.FormatoActual = QStringLiteral("F1");
    g.MaquinaActual = QStringLiteral("M1");
    g.ProductoActual = QStringLiteral("P1");
    Parametros().ParamGrafica.NIdi = 2;
    Catalogo::Inserta(QStringLiteral("MAQ"), {{QStringLiteral("MAQCLAVE"), QStringLiteral("M2")},
                                             {QStringLiteral("MAQDESC2"), QStringLiteral("Lathe two")}});
    g.ConConfig.Execute(QStringLiteral("UPDATE FRM SET FRMDESC2 = 'Dimensions' WHERE FRMCLAVE = 'F1'"));
    plantilla("@FORMA|@MAQUI|@PRODU|@CARAC|@RUTA|@FEINI|@FEFIN");
    const auto encabezado = [](HabilCol* v) {
        registra(v, Motivo::Foco);
        for (const QString& t : textos(v))
            if (t.count(u'|') == 6)
                return t.split(u'|');
        return QStringList();
    };
    // Several formats, machines, products and characteristics: counted, and
    // a star in the route for each.
    auto* v = abreResumen();
    QStringList h = encabezado(v);
    ASSERT_EQ(h.size(), 7);
    EXPECT_EQ(h[0], g.TablaIdioma.text(2, 8, 26) + QStringLiteral(" (2)"));
    EXPECT_EQ(h[1], g.TablaIdioma.text(2, 9, 26) + QStringLiteral(" (2)"));
    EXPECT_EQ(h[2], g.TablaIdioma.text(2, 10, 26) + QStringLiteral(" (2)"));
    EXPECT_EQ(h[3], g.TablaIdioma.text(2, 11, 26) + QStringLiteral(" (2)"));
    EXPECT_EQ(h[4], QStringLiteral("e1/*/*/*/*"));
    // The periods' dates, from the first start to the last end (period 2 is not used).
    EXPECT_EQ(h[5], g.TablaIdioma.text(2, 1, 10) + QStringLiteral("  ") + FecLang(QDateTime(QDate(2026, 11, 1), QTime(0, 0))));
    EXPECT_EQ(h[6], g.TablaIdioma.text(2, 2, 10) + QStringLiteral("  ") + FecLang(QDateTime(QDate(2027, 1, 1), QTime(0, 0))));
    delete v;

    // One of each: named by key and description, another machine than the
    // current one by its catalog description.
    Seleccion().SelFormatos.asigna({QStringLiteral("F1")});
    Seleccion().SelMaquinas.asigna({QStringLiteral("M2")});
    Seleccion().SelProductos.asigna({QStringLiteral("P1")});
    Parametros().ParamGrafica.ColumnasSel = QStringLiteral("2");
    v = abreResumen();
    EXPECT_EQ(v->CaracteristicasSumario, QStringList{QStringLiteral("C2")});
    h = encabezado(v);
    ASSERT_EQ(h.size(), 7);
    EXPECT_EQ(h[0], QStringLiteral("Dimensions"));
    EXPECT_EQ(h[1], QStringLiteral("Lathe two"));
    EXPECT_EQ(h[3], QStringLiteral("C2")) << "its description, without a nominal of one sheet";
    EXPECT_EQ(h[4], QStringLiteral("e1/f1/m2/p1/c2"));
}

TEST_F(HabilColTest, ACancelAfterTheSecondSheetDrawsNothingHalfCounted)
{
    answers.cancelProgressAt(3);
    auto* v = abreResumen();
    EXPECT_TRUE(v->Cancelado);
    EXPECT_EQ(v->HojasLeidas, 2);
    EXPECT_EQ(v->Sentencias, 2);
    EXPECT_TRUE(v->Tablas.vacia());
    registra(v, Motivo::Foco);
    EXPECT_EQ(cuentaTexto(v, Globales().TablaIdioma.text(2, 15, 47)), 1);
    EXPECT_EQ(cuentaTexto(v, QStringLiteral("Cpk ")), 0);
}

TEST_F(HabilColTest, SheetsFailingTheStructureCheckAreLeftOut)
{
    // One sheet read-only, one that is no database.
    const QString soloLectura = Globales().CarpetaHojas + QStringLiteral("F1/M2/P1.MDB");
    ASSERT_TRUE(QFile::setPermissions(soloLectura, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    QFile roto(Globales().CarpetaHojas + QStringLiteral("F2/M1/P2.mdb"));
    ASSERT_TRUE(roto.open(QIODevice::WriteOnly | QIODevice::Truncate));
    roto.write("not a database");
    roto.close();
    answers.answer(ui::Answer::Ok);
    answers.answer(ui::Answer::Ok);
    auto* v = abreResumen();
    QFile::setPermissions(soloLectura, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Each is reported once, and the summary goes on with the other six.
    ASSERT_EQ(answers.messages().size(), 2);
    EXPECT_TRUE(answers.messages()[0].contains(QStringLiteral("F1/M2/P1.MDB")));
    EXPECT_TRUE(answers.messages()[1].contains(QStringLiteral("F2/M1/P2.mdb")));
    EXPECT_EQ(v->HojasTotales, 6);
    EXPECT_EQ(v->HojasLeidas, 6);
    EXPECT_EQ(v->Sentencias, 6);
    EXPECT_EQ(v->Tablas.cuentas[0][1][1], 12);
    EXPECT_EQ(v->Tablas.cuentas[0][1][3], 12);
    for (const auto& p : answers.progressShown()) {
        EXPECT_FALSE(p.text.endsWith(QStringLiteral("F1\\M2\\P1")));
        EXPECT_FALSE(p.text.endsWith(QStringLiteral("F2\\M1\\P2")));
    }
}

TEST_F(HabilColTest, AFormatWithoutColumnsSaysSo)
{
    Seleccion().SelFormatos.asigna({QStringLiteral("F3"), QStringLiteral("F1")});
    answers.answer(ui::Answer::Ok);
    auto* v = abreResumen();
    ASSERT_FALSE(answers.messages().isEmpty());
    EXPECT_TRUE(answers.messages().first().startsWith(Globales().TablaIdioma.text(2, 41, 0) + QStringLiteral(" F3")));
    EXPECT_EQ(v->HojasTotales, 4);
}

} // namespace
} // namespace vt::test
