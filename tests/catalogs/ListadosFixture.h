#pragma once

// The sample installation with a few catalog rows more, which the listing
// tests need: users on both sides of M, a characteristic whose code sorts
// after "ZZZZ" and whose descriptions hold a quote, markup and another
// script, and an instrument with a parse template.

#include "catalogs/CamposListado.h"
#include "reports/InfGenera.h"
#include "core/kinds/ModelosMDB.h"
#include "platform/db/Conexion.h"
#include "platform/ui/TestUi.h"

#include "common/HtmlLeido.h"
#include "common/InstalacionMuestra.h"

#include <QDir>

namespace vt::test {

class Listados : public InstalacionMuestra {
protected:
    static void SetUpTestSuite()
    {
        InstalacionMuestra::SetUpTestSuite();
        db::Conexion con;
        con.Open(CadenaModelo(Carpeta() + QStringLiteral("Tutorial/Veltrano.MDB")));
        for (const auto& [clave, nombre] : {std::pair{"CALIDAD", "Jefe de calidad"}, std::pair{"MANT", "Mantenimiento"}})
            con.Execute(QStringLiteral("INSERT INTO USU (USUCLAVE, USUDESCR, USUSSTAT, USUCREDA) VALUES (?, ?, '0', ?)"),
                        {QString::fromLatin1(clave), QString::fromLatin1(nombre), QDateTime(QDate(2025, 2, 1), QTime(9, 30))});
        con.Execute(QStringLiteral("INSERT INTO CAR (CARCLAVE, CARDESC1, CARDESC2, CARUNIDM) VALUES (?, ?, ?, ?)"),
                    {QStringLiteral("ZZZZ9"), QStringLiteral("Paso <b>d'hilo</b> & más"), QStringLiteral("螺距"),
                     QStringLiteral("mm")});
        con.Execute(QStringLiteral("UPDATE INS SET INSTABLA = ? WHERE INSCLAVE = 'MICRO1'"),
                    {QStringLiteral("<tid>;<n>")});
        con.Close();
    }

    // What the window asks for by default for `reporte`: its first field,
    // with the range boxes at that field's defaults.
    static PeticionListado Peticion(const QString& reporte)
    {
        PeticionListado p;
        p.reporte = reporte;
        p.titulo1 = QStringLiteral("Catálogo de la planta");
        p.titulo2 = reporte;
        const QList<CampoListado> campos = CamposListado(reporte, 1);
        p.orden = campos.value(0);
        p.hasta = p.orden.tipo == QLatin1Char('N') ? QStringLiteral("999999") : QStringLiteral("ZZZZ");
        p.desde = p.orden.tipo == QLatin1Char('N') ? QStringLiteral("0") : QString();
        return p;
    }
    static CampoListado Campo(const QString& reporte, const QString& nombre)
    {
        for (const CampoListado& c : CamposListado(reporte, 1))
            if (c.nombre == nombre)
                return c;
        ADD_FAILURE() << "no field " << nombre.toStdString();
        return {};
    }
    // The listing written and read back; `ok` false when it was not written.
    HtmlLeido Lista(const PeticionListado& p, bool* escrito = nullptr, const VarianteListado* v = nullptr)
    {
        const QString ruta = Carpeta() + QStringLiteral("_Reports/") + p.reporte + QStringLiteral(".htm");
        QFile::remove(ruta);
        const bool ok = InfGenera(p, ruta, {}, v);
        if (escrito)
            *escrito = ok;
        if (!ok) {
            EXPECT_FALSE(QFile::exists(ruta));
            return {};
        }
        return LeeHtml(ruta);
    }
    // The cells of a listing's rows after its title rows (the first table).
    static QList<QStringList> Filas(const HtmlLeido& h, int titulos)
    {
        QList<QStringList> out;
        const QList<FilaLeida> t = h.tablas.value(0);
        for (qsizetype i = titulos; i < t.size(); ++i)
            out << t[i].textos();
        return out;
    }
    // Writes a definition of the test's own into _Reports/.
    static void Definicion(const QString& nombre, const QByteArray& texto)
    {
        writeAll(Carpeta() + QStringLiteral("_Reports/") + nombre + QStringLiteral("RPT.PRO"), texto);
    }
};

} // namespace vt::test
