// A catalog listing of many CAR rows (definition file, type probe, a bound
// range, the order, grouping by unit, the count totals in their mask and
// every text escaped) against a plain C++ loop that reads the same rows
// through the SQLite C API and writes the same cells.
//
//   bench_listados [rows]   (default 100000)

#include "catalogs/CamposListado.h"
#include "reports/InfGenera.h"
#include "core/kinds/ConexionBD.h"
#include "core/Globales.h"
#include "core/kinds/ModelosMDB.h"
#include "platform/db/Conexion.h"
#include "platform/db/DbTypes.h"

#include "common/HojaBench.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr const char* kUnidades[] = {"mm", "um", "pzas", "g", "kg", "N", "Nm", "s"};

// Grouped by unit; a record's second row: the key, two descriptions (the
// second cut to 12 characters) and the count of keys in the totals.
const char kDefinicion[] =
    "[TITULOS]\r\n\"bench\"\r\n\"Unidad\"\r\n\"\tClave\tDescripción\tDescription\tOtra\"\r\n\"\"\r\n\"\"\r\n"
    "[CONSULTA]\r\n\"CAR\"\r\n"
    "[COLUMNAS]\r\n\"S\",\"N\",\"S\"\r\n6\r\n"
    "1,\"CARUNIDM\",\"\"\r\n2,\"SPC1\",\"\"\r\n2,\"CARClave\",\"T\"\r\n2,\"CARDesc1\",\"\"\r\n"
    "2,\"LEFT$(CARDESC2,12)\",\"\"\r\n2,\"CARDesc3\",\"\"\r\n[FIN]\r\n";

void LlenaCatalogo(const QString& ruta, qint64 filas)
{
    vt::db::Conexion con;
    con.Open(vt::CadenaModelo(ruta));
    con.BeginTrans();
    for (qint64 i = 0; i < filas; ++i)
        con.Execute(QStringLiteral("INSERT INTO CAR (CARCLAVE, CARDESC1, CARDESC2, CARDESC3, CARUNIDM) VALUES (?, ?, ?, ?, ?)"),
                    {QStringLiteral("C%1").arg(i, 7, 10, QLatin1Char('0')),
                     QStringLiteral("Característica %1 <de> prueba & más").arg(i),
                     QStringLiteral("Characteristic number %1").arg(i), QVariant(),
                     QString::fromUtf8(kUnidades[i % 8])});
    con.CommitTrans();
    con.Close();
}

// The baseline's text handling ----------------------------------------------

void Escapa(std::string& out, const unsigned char* t, int n)
{
    for (int i = 0; i < n; ++i) {
        switch (t[i]) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += char(t[i]);
        }
    }
}

void Celda(std::string& out, sqlite3_stmt* st, int col)
{
    out += "<td>";
    if (const unsigned char* t = sqlite3_column_text(st, col))
        Escapa(out, t, sqlite3_column_bytes(st, col));
    out += "</td>";
}

// The first `ancho` characters of a UTF-8 text, padded with blanks.
void CeldaIzquierda(std::string& out, sqlite3_stmt* st, int col, int ancho)
{
    const unsigned char* t = sqlite3_column_text(st, col);
    if (!t) {
        out += "<td></td>";
        return;
    }
    const int n = sqlite3_column_bytes(st, col);
    int fin = 0, caracteres = 0;
    while (fin < n && caracteres < ancho) {
        ++fin;
        while (fin < n && (t[fin] & 0xC0) == 0x80)
            ++fin;
        ++caracteres;
    }
    out += "<td>";
    Escapa(out, t, fin);
    out.append(size_t(ancho - caracteres), ' ');
    out += "</td>";
}

std::string Agrupado(long long n)
{
    std::string s = std::to_string(n), out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (i > 0 && (s.size() - i) % 3 == 0)
            out += ',';
        out += s[i];
    }
    return out;
}

std::string Trim(const unsigned char* t, int n)
{
    int a = 0, b = n;
    while (a < b && t[a] == ' ')
        ++a;
    while (b > a && t[b - 1] == ' ')
        --b;
    return std::string(reinterpret_cast<const char*>(t) + a, size_t(b - a));
}

int JetText(void*, int n1, const void* a, int n2, const void* b)
{
    return vt::db::compareJetTextUtf8(static_cast<const char*>(a), n1, static_cast<const char*>(b), n2);
}

