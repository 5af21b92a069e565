/*
 * Gives each test its own database file and removes it afterwards. SetUp resets the shared program
 * state, creates the file, opens it through that state's configuration connection and creates the
 * tables; TearDown closes the connection before resetting the state again. The row helpers write
 * through this same connection, so they work only between SetUp and TearDown. Caracteristica, Cxp
 * and Esp fill column maps and leave the SQL to Inserta.
 */
#pragma once

// An empty catalog in a temporary folder, opened as the configuration
// connection of the program state, with helpers that add the rows the
// characteristic records read.

#include "core/kinds/EsquemaCatalogo.h"
#include "core/Globales.h"
#include "platform/db/Conexion.h"
#include "platform/db/Recordset.h"
#include "platform/vb/Vb.h"

#include <QTemporaryDir>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace vt::test {

class CatalogoCaracteristicas : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The state outlives a single test, so it is reset before the connection inside it is
        // used.
        Globales().reset();
        // A fatal failure here leaves SetUp before path_ is set. GoogleTest then skips the test
        // body but still runs TearDown.
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("Veltrano.MDB"));
        db::Conexion::CreateJetDatabase(path_);
        con().Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path_ + QLatin1Char(';'));
        CreaTablas(con());
    }
    void TearDown() override
    {
        // The connection belongs to the state, so it is closed before the reset, and before dir_
        // deletes the file under it.
        con().Close();
        Globales().reset();
    }

    static db::Conexion& con() { return Globales().ConConfig; }
    QString path() const { return path_; }

    // Taking the connection as a parameter lets a test build the same tables in a second database.
    static void CreaTablas(db::Conexion& c) { vt::CreaTablas(c, QStringLiteral("[JET4]"), TablasCatalogo()); }

    // Names and values are gathered in one pass over the map, so the nth mark always belongs to
    // the nth column. A map {A: 1, B: 2} for table T gives INSERT INTO T (A,B) VALUES (?,?) with
    // parameters 1 and 2.
    static void Inserta(const QString& tabla, const QVariantMap& valores)
    {
        QStringList cols;
        QVariantList params;
        for (auto it = valores.cbegin(); it != valores.cend(); ++it) {
            cols.append(it.key());
            params.append(it.value());
        }
        QStringList marks;
        for (qsizetype i = 0; i < cols.size(); ++i)
            marks.append(QStringLiteral("?"));
        // Table and column names go in unquoted, so they must be plain identifiers; values are
        // bound and may hold quotes.
        con().Execute(QStringLiteral("INSERT INTO ") + tabla + QStringLiteral(" (") + cols.join(QLatin1Char(','))
                          + QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                      params);
    }

    // Writes two rows: the characteristic in CAR and its place in a format in CXF. An empty desc1
    // falls back to clave in both descriptions. Because ancho is a QVariant, a test can also store
    // a null or a text there.
    static void Caracteristica(const QString& formato, const QString& clave, int posicion, QVariant ancho = 1,
                               const QString& desc1 = QString(), const QString& unidad = QString())
    {
        Inserta(QStringLiteral("CAR"), {{QStringLiteral("CARCLAVE"), clave},
                                        {QStringLiteral("CARDESC1"), desc1.isEmpty() ? clave : desc1},
                                        {QStringLiteral("CARDESC2"), desc1.isEmpty() ? clave : desc1},
                                        {QStringLiteral("CARUNIDM"), unidad}});
        Inserta(QStringLiteral("CXF"), {{QStringLiteral("CXFFORMA"), formato},
                                        {QStringLiteral("CXFCARAC"), clave},
                                        {QStringLiteral("CXFPOSIC"), posicion},
                                        {QStringLiteral("CXFANCHO"), ancho}});
    }

    // A set-up row with the values the catalog gives a new row, changed by
    // `cambios`.
    static void Cxp(const QString& maq, const QString& pro, const QString& car, const QVariantMap& cambios = {})
    {
        // The default limits nest: -2 to 2, then -3 to 3, then -4 to 4, with the N set all zero.
        QVariantMap v{
            {QStringLiteral("CXPMAQUI"), maq},      {QStringLiteral("CXPPRODU"), pro},
            {QStringLiteral("CXPCARAC"), car},      {QStringLiteral("CXPANALI"), QStringLiteral("V")},
            {QStringLiteral("CXPLIMIT"), QStringLiteral("B")}, {QStringLiteral("CXPDECIM"), 2},
            {QStringLiteral("CXPLINFE"), -2},       {QStringLiteral("CXPLMEDE"), 0},
            {QStringLiteral("CXPLSUPE"), 2},        {QStringLiteral("CXPLINFN"), 0},
            {QStringLiteral("CXPMEDIA"), 0},        {QStringLiteral("CXPLSUPN"), 0},
            {QStringLiteral("CXPLINFC"), -999999},  {QStringLiteral("CXPLSUPC"), 999999},
            {QStringLiteral("CXPTSUBG"), 1},        {QStringLiteral("CXPETAPA"), QStringLiteral("H")},
            {QStringLiteral("CXPCPMIN"), -1},       {QStringLiteral("CXPNMUES"), 30},
            {QStringLiteral("CXPCAPTU"), QStringLiteral("M")}, {QStringLiteral("CXPPUERT"), QStringLiteral("1")},
            {QStringLiteral("CXPEQOP4"), QStringLiteral("D")}, {QStringLiteral("CXPCRITI"), QStringLiteral("3")},
            {QStringLiteral("CXPCOSTO"), 10},       {QStringLiteral("CXPCOORX"), 10},
            {QStringLiteral("CXPCOORY"), 10},       {QStringLiteral("CXPDISPO"), 0},
            {QStringLiteral("CXPANCHO"), 1},        {QStringLiteral("CXPLINEB"), -3},
            {QStringLiteral("CXPLMEEB"), 0},        {QStringLiteral("CXPLSUEB"), 3},
            {QStringLiteral("CXPLINEC"), -4},       {QStringLiteral("CXPLMEEC"), 0},
            {QStringLiteral("CXPLSUEC"), 4},        {QStringLiteral("CXPREQUE"), QStringLiteral("N")},
        };
        // Changes are applied last, so they win over the defaults and even over the three key
        // arguments. A key not listed above becomes one more column of the INSERT.
        for (auto it = cambios.cbegin(); it != cambios.cend(); ++it)
            v[it.key()] = it.value();
        Inserta(QStringLiteral("CXP"), v);
    }

    // A history row: E, N, B, C sets as (lower, nominal, upper).
    struct Terna {
        double inf, med, sup;
    };
    // The B and C sets default to zeros, so a test that leaves them out stores 0, not null. The
    // date is a Visual Basic serial: whole days, with the time as the fraction.
    static void Esp(const QString& maq, const QString& pro, const QString& car, double fecha, Terna e, Terna n,
                    Terna b = {0, 0, 0}, Terna c = {0, 0, 0})
    {
        Inserta(QStringLiteral("ESP"),
                {{QStringLiteral("ESPMAQUI"), maq},  {QStringLiteral("ESPPRODU"), pro},
                 {QStringLiteral("ESPCARAC"), car},  {QStringLiteral("ESPFECHA"), vb::FromDate(fecha)},
                 {QStringLiteral("ESPLINFE"), e.inf}, {QStringLiteral("ESPLMEDE"), e.med},
                 {QStringLiteral("ESPLSUPE"), e.sup}, {QStringLiteral("ESPLINFN"), n.inf},
                 {QStringLiteral("ESPLMEDN"), n.med}, {QStringLiteral("ESPLSUPN"), n.sup},
                 {QStringLiteral("ESPLINEB"), b.inf}, {QStringLiteral("ESPLMEEB"), b.med},
                 {QStringLiteral("ESPLSUEB"), b.sup}, {QStringLiteral("ESPLINEC"), c.inf},
                 {QStringLiteral("ESPLMEEC"), c.med}, {QStringLiteral("ESPLSUEC"), c.sup}});
    }

private:
    // As a member, the folder lives until the fixture object is destroyed, which is after
    // TearDown.
    QTemporaryDir dir_;
    QString path_;
};

} // namespace vt::test
