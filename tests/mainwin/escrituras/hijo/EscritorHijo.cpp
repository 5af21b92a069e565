// A child the write-path tests kill at random moments: the main window on
// the sample installation the parent wrote, OPER1 logged on at the DIMEN
// sheet, then one kind of write repeated until the process is killed:
//   valor      values typed into new rows and changed again (EnterValue)
//   importa    blocks of rows pasted through the clipboard import's run
//   recalcula  the whole sheet recalculated with a changed formula
//   respalda   the sheet backed up over the same target again and again
//   respalda1  one backup, then the end
// It prints "listo" and what the parent needs to judge the rows on one line
// once the sheet is open, then a line per finished write.
//
// Arguments: the installation folder, the kind, OPER1's password.

#include "core/Globales.h"
#include "core/selection/ListasSeleccion.h"
#include "mainwin/Caratula.h"
#include "mainwin/DialRCal.h"
#include "mainwin/VLTRMain.h"
#include "platform/grid/TDBGrid.h"
#include "platform/ui/ScriptedUi.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Strings.h"
#include "sheet/Captura.h"
#include "sheet/forms/Import.h"
#include "sheet/RespaldoHoja.h"

#include "common/RespondeContra.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <cstdlib>

using namespace vt;

namespace {

int indice(const QList<FilaLista>& rows, const QString& key)
{
    for (int i = 0; i < rows.size(); ++i)
        if (vb::Trim(rows[i].clave) == key)
            return i;
    return -1;
}

void dice(const QByteArray& linea)
{
    std::fputs(linea.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// DIAM typed; RUGOS = DIAM + 1 and ACABADO = RUGOS * 2 computed; only DIAM's
// specification judges the row, so its flags follow from DIAM alone.
void preparaColumnas()
{
    ArregloCaracteristicas& car = Globales().Caracteristicas;
    for (int i = 1; i <= 4; ++i) {
        car[i].CapturaMin = -1e6;
        car[i].CapturaMax = 1e6;
        car[i].Criticidad = 0;
        car[i].Etapa = QStringLiteral("H");
        car[i].LadosLimite = QStringLiteral("N");
        car[i].TeclaReplica = QString();
    }
    car[1].ModoCaptura = QStringLiteral("M");
    car[1].LadosLimite = QStringLiteral("B");
    for (int i : {3, 4}) {
        car[i].ModoCaptura = QStringLiteral("C");
        car[i].TipoAnalisis = QStringLiteral("V");
    }
    car[3].FormulaCompilada = QStringLiteral("@001+1");
    car[4].FormulaCompilada = QStringLiteral("@003*2");
}

[[noreturn]] void valores(VLTRMain* w)
{
    const LimitesEnFecha l = LimitesDeCaptura(Globales().HistEspecificaciones, 1, vb::Now());
    const double dentro = (l.infEsp + l.supEsp) / 2, fuera = l.supEsp + 10;
    dice("listo " + QByteArray::number(dentro, 'f', 3) + ' ' + QByteArray::number(fuera, 'f', 3));
    for (int k = 0;; ++k) {
        const double a = k % 2 ? fuera : dentro, b = k % 2 ? dentro : fuera;
        w->Table2->setCurrentCell(int(w->Table2->model()->dataRows()), 6);
        w->EnterValue(1, QString::number(a, 'f', 3));
        w->Table2->setCurrentCell(int(w->Table2->model()->dataRows()) - 1, 6);
        w->EnterValue(1, QString::number(b, 'f', 3));
    }
}

// Block k: 200 new rows holding DIAM 1000 + k and LONG 2000 + k.
[[noreturn]] void importa(VLTRMain* w)
{
    dice("listo");
    for (int k = 0;; ++k) {
        QString texto;
        for (int r = 0; r < 200; ++r)
            texto += QString::number(1000 + k) + u'\t' + QString::number(2000 + k) + QStringLiteral("\r\n");
        w->Table2->setCurrentCell(int(w->Table2->model()->dataRows()), 6);
        DestinoImportacion d{w->Data2.Recordset(), w->Data2.Connection(), 6, w->NInicialImportacion()};
        ImportaEnHoja(QStringLiteral("Import"), 25, d, texto);
        dice("bloque " + QByteArray::number(k));
    }
}

// Run k makes RUGOS = DIAM + k over every row.
[[noreturn]] void recalcula(VLTRMain* w)
{
    w->PreguntaRecalculo = [](DialRCal& d) {
        d.Text1->setText(QStringLiteral("1"));
        d.Text2->setText(QStringLiteral("99999999"));
        d.chkAllCols->setChecked(true);
        d.Command2->click();
    };
    Globales().Caracteristicas[4].ModoCaptura = QStringLiteral("M");
    dice("listo");
    for (int k = 1;; ++k) {
        Globales().Caracteristicas[3].FormulaCompilada = QStringLiteral("@001+") + QString::number(k);
        w->MRecalc_Click();
        dice("pasada " + QByteArray::number(k));
    }
}

// `una`: one backup, then the program ends (0 when it was made).
[[noreturn]] void respalda(const QString& carpeta, bool una)
{
    EstadoGlobal& g = Globales();
    const QString destino = RutaRespaldo(carpeta, g.FormatoActual, g.MaquinaActual, g.ProductoActual);
    QDir().mkpath(QFileInfo(destino).absolutePath());
    db::Conexion hoja;
    hoja.Open(g.CadenaDatos);
    dice("listo " + QFile::encodeName(destino));
    for (int k = 0;; ++k) {
        ErrorInfo e;
        const bool hecho = RespaldaHoja(hoja, destino, g.TablaDatos, g.TablaLog, g.TablaAudit, 1, 99999999, g.ClaveBD, &e);
        dice(hecho ? "respaldo " + QByteArray::number(k) : "fallo " + e.description.toUtf8());
        if (una)
            std::_Exit(hecho ? 0 : 7);
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 4)
        return 2;
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const QByteArray tipo = argv[2];
    qputenv("VELTRANO_HOME", QFile::encodeName(dir));
    ui::ScriptedUi dialogs;
    Globales().MensaBox = [](const QString&, ui::Icon, double) {};
    auto* cover = new Caratula;
    int estado = -1;
    if (!cover->Form_Load({QStringLiteral("Veltrano")}, &estado))
        return 3;
    QTest::keyClick(cover, Qt::Key_Space);
    VLTRMain* w = cover->principal();
    if (!w)
        return 4;
    w->EsperaEntradaUnica = 0.01;
    w->EsperaTrasTabla = 0;
    w->EsperaAlarma = 0;
    w->EsperaCorreo = 0;
    w->Llena(Nivel::Usuario);
    test::RespondeContra(QString::fromLocal8Bit(argv[3]), QStringLiteral("Turno1ok"));
    w->Elige(Nivel::Usuario, indice(w->filas(Nivel::Usuario), QStringLiteral("OPER1")));
    w->Elige(Nivel::Maquina, indice(w->filas(Nivel::Maquina), QStringLiteral("TORNO1")));
    w->Elige(Nivel::Producto, indice(w->filas(Nivel::Producto), QStringLiteral("EJE-100")));
    w->Elige(Nivel::Formato, indice(w->filas(Nivel::Formato), QStringLiteral("DIMEN")));
    if (!w->Table2->isVisible() && !w->Data2.Recordset().isOpen())
        return 5;
    preparaColumnas();
    if (tipo == "valor")
        valores(w);
    if (tipo == "importa")
        importa(w);
    if (tipo == "recalcula")
        recalcula(w);
    if (tipo == "respalda" || tipo == "respalda1")
        respalda(dir + QStringLiteral("/Respaldos/"), tipo == "respalda1");
    return 6;
}
