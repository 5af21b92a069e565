#include "common/HtmlLeido.h"
#include "common/InstalacionMuestra.h"
#include "common/Modal.h"
#include "core/formats/Especificaciones.h"
#include "dialogs/Documentos.h"
#include "platform/db/Conexion.h"
#include "platform/ui/TestUi.h"
#include "platform/vb/Dates.h"
#include "reports/forms/Mail.h"
#include "reports/forms/RHoja.h"
#include "reports/forms/RPareto.h"
#include "reports/forms/RepoXSR.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace vt;

namespace {

// The open sheet of the program: three characteristics X1 (V, size 2), X2
// (V, size 1), X3 (D), the rows the test writes, the selection over
// 3 March 2025, and the documents opened instead of shown.
class RejillaForms : public test::InstalacionMuestra {
protected:
    void SetUp() override
    {
        InstalacionMuestra::SetUp();
        EstadoGlobal& g = Globales();
        g.IdiomaActual = 1;
        ASSERT_TRUE(OpenDBOK(g.CadenaConfig, g.ConConfig, true));
        ruta = dir.filePath(QStringLiteral("S.mdb"));
        db::Conexion::CreateJetDatabase(ruta);
        con.Open(ConnStr(ruta));
        con.Execute(QStringLiteral("CREATE TABLE Datos (N COUNTER PRIMARY KEY, Fecha DATETIME, Turno TEXT(10), Operador "
                                   "TEXT(8), Bitacora MEMO, Flags LONG, X1 DOUBLE, X2 DOUBLE, X3 TEXT(10))"));
        g.CadenaDatos = ConnStr(ruta);
        g.TablaDatos = QStringLiteral("Datos");
        g.Caracteristicas = ArregloCaracteristicas(4);
        g.Caracteristicas[0].ColumnasSelect = ColumnasReservadas + QStringLiteral(",X1,X2,X3");
        const char* claves[] = {"X1", "X2", "X3"};
        for (int i = 1; i <= 3; ++i) {
            RegCaracteristica& r = g.Caracteristicas[i];
            r.ClaveCar = QLatin1String(claves[i - 1]);
            r.Indice = qint16(i);
            r.TipoAnalisis = i == 3 ? QStringLiteral("D") : QStringLiteral("V");
            r.LadosLimite = QStringLiteral("B");
            r.TamSubgrupo = qint16(i == 1 ? 2 : 1);
            r.FormatoValor = FormatoValorDe(1);
            r.FormatoMedia = FormatoMediaDe(1);
        }
        g.HistEspecificaciones.reset(3);
        ParamGraficaT& p = Parametros().ParamGrafica;
        p.ModoDesde = p.ModoHasta = ModoSeleccion::Fecha;
        p.FechaDesde = dia;
        p.FechaHasta = dia + 1;
        p.NIdi = 1;
        Seleccion().CaractSelec = QStringLiteral("_X1?_X3?");
        SetAbridorDocumentos([this](const QString& r, const QString&, const QString&) {
            abiertos << r;
            return true;
        });
        g.MensaBox = [this](const QString& t, ui::Icon, double s) { avisos << QPair<QString, double>(t, s); };
    }
    void TearDown() override
    {
        con.Close();
        SetAbridorDocumentos({});
        Globales().ConConfig.Close();
        InstalacionMuestra::TearDown();
    }
    void fila(double minutos, const QVariant& x1, const QVariant& x2, const QVariant& x3)
    {
        con.Execute(QStringLiteral("INSERT INTO Datos (Fecha, Turno, Operador, Flags, X1, X2, X3) "
                                   "VALUES (?, '1', 'ANA', 0, ?, ?, ?)"),
                    {vb::FromDate(dia + minutos / 1440), x1, x2, x3});
    }
    template <typename W>
    void prepara(W& w, int columna)
    {
        w.ColumnaGrid = [columna] { return columna; };
        w.show();
        QTest::mouseClick(w.Preparar, Qt::LeftButton);
    }
    static QList<QStringList> tabla(const test::HtmlLeido& h, int i)
    {
        QList<QStringList> out;
        for (const test::FilaLeida& f : h.tablas.value(i))
            out << f.textos();
        return out;
    }

    const double dia = vb::DateSerial(2025, 3, 3);
    QTemporaryDir dir;
    QString ruta;
    db::Conexion con;
    QStringList abiertos;
    QList<QPair<QString, double>> avisos;
    ui::TestUi answers;
};

} // namespace

