// A workbook template's defined names: any name (the first line) and
// reference (the rest) through the classifier, then filled into a small
// workbook by the certificate's filler over fixed rows and saved: never a
// crash, at most the one question or message of the name's step (or one a
// cell for a column downward).

#include "fuzz/FuzzEntries.h"

#include "core/Globales.h"
#include "fuzz/FuzzSupport.h"
#include "platform/db/DbTypes.h"
#include "platform/ui/ScriptedUi.h"
#include "reports/CertificadoLibro.h"

#include <QDateTime>
#include <QImage>

#include <cstdlib>

namespace vt::fuzz {

namespace {

struct FijoLibro {
    ArregloCaracteristicas car;
    db::Recordset rows;
    DatosCertificadoLibro d;
};

FijoLibro& ContextoLibro()
{
    static FijoLibro f = [] {
        FijoLibro x;
        x.car.resize(3);
        x.car[1].ClaveCar = QStringLiteral("DIAM");
        x.car[1].TipoAnalisis = QStringLiteral("V");
        x.car[2].ClaveCar = QStringLiteral("LAR-GO");
        x.car[2].TipoAnalisis = QStringLiteral("D");
        x.rows.AppendField(QStringLiteral("N"), db::adtype::Integer);
        x.rows.AppendField(QStringLiteral("FECHA"), db::adtype::Date);
        x.rows.AppendField(QStringLiteral("DIAM"), db::adtype::Double);
        x.rows.AppendField(QStringLiteral("LAR-GO"), db::adtype::VarWChar, 20);
        x.rows.OpenFabricated();
        for (int i = 0; i < 3; ++i) {
            x.rows.AddNew();
            x.rows.setValue(0, i + 1);
            x.rows.setValue(1, QDateTime(QDate(2025, 3, 3), QTime(8 + i, 0)));
            if (i != 1)
                x.rows.setValue(2, 25.0 + i * 0.01);
            x.rows.setValue(3, QStringLiteral("&01@AV01"));
            x.rows.Update();
        }
        x.d.car = &x.car;
        x.d.num = 2;
        x.d.stats.resize(3);
        x.d.stats[1].count = 2, x.d.stats[1].mean = 25.01, x.d.stats[1].sdN1 = 0.014;
        x.d.sup = {0, 25.05, 0};
        x.d.nom = {0, 25.0, 0};
        x.d.inf = {0, 24.95, 0};
        x.d.rows = &x.rows;
        x.d.ccpk = QStringLiteral("1/PP");
        x.d.concepto = [](const QString& c) -> std::optional<QString> {
            if (c.size() % 2)
                return c;
            return std::nullopt;
        };
        x.d.grafica = [](int, int, const QString&) {
            QImage img(4, 4, QImage::Format_RGB32);
            img.fill(Qt::red);
            return img;
        };
        return x;
    }();
    return f;
}

} // namespace

int NombresLibro(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype salto = texto.indexOf(u'\n');
    const QString nombre = salto < 0 ? texto : texto.left(salto);
    const QString formula = salto < 0 ? QStringLiteral("Hoja1!$A$1") : texto.mid(salto + 1);
    for (const bool mayusculas : {false, true}) {
        const NombreLibro n = ClasificaNombre(nombre, formula, mayusculas);
        if ((n.clase == NombreLibro::Clase::Omitido) != formula.contains(QLatin1String("#NAME?")))
            std::abort();
        if (n.idioma < 1 || n.idioma > 7)
            std::abort();
        if (n.clase == NombreLibro::Clase::Columna && (nombre.size() < 4 || nombre[2] != u'_'))
            std::abort();
    }
    Globales().reset();
    FijoLibro& f = ContextoLibro();
    ui::ScriptedUi ui;
    LlenadoLibro l(QStringLiteral("Certifi!CertiProcExcel."));
    l.libro = xlsx::Workbook::create({QStringLiteral("Hoja1"), QStringLiteral("Hoja 2")});
    l.libro.addName({nombre, -1, formula, false});
    LlenaCertificadoLibro(l, f.d);
    // One name: its step asks once (answered No) or ends the run once; a
    // column downward may ask once per cell.
    if (ui.shown().size() > 1 + f.rows.RecordCount())
        std::abort();
    // The sheets are not protected here: the key's hash, 100,000 rounds,
    // would be all the time a run takes.
    if (!l.termina)
        l.Guarda(Scratch() + QStringLiteral("nombres.xlsx"));
    return 0;
}

} // namespace vt::fuzz
