#pragma once

// The program state a chart window test starts from: the dialogs' fixture
// (language file, fresh state), a JET installation with its work database
// and colour file, every right but the ones the test takes away, and the
// scripted answerer installed. The windows left open are closed after, a
// print job left open is ended. Beside it: a sheet of the reserved columns
// and test columns written row by row, the chart heading templates, the
// characteristics of the collective windows' tests, the statistical tables
// and the helpers that open a window and read what it drew.

#include "DialogsTestSupport.h"
#include "charts/CartaColectiva.h"
#include "charts/Dibujo.h"
#include "charts/forms/ChartWindow.h"
#include "charts/forms/GrVar.h"
#include "dialogs/RegistroVentanas.h"
#include "common/TestSupport.h"
#include "core/config/Colores.h"
#include "core/kinds/ConexionBD.h"
#include "core/kinds/EsquemaCatalogo.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/Globales.h"
#include "core/selection/ListasSeleccion.h"
#include "core/kinds/ModelosMDB.h"
#include "core/config/ParamGrafica.h"
#include "core/selection/SeleccionDatos.h"
#include "core/security/Seguridad.h"
#include "core/stats/TablasEstadisticas.h"
#include "platform/db/Conexion.h"
#include "platform/draw/PrintJob.h"
#include "platform/draw/Target.h"
#include "platform/ui/ScriptedUi.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vt::test {

// One row of a test sheet: its shift, operator, log book and the values of
// its test columns in order (a null value: Null).
struct FilaPrueba {
    QVariant turno;
    QVariant operador;
    QVariant bitacora;
    QVariantList valores;
};

// A sheet "Datos" with the reserved columns (N, FECHA, TURNO integer,
// OPERADOR, BITACORA, FLAGS) and the DOUBLE columns `columnas`: `filas` rows,
// row i (from 1) dated `paso` x i seconds after 1-12-2026 00:00 and
// filled by fila(i).
inline void EscribeHojaPrueba(const QString& ruta, const QStringList& columnas, int filas, int paso,
                              const std::function<FilaPrueba(int)>& fila)
{
    QFile::remove(ruta);
    db::Conexion::CreateJetDatabase(ruta);
    db::Conexion con;
    con.Open(ConnStr(ruta));
    QString definicion, nombres;
    for (const QString& c : columnas) {
        definicion += QStringLiteral(", ") + c + QStringLiteral(" DOUBLE");
        nombres += QStringLiteral(", ") + c;
    }
    con.Execute(QStringLiteral("CREATE TABLE Datos (N COUNTER PRIMARY KEY, FECHA DATETIME, TURNO INTEGER, "
                               "OPERADOR TEXT(20), BITACORA MEMO, FLAGS INTEGER")
                + definicion + QLatin1Char(')'));
    const QString insercion = QStringLiteral("INSERT INTO Datos (FECHA, TURNO, OPERADOR, BITACORA") + nombres
                              + QStringLiteral(") VALUES (?, ?, ?, ?") + QStringLiteral(", ?").repeated(columnas.size())
                              + QLatin1Char(')');
    con.BeginTrans();
    for (int i = 1; i <= filas; ++i) {
        const FilaPrueba f = fila(i);
        QVariantList v{QDateTime(QDate(2026, 12, 1), QTime(0, 0)).addSecs(qint64(i) * paso), f.turno, f.operador,
                       f.bitacora};
        v << f.valores;
        con.Execute(insercion, v);
    }
    con.CommitTrans();
}

// The test columns C1, C2, ...
inline QString Columna(int c)
{
    return QStringLiteral("C") + QString::number(c);
}

// The operators of the collective windows' sheets, one with an apostrophe.
inline const QStringList kOperadores = {QStringLiteral("ana"), QStringLiteral("D'Angelo"), QStringLiteral("luis"),
                                        QStringLiteral("marta"), QStringLiteral("pere")};

