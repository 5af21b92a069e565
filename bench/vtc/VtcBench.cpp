// The configuration window's characteristic level over a catalog of many
// CAR rows against one of 1,000, offscreen: laying the level out (both
// grids' queries and columns, and the left grid's first paint), the rows
// the left grid reads for that first screen, and one keystroke of the left
// grid's incremental search. The connections window over as many INS rows
// against 1,000, and a text block saved and read back through the text
// blocks window against the same UPDATE and SELECT run bare. The set-up
// window opened over a long limit history against a single row
// (CxPBench.cpp). A machine copied and the bulk change of set-ups against
// their bare SQLite statements (RelacionesBench.cpp).
//
//   bench_vtc [rows]   (default 100000)

#include "catalogs/BloquesTexto.h"
#include "catalogs/forms/VTC.h"
#include "catalogs/forms/VTCCnx.h"
#include "catalogs/forms/VTCTxt.h"
#include "core/Errores.h"
#include "core/Globales.h"
#include "core/kinds/ConexionBD.h"
#include "core/kinds/ModelosMDB.h"
#include "platform/db/Conexion.h"

#include "CxPBench.h"
#include "RelacionesBench.h"
#include "common/HojaBench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

QString Catalogo(const QTemporaryDir& dir, qint64 filas)
{
    const QString ruta = dir.path() + QStringLiteral("/Veltrano") + vt::NumberText(filas) + QStringLiteral(".MDB");
    if (!vt::CreaCatalogoVacio(ruta).isEmpty())
        return QString();
    vt::db::Conexion con;
    con.Open(vt::CadenaModelo(ruta));
    con.BeginTrans();
    con.Execute(QStringLiteral("INSERT INTO FRM (FRMCLAVE, FRMDESC1) VALUES ('F1', 'Formato')"));
    for (qint64 i = 0; i < filas; ++i) {
        const QString clave = QStringLiteral("C%1").arg(i, 7, 10, QLatin1Char('0'));
        con.Execute(QStringLiteral("INSERT INTO CAR (CARCLAVE, CARDESC1, CARDESC2, CARUNIDM) VALUES (?, ?, ?, 'mm')"),
                    {clave, QStringLiteral("Característica %1").arg(i), QStringLiteral("Characteristic %1").arg(i)});
        if (i < 20)
            con.Execute(QStringLiteral("INSERT INTO CXF (CXFFORMA, CXFCARAC, CXFPOSIC, CXFANCHO) VALUES ('F1', ?, ?, 1)"),
                        {clave, int(i + 1)});
        con.Execute(QStringLiteral("INSERT INTO INS (INSCLAVE, INSDESCR, INSTIPOC, INSBAUDI, INSPARID, INSHNDSH, INSDTRA, "
                                   "INSRTSA, INSTERMI) VALUES (?, ?, 'RS-232', '9600', 'N', 1, -1, -1, 10)"),
                    {QStringLiteral("I%1").arg(i, 7, 10, QLatin1Char('0')), QStringLiteral("Instrumento %1").arg(i)});
    }
    con.Execute(QStringLiteral("INSERT INTO TEX (TEXCLAVE, TEXLIN01) VALUES ('B1', 'Texto')"));
    con.CommitTrans();
    con.Close();
    return ruta;
}

// One window over one catalog, at the characteristic level.
struct Ventana {
    QString cadena;
    std::unique_ptr<vt::VTC> w;
    qint64 leidas = 0;

