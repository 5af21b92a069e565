/*
 * Fills a catalog database with a small sample plant, can add a customer's data to it, and
 * produces that customer's week calendar as text lines. WriteSamplePlant creates the file and
 * fills it in one transaction; AddMorvel opens an existing catalog and inserts its rows in
 * another, relying on a station that the first one added. Rows reach the database through one
 * parameterised INSERT helper, and a database error travels as an exception up to these two
 * functions, which turn it into text. Capture set-ups start from the program's own new-row values,
 * and a dated limit history is written beside them. RolMorvel touches no database.
 */
#include "tools/mksample/SamplePlant.h"

#include "tools/mksample/SamplePictures.h"

#include "core/security/Contrasenas.h"
#include "core/Errores.h"
#include "core/kinds/EsquemaCatalogo.h"
#include "core/kinds/ModelosMDB.h"
#include "platform/db/Conexion.h"
#include "platform/db/DbTypes.h"
#include "tools/mksample/SamplePictures.h"

#include <QDate>
#include <QDateTime>
#include <QFile>

namespace vt::sample {

namespace {

using Row = QList<QPair<QString, QVariant>>;

// Values are bound by position, so a FXP row becomes INSERT INTO FXP (FXPPRODU, FXPFORMA) VALUES
// (?, ?). Table and column names go into the text as they are and must come from code, not from
// data. The row needs at least one column, and no column twice.
void insert(db::Conexion& con, const QString& table, const Row& row)
{
    QStringList cols, marks;
    QVariantList values;
    for (const auto& [c, v] : row) {
        cols << c;
        marks << QStringLiteral("?");
        values << v;
    }
    con.Execute(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + cols.join(QStringLiteral(", "))
                    + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + u')',
                values);
}

// The seven description columns: Spanish, then English for the rest until
// the plant translates them.
Row descriptions(const QString& prefix, const QString& es, const QString& en)
{
    Row r;
    // For the prefix MAQ this gives MAQDESC1 in Spanish and MAQDESC2 to MAQDESC7 in English. The
    // digit is made by adding to '0', so it cannot go past 9.
    for (int i = 1; i <= 7; ++i)
        r << qMakePair(prefix + QStringLiteral("DESC") + QString(QChar(u'0' + i)), QVariant(i == 1 ? es : en));
    return r;
}

// Relies on the naming rule that a table's columns start with the table's name: MAQ has MAQCLAVE
// and MAQDESC1. `more` must not name the key or a description again, since the INSERT would then
// hold that column twice.
void master(db::Conexion& con, const QString& table, const QString& key, const QString& es, const QString& en, const Row& more = {})
{
    insert(con, table, Row{qMakePair(table + QStringLiteral("CLAVE"), QVariant(key))} + descriptions(table, es, en) + more);
}

QVariant date(int y, int m, int d)
{
    // Midnight is given explicitly so that the bound value is a date with time, not a bare date.
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

// Initialised by position in the lists below, so a new member belongs at the end or every list has
// to change.
struct Limits {
    QString analysis;   // CXPANALI
    QString limit;      // CXPLIMIT
    int decimals;
    // The specification only. setUp and history derive their other limits from these three, so all
    // zeros is the form for columns without numeric limits.
    double lower, nominal, upper;
    int subgroup;
    // Names an AXCTABLA list of fill(), such as ACABADO; empty for columns that take no list.
    QString list;       // CXPCATAL
};

// A CXP row from the new-row values with the characteristic's own set-up.
// `criticality` 0 keeps the new row's CXPCRITI.
void setUp(db::Conexion& con, const QString& machine, const QString& product, const QString& characteristic, const Limits& l,
           const QString& instrument = QString(), const QString& notice = QString(), int criticality = 0,
           const QString& formula = QString())
{
    // Width of the specification, the unit for the derived limits. It is 0 for text and defect
    // columns, whose derived limits then all equal 0.
    const double span = l.upper - l.lower;
    Row r{qMakePair(QStringLiteral("CXPMAQUI"), QVariant(machine)), qMakePair(QStringLiteral("CXPPRODU"), QVariant(product)),
          qMakePair(QStringLiteral("CXPCARAC"), QVariant(characteristic))};
    // The pair is copied, so `v` can be replaced freely. Only columns that ValoresNuevoCXP
    // supplies get a value here: a branch for a column it lacks would never run. Columns without a
    // branch keep the new row's value.
    for (auto [c, v] : ValoresNuevoCXP()) {
        // For 24.95, 25.0 and 25.05 the span is 0.10: CXPLINFN and CXPLSUPN become 24.975 and
        // 25.025, CXPLINFC and CXPLSUPC 23.95 and 26.05. An empty formula leaves the new row's
        // value, because its test is part of the condition, but an empty instrument or notice does
        // replace it.
        if (c == QLatin1String("CXPANALI"))
            v = l.analysis;
        else if (c == QLatin1String("CXPLIMIT"))
            v = l.limit;
        else if (c == QLatin1String("CXPDECIM"))
            v = l.decimals;
        else if (c == QLatin1String("CXPLINFE"))
            v = l.lower;
        else if (c == QLatin1String("CXPLMEDE") || c == QLatin1String("CXPMEDIA"))
            v = l.nominal;
        else if (c == QLatin1String("CXPLSUPE"))
            v = l.upper;
        else if (c == QLatin1String("CXPLINFN"))
            v = l.nominal - span / 4;
        else if (c == QLatin1String("CXPLSUPN"))
            v = l.nominal + span / 4;
        else if (c == QLatin1String("CXPLINFC"))
            v = l.lower - 10 * span;
        else if (c == QLatin1String("CXPLSUPC"))
            v = l.upper + 10 * span;
        else if (c == QLatin1String("CXPTSUBG"))
            v = l.subgroup;
        else if (c == QLatin1String("CXPCATAL"))
            v = l.list;
        else if (c == QLatin1String("CXPCRITI") && criticality > 0)
            v = criticality;
        else if (c == QLatin1String("CXPFORMU") && !formula.isEmpty())
            v = formula;
        else if (c == QLatin1String("CXPEQUIP"))
            v = instrument;
        else if (c == QLatin1String("CXPAVI01"))
            v = notice;
        else if (c == QLatin1String("CXPCOORX"))
            v = LugarCaracteristica(characteristic).x;
        else if (c == QLatin1String("CXPCOORY"))
            v = LugarCaracteristica(characteristic).y;
        r << qMakePair(c, v);
    }
    insert(con, QStringLiteral("CXP"), r);
}

void history(db::Conexion& con, const QString& machine, const QString& product, const QString& characteristic, const QVariant& from,
             double lower, double nominal, double upper)
{
    // A quarter of the specification's width. For 24.95 to 25.05 it is 0.025, which gives 24.975
    // to 25.025 for the N columns, 24.925 to 25.075 for the B columns and 24.90 to 25.10 for the C
    // columns. The N pair equals what setUp stores; the C pair is not setUp's, which goes ten
    // whole widths out.
    const double q = (upper - lower) / 4;
    insert(con, QStringLiteral("ESP"),
           {{QStringLiteral("ESPMAQUI"), machine},
            {QStringLiteral("ESPPRODU"), product},
            {QStringLiteral("ESPCARAC"), characteristic},
            {QStringLiteral("ESPFECHA"), from},
            {QStringLiteral("ESPLINFE"), lower},
            {QStringLiteral("ESPLMEDE"), nominal},
            {QStringLiteral("ESPLSUPE"), upper},
            {QStringLiteral("ESPLINFN"), nominal - q},
            {QStringLiteral("ESPLMEDN"), nominal},
            {QStringLiteral("ESPLSUPN"), nominal + q},
            {QStringLiteral("ESPLINEB"), lower - q},
            {QStringLiteral("ESPLMEEB"), nominal},
            {QStringLiteral("ESPLSUEB"), upper + q},
            {QStringLiteral("ESPLINEC"), lower - 2 * q},
            {QStringLiteral("ESPLMEEC"), nominal},
            {QStringLiteral("ESPLSUEC"), upper + 2 * q}});
}

// A machine-product relation with the new-row values, at a map position.
void relation(db::Conexion& con, const QString& machine, const QString& product, double x)
{
    Row r{{"PXMMAQUI", machine}, {"PXMPRODU", product}, {"PXMCOORX", x},
          {"PXMCOORY", 50.0}, {"PXMDISPO", 0}, {"PXMSUPV1", QStringLiteral("ADMIN")}};
    // Appended as they come, so ValoresNuevoPXM must not contain a column set above or in the loop
    // below; it would appear twice in the INSERT.
    r << ValoresNuevoPXM();
    for (int i = 1; i <= 4; ++i)
        r << qMakePair(QStringLiteral("PXMREVI") + QString(QChar(u'0' + i)), QVariant(0));
    insert(con, "PXM", r);
}

struct Characteristic {
    const char* key;
    const char* es;
    const char* en;
    const char* unit;
};
// Keys are plain ASCII, but descriptions and units go through fromUtf8 because the literals hold
// accented letters, as in "Diámetro".
void characteristics(db::Conexion& con, std::initializer_list<Characteristic> list)
{
    for (const Characteristic& c : list)
        master(con, "CAR", QString::fromLatin1(c.key), QString::fromUtf8(c.es), QString::fromUtf8(c.en),
               {{"CARUNIDM", QString::fromUtf8(c.unit)}});
}

struct FormatColumn {
    const char* format;
    const char* characteristic;
    // Positions count from 1 without gaps inside each format. In the lists below, the columns with
    // numeric limits have width 1 and the text and defect columns 2 or 3.
    int position, width;
};
void formatColumns(db::Conexion& con, std::initializer_list<FormatColumn> list)
{
    const QString none;
    for (const FormatColumn& c : list)
        insert(con, "CXF", {{"CXFFORMA", QString::fromLatin1(c.format)}, {"CXFCARAC", QString::fromLatin1(c.characteristic)},
                            {"CXFPOSIC", c.position}, {"CXFANCHO", c.width}, {"CXFUFORM", none}, {"CXFUMAQU", none},
                            {"CXFUPROD", none}, {"CXFUCARA", none}});
}

// Runs inside the caller's transaction and expects an empty catalog, since it inserts fixed keys
// without looking for them first. `storedPassword` is already in the form USUCONTR holds, and both
// users get the same one.
void fill(db::Conexion& con, const QString& storedPassword)
{
    const QString none;
    // Stations and machines.
    master(con, "EST", "E1", QStringLiteral("Línea de mecanizado"), "Machining line",
           {{"ESTMAPA", QStringLiteral("Estacion_E1.jpg")}, {"ESTMAQUI", QStringLiteral("TORNO1")}});
    master(con, "EST", "E2", QStringLiteral("Línea de ensamble"), "Assembly line",
           {{"ESTMAPA", QStringLiteral("Estacion_E2.jpg")}, {"ESTMAQUI", QStringLiteral("PRENSA1")}});
    // Gives the key "***" a master row of its own; the set-ups shared by all machines are stored
    // under it further down.
    master(con, "MAQ", "***", QStringLiteral("Cualquier máquina"), "Any machine", {{"MAQPRODU", none}, {"MAQFORMA", none}});
    // The machine's product and format are a combination that `pxm` and `fxp` below also contain,
    // and the map is a file name that WritePictures writes. Renaming any of them means changing
    // both places.
    master(con, "MAQ", "TORNO1", QStringLiteral("Torno CNC 1"), "CNC lathe 1",
           {{"MAQPRODU", QStringLiteral("EJE-100")}, {"MAQFORMA", QStringLiteral("DIMEN")}, {"MAQMAPA", QStringLiteral("Maquina_TORNO1.jpg")}});
    master(con, "MAQ", "TORNO2", QStringLiteral("Torno CNC 2"), "CNC lathe 2",
           {{"MAQPRODU", QStringLiteral("BUJE-20")}, {"MAQFORMA", QStringLiteral("DIMEN")}, {"MAQMAPA", QStringLiteral("Maquina_TORNO2.jpg")}});
    master(con, "MAQ", "PRENSA1", QStringLiteral("Prensa 1"), "Press 1",
           {{"MAQPRODU", QStringLiteral("TAPA-A")}, {"MAQFORMA", QStringLiteral("INSPEC")}, {"MAQMAPA", QStringLiteral("Maquina_PRENSA1.jpg")}});
    const struct {
        const char* station;
        const char* machine;
        // Percentages of the station's picture, like the product positions below.
        double x, y;
    } mxe[] = {{"E1", "TORNO1", 20, 40}, {"E1", "TORNO2", 55, 40}, {"E2", "PRENSA1", 20, 40}};
    for (const auto& m : mxe)
        insert(con, "MXE", {{"MXEESTAC", QString::fromLatin1(m.station)}, {"MXEMAQUI", QString::fromLatin1(m.machine)},
                            {"MXECoorX", m.x}, {"MXECoorY", m.y}, {"MxEDispo", 0}});

    // Products and which machine makes them.
    master(con, "PRO", "EJE-100", QStringLiteral("Eje de 100 mm"), "100 mm shaft", {{"PROMAPA", QStringLiteral("Producto_EJE.jpg")}});
    master(con, "PRO", "EJE-150", QStringLiteral("Eje de 150 mm"), "150 mm shaft", {{"PROMAPA", QStringLiteral("Producto_EJE.jpg")}});
    master(con, "PRO", "BUJE-20", QStringLiteral("Buje de 20 mm"), "20 mm bushing", {{"PROMAPA", QStringLiteral("Producto_BUJE.jpg")}});
    master(con, "PRO", "TAPA-A", QStringLiteral("Tapa estampada A"), "Pressed cover A", {{"PROMAPA", QStringLiteral("Producto_TAPA.jpg")}});
    const struct {
        const char* machine;
        const char* product;
    } pxm[] = {{"TORNO1", "EJE-100"}, {"TORNO1", "EJE-150"}, {"TORNO2", "EJE-100"}, {"TORNO2", "BUJE-20"}, {"PRENSA1", "TAPA-A"}};
    // Map positions are percentages of the level's picture: each machine's
    // products side by side.
    QString previous;
    double x = 0;
    for (const auto& p : pxm) {
        // Gives 20 and 55 for each lathe's two products and 20 for the press. It compares with the
        // previous row only, so the rows of a machine must stay together: split apart, they would
        // start again at 20 and cover each other.
        x = previous == QLatin1String(p.machine) ? x + 35 : 20;
        previous = QString::fromLatin1(p.machine);
        relation(con, QString::fromLatin1(p.machine), QString::fromLatin1(p.product), x);
    }

    // Formats and their characteristics.
    master(con, "FRM", "DIMEN", QStringLiteral("Dimensiones"), "Dimensions", {{"FRMTIPO", none}});
    master(con, "FRM", "INSPEC", QStringLiteral("Inspección visual"), "Visual inspection", {{"FRMTIPO", none}});
    characteristics(con, {{"DIAM", "Diámetro", "Diameter", "mm"},
               {"LONG", "Longitud", "Length", "mm"},
               {"RUGOS", "Rugosidad Ra", "Roughness Ra", "um"},
               {"ACABADO", "Acabado", "Finish", ""},
               {"RAYAS", "Rayas", "Scratches", "pzas"},
               {"GOLPES", "Golpes", "Dents", "pzas"},
               {"COLOR", "Color", "Colour", ""},
               {"DEFECTO", "Defecto principal", "Main defect", ""}});
    formatColumns(con, {{"DIMEN", "DIAM", 1, 1},   {"DIMEN", "LONG", 2, 1},    {"DIMEN", "RUGOS", 3, 1}, {"DIMEN", "ACABADO", 4, 2},
               {"INSPEC", "RAYAS", 1, 1}, {"INSPEC", "GOLPES", 2, 1}, {"INSPEC", "COLOR", 3, 2}, {"INSPEC", "DEFECTO", 4, 3}});
    // EJE-100 has two formats, which is why it gets the INSPEC set-ups further down besides its
    // dimensions.
    const struct {
        const char* product;
        const char* format;
    } fxp[] = {{"EJE-100", "DIMEN"}, {"EJE-100", "INSPEC"}, {"EJE-150", "DIMEN"}, {"BUJE-20", "DIMEN"}, {"TAPA-A", "INSPEC"}};
    for (const auto& f : fxp)
        insert(con, "FXP", {{"FXPPRODU", QString::fromLatin1(f.product)}, {"FXPFORMA", QString::fromLatin1(f.format)}});

    // Value lists of the text and defect columns.
    const struct {
        // Has to equal the `list` member of the Limits that uses it: ACABADO for `finish`, COLOR
        // for `colour`, DEFECTO for `defect`.
        const char* list;
        const char* key;
        double value;
        const char* es;
        const char* en;
    } axc[] = {{"ACABADO", "BR", 1, "Brillante", "Bright"},  {"ACABADO", "MA", 2, "Mate", "Matt"},
               {"ACABADO", "SA", 3, "Satinado", "Satin"},    {"COLOR", "OK", 1, "Conforme", "Conforming"},
               {"COLOR", "NOK", 0, "No conforme", "Non-conforming"}, {"DEFECTO", "RAY", 1, "Raya", "Scratch"},
               {"DEFECTO", "RGOL", 2, "Golpe", "Dent"},       {"DEFECTO", "RMAN", 3, "Mancha", "Stain"}};
    for (const auto& a : axc)
        insert(con, "AXC", Row{{"AXCTABLA", QString::fromLatin1(a.list)}, {"AXCCLAVE", QString::fromLatin1(a.key)}, {"AXCVALOR", a.value}}
                               + descriptions("AXC", QString::fromUtf8(a.es), QString::fromUtf8(a.en)));
    // The diameter set-ups point to this text by its key AVDIAM, which setUp stores in CXPAVI01.
    insert(con, "TEX", {{"TEXCLAVE", QStringLiteral("AVDIAM")},
                        {"TEXLIN01", QStringLiteral("Medir el diámetro en dos posiciones a 90 grados y anotar el mayor.")}});

    // How each characteristic is captured, per product; machine "***"
    // serves every machine, and lathe 1 holds its own diameter set-up.
    const Limits diam{"V", "B", 3, 24.95, 25.0, 25.05, 5, none};
    const Limits diam150{"V", "B", 3, 29.95, 30.0, 30.05, 5, none};
    const Limits diam20{"V", "B", 3, 19.98, 20.0, 20.02, 5, none};
    const Limits length100{"V", "B", 2, 99.8, 100.0, 100.2, 5, none};
    const Limits length150{"V", "B", 2, 149.8, 150.0, 150.2, 5, none};
    const Limits length20{"V", "B", 2, 29.9, 30.0, 30.1, 5, none};
    // "S" stands for an upper limit only, as with the moisture in fillMorvel. The derived values
    // still come from all three numbers: 0.4 and 1.2 for CXPLINFN and CXPLSUPN.
    const Limits rough{"V", "S", 2, 0, 0.8, 1.6, 1, none};
    const Limits finish{"L", "B", 0, 0, 0, 0, 1, "ACABADO"};
    // Count columns use subgroups of 50, against 5 for the diameters and lengths. With a nominal
    // of 0 and a width of 3, CXPLINFN comes out as -0.75.
    const Limits scratches{"A", "S", 0, 0, 0, 3, 50, none};
    const Limits dents{"A", "S", 0, 0, 0, 2, 50, none};
    const Limits colour{"L", "B", 0, 0, 0, 0, 1, "COLOR"};
    const Limits defect{"D", "B", 0, 0, 0, 0, 1, "DEFECTO"};
    const QString any = QStringLiteral("***");
    struct Product {
        const char* key;
        // Points to the Limits above, which live until fill() returns.
        const Limits* d;
        const Limits* l;
    };
    // The three turned products differ in diameter and length only; roughness and finish share one
    // set-up. Each set-up row is paired with a history row that has the same three limits.
    for (const Product& p : {Product{"EJE-100", &diam, &length100}, Product{"EJE-150", &diam150, &length150},
                             Product{"BUJE-20", &diam20, &length20}}) {
        const QString product = QString::fromLatin1(p.key);
        setUp(con, any, product, "DIAM", *p.d, QString(), QStringLiteral("AVDIAM"));
        setUp(con, any, product, "LONG", *p.l);
        setUp(con, any, product, "RUGOS", rough);
        setUp(con, any, product, "ACABADO", finish);
        history(con, any, product, "DIAM", date(2024, 1, 1), p.d->lower, p.d->nominal, p.d->upper);
        history(con, any, product, "LONG", date(2024, 1, 1), p.l->lower, p.l->nominal, p.l->upper);
        history(con, any, product, "RUGOS", date(2024, 1, 1), rough.lower, rough.nominal, rough.upper);
        history(con, any, product, "ACABADO", date(2024, 1, 1), finish.lower, finish.nominal, finish.upper);
    }
    // Stored besides the "***" row for the same product and characteristic, not instead of it. The
    // width of 0.08 gives 24.98 and 25.02 as CXPLINFN and CXPLSUPN.
    const Limits diamLathe1{"V", "B", 3, 24.96, 25.0, 25.04, 5, none};
    setUp(con, "TORNO1", "EJE-100", "DIAM", diamLathe1, QStringLiteral("CALIB1"), QStringLiteral("AVDIAM"));
    history(con, "TORNO1", "EJE-100", "DIAM", date(2024, 1, 1), 24.95, 25.0, 25.05);
    // The later of two dated rows: 24.95 to 25.05 applies from January 2024 and the narrower 24.96
    // to 25.04 from June 2025. The set-up row above carries the newer limits.
    history(con, "TORNO1", "EJE-100", "DIAM", date(2025, 6, 1), 24.96, 25.0, 25.04);
    for (const char* product : {"EJE-100", "TAPA-A"}) {
        const QString p = QString::fromLatin1(product);
        setUp(con, any, p, "RAYAS", scratches);
        setUp(con, any, p, "GOLPES", dents);
        setUp(con, any, p, "COLOR", colour);
        setUp(con, any, p, "DEFECTO", defect);
        // Every characteristic has its history, so that opening a sheet
        // reports none missing.
        for (const auto& [c, l] : {std::pair{"RAYAS", &scratches}, std::pair{"GOLPES", &dents},
                                   std::pair{"COLOR", &colour}, std::pair{"DEFECTO", &defect}})
            history(con, any, p, c, date(2024, 1, 1), l->lower, l->nominal, l->upper);
    }

    // Instruments: a caliper on a serial port and a gauge on the network.
    insert(con, "INS", {{"INSCLAVE", QStringLiteral("CALIB1")}, {"INSDESCR", QStringLiteral("Calibrador digital RS-232")},
                        {"INSTIPOC", QStringLiteral("RS-232")}, {"INSBAUDI", QStringLiteral("9600")}, {"INSPARID", QStringLiteral("N")},
                        {"INSBDATO", QStringLiteral("8")}, {"INSBPARO", QStringLiteral("1")}, {"INSHNDSH", 0}, {"INSDTRA", -1},
                        {"INSRTSA", -1}, {"INSBUFFE", 1024}, {"INSRCVTH", 1}, {"INSRMTIP", none}, {"INSTCPPR", 0.0},
                        {"INSCINIC", none}, {"INSCDATO", none}, {"INSINICI", 0}, {"INSTERMI", 13}, {"INSTABLA", none}});
    // The network gauge leaves the serial settings empty and fills in address and port; the
    // caliper above does the opposite, with port 0 and no address.
    insert(con, "INS", {{"INSCLAVE", QStringLiteral("MICRO1")}, {"INSDESCR", QStringLiteral("Micrómetro en red")},
                        {"INSTIPOC", QStringLiteral("TCP/IP")}, {"INSBAUDI", none}, {"INSPARID", none}, {"INSBDATO", none},
                        {"INSBPARO", none}, {"INSHNDSH", 0}, {"INSDTRA", 0}, {"INSRTSA", 0}, {"INSBUFFE", 1024}, {"INSRCVTH", 1},
                        {"INSRMTIP", QStringLiteral("127.0.0.1")}, {"INSTCPPR", 4001.0}, {"INSCINIC", none},
                        {"INSCDATO", QStringLiteral("?%CH/013")}, {"INSINICI", 0}, {"INSTERMI", 13}, {"INSTABLA", none}});

    // Users: an administrator (every right but monitor mode, which would
    // tile every chart of a column over the screen at each sheet) and an
    // operator who captures.
    const struct {
        const char* key;
        const char* name;
        // One character per right, 14 in all, so the position carries the meaning. The ninth is
        // the monitor mode left out for the administrator, and the operator has it at 0 too.
        const char* rights;
        const char* station;
    } users[] = {{"ADMIN", "Administrador", "11111111011111", "E1"}, {"OPER1", "Operador turno 1", "00010100010001", "E1"}};
    for (const auto& u : users)
        insert(con, "USU", {{"USUCLAVE", QString::fromLatin1(u.key)}, {"USUDESCR", QString::fromLatin1(u.name)},
                            {"USUCONTR", storedPassword}, {"USUPROFI", none}, {"USUPODER", QString::fromLatin1(u.rights)},
                            {"USUGRAFI", QString(40, u'1')}, {"USUREPOR", QString(40, u'1')}, {"USUSSTAT", QStringLiteral("0")},
                            {"USUBEGIN", date(2025, 1, 1)}, {"USUEMAIL", none}, {"USUESTAC", QString::fromLatin1(u.station)},
                            {"USURCOLI", 1}, {"USURCOLF", 99}, {"USUTWMOD", 60}, {"UsuCreDa", date(2025, 1, 1)},
                            {"UsuCreBy", QStringLiteral("ADMIN")}, {"UsuLstOn", none}, {"UsuLstOf", none}, {"UsuTries", 0}});
    const struct {
        const char* user;
        const char* station;
        // Same percentages as the zones drawn on Planta.JPG: E1 at 20 and E2 at 55, both 30 down.
        // The operator is given E1 only.
        double x;
    } exu[] = {{"ADMIN", "E1", 20}, {"ADMIN", "E2", 55}, {"OPER1", "E1", 20}};
    for (const auto& e : exu)
        insert(con, "EXU", {{"EXUUSUAR", QString::fromLatin1(e.user)}, {"EXUESTAC", QString::fromLatin1(e.station)},
                            {"ExUCoorX", e.x}, {"ExUCoorY", 30.0}, {"ExUDispo", 0}});
}


// The Morvel customer's part of a catalog: the tonnage sheet TONELAJE (one
// column per bread family, its formula naming the product), two lines of
// the station E2 making three breads and the quality format CALIDAD with critical
// variable, count and defect columns, a non-critical one and the lot and
// expiry codes.
void fillMorvel(db::Conexion& con)
{
    const QString none;
    const QString any = QStringLiteral("***");
    // TONELAJE is the key of a machine, a product and a format at once; the rows below join the
    // three under the same name.
    master(con, "MAQ", "TONELAJE", QStringLiteral("Tonelaje"), "Tonnage", {{"MAQPRODU", none}, {"MAQFORMA", none}});
    master(con, "MAQ", "L1", QStringLiteral("Línea 1"), "Line 1", {{"MAQPRODU", none}, {"MAQFORMA", none}});
    master(con, "MAQ", "L2", QStringLiteral("Línea 2"), "Line 2", {{"MAQPRODU", none}, {"MAQFORMA", none}});
    // Station E2 is not created here: it comes from fill(). The lines stand at 70 % of the height,
    // below PRENSA1, which is at 40 on the same picture.
    for (const auto& [m, x] : {std::pair{"L1", 20.0}, {"L2", 55.0}})
        insert(con, "MXE", {{"MXEESTAC", QStringLiteral("E2")}, {"MXEMAQUI", QString::fromLatin1(m)}, {"MXECoorX", x},
                            {"MXECoorY", 70.0}, {"MxEDispo", 0}});
    master(con, "PRO", "TONELAJE", QStringLiteral("Tonelaje producido"), "Tonnage produced");
    master(con, "PRO", "PAN-A", QStringLiteral("Pan blanco"), "White bread");
    master(con, "PRO", "PAN-B", QStringLiteral("Pan integral"), "Wholemeal bread");
    master(con, "PRO", "PAN-C", QStringLiteral("Pan de centeno"), "Rye bread");
    for (const auto& [m, p] : {std::pair{"TONELAJE", "TONELAJE"}, {"L1", "PAN-A"}, {"L2", "PAN-A"}, {"L1", "PAN-B"},
                               {"L2", "PAN-C"}}) {
        relation(con, QString::fromLatin1(m), QString::fromLatin1(p), 20);
    }
    master(con, "FRM", "TONELAJE", QStringLiteral("Tonelaje"), "Tonnage", {{"FRMTIPO", none}});
    master(con, "FRM", "CALIDAD", QStringLiteral("Calidad Morvel"), "Morvel quality", {{"FRMTIPO", none}});
    // Go by the descriptions, not the keys: NOTAS is a numeric temperature column, set up below as
    // a variable from 0 to 40.
    characteristics(con, {{"TFAMA", "Toneladas pan blanco", "White bread tonnes", "t"},
               {"TFAMB", "Toneladas pan integral", "Wholemeal bread tonnes", "t"},
               {"PESO", "Peso", "Weight", "g"},
               {"HUMED", "Humedad", "Moisture", "%"},
               {"SELLO", "Sellado", "Sealing", ""},
               {"PIEZAS", "Piezas por bolsa", "Pieces per bag", "pzas"},
               {"NOTAS", "Temperatura", "Temperature", "C"},
               {"CODIGO", "Código de lote", "Lot code", ""},
               {"CADUCI", "Caducidad", "Expiry", ""}});
    formatColumns(con, {{"TONELAJE", "TFAMA", 1, 1}, {"TONELAJE", "TFAMB", 2, 1}, {"CALIDAD", "PESO", 1, 1},
               {"CALIDAD", "HUMED", 2, 1},  {"CALIDAD", "SELLO", 3, 2},  {"CALIDAD", "PIEZAS", 4, 1},
               {"CALIDAD", "NOTAS", 5, 1},  {"CALIDAD", "CODIGO", 6, 2}, {"CALIDAD", "CADUCI", 7, 2}});
    for (const auto& [p, f] : {std::pair{"TONELAJE", "TONELAJE"}, {"PAN-A", "CALIDAD"}, {"PAN-B", "CALIDAD"},
                               {"PAN-C", "CALIDAD"}})
        insert(con, "FXP", {{"FXPPRODU", QString::fromLatin1(p)}, {"FXPFORMA", QString::fromLatin1(f)}});

    // Each tonnage column's formula names the product whose tonnes it holds.
    const Limits ton{"V", "N", 3, 0, 0, 1000, 1, none};
    // The two formulas are spelled differently, "PAN-A" here and "=pan-b" in the next call, so the
    // data covers the form with an equals sign and lower case as well as the plain one.
    setUp(con, "TONELAJE", "TONELAJE", "TFAMA", ton, none, none, 1, QStringLiteral("PAN-A"));
    setUp(con, "TONELAJE", "TONELAJE", "TFAMB", ton, none, none, 1, QStringLiteral("=pan-b"));
    history(con, "TONELAJE", "TONELAJE", "TFAMA", date(2000, 1, 1), 0, 0, 1000);
    history(con, "TONELAJE", "TONELAJE", "TFAMB", date(2000, 1, 1), 0, 0, 1000);
    // Specification 95..105 g (control 97.5..102.5), narrowed to 96..104 g
    // (control 98..102) from 6 January 2016; moisture upper only, 10..14 %
    // (control 11..13); pieces lower only, 2..8 (control 3.5..6.5).
    const Limits peso{"V", "B", 1, 95, 100, 105, 1, none};
    const Limits humedad{"V", "S", 1, 10, 12, 14, 1, none};
    const Limits sello{"D", "B", 0, 0, 0, 0, 1, none};
    const Limits piezas{"A", "I", 0, 2, 5, 8, 1, none};
    const Limits notas{"V", "B", 1, 0, 20, 40, 1, none};
    // Shared by the lot and expiry codes: zero limits, and no value list, unlike the text columns
    // of fill().
    const Limits texto{"L", "N", 0, 0, 0, 0, 1, none};
    for (const char* producto : {"PAN-A", "PAN-B", "PAN-C"}) {
        const QString p = QString::fromLatin1(producto);
        const struct {
            const char* c;
            const Limits* l;
            // Passed on to setUp, where a value above 0 replaces the new row's CXPCRITI; a 0 here
            // would leave that default in place.
            int criticality;
        } cols[] = {{"PESO", &peso, 3},  {"HUMED", &humedad, 3}, {"SELLO", &sello, 3},  {"PIEZAS", &piezas, 4},
                    {"NOTAS", &notas, 1}, {"CODIGO", &texto, 1},  {"CADUCI", &texto, 1}};
        for (const auto& [c, l, criticality] : cols) {
            setUp(con, any, p, c, *l, none, none, criticality);
            history(con, any, p, c, date(2000, 1, 1), l->lower, l->nominal, l->upper);
        }
        // A second row for the same machine, product and characteristic, told apart from the one
        // of 2000 by its date alone. The set-up row stays at 95 to 105.
        history(con, any, p, "PESO", date(2016, 1, 6), 96, 100, 104);
    }
}

} // namespace

// Returns the empty text, or a message that begins with the path unless it comes from
// CreaCatalogoVacio. Only db::DbException is turned into text; other exceptions pass to the
// caller.
QString WriteSamplePlant(const QString& path, const QString& claveInicial)
{
    // Hashed before any file is made, so a failure here leaves nothing on disk.
    const QString hash = Encrypt(claveInicial);
    if (hash.isEmpty())
        return path + QStringLiteral(": the initial password could not be hashed");
    const QString made = CreaCatalogoVacio(path);
    if (!made.isEmpty())
        return made;
    try {
        db::Conexion con;
        con.Open(CadenaModelo(path));
        // One transaction for all rows: if an INSERT throws, CommitTrans is not reached and no
        // part of the plant is committed.
        con.BeginTrans();
        fill(con, NuevoUSUCONTR(hash, QString()));
        con.CommitTrans();
        con.Close();
        return QString();
    } catch (const db::DbException& e) {
        // Removes the catalog that this call created, so no empty one is left behind. The
        // connection is local to the try block and already destroyed when this runs.
        QFile::remove(path);
        return path + QStringLiteral(": ") + NumberText(e.number()) + QStringLiteral(".- ") + e.description();
    }
}

// Needs a catalog filled by WriteSamplePlant, whose station E2 it uses, and is meant to run once
// per catalog, since it inserts fixed keys.
QString AddMorvel(const QString& path)
{
    try {
        db::Conexion con;
        con.Open(CadenaModelo(path));
        con.BeginTrans();
        fillMorvel(con);
        con.CommitTrans();
        con.Close();
        return QString();
    } catch (const db::DbException& e) {
        // Unlike WriteSamplePlant, keeps the file after a failure: the catalog existed before this
        // call, and its uncommitted rows are all that is given up.
        return path + QStringLiteral(": ") + NumberText(e.number()) + QStringLiteral(".- ") + e.description();
    }
}

// One line per week, year by year in the order of `anos`. `semanasUltimo` shortens only the last
// year of the list; 0 or less leaves it whole.
QStringList RolMorvel(const QList<int>& anos, int semanasUltimo)
{
    const auto dma = [](const QDate& d) {
        return d.toString(QStringLiteral("dd/MM/yyyy"));  // Qt form: the calendar's dates, day first in any locale
    };
    QStringList out;
    for (int i = 0; i < anos.size(); ++i) {
        const int ano = anos[i];
        // Week 1 is the week from Saturday that holds 1 January.
        QDate s(ano, 1, 1);
        // Steps back six days at most. 1 January 2025 is a Wednesday, so week 1 starts on Saturday
        // 28 December 2024 and ends on Friday 3 January.
        while (s.dayOfWeek() != Qt::Saturday)
            s = s.addDays(-1);
        for (int semana = 1;; ++semana, s = s.addDays(7)) {
            const QDate f = s.addDays(6);
            // The Friday decides which year a week belongs to. A week whose Friday falls in the
            // next year ends the loop and is that year's week 1, so consecutive years neither skip
            // nor repeat a week. 2025 gets 52 weeks, the last ending on 26 December.
            if (f.year() != ano || (i == anos.size() - 1 && semanasUltimo > 0 && semana > semanasUltimo))
                break;
            // The month is also the Friday's: the week from 26 April to 2 May 2025 counts as May,
            // with the month running from 01/05/2025 to 31/05/2025.
            const QDate mes(ano, f.month(), 1);
            // Integer division finds the quarter's first month: for May, (5 - 1) / 3 * 3 + 1 is 4,
            // so the quarter runs from April to the end of June.
            const QDate trimestre(ano, (f.month() - 1) / 3 * 3 + 1, 1);
            // That week gives 2025,5,18,26/04/2025,02/05/2025 and then the first and last day of
            // month, quarter and year, eleven fields in all. Going to the next period's first day
            // and back one day gives the right last day for any month length.
            out << QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11")
                       .arg(ano).arg(f.month()).arg(semana)
                       .arg(dma(s), dma(f), dma(mes), dma(mes.addMonths(1).addDays(-1)), dma(trimestre),
                            dma(trimestre.addMonths(3).addDays(-1)), dma(QDate(ano, 1, 1)), dma(QDate(ano, 12, 31)));
        }
    }
    return out;
}

} // namespace vt::sample