// The same listing written by hand: head, titles, groups, rows, totals.
qint64 Directo(const QString& base, const QString& salida)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(base).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_create_collation(db, "JETTEXT", SQLITE_UTF8, nullptr, JetText);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT CARUNIDM, CARCLAVE, CARDESC1, CARDESC2, CARDESC3 FROM CAR WHERE CARUNIDM BETWEEN ? AND ? "
                           "ORDER BY CARUNIDM, CARCLAVE", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, "A", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, "ZZ", -1, SQLITE_STATIC);
    std::string out;
    out.reserve(1 << 20);
    FILE* f = std::fopen(QFile::encodeName(salida).constData(), "wb");
    out += "<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<style>...</style>\r\n</head>\r\n<body>\r\n<p>Planta</p>\r\n"
           "<h2>Cat</h2>\r\n<h1>CAR</h1>\r\n<p>Unidad ordenado</p>\r\n<p>range</p>\r\n<p>now</p>\r\n"
           "<table border=1 cellpadding=5>\r\n<tr><td>Unidad</td></tr>\r\n"
           "<tr><td></td><td>Clave</td><td>Descripción</td><td>Description</td><td>Otra</td></tr>\r\n";
    std::string grupo;
    bool hayGrupo = false;
    long long parcial = 0, total = 0, filas = 0;
    const auto bloque = [&](long long n) {
        out += "<tr><td></td></tr>\r\n<tr><td></td><td>" + Agrupado(n) + "</td><td></td><td></td><td></td></tr>\r\n";
    };
    int rc = sqlite3_step(st);
    while (rc == SQLITE_ROW) {
        ++filas;
        const unsigned char* u = sqlite3_column_text(st, 0);
        const std::string clave = u ? Trim(u, sqlite3_column_bytes(st, 0)) : std::string();
        if (!hayGrupo || clave != grupo) {
            grupo = clave;
            hayGrupo = true;
            out += "<tr></tr>\r\n<tr class=alt>";
            Celda(out, st, 0);
            out += "</tr>\r\n";
        }
        out += "<tr><td></td>";
        Celda(out, st, 1);
        Celda(out, st, 2);
        CeldaIzquierda(out, st, 3, 12);
        Celda(out, st, 4);
        out += "</tr>\r\n";
        ++parcial;
        rc = sqlite3_step(st);
        const unsigned char* v = rc == SQLITE_ROW ? sqlite3_column_text(st, 0) : nullptr;
        if (rc != SQLITE_ROW || (v ? Trim(v, sqlite3_column_bytes(st, 0)) : std::string()) != grupo) {
            bloque(parcial);
            total += parcial;
            parcial = 0;
        }
        if (out.size() > (1 << 16)) {
            std::fwrite(out.data(), 1, out.size(), f);
            out.clear();
        }
    }
    bloque(total);
    out += "</table>\r\n</body>\r\n</html>\r\n";
    std::fwrite(out.data(), 1, out.size(), f);
    std::fclose(f);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return filas;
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
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    vt::EstadoGlobal& g = vt::Globales();
    g.TipoBD = vt::tipobd::Jet;
    g.RutaApp = dir.path() + u'/';
    g.NombreEmpresa = QStringLiteral("Planta");
    const QString base = dir.path() + QStringLiteral("/Veltrano.MDB");
    if (!vt::CreaCatalogoVacio(base).isEmpty()) {
        std::fprintf(stderr, "cannot create the catalog\n");
        return 1;
    }
    LlenaCatalogo(base, filas);
    g.CadenaConfig = vt::ConnStr(base);
    QDir().mkpath(dir.path() + QStringLiteral("/_Reports"));
    QFile def(dir.path() + QStringLiteral("/_Reports/BenchCARRPT.PRO"));
    if (!def.open(QIODevice::WriteOnly) || def.write(kDefinicion) < 0)
        return 1;
    def.close();

    vt::PeticionListado p;
    p.reporte = QStringLiteral("BenchCAR");
    p.titulo1 = QStringLiteral("Cat");
    p.titulo2 = QStringLiteral("CAR");
    p.orden = vt::CampoListado{QStringLiteral("CARUNIDM"), QLatin1Char('T'), QStringLiteral("Unidad")};
    p.orden2 = vt::CampoListado{QStringLiteral("CARClave"), QLatin1Char('T'), QStringLiteral("Clave")};
    p.desde = QStringLiteral("A");
    p.hasta = QStringLiteral("ZZ");
    const QString nuestra = dir.path() + QStringLiteral("/listado.htm");
    const QString directa = dir.path() + QStringLiteral("/directo.htm");

    std::vector<double> ratios, tiempos, bases;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        if (!vt::InfGenera(p, nuestra)) {
            std::fprintf(stderr, "the listing failed\n");
            return 1;
        }
        const double a = double(t.nsecsElapsed()) / 1e6;
        t.restart();
        const qint64 leidas = Directo(base, directa);
        const double b = double(t.nsecsElapsed()) / 1e6;
        if (leidas != filas) {
            std::fprintf(stderr, "the plain loop read %lld rows\n", static_cast<long long>(leidas));
            return 1;
        }
        tiempos.push_back(a);
        bases.push_back(b);
        ratios.push_back(a / b);
    }
    std::printf("listing of %lld CAR rows: median %.0f ms; plain SQLite loop: median %.0f ms; files %lld and %lld bytes\n",
                static_cast<long long>(filas), Mediana(tiempos), Mediana(bases),
                static_cast<long long>(QFileInfo(nuestra).size()), static_cast<long long>(QFileInfo(directa).size()));
    std::printf("listing of %lld CAR rows / plain SQLite loop writing the same cells, median of 5 alternated runs: %.2f (target <= 2)\n",
                static_cast<long long>(filas), Mediana(ratios));
    return 0;
}
