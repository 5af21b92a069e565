/*
 * Builds a throwaway Jet database and fills the program's global state so that chart windows can
 * be opened and drawn in a test. SetUp points the globals at files in the test folder, describes
 * seven characteristics and writes a sheet with the matching columns. It then installs the
 * scripted answers and registers the window kinds. A test normally opens a window with abre,
 * redraws it under recording with registra and examines the primitives with cuentaTexto. The state
 * is process-wide, so TearDown has to undo it before the next test.
 */
#pragma once

// The program state the collective histogram, box-plot and summary window
// tests start from: a JET work database and colour file, a sheet of 120
// rows with three shifts, five operators (one "D'Angelo"), a stage mark and
// a "CAP" note, its characteristics and limits, the scripted answerer and
// the chart windows registered.

#include "DialogsTestSupport.h"
#include "common/TestSupport.h"

#include "charts/Dibujo.h"
#include "charts/forms/ChartWindow.h"
#include "charts/forms/Histo.h"
#include "charts/forms/HistoCol.h"
#include "charts/forms/RegistroVentanas.h"
#include "core/Colores.h"
#include "core/ConexionBD.h"
#include "core/EstadoSeleccion.h"
#include "core/Globales.h"
#include "core/ModelosMDB.h"
#include "core/ParamGrafica.h"
#include "core/SeleccionDatos.h"
#include "core/TablasEstadisticas.h"
#include "core/Seguridad.h"
#include "platform/db/Sentencias.h"
#include "platform/draw/PrintJob.h"
#include "platform/ui/ScriptedUi.h"
#include "platform/vb/Dates.h"

#include <QApplication>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace vt::test {

// The apostrophe in the second name exercises code that puts operator names into SQL text. Rows
// pick names by index, so reordering the list changes which rows belong to whom.
inline const QStringList kOperadores = {QStringLiteral("ana"), QStringLiteral("D'Angelo"), QStringLiteral("luis"),
                                        QStringLiteral("marta"), QStringLiteral("pere")};

inline QString Columna(int c)
{
    return QStringLiteral("C") + QString::number(c);
}

// A value of column c at row i: around 10 + c, a spread of +-0.4.
inline double Valor(int i, int c)
{
    // The remainder runs from 0 to 4, so values repeat every five rows and are fully predictable.
    // Row 1 of column 1 gives 8 % 5 = 3, hence 11 + 1 * 0.2 = 11.2.
    return 10 + c + ((i * 7 + c) % 5 - 2) * 0.2;
}

// `filas` rows `paso` seconds apart (a minute) from 1-12-2026 with `columnas` characteristics:
// shifts 1 + (i / 20) mod 3, operators in runs of 8, a stage mark on C1 at
// row 50 and a "CAP" note on C2 at row 60.
inline void EscribeHoja(const QString& ruta, int columnas, int filas = 120, int paso = 60)
{
    // Any earlier sheet at this path is removed first, so a test can call this again with other
    // sizes.
    QFile::remove(ruta);
    db::Conexion::CreateJetDatabase(ruta);
    db::Conexion con;
    con.Open(ConnStr(ruta));
    QString definicion, nombres;
    for (int c = 1; c <= columnas; ++c) {
        definicion += QStringLiteral(", ") + Columna(c) + QStringLiteral(" DOUBLE");
        nombres += QStringLiteral(", ") + Columna(c);
    }
    con.Execute(QStringLiteral("CREATE TABLE Datos (N COUNTER PRIMARY KEY, FECHA DATETIME, TURNO INTEGER, "
                               "OPERADOR TEXT(20), BITACORA MEMO, FLAGS INTEGER")
                + definicion + QLatin1Char(')'));
    // All the rows are committed as one transaction.
    con.BeginTrans();
    for (int i = 1; i <= filas; ++i) {
        // Stays a null QVariant, and so is bound as NULL, on every row except 50 and 60.
        QVariant nota;
        if (i == 50)
            nota = QStringLiteral("*C1");
        else if (i == 60)
            nota = QStringLiteral("@C2 (CAP)");
        // Rows count from 1, so the first run of each pattern is one short: shift 1 covers rows 1
        // to 19 and "ana" rows 1 to 7. Row 50 falls in shift 1 + 2 % 3 = 3 with operator index 6 %
        // 5 = 1, "D'Angelo". The 64-bit product keeps long steps from overflowing.
        QVariantList v{QDateTime(QDate(2026, 12, 1), QTime(0, 0)).addSecs(qint64(i) * paso), 1 + (i / 20) % 3,
                       kOperadores[(i / 8) % kOperadores.size()], nota};
        for (int c = 1; c <= columnas; ++c)
            v << Valor(i, c);
        // The placeholders must match the list in number and order: four fixed values, then one
        // per characteristic, 11 in all for seven columns. Binding also spares the apostrophe in
        // "D'Angelo" any quoting. N is numbered by Jet and FLAGS is left NULL.
        con.Execute(QStringLiteral("INSERT INTO Datos (FECHA, TURNO, OPERADOR, BITACORA") + nombres
                        + QStringLiteral(") VALUES (?, ?, ?, ?") + QStringLiteral(", ?").repeated(columnas)
                        + QLatin1Char(')'),
                    v);
    }
    con.CommitTrans();
}