    void abre()
    {
        vt::Globales().CadenaConfig = cadena;
        w = std::make_unique<vt::VTC>();
        w->Comando = QStringLiteral("FORM:F1      ");
        w->show();
    }
    double nivel()
    {
        vt::Globales().CadenaConfig = cadena;
        const qint64 antes = w->DBGrid2->model()->rowsRead();
        QElapsedTimer t;
        t.start();
        w->CaracGotFocus();
        w->DBGrid2->grab();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        leidas = w->DBGrid2->model()->rowsRead() - antes;
        return ms;
    }
    double busca(int k)
    {
        // Each keystroke a new text: the search starts over from the top.
        const QString texto = k % 2 ? QStringLiteral("C00005") : QStringLiteral("C0000");
        QElapsedTimer t;
        t.start();
        w->txtBuscar2->setText(texto);
        return double(t.nsecsElapsed()) / 1e6;
    }
};

// The connections window opened anew (as each activation lays it out).
double AbreCnx(const QString& cadena)
{
    vt::Globales().CadenaConfig = cadena;
    vt::VTCCnx w;
    QElapsedTimer t;
    t.start();
    w.show();
    w.DBGrid1->grab();
    return double(t.nsecsElapsed()) / 1e6;
}

// A text of `n` characters, a different one each time.
QString TextoBloque(int k)
{
    return QString(600 + k % 7, QChar(u'a' + k % 26));
}