TEST_F(RejillaForms, TheDataSheetReportWritesTheSelectionsRowsUnderItsHeadAndOpensIt)
{
    fila(1, 10.0, 1.0, QStringLiteral("OK"));
    fila(2, 10.4, 2.0, QVariant());
    fila(60 * 30, 99.0, 3.0, QVariant());   // the next day: outside the selection
    Parametros().ParamGrafica.CCpk = QStringLiteral("1/PP");
    RHoja w;
    prepara(w, 3);
    EXPECT_TRUE(w.chkCapPp->isChecked());
    EXPECT_FALSE(w.chkCapCp->isChecked());
    EXPECT_TRUE(w.chkDatos->isChecked() && w.chkResum->isChecked());
    ASSERT_EQ(abiertos.size(), 1);
    EXPECT_EQ(abiertos[0], w.adjuntar);
    EXPECT_EQ(Globales().ArchivoReporte, w.adjuntar);
    const QString t = QString(LangText(0, 34)).remove(u' ');
    EXPECT_EQ(w.adjuntar, Globales().RutaApp + QStringLiteral("_Reports/") + t + u'/' + t + QStringLiteral("_250304_050607.htm"));
    const test::HtmlLeido h = test::LeeHtml(w.adjuntar);
    ASSERT_TRUE(h.ok) << h.error.toStdString();
    EXPECT_TRUE(h.textos().contains(LangText(0, 34)));
    // the head's table, then the report's: rows A, B, C, two rows, B, C ...
    const QList<QStringList> r = tabla(h, 1);
    ASSERT_GE(r.size(), 7);
    EXPECT_EQ(r[1].mid(4), (QStringList{"X1", "X3"}));
    EXPECT_EQ(r[3], (QStringList{"1", "3/03/2025 00:01:00", "1", "ANA", "10.0", "OK"}));
    EXPECT_EQ(r[4], (QStringList{"2", "3/03/2025 00:02:00", "1", "ANA", "10.4", ""}));
    EXPECT_EQ(r[7].mid(3), (QStringList{LangText(7, 34), "2", "1"}));
    // the sheet is read, never written
    db::Recordset rs;
    rs.Open(QStringLiteral("Select count(*) from Datos"), con, db::CursorType::ForwardOnly, db::LockType::ReadOnly);
    EXPECT_EQ(rs.value(0).toInt(), 3);
}

TEST_F(RejillaForms, TheLimitsAreThoseInForceAtTheEndTheSelectionLocates)
{
    // first and last row with a value: the period's ends come from the
    // rows the clone of the grid locates, after the window has opened
    fila(1, 10.0, 1.0, QVariant());
    fila(2, 10.4, 2.0, QVariant());
    ParamGraficaT& p = Parametros().ParamGrafica;
    p.ModoDesde = p.ModoHasta = ModoSeleccion::PrimerValor;
    p.FechaDesde = p.FechaHasta = 0;
    for (const auto& [desde, sup] : {std::pair{dia, 11.0}, {vb::DateSerial(2000, 1, 1), 10.5}}) {
        RegEspecificacion e;
        e.FechaVigor = desde;
        e.SupE = sup;
        e.MedE = 10;
        e.InfE = 9;
        Globales().HistEspecificaciones.agrega(1, e);
    }
    Seleccion().ClonHojaDatos.Open(QStringLiteral("Select * from Datos order by N"), con, db::CursorType::Static,
                                   db::LockType::ReadOnly);
    RHoja w;
    prepara(w, 6);
    Seleccion().ClonHojaDatos.Close();
    ASSERT_EQ(abiertos.size(), 1);
    const QList<QStringList> r = tabla(test::LeeHtml(w.adjuntar), 1);
    QStringList limite;
    for (const QStringList& f : r)
        if (f.value(3) == LangText(11, 34))
            limite = f.mid(4);
    EXPECT_EQ(limite, (QStringList{"11.0", ""}));
    EXPECT_EQ(p.FechaHasta, dia + 2.0 / 1440);
}

TEST_F(RejillaForms, NoRowsGiveTheParagraphAloneAndTheFileIsStillOpened)
{
    fila(60 * 30, 99.0, 3.0, QVariant());
    RHoja w;
    prepara(w, 6);
    ASSERT_EQ(abiertos.size(), 1);
    QFile f(w.adjuntar);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(f.readAll());  // Qt form: the file is UTF-8
    EXPECT_TRUE(texto.trimmed().endsWith(QStringLiteral("<p>") + LangText(27, 27) + QStringLiteral("</p>")))
        << texto.right(200).toStdString();
}