class ColectivosFixture : public DialogsFixture {
protected:
    void SetUp() override
    {
        // The base runs first because the folder and configuration paths used below come from it.
        DialogsFixture::SetUp();
        Seleccion().reset();
        Graficas().reset();
        Ventanas().reset();
        EstadoGlobal& g = Globales();
        g.TipoBD = tipobd::Jet;
        g.RutaConf = conf;
        g.RutaApp = dir.path() + u'/';
        g.IdiomaActual = 2;
        const QString trabajo = dir.filePath(QStringLiteral("VLTRWORK.MDB"));
        ASSERT_EQ(CreaVltrWork(trabajo), QString());
        g.CadenaTrabajo = ConnStr(trabajo);
        hoja = dir.filePath(QStringLiteral("hoja.mdb"));
        g.CadenaDatos = ConnStr(hoja);
        g.TablaDatos = QStringLiteral("Datos");
        // The statistical tables the capability indices read.
        for (const char* t : {"VTacnt.OMX", "vttstudent.omx", "vttab1A.omx", "vttab1B.omx", "vttab2.omx"})
            ASSERT_TRUE(QFile::copy(buildPath(QStringLiteral("OMx/") + QLatin1String(t)), conf + QLatin1String(t)));
        OlvidaTablasEstadisticas();
        QFile colores(conf + QStringLiteral("ColoresV.OMX"));
        ASSERT_TRUE(colores.open(QIODevice::WriteOnly));
        for (int r = 1; r <= 20; ++r)
            colores.write(RegistroColorBytes(-30, ColoresGraficaIniciales()));
        colores.close();
        // Grants all fourteen rights except number 9.
        derechos(QStringLiteral("11111111011111"));
        QFile plantilla(conf + QStringLiteral("VLTRHEAD.RTF"));
        ASSERT_TRUE(plantilla.open(QIODevice::WriteOnly));
        plantilla.write("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\r\n"
                        "\\pard\\plain\\f0\\fs22\\b @TITUL\\par\r\n"
                        "\\pard\\plain\\f0\\fs16 @CARAC  @FILTR\\par\r\n}\r\n");
        plantilla.close();
        ParamGraficaT& p = Parametros().ParamGrafica;
        // The range must enclose the sheet's dates, which start on 1 December 2026; a much longer
        // row step could push rows past its end.
        p.FechaDesde = vb::ToDate(QDate(2026, 11, 1));
        p.FechaHasta = vb::ToDate(QDate(2027, 1, 1));
        p.ModoDesde = p.ModoHasta = ModoSeleccion::Fecha;
        p.CCpk = QStringLiteral("CP");
        p.Sigm = 3;
        p.Norm = QStringLiteral("S");
        p.Inte = 10;
        p.EscalaHisto = QStringLiteral("S");
        p.CBig = 0;
        p.CStrat = QStringLiteral("OPERADOR");
        p.NGruDesde = 1;
        p.NGruHasta = 16;
        // The count must agree with the columns written on the next line, since each
        // characteristic names its column C1 to C7. A test that asks for more must rewrite the
        // sheet too.
        caracteristicas(7);
        EscribeHoja(hoja, 7);
        ui::install(&answers);
        RegistraHisto();
        RegistraHistoCol();
    }
    void TearDown() override
    {
        // Uninstalled first because the answerer is a member of this fixture and is destroyed with
        // it.
        ui::install(nullptr);
        for (VentanaGrafica* v : VentanaGrafica::Abiertas())
            delete v;
        // Objects released with deleteLater wait for an event loop that a test may never re-enter,
        // so their deletion is forced here, while the global state still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        draw::PrintJob::Current().End();
        BorraRegistroVentanas();
        Globales().ConConfig.Close();
        OlvidaTablasEstadisticas();
        Ventanas().reset();
        Graficas().reset();
        Seleccion().reset();
        DialogsFixture::TearDown();
    }
    // Character 1 of the text sets right 1, and so on up to 14. Rights beyond the end of a shorter
    // text are denied, as is any character other than '1'.
    static void derechos(const QString& posiciones)
    {
        DerechosUsuarioT& d = Globales().DerechosUsuario;
        for (int i = 1; i <= 14; ++i)
            d.derecho[static_cast<size_t>(i)] = i <= posiciones.size() && posiciones.at(i - 1) == QLatin1Char('1');
    }
    // `n` characteristics C1..Cn of kind V, subgroups of 4, limits c + 5 to c + 15.
    static void caracteristicas(int n, int tamSG = 4)
    {
        EstadoGlobal& g = Globales();
        // One extra slot because characteristics are numbered from 1.
        g.Caracteristicas = ArregloCaracteristicas(n + 1);
        HistEspecificacionesT& h = g.HistEspecificaciones;
        h.reset(n);
        for (int c = 1; c <= n; ++c) {
            RegCaracteristica& r = g.Caracteristicas[c];
            r.ClaveCar = Columna(c);
            r.Indice = qint16(c);
            r.TipoAnalisis = QStringLiteral("V");
            r.TamSubgrupo = qint16(tamSG);
            r.Etapa = QStringLiteral("H");
            r.Decimales = 2;
            r.LadosLimite = QStringLiteral("B");
            r.EspInf = c + 5, r.EspNom = c + 10, r.EspSup = c + 15;
            for (int i = 1; i <= 7; ++i)
                r.Descripciones[size_t(i)] = QStringLiteral("Carac ") + QString::number(c);
            RegEspecificacion e;
            e.FechaVigor = 1;
            e.InfE = c + 5, e.MedE = c + 10, e.SupE = c + 15;
            // For characteristic 3 these are 11, 13 and 15, inside the 8 to 18 above; its sheet
            // values, 12.6 to 13.4, lie within both.
            e.InfN = c + 8, e.MedN = c + 10, e.SupN = c + 12;
            h.agrega(c, e);
        }
        // Done last because the selection is derived from the array just filled.
        Seleccion().CaractSelec = CamposSeleccion(g.Caracteristicas, QString());
    }
    // The chart type is stored in the parameters before the window is created, and the column and
    // chart kind are set before it is shown, so the first paint already sees them. The caller need
    // not delete the window: TearDown deletes those still open.
    template <typename W>
    W* abre(int tipo, const QString& tipGra, int colAbs = 0)
    {
        Parametros().ParamGrafica.IndiceGrafica = qint16(tipo);
        auto* v = dynamic_cast<W*>(CreaVentana(tipo));
        EXPECT_NE(v, nullptr);
        v->ColAbs = qint16(colAbs);
        v->TipGra = tipGra;
        v->resize(900, 640);
        v->show();
        v->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(v));
        QApplication::processEvents();
        return v;
    }
    // Clearing just before drawing leaves only this redraw in the record, without anything painted
    // when the window opened.
    static void registra(ChartWindow* v, Motivo m = Motivo::Foco)
    {
        v->Imagen()->setRecording(true);
        v->Imagen()->clearRecord();
        v->Dibuja(m);
    }
    // Counts text primitives, not occurrences: a text holding the fragment twice adds one. The
    // match is a case-sensitive substring, so "C1" would also count "C10".
    static int cuentaTexto(const ChartWindow* v, const QString& t)
    {
        int k = 0;
        for (const draw::Primitive& p : v->Imagen()->recorded())
            if (p.kind == draw::Kind::Text && p.text.contains(t))
                ++k;
        return k;
    }
    // Dividing by 2.0 keeps the half pixel when the sides add up to an odd number.
    static QPointF centro(const RectPanel& r) { return {(r.x1 + r.x2) / 2.0, (r.y1 + r.y2) / 2.0}; }

    ui::ScriptedUi answers;
    QString hoja;
};

} // namespace vt::test
