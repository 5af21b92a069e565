#include "reports/FuenteReporte.h"

#include "core/kinds/ConexionBD.h"
#include "core/Globales.h"
#include "platform/db/Conexion.h"
#include "platform/db/Recordset.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Strings.h"
#include "platform/vb/VbError.h"

#include <QAbstractButton>

namespace vt {

namespace {

const QString kConsulta = QStringLiteral("Select * from INFORME where TITULO=?");

} // namespace

QString TituloInforme(const QString& caption)
{
    return caption.left(50);
}

FuenteReporte LeeFuenteInforme(const QString& caption)
{
    FuenteReporte f;
    db::Conexion con;
    if (!OpenDBOK(Globales().CadenaTrabajo, con, true))
        return f;
    db::Recordset rs = con.OpenRecordset(kConsulta, db::CursorType::Dynamic, db::LockType::Optimistic,
                                         {TituloInforme(caption)});
    if (!rs.Eof()) {
        const QVariant nombre = rs.value(QStringLiteral("Font"));
        const QVariant puntos = rs.value(QStringLiteral("Ptos"));
        // A row of the report viewer's page settings alone: as assigning its
        // Null did, it is an error of the caller's.
        if (nombre.isNull() || puntos.isNull())
            vb::Raise(94);
        f.FuenteFont = vb::Trim(nombre.toString());
        f.FuentePtos = puntos.toFloat();
        f.FuenteNegr = rs.value(QStringLiteral("Negr")).toBool();
        f.FuenteItal = rs.value(QStringLiteral("Ital")).toBool();
    }
    rs.Close();
    con.Close();
    return f;
}

bool GuardaFuenteInforme(const QString& caption, const FuenteReporte& fuente)
{
    db::Conexion con;
    if (!OpenDBOK(Globales().CadenaTrabajo, con, true))
        return false;
    db::Recordset rs = con.OpenRecordset(kConsulta, db::CursorType::Dynamic, db::LockType::Optimistic,
                                         {TituloInforme(caption)});
    if (rs.Eof()) {
        rs.AddNew();
        rs.setValue(QStringLiteral("TITULO"), TituloInforme(caption));
        rs.setValue(QStringLiteral("Margen"), 0);
        rs.setValue(QStringLiteral("Rens"), 60);
        rs.setValue(QStringLiteral("Cols"), 100);
    }
    rs.setValue(QStringLiteral("Font"), fuente.FuenteFont);
    rs.setValue(QStringLiteral("Ptos"), static_cast<double>(fuente.FuentePtos));
    rs.setValue(QStringLiteral("Negr"), fuente.FuenteNegr);
    rs.setValue(QStringLiteral("Ital"), fuente.FuenteItal);
    rs.Update();
    rs.Close();
    con.Close();
    return true;
}

QString TextoFuenteBoton(const FuenteReporte& fuente)
{
    return fuente.FuenteFont + QLatin1Char('-') + vb::CStr(static_cast<double>(fuente.FuentePtos));
}

void MuestraFuenteBoton(const FuenteReporte& fuente, QAbstractButton& boton)
{
    QFont f = boton.font();
    f.setFamily(fuente.FuenteFont);
    if (fuente.FuentePtos > 0)
        f.setPointSizeF(fuente.FuentePtos);
    f.setBold(fuente.FuenteNegr);
    f.setItalic(fuente.FuenteItal);
    boton.setFont(f);
    boton.setText(TextoFuenteBoton(fuente));
}

bool EligeFuenteGrafica(FuenteReporte& fuente)
{
    ui::FontRequest pedido;
    pedido.initial = ui::Font{fuente.FuenteFont, fuente.FuentePtos, fuente.FuenteNegr, fuente.FuenteItal};
    const std::optional<ui::Font> elegida = ui::current().chooseFont(pedido);
    if (!elegida)
        return false;
    fuente.FuenteFont = elegida->name;
    fuente.FuentePtos = static_cast<float>(elegida->size);
    fuente.FuenteNegr = elegida->bold;
    fuente.FuenteItal = elegida->italic;
    return true;
}

} // namespace vt