// A new characteristic typed into the left grid (its starting values, the
// code check, the completions and the write through the grid's events)
// against the bare parameterised INSERT of the same row through the
// database layer, on the same catalog; median of alternated pairs.
double FilaNueva(Ventana& v, const QString& ruta)
{
    vt::db::Conexion con;
    con.Open(vt::ConnStr(ruta));
    std::vector<double> pares;
    for (int i = 0; i < 21; ++i) {
        const QString enGrid = QStringLiteral("G%1").arg(i), directa = QStringLiteral("D%1").arg(i);
        auto porGrid = [&] {
            QElapsedTimer t;
            t.start();
            const int fila = int(v.w->DBGrid2->model()->dataRows());
            v.w->DBGrid2_OnAddNew();
            v.w->DBGrid2->commitCell(fila, 0, enGrid);
            return double(t.nsecsElapsed());
        };
        auto directo = [&] {
            QElapsedTimer t;
            t.start();
            QVariantList valores{directa};
            for (int k = 0; k < 7; ++k)
                valores << directa;
            valores << QStringLiteral("..");
            con.Execute(QStringLiteral("INSERT INTO CAR (CARCLAVE, CARDESC1, CARDESC2, CARDESC3, CARDESC4, CARDESC5, "
                                       "CARDESC6, CARDESC7, CARUNIDM) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        valores);
            return double(t.nsecsElapsed());
        };
        double tg, td;
        if (i % 2) {
            td = directo();
            tg = porGrid();
        } else {
            tg = porGrid();
            td = directo();
        }
        pares.push_back(tg / std::max(td, 1.0));
    }
    std::sort(pares.begin(), pares.end());
    return pares[pares.size() / 2];
}

double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const qint64 filas = vt::bench::TotalDeArgumentos(argc, argv, 100000);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    vt::EstadoGlobal& g = vt::Globales();
    g.TipoBD = vt::tipobd::Jet;
    g.RutaApp = dir.path() + u'/';
    g.OrdenIdiomas = {1, 2, 3, 4, 5, 6, 7};
    const QString chico = Catalogo(dir, 1000), grande = Catalogo(dir, filas);
    if (chico.isEmpty() || grande.isEmpty()) {
        std::fprintf(stderr, "cannot create the catalogs\n");
        return 1;
    }
    Ventana a{vt::ConnStr(chico), nullptr}, b{vt::ConnStr(grande), nullptr};
    a.abre();
    b.abre();
    std::vector<double> nivel, busqueda;
    qint64 leidas = 0;
    for (int i = 0; i < 7; ++i) {
        // Alternately first, so that a loaded machine moves both sides alike.
        double ta, tb;
        if (i % 2) {
            tb = b.nivel();
            ta = a.nivel();
        } else {
            ta = a.nivel();
            tb = b.nivel();
        }
        leidas = std::max(leidas, b.leidas);
        nivel.push_back(tb / ta);
        for (int k = 0; k < 5; ++k) {
            const double sa = a.busca(k), sb = b.busca(k);
            busqueda.push_back(sb / std::max(sa, 1e-3));
        }
    }
    std::vector<double> cnx;
    for (int i = 0; i < 7; ++i) {
        double ta, tb;
        if (i % 2) {
            tb = AbreCnx(b.cadena);
            ta = AbreCnx(a.cadena);
        } else {
            ta = AbreCnx(a.cadena);
            tb = AbreCnx(b.cadena);
        }
        cnx.push_back(tb / ta);
    }

    // A text block: the window's save and its reading of the block against
    // the bare UPDATE and SELECT on an open connection.
    g.CadenaConfig = a.cadena;
    vt::VTCTxt txt;
    txt.show();
    vt::db::Conexion bare;
    bare.Open(a.cadena);
    std::vector<double> bloque;
    for (int k = 0; k < 21; ++k) {
        // The typing is the user's: the clock runs from the save.
        txt.txtLinea->setPlainText(TextoBloque(k));
        txt.ClaveEditada = QStringLiteral("B1");
        txt.Modificado = true;
        QElapsedTimer t;
        t.start();
        txt.cmdGrabar_Click();
        txt.Form_Activate();
        const double ventana = double(t.nsecsElapsed()) / 1e6;
        if (txt.txtLinea->toPlainText() != TextoBloque(k)) {
            std::fprintf(stderr, "the block did not read back\n");
            return 1;
        }
        t.restart();
        const QStringList r = vt::RebanadasTexto(TextoBloque(k + 1));
        bare.Execute(QStringLiteral("UPDATE TEX SET TEXLIN01=?, TEXLIN02=?, TEXLIN03=?, TEXLIN04=?, TEXLIN05=?, TEXLIN06=?, "
                                    "TEXLIN07=? WHERE TEXCLAVE=?"),
                     {r[0], r[1], r[2], r[3], r[4], r[5], r[6], QStringLiteral("B1")});
        vt::db::Recordset rs;
        rs.Open(QStringLiteral("SELECT * FROM TEX WHERE TEXCLAVE=?"), bare, vt::db::CursorType::ForwardOnly,
                vt::db::LockType::ReadOnly, {QStringLiteral("B1")});
        QString leido;
        for (int n = 1; n <= 7; ++n)
            leido += rs.value(n).toString();
        rs.Close();
        const double desnudo = double(t.nsecsElapsed()) / 1e6;
        bloque.push_back(ventana / std::max(desnudo, 1e-3));
    }

    std::printf("laying out the characteristic level over %lld / 1,000 CAR rows, median of 7 alternated pairs: %.2f (target <= 3)\n",
                static_cast<long long>(filas), Mediana(nivel));
    std::printf("rows the left grid read for its first screen over %lld CAR rows: %lld (target <= 200)\n",
                static_cast<long long>(filas), static_cast<long long>(leidas));
    std::printf("a search keystroke over %lld / 1,000 CAR rows, median of 35 pairs: %.2f (target <= 3)\n",
                static_cast<long long>(filas), Mediana(busqueda));
    std::printf("opening the connections window over %lld / 1,000 INS rows, median of 7 alternated pairs: %.2f (target <= 3)\n",
                static_cast<long long>(filas), Mediana(cnx));
    std::printf("a text block saved and read back through the window / the bare UPDATE and SELECT, median of 21 pairs: %.2f "
                "(target <= 2)\n",
                Mediana(bloque));
    std::printf("a new CAR row stored through the left grid's events over %lld CAR rows / a bare parameterised INSERT, "
                "median of 21 alternated pairs: %.2f (target <= 2)\n",
                static_cast<long long>(filas), FilaNueva(b, grande));
    a.w.reset();
    vt::bench::MideAperturaCxP(a.cadena, 10000);
    vt::bench::MideRelaciones(dir.path());
    return 0;
}
