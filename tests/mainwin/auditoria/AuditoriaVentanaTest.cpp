// The audit trail viewer on the sample plant's open sheet, offscreen.

#include "mainwin/Auditoria.h"

#include "mainwin/common/HojaMuestra.h"
#include "platform/db/Recordset.h"
#include "platform/grid/TDBGrid.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Screen.h"
#include "core/kinds/EstructuraHoja.h"
#include "sheet/forms/DialBorr.h"
#include "sheet/forms/Import.h"
#include "sheet/GrabaLog.h"
#include "sheet/HerramientasHoja.h"
#include "sheet/Captura.h"
#include "sheet/HojaDatos.h"

#include "common/Modal.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QTextEdit>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPdfWriter>
#include <QProcess>

#include <functional>
#include <ostream>

using namespace vt;

namespace {

QString pdfText(const QString& pdf, const QString& tool = QStringLiteral("pdftotext"))
{
    QProcess p;
    p.start(tool, tool == QLatin1String("pdftotext") ? QStringList{QStringLiteral("-layout"), pdf, QStringLiteral("-")}
                                                     : QStringList{pdf});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

int columna(grid::TDBGrid* g, const QString& campo)
{
    const db::Recordset& rs = g->model()->recordset();
    for (int c = 0; c < rs.FieldCount(); ++c)
        if (rs.field(c).Name().compare(campo, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// Every text a grid column shows, top to bottom.
QStringList textos(grid::TDBGrid* g, const QString& campo)
{
    QStringList out;
    const int c = columna(g, campo);
    for (int r = 0; r < int(g->model()->dataRows()); ++r)
        out << g->model()->text(r, c);
    return out;
}

class Visor : public test::HojaMuestra {
protected:
    void SetUp() override
    {
        HojaMuestra::SetUp();
        if (HasFatalFailure())
            return;
        abre();
        if (HasFatalFailure())
            return;
        hoja = RutaHojaActual();
    }

    // Three actions a day apart, the last one first when the log loads.
    void registraAcciones()
    {
        db::Conexion* c = AbreConDatos();
        ASSERT_NE(c, nullptr);
        const char* acciones[] = {"Ajuste de DIAM", "Borró 2 filas", "Alta de filas"};
        for (int i = 0; i < 3; ++i)
            c->Execute(QStringLiteral("INSERT INTO Log (FECHA, USUARIO, ACCION, RAZON) VALUES (?, 'ADMIN', ?, NULL)"),
                       {QDateTime(QDate(2025, 1, 7 + i), QTime(9, 0)), QString::fromUtf8(acciones[i])});
    }
    // Rows 12 and 13 deleted with their copies kept, as the sheet tools do.
    void poda()
    {
        EstadoGlobal& g = Globales();
        g.PoliticaSeguridad.RMaCoEl = 1;
        g.PoliticaSeguridad.RMaBiCa = 1;
        g.PoliticaSeguridad.RSoMoCa = 0;
        ASSERT_TRUE(BorraFilasConAudit(g.TablaDatos + QStringLiteral(" where N = 12"), QStringLiteral("Borró la fila 12")));
        ASSERT_TRUE(BorraFilasConAudit(g.TablaDatos + QStringLiteral(" where N = 13"), QStringLiteral("Borró la fila 13")));
    }
    void muestra(Auditoria& a)
    {
        a.show();
        if (!a.DBGrid1->model()->hasRecordset())
            a.Form_Activate();
    }
    QByteArray huella()
    {
        QFile f(hoja);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }

    QString hoja;
};

TEST_F(Visor, ANeverPrunedSheetShowsItsLogAndAnEmptyAuditGridAndIsNotChanged)
{
    registraAcciones();
    Globales().ConDatos.Close();
    const QByteArray antes = huella();
    {
        Auditoria a(w);
        muestra(a);
        EXPECT_TRUE(ui.shown().isEmpty()) << ui.messages().join(u'|').toStdString();
        EXPECT_EQ(a.windowTitle(), LangText(0, 67) + QStringLiteral("  ") + Globales().CarpetaHojas + Globales().BaseHoja);
        EXPECT_EQ(a.lblLog->text(), LangText(40, 67));
        EXPECT_EQ(a.lblAudit->text(), LangText(41, 67));
        EXPECT_EQ(a.lblLog->text(), QString::fromUtf8("Acciones registradas"));
        EXPECT_EQ(a.lblAudit->toolTip(), QStringLiteral("Audit"));
        EXPECT_EQ(a.cmdPrint->text(), LangText(8, 2));
        EXPECT_EQ(a.cmdExport[1]->text(), LangText(27, 2));
        EXPECT_EQ(textos(a.DBGrid1, QStringLiteral("ACCION")),
                  (QStringList{QStringLiteral("Alta de filas"), QStringLiteral("Borró 2 filas"), QStringLiteral("Ajuste de DIAM")}));
        EXPECT_EQ(a.DBGrid2->model()->dataRows(), 0);

        // The columns as the viewer shows them.
        const int fecha = columna(a.DBGrid1, QStringLiteral("sFECHA")), usuario = columna(a.DBGrid1, QStringLiteral("USUARIO"));
        EXPECT_EQ(a.DBGrid1->column(fecha).widthTwips, 2100);
        EXPECT_EQ(a.DBGrid1->column(fecha).caption, LangText(45, 0));
        EXPECT_FALSE(a.DBGrid1->column(columna(a.DBGrid1, QStringLiteral("FECHA"))).visible);
        EXPECT_EQ(a.DBGrid1->model()->data(a.DBGrid1->model()->index(0, usuario), Qt::TextAlignmentRole).toInt()
                      & Qt::AlignHorizontal_Mask,
                  Qt::AlignHCenter);
        EXPECT_EQ(a.DBGrid2->column(columna(a.DBGrid2, QStringLiteral("N"))).widthTwips, 750);
        EXPECT_EQ(a.DBGrid2->column(columna(a.DBGrid2, QStringLiteral("DIAM"))).widthTwips, 1200);
        EXPECT_EQ(a.DBGrid2->column(columna(a.DBGrid2, QStringLiteral("DIAM"))).caption, QStringLiteral("DIAM"));
        EXPECT_TRUE(a.DBGrid1->filterBar() && a.DBGrid2->filterBar());

        // Only RAZON of the log takes an edit.
        for (const char* campo : {"sFECHA", "USUARIO", "ACCION", "RAZON"}) {
            bool cancel = false;
            a.DBGrid1->BeforeColEdit(columna(a.DBGrid1, QLatin1String(campo)), cancel);
            EXPECT_EQ(cancel, QLatin1String(campo) != QLatin1String("RAZON")) << campo;
        }
        EXPECT_FALSE(a.DBGrid2->model()->flags(a.DBGrid2->model()->index(0, 0)) & Qt::ItemIsEditable);
        a.close();
    }
    Globales().ConDatos.Close();
    EXPECT_EQ(huella(), antes) << "viewing writes nothing into the sheet";
}

TEST_F(Visor, ClickingTheDateHeadingTwiceShowsTheOldestFirstThenTheNewest)
{
    registraAcciones();
    Auditoria a(w);
    a.resize(vb::TwipsToPixels(14000), a.height());
    muestra(a);
    const QStringList nuevas = textos(a.DBGrid1, QStringLiteral("ACCION"));
    ASSERT_EQ(nuevas.size(), 3);
    QHeaderView* h = a.DBGrid1->split(0)->horizontalHeader();
    const int fecha = columna(a.DBGrid1, QStringLiteral("sFECHA"));
    const QPoint centro(h->sectionViewportPosition(fecha) + h->sectionSize(fecha) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, centro);
    EXPECT_EQ(a.Orden(), QStringLiteral(" order by FECHA ASC"));
    QStringList viejas = nuevas;
    std::reverse(viejas.begin(), viejas.end());
    EXPECT_EQ(textos(a.DBGrid1, QStringLiteral("ACCION")), viejas);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, centro);
    EXPECT_EQ(textos(a.DBGrid1, QStringLiteral("ACCION")), nuevas);
}

TEST_F(Visor, FilterBarsListPrefixesAndNumbersAndAnApostropheClearsThem)
{
    registraAcciones();
    poda();
    Auditoria a(w);
    muestra(a);
    ASSERT_EQ(textos(a.DBGrid2, QStringLiteral("N")), (QStringList{QStringLiteral("12"), QStringLiteral("13")}));
    const int logRows = int(a.DBGrid1->model()->dataRows());
    EXPECT_EQ(logRows, 5);

    const int accion = columna(a.DBGrid1, QStringLiteral("ACCION"));
    a.DBGrid1->setCurrentCell(0, accion);
    a.DBGrid1->setFilterText(accion, QStringLiteral("A"));
    a.DBGrid1->FilterChange();
    EXPECT_EQ(a.DBGrid1->filterText(accion), QStringLiteral("A%"));
    EXPECT_EQ(textos(a.DBGrid1, QStringLiteral("ACCION")), (QStringList{QStringLiteral("Alta de filas"), QStringLiteral("Ajuste de DIAM")}));
    EXPECT_EQ(a.DBGrid1->Col(), accion) << "the current column stays";

    const int n = columna(a.DBGrid2, QStringLiteral("N"));
    a.DBGrid2->setFilterText(n, QStringLiteral("12"));
    a.DBGrid2->FilterChange();
    EXPECT_EQ(textos(a.DBGrid2, QStringLiteral("N")), QStringList{QStringLiteral("12")});

    // A filter typed before a reload still stands after it.
    a.Form_Activate();
    EXPECT_EQ(textos(a.DBGrid2, QStringLiteral("N")), QStringList{QStringLiteral("12")});

    ui.answer(ui::Answer::Ok);
    a.DBGrid1->setFilterText(accion, QStringLiteral("O'B"));
    a.DBGrid1->FilterChange();
    ASSERT_EQ(ui.messages().size(), 1);
    const QString m = ui.messages()[0];
    EXPECT_TRUE(m.startsWith(QLatin1String("Auditoria. DBGrid1_FilterChange\n\n"))) << m.toStdString();
    EXPECT_TRUE(m.contains(QLatin1String("\nACCION LIKE 'O'B%'\n"))) << m.toStdString();
    EXPECT_EQ(ui.shown()[0].icon, ui::Icon::Exclamation);
    EXPECT_EQ(a.DBGrid1->filterText(accion), QString());
    EXPECT_EQ(a.DBGrid1->model()->dataRows(), logRows) << "the filter is removed";
    EXPECT_EQ(textos(a.DBGrid2, QStringLiteral("N")), QStringList{QStringLiteral("12")}) << "the other grid keeps its own";
}

TEST_F(Visor, AReasonTypedIntoAnEntryIsANewLogRowNamingIt)
{
    registraAcciones();
    Auditoria a(w);
    a.resize(vb::TwipsToPixels(14000), a.height());
    muestra(a);
    QApplication::setActiveWindow(&a);
    const int razon = columna(a.DBGrid1, QStringLiteral("RAZON"));
    ASSERT_EQ(a.DBGrid1->model()->text(1, columna(a.DBGrid1, QStringLiteral("ACCION"))), QStringLiteral("Borró 2 filas"));
    const QString fecha = a.DBGrid1->model()->text(1, columna(a.DBGrid1, QStringLiteral("sFECHA")));
    grid::GridSplit* s = a.DBGrid1->split(0);
    a.DBGrid1->setCurrentCell(1, razon);
    s->setFocus();
    QTest::keyClick(s, Qt::Key_F2);
    auto* editor = s->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->maxLength(), 250);
    QTest::keyClicks(editor, QStringLiteral("lote 7 desechado"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The log reloads once the editor has gone and shows the new row first.
    for (int i = 0; i < 200 && a.DBGrid1->model()->dataRows() != 4; ++i)
        QTest::qWait(10);
    EXPECT_EQ(a.DBGrid1->model()->text(0, razon), QStringLiteral("lote 7 desechado"));

    db::Recordset log = AbreConDatos()->OpenRecordset(QStringLiteral("SELECT USUARIO, ACCION, RAZON FROM Log ORDER BY FECHA"),
                                                      db::CursorType::Static, db::LockType::ReadOnly);
    ASSERT_EQ(log.RecordCount(), 4);
    log.Move(1);
    EXPECT_EQ(log.value(QStringLiteral("ACCION")).toString(), QStringLiteral("Borró 2 filas"));
    EXPECT_TRUE(log.value(QStringLiteral("RAZON")).isNull()) << "the entry keeps what it had";
    log.MoveLast();
    EXPECT_EQ(log.value(QStringLiteral("USUARIO")).toString(), QStringLiteral("OPER1"));
    EXPECT_EQ(log.value(QStringLiteral("ACCION")).toString(), AccionRazonDe(fecha, QStringLiteral("ADMIN"), QStringLiteral("Borró 2 filas")));
    EXPECT_EQ(log.value(QStringLiteral("RAZON")).toString(), QStringLiteral("lote 7 desechado"));
}

TEST_F(Visor, ThePrintedLogHasItsBoldHeaderAndPageFooter)
{
    registraAcciones();
    Auditoria a(w);
    muestra(a);
    const QString pdf = dir.filePath(QStringLiteral("log.pdf"));
    {
        QPdfWriter writer(pdf);
        a.ImprimeLog(&writer);
    }
    // The printed text reads "fi" as its ligature.
    const QString t = pdfText(pdf).replace(QChar(0xFB01), QLatin1String("fi"));
    EXPECT_TRUE(t.contains(QLatin1String("Rastreo de Auditoria"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QLatin1String("Page: 1"))) << t.toStdString();
    for (const char* s : {"Alta de filas", "Borró 2 filas", "Ajuste de DIAM"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s;
    EXPECT_TRUE(pdfText(pdf, QStringLiteral("pdffonts")).contains(QLatin1String("Bold")));

    // The button asks for the printer first.
    ui.cancelPrinter();
    a.cmdPrint_Click();
    EXPECT_EQ(ui.last().kind, ui::Shown::Kind::Printer);

    // Printed to a file, the button writes the same pages there.
    const QString archivo = dir.filePath(QStringLiteral("boton.pdf"));
    ui::PrinterChoice aArchivo;
    aArchivo.outputFile = archivo;
    ui.answerPrinter(aArchivo);
    a.cmdPrint_Click();
    EXPECT_TRUE(pdfText(archivo).contains(QLatin1String("Rastreo de Auditoria")));

    // A printer that cannot start says so instead of printing nothing.
    ui::PrinterChoice ninguna;
    ninguna.printerName = QStringLiteral("Impresora-que-no-existe");
    ui.answerPrinter(ninguna);
    ui.answer(ui::Answer::Ok);
    a.cmdPrint_Click();
    const ui::Shown& caja = ui.last();
    EXPECT_EQ(caja.kind, ui::Shown::Kind::Message);
    EXPECT_TRUE(caja.text.startsWith(a.objectName() + QStringLiteral(". cmdPrint_Click.\n\n"))) << caja.text.toStdString();
    EXPECT_TRUE(caja.text.contains(QStringLiteral("482.- Printer error"))) << caja.text.toStdString();
}

// Every action shows whole: the column takes the width of the widest one,
// and a log of short ones keeps the column's own width.
TEST_F(Visor, TheActionColumnIsAsWideAsItsWidestText)
{
    const auto ancho = [this](bool larga) {
        db::Conexion* c = AbreConDatos();
        c->Execute(QStringLiteral("DELETE FROM Log"));
        registraAcciones();
        if (larga)
            c->Execute(QStringLiteral("INSERT INTO Log (FECHA, USUARIO, ACCION) VALUES (?, 'ADMIN', ?)"),
                       {QDateTime(QDate(2025, 1, 10), QTime(9, 0)),
                        LangText(3, 67) + QStringLiteral(" N=300 DIAM 25.005 ") + LangText(4, 67)
                            + QStringLiteral(" 25.011 (medido otra vez con el micrómetro de la sala de metrología)")});
        Auditoria a(w);
        muestra(a);
        const int col = columna(a.DBGrid1, QStringLiteral("ACCION"));
        grid::GridSplit* s = a.DBGrid1->split(0);
        for (int r = 0; r < int(a.DBGrid1->model()->dataRows()); ++r)
            EXPECT_GE(s->columnWidth(col), s->sizeHintForIndex(a.DBGrid1->model()->index(r, col)).width()) << r;
        return a.DBGrid1->column(col).widthTwips;
    };
    EXPECT_EQ(ancho(false), 3810);
    EXPECT_GT(ancho(true), 3810);
}

TEST_F(Visor, ExportWritesTheShownRowsTabDelimitedUnderTheirHeadings)
{
    poda();
    Auditoria a(w);
    muestra(a);
    const int n = columna(a.DBGrid2, QStringLiteral("N"));
    a.DBGrid2->setFilterText(n, QStringLiteral("12"));
    a.DBGrid2->FilterChange();

    const QString archivo = dir.filePath(QStringLiteral("copias.xls"));
    ui.answerInput(archivo);
    a.cmdExport_Click(1);
    const ui::Shown& caja = ui.last();
    EXPECT_EQ(caja.text, QStringLiteral("Al archivo:"));
    EXPECT_EQ(caja.title, QStringLiteral("Exportar"));
    EXPECT_TRUE(caja.defaultText.startsWith(Globales().RutaApp + QStringLiteral("RA_Audit_"))) << caja.defaultText.toStdString();
    EXPECT_TRUE(caja.defaultText.endsWith(QLatin1String(".xls")));
    const QStringList lineas = QString::fromLatin1(test::readAll(archivo)).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lineas.size(), 3) << "headings, one row, the last line end";
    EXPECT_TRUE(lineas[0].startsWith(u' ' + LangText(45, 0) + QStringLiteral("\t ") + LangText(44, 0) + u'\t'))
        << lineas[0].toStdString();
    const QStringList campos = lineas[1].split(u'\t');
    EXPECT_EQ(campos.size(), lineas[0].split(u'\t').size());
    EXPECT_EQ(campos[1], QStringLiteral(" 12"));
    EXPECT_EQ(lineas[2], QString());

    // An empty answer writes nothing.
    ui.answerInput(QString());
    a.cmdExport_Click(0);
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.xls")}).size(), 1);
}

TEST_F(Visor, TheLayoutSharesTheHeightAndTheMenuItemFollowsTheUsersReports)
{
    const DisenoAuditoria d = CalculaDisenoAuditoria(11520, 8520, 1000, 1000);
    EXPECT_DOUBLE_EQ(d.log.height(), 6060 * 0.58);
    EXPECT_DOUBLE_EQ(d.audit.height(), 6060 * 0.42);
    EXPECT_DOUBLE_EQ(d.log.width(), 11520 - 390);
    EXPECT_DOUBLE_EQ(d.cmdPrint.top(), d.log.bottom() + 90);
    EXPECT_DOUBLE_EQ(d.audit.top(), d.log.bottom() + 930);
    EXPECT_DOUBLE_EQ(d.lblAudit.top(), d.audit.top() - 300);
    EXPECT_DOUBLE_EQ(d.cmdExport1.top(), d.audit.bottom() + 90);
    const DisenoAuditoria bajo = CalculaDisenoAuditoria(8000, 4800, 1000, 700);
    EXPECT_DOUBLE_EQ(bajo.log.height(), 1000) << "a low window keeps the grids' heights";
    EXPECT_DOUBLE_EQ(bajo.audit.height(), 700);

    QAction* item = w->items.value(QStringLiteral("MRAuditoria"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    bool abierto = false;
    test::OnModal([&abierto](QWidget* m) {
        abierto = qobject_cast<Auditoria*>(m) != nullptr;
        m->close();
    });
    item->trigger();
    EXPECT_TRUE(abierto);

    // Character 8 of the user's reports rights decides.
    Globales().UsuRepor = QStringLiteral("1111111011");
    const int i = indice(w->filas(Nivel::Formato), QStringLiteral("DIMEN"));
    w->Elige(Nivel::Formato, i);
    EXPECT_FALSE(item->isEnabled());
}

} // namespace

// Every kind of write the change log records appears in the viewer, the
// ones it does not record leave it as it was. The log is on, no reason is
// asked, and the user may change written rows.
TEST_F(Visor, EachLoggedKindOfWriteAppearsInTheViewerAndTheOthersDoNot)
{
    EstadoGlobal& g = Globales();
    g.PoliticaSeguridad.RMaBiCa = 1;
    g.PoliticaSeguridad.RMaCoEl = 1;
    g.PoliticaSeguridad.RSoMoCa = 0;
    for (int i = 1; i <= 14; ++i)
        g.DerechosUsuario.derecho[size_t(i)] = i != 9;
    SetGrabaLogHoja([](const QString& accion) { GrabaLog(accion); });
    const auto acciones = [this] {
        Auditoria a(w);
        muestra(a);
        const QStringList l = textos(a.DBGrid1, QStringLiteral("ACCION"));
        a.close();
        return l;
    };
    // The grid row of N `n` (a deletion may have moved it).
    const auto filaDeN = [this](int n) {
        for (int r = 0; r < int(w->Table2->model()->dataRows()); ++r)
            if (w->Table2->model()->value(r, 0).toInt() == n)
                return r;
        ADD_FAILURE() << "no row N " << n;
        return 0;
    };
    // The cursor on column `col` of the row of N 20, which holds values.
    const auto enFila = [&](int col) { w->Table2->setCurrentCell(filaDeN(20), col); };
    const auto tecla = [this](int codigo, int shift) {
        int k = codigo;
        w->Table2_KeyDown(k, shift);
    };
    struct Caso {
        const char* que;
        std::function<void()> haz;
        // One list per new line: the texts it holds.
        QList<QStringList> lineas;
    };
    const Caso casos[] = {
        {"a stored value changed by typing",
         [&] {
             enFila(6);
             ASSERT_TRUE(w->EnterValue(1, QStringLiteral("25.011")));
         },
         {{QStringLiteral("DIAM"), LangText(4, 67), QStringLiteral("25.011")}}},
        {"a stored value cleared by typing",
         [&] {
             enFila(6);
             ASSERT_TRUE(w->Table2->commitCell(filaDeN(20), 6, QStringLiteral("  ")));
         },
         {{QStringLiteral("DIAM"), LangText(5, 67)}}},
        {"a stored value changed by pasting",
         [&] {
             QGuiApplication::clipboard()->setText(QStringLiteral("100.07"));
             enFila(7);
             tecla(Qt::Key_V, 2);
         },
         {{QStringLiteral("LONG"), QStringLiteral("100.07")}}},
        {"a reading stamped with the date and time by F6",
         [&] {
             enFila(9);
             tecla(Qt::Key_F6, 0);
         },
         {{QStringLiteral("ACABADO"), LangText(4, 67), SelloFechaHora(vb::Now(), 14).left(9)}}},
        {"a stored value changed by an instrument",
         [&] {
             enFila(8);
             ASSERT_TRUE(w->ComPoneMueve(QString(), QString(), 3, QStringLiteral("0.95")));
         },
         {{QStringLiteral("RUGOS"), QStringLiteral("0.95")}}},
        {"a row deleted",
         [&] {
             w->Table2->setCurrentCell(4, 6);
             test::OnModal([](QWidget* m) {
                 auto* d = qobject_cast<DialBorr*>(m);
                 ASSERT_NE(d, nullptr);
                 d->Text2->setText(QStringLiteral("5"));
                 QTest::mouseClick(d->cmdAceptar, Qt::LeftButton);
             });
             ui.answer(ui::Answer::Ok);
             w->items.value(QStringLiteral("MBorrar"))->trigger();
         },
         {{QStringLiteral("N=5")}}},
        {"an import",
         [&] {
             grid::GridModel* m = w->Table2->model();
             const qint32 siguiente = m->value(int(m->dataRows()) - 1, 0).toInt() + 1;
             ASSERT_TRUE(ImportaEnHoja(QStringLiteral("Import"), 25,
                                       DestinoImportacion{w->Data2.Recordset(), w->Data2.Connection(), 6, siguiente},
                                       QStringLiteral("25.01\t100.02\r\n25.02\t100.01")));
         },
         {{LangText(8, 67)}, {LangText(9, 67)}}},
        {"the structure check's surplus columns",
         [&] {
             w->CerrarHojaDatos();
             Globales().ConDatos.Close();
             test::SqlCrudo(hoja, QStringLiteral("ALTER TABLE Datos ADD [VIEJA] DOUBLE; ALTER TABLE Audit ADD [VIEJA] DOUBLE"));
             open();
             ASSERT_TRUE(w->Table2->isVisible());
         },
         {{LangText(6, 67), QStringLiteral("VIEJA")}}},
        {"a column copied",
         [&] {
             PeticionCopia p{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("DIMEN"), QStringLiteral("TORNO1"),
                             QStringLiteral("EJE-100"), QStringLiteral("LONG"), 1};
             ASSERT_EQ(CopiaColumna(p), ResultadoCopia::Hecha);
         },
         {{LangText(11, 9), QStringLiteral("LONG")}}},
        // Not logged: the row itself says who wrote a first value and when;
        // review marks, the monitors' flags and notes are no change of a value.
        {"a first value on the new-row line",
         [&] {
             w->Table2->setCurrentCell(int(w->Table2->model()->dataRows()), 6);
             ASSERT_TRUE(w->EnterValue(1, QStringLiteral("25.003")));
         },
         {}},
        {"a first value into an empty cell of a stored row",
         [&] {
             test::SqlCrudo(hoja, QStringLiteral("UPDATE Datos SET LONG = NULL WHERE N = 30"));
             w->RefrescaTabla2();
             w->Table2->setCurrentCell(filaDeN(30), 7);
             ASSERT_TRUE(w->EnterValue(2, QStringLiteral("100.04")));
         },
         {}},
        {"the monitor rewriting a row's flags as the cursor enters it",
         [&] {
             test::SqlCrudo(hoja, QStringLiteral("UPDATE Datos SET DIAM = 25.09, FLAGS = 0 WHERE N = 40"));
             w->RefrescaTabla2();
             w->Table2->setCurrentCell(filaDeN(40), 6);
         },
         {}},
        {"a review mark",
         [&] {
             Principal().BitRevisor = 32;
             w->Table2->setCurrentCell(0, 6);
             w->Table2->model()->writeCell(0, 5, 1);
             grid::GridSplit* s = w->Table2->split(0);
             QTest::mouseClick(s->viewport(), Qt::LeftButton, {},
                               s->visualRect(w->Table2->model()->index(0, 0)).center());
             ASSERT_EQ(w->Table2->model()->value(0, 5).toInt() & 32, 32);
         },
         {}},
        {"a log-book note",
         [&] {
             w->Table2->setCurrentCell(2, 6);
             w->txtBitacora_GotFocus();
             w->txtBitacora->moveCursor(QTextCursor::End);
             w->txtBitacora->insertPlainText(QStringLiteral("medido otra vez"));
             w->txtBitacora_LostFocus();
         },
         {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        const QStringList antes = acciones();
        ui.clearShown();
        c.haz();
        if (HasFatalFailure())
            break;
        QStringList nuevas = acciones();
        for (const QString& a : antes)
            nuevas.removeOne(a);
        EXPECT_EQ(nuevas.size(), c.lineas.size()) << nuevas.join(QStringLiteral(" | ")).toStdString();
        for (const QStringList& textos : c.lineas) {
            bool hallada = false;
            for (const QString& n : nuevas) {
                bool todos = true;
                for (const QString& t : textos)
                    todos = todos && n.contains(t);
                hallada = hallada || todos;
            }
            EXPECT_TRUE(hallada) << textos.join(u' ').toStdString() << " in " << nuevas.join(QStringLiteral(" | ")).toStdString();
        }
    }
    SetGrabaLogHoja({});
}