TEST_F(RejillaForms, AReportFolderThatCannotBeMadeShowsBothBoxesAndOpensNothing)
{
    fila(1, 10.0, 1.0, QVariant());
    const QString t = QString(LangText(0, 34)).remove(u' ');
    QDir(Globales().RutaApp + QStringLiteral("_Reports/") + t).removeRecursively();
    QDir().mkpath(Globales().RutaApp + QStringLiteral("_Reports"));
    QFile estorbo(Globales().RutaApp + QStringLiteral("_Reports/") + t);
    ASSERT_TRUE(estorbo.open(QIODevice::WriteOnly));
    estorbo.close();
    answers.answer(ui::Answer::Ok);
    answers.answer(ui::Answer::Ok);
    RHoja w;
    prepara(w, 6);
    const QStringList m = answers.messages();
    ASSERT_EQ(m.size(), 2);
    EXPECT_TRUE(m[1].startsWith(QStringLiteral("RHoja. VaciaHoja.\n\n"))) << m[1].toStdString();
    EXPECT_TRUE(m[1].endsWith(t + QStringLiteral("_250304_050607.htm"))) << m[1].toStdString();
    EXPECT_TRUE(abiertos.isEmpty());
    EXPECT_TRUE(w.adjuntar.isEmpty());
    QFile::remove(estorbo.fileName());
}

TEST_F(RejillaForms, TheXSRReportsTheCursorsCharacteristicOfKindVOrAOnly)
{
    fila(1, 10.0, 1.0, QStringLiteral("OK"));
    fila(2, 10.4, 2.0, QVariant());
    struct Caso {
        int columna;
        bool escrito;
        QString aviso;
    };
    const Caso casos[] = {
        {4, false, QString()},                                      // a reserved column: nothing at all
        {8, false, QStringLiteral("X3\r\n") + LangText(18, 13)},    // kind D: the timed message
        {7, true, QString()},
    };
    for (const Caso& c : casos) {
        abiertos.clear();
        avisos.clear();
        RepoXSR w;
        prepara(w, c.columna);
        EXPECT_EQ(abiertos.size(), c.escrito ? 1 : 0) << c.columna;
        EXPECT_EQ(avisos.isEmpty() ? QString() : avisos[0].first, c.aviso) << c.columna;
        if (!c.escrito)
            continue;
        const test::HtmlLeido h = test::LeeHtml(w.adjuntar);
        // individuals of X2: two rows, the summary rows
        const QList<QStringList> r = tabla(h, 1);
        ASSERT_EQ(r.size(), 5);
        EXPECT_EQ(r[2].mid(4), (QStringList{"2.0", "1.0"}));
        EXPECT_TRUE(h.textos().join(u'|').contains(QStringLiteral("X2"))) << h.textos().join(u'|').toStdString();
    }
}

TEST_F(RejillaForms, TheParetoKeepsItsChoicesForTheRunAndOffersTheMail)
{
    fila(1, 10.0, 1.0, QStringLiteral("OK"));
    fila(2, 10.4, 2.0, QStringLiteral("MAL"));
    fila(3, 5.0, 2.0, QStringLiteral("OK"));
    ParamGraficaT& p = Parametros().ParamGrafica;
    p.ColC = QStringLiteral("NADA");
    p.ClTM = QStringLiteral("X2");
    p.NGruDesde = 1;
    p.NGruHasta = 16;
    RPareto w;
    w.ColumnaGrid = [] { return 6; };
    w.show();
    EXPECT_EQ(w.cboClave->count(), 7);
    EXPECT_EQ(w.cboClave->currentText(), QStringLiteral("FECHA"));
    EXPECT_EQ(p.ColC, QStringLiteral("FECHA"));
    EXPECT_EQ(w.cboTamano->count(), 2);
    EXPECT_EQ(w.cboTamano->currentText(), QStringLiteral("X2"));
    EXPECT_EQ(w.txtNivAgru->text(), QStringLiteral("1-16"));
    w.cboClave->setCurrentText(QStringLiteral("X3"));
    w.txtNivAgru->setText(QStringLiteral("2-1"));
    w.chkEMail->setChecked(true);
    QString adjunto;
    test::OnModal([&](QWidget* m) {
        if (auto* mail = qobject_cast<Mail*>(m))
            adjunto = mail->Adjuntar;
        m->close();
    });
    QTest::mouseClick(w.Preparar, Qt::LeftButton);
    EXPECT_EQ(p.ColC, QStringLiteral("X3"));
    EXPECT_EQ(p.ClTM, QStringLiteral("X2"));
    EXPECT_EQ(p.NGruDesde, 1);
    EXPECT_EQ(p.NGruHasta, 2);
    ASSERT_EQ(abiertos.size(), 1);
    EXPECT_EQ(adjunto, abiertos[0]);
    const QList<QStringList> r = tabla(test::LeeHtml(abiertos[0]), 1);
    ASSERT_EQ(r.size(), 1 + 2 + 2);
    // "OK" 15 before "MA" 10.4, shares of the size total 5
    EXPECT_EQ(r[1].mid(1, 4), (QStringList{"OK .", "15", "300.00%", "3,000,000.0"}));
    EXPECT_EQ(r[2].mid(1, 2), (QStringList{"MA .", "10"}));
}
