#include "reports/ReporteTabla.h"

#include "core/Errores.h"
#include "core/Globales.h"
#include "core/Utilidades.h"
#include "core/kinds/ConexionBD.h"
#include "platform/db/Conexion.h"
#include "platform/db/Recordset.h"
#include "platform/files/Files.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Strings.h"
#include "reports/DefinicionReporte.h"
#include "reports/InfGenera.h"
#include "reports/MarcadoPreview.h"
#include "reports/ReporteHTML.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>

namespace vt {

namespace {

constexpr int kSeccion = 64;

QString Texto(int item, const QString& diseno)
{
    const QString t = LangText(item, kSeccion);
    return t.isEmpty() ? diseno : t;
}

void Avisa(const QString& texto, ui::Icon icono = ui::Icon::Exclamation)
{
    ui::MsgBox(texto, ui::Buttons::Ok, icono);
}

// The column of the source a sort field "table.field" names: its field part
// among the columns (letter case ignored), and its table part, when the
// source is a plain table, that table. Empty when none holds it.
QString ColumnaOrden(const QString& campo, const QString& fuente, const QStringList& columnas)
{
    const qsizetype punto = campo.lastIndexOf(u'.');
    const QString tabla = punto >= 0 ? vb::Trim(campo.left(punto)) : QString();
    const QString nombre = vb::Trim(punto >= 0 ? campo.mid(punto + 1) : campo);
    static const QRegularExpression simple(QStringLiteral("^\\[?[A-Za-z_][A-Za-z0-9_]*\\]?$"));
    const QString origen = vb::Trim(fuente);
    if (!tabla.isEmpty() && simple.match(origen).hasMatch()) {
        QString t = origen;
        t.remove(u'[').remove(u']');
        if (t.compare(tabla, Qt::CaseInsensitive) != 0)
            return {};
    }
    for (const QString& c : columnas)
        if (c.compare(nombre, Qt::CaseInsensitive) == 0)
            return c;
    return {};
}

QString SinComillas(const QString& valor)
{
    if (valor.size() >= 2 && valor.startsWith(u'"') && valor.endsWith(u'"'))
        return valor.mid(1, valor.size() - 2);
    return valor;
}

} // namespace

QString TituloConFormulas(const QString& linea, const std::array<QString, 9>& nombres,
                          const std::array<QString, 9>& valores)
{
    QString out = linea;
    for (std::size_t i = 0; i < nombres.size(); ++i) {
        if (nombres[i].isEmpty())
            continue;
        out.replace(nombres[i], SinComillas(valores[i]), Qt::CaseInsensitive);
    }
    return out;
}

bool EscribeReporteTabla(const PeticionReporteTabla& p, const QString& salida)
{
    const QString real = files::resolve(p.Reporte);
    if (p.Reporte.isEmpty() || !QFileInfo(real).isFile()) {
        Avisa(ReemplazaPrimero(Texto(20, QStringLiteral("No encuentro el reporte %1.")), QStringLiteral("%1"), p.Reporte));
        return false;
    }
    if (!vb::Trim(p.FormulaSelReg).isEmpty()) {
        Avisa(ReemplazaPrimero(Texto(21, QStringLiteral("La condición de selección %1 no se puede aplicar a este reporte; no se muestra.")),
                               QStringLiteral("%1"), p.FormulaSelReg));
        return false;
    }
    const QString cadena = CadenaFuente(p.TipoCnx, p.DataSource, p.ICatalog, p.UserName, p.Password);
    if (cadena.isEmpty()) {
        Avisa(ReemplazaPrimero(Texto(22, QStringLiteral("Los datos de tipo %1 no se pueden leer aquí; el reporte no se muestra.")),
                               QStringLiteral("%1"), p.TipoCnx));
        return false;
    }
    const QString donde = p.ventana + QStringLiteral(". Form_Load.");
    VarianteListado v;
    v.cadena = cadena;
    v.definicion = real;
    v.cumplimiento = false;
    try {
        // The sort fields among the source's columns.
        const DefinicionReporte def = LeeDefinicionReporte(real);
        db::Conexion con;
        if (!OpenDBOK(cadena, con, true))
            return false;
        db::Recordset rs = con.OpenRecordset(QStringLiteral("Select Top 1 * from ") + def.consulta,
                                             db::CursorType::ForwardOnly, db::LockType::ReadOnly);
        QStringList columnas;
        for (int i = 0; i < rs.FieldCount(); ++i)
            columnas << rs.field(i).Name();
        rs.Close();
        con.Close();
        QStringList orden;
        const struct {
            const QString& campo;
            const QString& dir;
            const char* nombre;
        } campos[] = {{p.SortCampo1, p.SortDir1, "SortCampo1"}, {p.SortCampo2, p.SortDir2, "SortCampo2"}};
        for (const auto& c : campos) {
            if (vb::Trim(c.campo).isEmpty())
                continue;
            const QString col = ColumnaOrden(c.campo, def.consulta, columnas);
            if (col.isEmpty()) {
                Avisa(c.campo + u'\n' + p.ventana + QString::fromLatin1(c.nombre) + QStringLiteral(". No encontré "),
                      ui::Icon::Critical);
                continue;
            }
            orden << NombreSQL(p.TipoCnx, col) + (c.dir == QLatin1String("-") ? QStringLiteral(" DESC") : QString());
        }
        v.orden = orden.join(QStringLiteral(", "));
    } catch (const LayerError& e) {
        ReportError(donde, ToErrorInfo(e));
        return false;
    }
    v.titulo = [&p](const QString& l) { return TituloConFormulas(l, p.FormulaNom, p.FormulaVal); };
    v.cabeza = [&p](EscritorHTML& out) {
        out.Parrafo(Globales().NombreEmpresa);
        out.Elemento("h1", p.titulo);
    };
    PeticionListado pl;
    pl.ventana = p.ventana;
    pl.fuente = p.fuente;
    return InfGenera(pl, salida, {}, &v);
}

QList<QStringList> CeldasTablaHTML(const QString& html)
{
    static const QRegularExpression fila(QStringLiteral("<tr[^>]*>(.*?)</tr>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression celda(QStringLiteral("<td[^>]*>(.*?)</td>"),
                                          QRegularExpression::DotMatchesEverythingOption);
    QList<QStringList> out;
    for (auto f = fila.globalMatch(html); f.hasNext();) {
        QStringList celdas;
        const QString dentro = f.next().captured(1);
        for (auto c = celda.globalMatch(dentro); c.hasNext();) {
            QString t = c.next().captured(1);
            t.replace(QLatin1String("&lt;"), QLatin1String("<"))
                .replace(QLatin1String("&gt;"), QLatin1String(">"))
                .replace(QLatin1String("&quot;"), QLatin1String("\""))
                .replace(QLatin1String("&amp;"), QLatin1String("&"));
            celdas << t;
        }
        out << celdas;
    }
    return out;
}

} // namespace vt