class VentanaFixture : public DialogsFixture {
protected:
    void SetUp() override
    {
        DialogsFixture::SetUp();
        Principal().reset();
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
        QFile colores(conf + QStringLiteral("ColoresV.OMX"));
        ASSERT_TRUE(colores.open(QIODevice::WriteOnly));
        for (int r = 1; r <= 20; ++r)
            colores.write(RegistroColorBytes(-30, ColoresGraficaIniciales()));
        colores.close();
        derechos(QStringLiteral("11111111111111"));
        ui::install(&answers);
    }
    void TearDown() override
    {
        ui::install(nullptr);
        for (VentanaGrafica* v : VentanaGrafica::Abiertas())
            delete v;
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
    // Rights 1 to 14 from a text of "0" and "1" (9 is the monitor mode).
    static void derechos(const QString& posiciones)
    {
        DerechosUsuarioT& d = Globales().DerechosUsuario;
        for (int i = 1; i <= 14; ++i)
            d.derecho[static_cast<size_t>(i)] = i <= posiciones.size() && posiciones.at(i - 1) == QLatin1Char('1');
    }
    // The statistical tables the capability indices read, as the build wrote them.
    void tablasEstadisticas()
    {
        for (const char* t : {"VTacnt.OMX", "vttstudent.omx", "vttab1A.omx", "vttab1B.omx", "vttab2.omx"})
            ASSERT_TRUE(QFile::copy(buildPath(QStringLiteral("OMx/") + QLatin1String(t)), conf + QLatin1String(t)))
                << t;
        OlvidaTablasEstadisticas();
    }
    // The sheet "hoja.mdb" of the test directory as the main window's data.
    // A catalog of the test's own in the installation, every table created
    // empty, open as the program's configuration connection.
    void catalogoVacio()
    {
        const QString catalogo = dir.filePath(QStringLiteral("Veltrano.MDB"));
        db::Conexion::CreateJetDatabase(catalogo);
        Globales().ConConfig.Open(ConnStr(catalogo));
        CreaTablas(Globales().ConConfig, QStringLiteral("[JET4]"), TablasCatalogo());
    }
    void hojaDatos()
    {
        EstadoGlobal& g = Globales();
        hoja = dir.filePath(QStringLiteral("hoja.mdb"));
        g.CadenaDatos = ConnStr(hoja);
        g.TablaDatos = QStringLiteral("Datos");
    }
    // A new sheet "Datos" of the test directory as the main window's data:
    // the reserved columns (shift, operator and log book as texts) and one
    // column `columna` of SQL type `tipo` holding `valores` in row order,
    // every row at 1-1-2026 08:00. Characteristic 1 is `columna`, its
    // record blank but for its code and index.
    RegCaracteristica& hojaUnaColumna(const QString& columna, const QString& tipo, const QVariantList& valores)
    {
        EstadoGlobal& g = Globales();
        const QString path = dir.filePath(QStringLiteral("hoja%1.mdb").arg(++hojas_)); // Qt form: a test file name
        db::Conexion::CreateJetDatabase(path);
        db::Conexion con;
        con.Open(ConnStr(path));
        con.Execute(QStringLiteral("CREATE TABLE Datos (N COUNTER PRIMARY KEY, FECHA DATETIME, TURNO TEXT(10), "
                                   "OPERADOR TEXT(20), BITACORA TEXT(50), ")
                    + columna + u' ' + tipo + u')');
        con.Execute(QStringLiteral("BEGIN"));
        for (const QVariant& v : valores)
            con.Execute(QStringLiteral("INSERT INTO Datos (FECHA, ") + columna + QStringLiteral(") VALUES (?, ?)"),
                        {QDateTime(QDate(2026, 1, 1), QTime(8, 0)), v});
        con.Execute(QStringLiteral("COMMIT"));
        con.Close();
        g.CadenaDatos = ConnStr(path);
        g.TablaDatos = QStringLiteral("Datos");
        g.Caracteristicas.resize(2);
        g.Caracteristicas[0].ColumnasSelect = QStringLiteral("N,FECHA,TURNO,OPERADOR,BITACORA,") + columna;
        RegCaracteristica& r = g.Caracteristicas[1];
        r = RegCaracteristica();
        r.ClaveCar = columna;
        r.Indice = 1;
        return r;
    }
    // `cuantas` characteristics C1, C2, ... of kind V with two decimals,
    // both limits, subgroups of `tamSG`, historical stages and minimum Cp
    // `cpMinimo`, described "Carac c", tolerance limits c + 5, c + 10 and
    // c + 15 (in the record and dated) and dated control limits c + 8 to
    // c + 12; all selected.
    static void caracteristicasColectivas(int cuantas, int tamSG, double cpMinimo = 0)
    {
        EstadoGlobal& g = Globales();
        g.Caracteristicas = ArregloCaracteristicas(cuantas + 1);
        HistEspecificacionesT& h = g.HistEspecificaciones;
        h.reset(cuantas);
        for (int c = 1; c <= cuantas; ++c) {
            RegCaracteristica& r = g.Caracteristicas[c];
            r.ClaveCar = Columna(c);
            r.Indice = qint16(c);
            r.TipoAnalisis = QStringLiteral("V");
            r.TamSubgrupo = qint16(tamSG);
            r.Etapa = QStringLiteral("H");
            r.Decimales = 2;
            r.LadosLimite = QStringLiteral("B");
            r.CpMinimo = cpMinimo;
            r.EspInf = c + 5, r.EspNom = c + 10, r.EspSup = c + 15;
            for (int i = 1; i <= 7; ++i)
                r.Descripciones[size_t(i)] = QStringLiteral("Carac ") + QString::number(c);
            RegEspecificacion e;
            e.FechaVigor = 1;
            e.InfE = c + 5, e.MedE = c + 10, e.SupE = c + 15;
            e.InfN = c + 8, e.MedN = c + 10, e.SupN = c + 12;
            h.agrega(c, e);
        }
        Seleccion().CaractSelec = CamposSeleccion(g.Caracteristicas, QString());
    }
    // The one characteristic DIAM of kind `tipo` with two decimals, both
    // limits, subgroups of `tamSG`, stage mode `etapa` and minimum Cp
    // `cpMinimo`; tolerance limits `espInf`, 10, `espSup` and control
    // limits 8, 10, 12, dated from the start. The record, for more.
    static RegCaracteristica& caracteristicaDiam(int tamSG, const QString& etapa, const QString& tipo,
                                                 double cpMinimo, double espInf, double espSup)
    {
        EstadoGlobal& g = Globales();
        g.Caracteristicas = ArregloCaracteristicas(2);
        RegCaracteristica& c = g.Caracteristicas[1];
        c.ClaveCar = QStringLiteral("DIAM");
        c.Indice = 1;
        c.TipoAnalisis = tipo;
        c.TamSubgrupo = qint16(tamSG);
        c.Etapa = etapa;
        c.Decimales = 2;
        c.LadosLimite = QStringLiteral("B");
        c.CpMinimo = cpMinimo;
        HistEspecificacionesT& h = g.HistEspecificaciones;
        h.reset(1);
        RegEspecificacion r;
        r.FechaVigor = 1;
        r.InfE = espInf, r.MedE = 10, r.SupE = espSup;
        r.InfN = 8, r.MedN = 10, r.SupN = 12;
        h.agrega(1, r);
        return c;
    }
    // A variables chart of kind `tipo` on column 1 as the dispatch opens
    // it, shown at its own size and active.
    static GrVar* abreGrVar(int tipo)
    {
        Parametros().ParamGrafica.IndiceGrafica = qint16(tipo);
        RegistraGrVar();
        auto* v = static_cast<GrVar*>(CreaVentana(tipo));
        v->ColAbs = 1;
        v->show();
        v->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(v));
        QApplication::processEvents();
        return v;
    }
    // A window of that kind shown and active, its drawings recorded.
    template <class W>
    W* muestra(int tipo, int col)
    {
        auto* v = static_cast<W*>(CreaVentana(tipo));
        v->ColAbs = qint16(col);
        v->resize(800, 600);
        v->show();
        v->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(v));
        QApplication::processEvents();
        v->Imagen()->setRecording(true);
        return v;
    }
    // A window of kind `tipo` for column `colAbs` with subtype `tipGra`, as
    // the dispatch opens it, `tamano` (900 x 640 unless given), shown and
    // active.
    template <typename W>
    W* abreVentana(int tipo, int colAbs, const QString& tipGra, QSize tamano = QSize(900, 640))
    {
        Parametros().ParamGrafica.IndiceGrafica = qint16(tipo);
        auto* v = dynamic_cast<W*>(CreaVentana(tipo));
        EXPECT_NE(v, nullptr);
        v->ColAbs = qint16(colAbs);
        v->TipGra = tipGra;
        v->resize(tamano);
        v->show();
        v->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(v));
        QApplication::processEvents();
        return v;
    }
    // Draws the window again for `m` with the primitives recorded.
    static void registra(ChartWindow* v, Motivo m = Motivo::Foco)
    {
        v->Imagen()->setRecording(true);
        v->Imagen()->clearRecord();
        v->Dibuja(m);
    }
    // The texts of the window's last drawing, in order.
    static QStringList textos(const ChartWindow* v)
    {
        QStringList out;
        for (const draw::Primitive& p : v->Imagen()->recorded())
            if (p.kind == draw::Kind::Text)
                out << p.text;
        return out;
    }
    // How many texts of the last drawing contain `t`.
    static int cuentaTexto(const ChartWindow* v, const QString& t)
    {
        int k = 0;
        for (const draw::Primitive& p : v->Imagen()->recorded())
            if (p.kind == draw::Kind::Text && p.text.contains(t))
                ++k;
        return k;
    }
    // The box a text of the window's last drawing covers on the page, at
    // the font it was written in.
    static QRectF cajaTexto(const ChartWindow* v, const draw::Primitive& p)
    {
        draw::Target& t = *v->Imagen();
        const QString nombre = t.fontName();
        const double tamano = t.fontSize();
        const bool negrita = t.fontBold(), cursiva = t.fontItalic();
        t.setFontName(p.fontName);
        t.setFontSize(p.fontSize);
        t.setFontBold(p.bold);
        t.setFontItalic(p.italic);
        const QRectF caja(p.points.value(0), QSizeF(t.TextWidth(p.text), t.TextHeight(p.text)));
        t.setFontName(nombre);
        t.setFontSize(tamano);
        t.setFontBold(negrita);
        t.setFontItalic(cursiva);
        return caja;
    }
    // The texts of the last drawing that touch `zona` and run into another
    // one there ("a / b; " for each pair), by their boxes less half a unit;
    // empty when none do.
    static std::string textosSolapados(const ChartWindow* v, const QRectF& zona)
    {
        QList<QPair<QRectF, QString>> cajas;
        for (const draw::Primitive& p : v->Imagen()->recorded()) {
            if (p.kind != draw::Kind::Text || p.text.trimmed().isEmpty())
                continue;
            const QRectF c = cajaTexto(v, p).adjusted(0.5, 0.5, -0.5, -0.5);
            if (zona.intersects(c))
                cajas.append({c, p.text});
        }
        QString out;
        for (qsizetype i = 0; i < cajas.size(); ++i)
            for (qsizetype j = i + 1; j < cajas.size(); ++j)
                if (cajas[i].first.intersects(cajas[j].first))
                    out += cajas[i].second + QStringLiteral(" / ") + cajas[j].second + QStringLiteral("; ");
        return out.toStdString();
    }
    // The page point at the centre of a panel's rectangle.
    static QPointF centro(const RectPanel& r) { return {(r.x1 + r.x2) / 2.0, (r.y1 + r.y2) / 2.0}; }
    // A chart heading template of these RTF paragraphs.
    void plantillaRtf(const QByteArray& parrafos)
    {
        QFile f(conf + QStringLiteral("VLTRHEAD.RTF"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\r\n" + parrafos + "}\r\n");
    }
    // A chart heading template with these fields on one line.
    void plantilla(const char* campos)
    {
        plantillaRtf(QByteArray("\\pard\\plain\\f0\\fs16 ") + campos + "\\par\r\n");
    }
    // The title in bold on a line of its own, the characteristic and the filter under it.
    void plantillaTituloYFiltro()
    {
        plantillaRtf("\\pard\\plain\\f0\\fs22\\b @TITUL\\par\r\n"
                     "\\pard\\plain\\f0\\fs16 @CARAC  @FILTR\\par\r\n");
    }
    ui::ScriptedUi answers;
    QString hoja;
    int hojas_ = 0;
};

} // namespace vt::test
