/*
 * Works out where a level's picture and its labels stand on the plant map and writes label
 * positions and picture names to the catalog. Positions are stored as percentages of the picture,
 * so a label keeps its spot when the window changes size: PorcentajeEtiqueta turns a place in
 * twips into the percentages that ActualizarXY stores. A label's tag carries its level word and
 * padded keys, which ClavesTag cuts apart to find the catalog row, whereas ActualizarMapa takes
 * its key from the global current station, machine or product. CopiaImagen puts the chosen file
 * into the images folder.
 */
#include "mainwin/MapaPlanta.h"

#include "core/DisenoPrincipal.h"
#include "core/Globales.h"
#include "core/selection/ListasSeleccion.h"
#include "platform/files/Files.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Screen.h"
#include "platform/vb/Strings.h"
#include "sheet/HojaDatos.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace vt {

QRectF AjustaMapa(const QSizeF& ventana, const QSizeF& imagen)
{
    // Below the lists and above the footer's band, less the window's frame.
    const double A = ventana.width() - 150, C = ventana.height() - 3060;
    // A window smaller than its margins gives an area of zero, not a negative one. A window of
    // 12150 by 9060 leaves 12000 by 6000.
    const QRectF area(0, TopMapa, std::max(0.0, A), std::max(0.0, C));
    return AjustaMapa(area, imagen);
}

QSizeF TamanoTwips(const QSize& pixeles)
{
    return QSizeF(double(pixeles.width()) * vb::TwipsPerPixel, double(pixeles.height()) * vb::TwipsPerPixel);
}

QPointF PorcentajeEtiqueta(const QRectF& imagen, const QPointF& posicion)
{
    // A picture without size would divide by zero, so its labels count as standing at its corner.
    if (imagen.width() <= 0 || imagen.height() <= 0)
        return QPointF();
    // With the picture at left 1000 and 8000 wide, a label at x 3000 is stored as (3000 - 1000) /
    // 8000 * 100 = 25.
    return QPointF((posicion.x() - imagen.left()) / imagen.width() * 100,
                   (posicion.y() - imagen.top()) / imagen.height() * 100);
}

QList<QPointF> LabelOrganiza(const QRectF& imagen, int n, double columnas, double filas)
{
    QList<QPointF> out;
    if (columnas < 1 || filas < 1)
        return out;
    const qint32 enteras = std::max<qint32>(1, vb::CLng(columnas));
    // The top of the last row, in percent: labels that would fall below the picture are held here.
    const double tope = 100 - 100 / filas;
    for (int j = 1; j <= n; ++j) {
        // With 3 columns and 2 rows, label 5 gets row 1 and column 1, a third across and half way
        // down; label 7 gets row 2, at 100 percent, which the limit of 50 brings back to the last
        // row.
        const double r = std::floor((j - 1) / columnas);
        const int c = (j - 1) % enteras;
        const double arriba = std::min(100 / filas * r, tope);
        out << QPointF(c / columnas * imagen.width() + imagen.left(), arriba / 100 * imagen.height() + imagen.top());
    }
    return out;
}

std::optional<QPair<double, double>> MosaicoValido(const QString& columnas, const QString& filas)
{
    const auto numero = [](const QString& t) { return vb::IsNumeric(t) ? vb::CDbl(t) : 0.0; };
    const double x = numero(columnas), y = numero(filas);
    // Text that is no number has become 0 and fails the lower bound. Fractions within the range
    // pass, which is why the pair is of doubles.
    if (x < 1 || x > MosaicoMaxColumnas || y < 1 || y > MosaicoMaxFilas)
        return std::nullopt;
    return qMakePair(x, y);
}

QPointF PosicionSoltada(const QPointF& destino, const QPointF& soltado, const QPointF& desfase)
{
    return destino + soltado - desfase;
}

namespace {

// The key widths of a level's tag, in tag order.
QList<int> AnchosTag(const QString& nivel)
{
    const EstadoGlobal& g = Globales();
    if (nivel == QLatin1String("EXU"))
        return {g.AnchoClaveEst, g.AnchoClaveUsu};
    if (nivel == QLatin1String("MXE"))
        return {g.AnchoClaveMaq, g.AnchoClaveEst};
    if (nivel == QLatin1String("PXM"))
        return {g.AnchoClavePro, g.AnchoClaveMaq};
    if (nivel == QLatin1String("CXP"))
        return {g.AnchoClaveFrm, g.AnchoClaveCar, g.AnchoClavePro, g.AnchoClaveMaq};
    return {};
}

} // namespace

// Cuts by width and not at blanks, since a key may be padded or hold blanks itself. The widths
// must be those the tag was built with, or every later key is cut at the wrong place.
QStringList ClavesTag(const QString& tag)
{
    QStringList out;
    // Skips the three-letter level word and its blank. With widths 5 and 3 the keys start at 4 and
    // at 4 + 5 + 1 = 10.
    qsizetype desde = 4;
    for (const int ancho : AnchosTag(tag.left(3))) {
        out << vb::Trim(tag.mid(desde, ancho));
        desde += ancho + 1;
    }
    return out;
}

bool ActualizarXY(db::Conexion& con, const QString& ventana, const QString& tag, float xp, float yp)
{
    const QString nivel = tag.left(3);
    // Empty for an unknown level; the branches below index it only after matching a level word
    // that AnchosTag knows, so the keys they use exist.
    const QStringList k = ClavesTag(tag);
    QString sql;
    QVariantList v{double(xp), double(yp)};
    if (nivel == QLatin1String("EXU")) {
        sql = QStringLiteral("Update EXU set EXUCOORX=?, EXUCOORY=? where EXUESTAC=? and EXUUSUAR=?");
        v << k[0] << k[1];
    } else if (nivel == QLatin1String("MXE")) {
        sql = QStringLiteral("Update MXE set MXECOORX=?, MXECOORY=? where MXEMAQUI=? and MXEESTAC=?");
        v << k[0] << k[1];
    } else if (nivel == QLatin1String("PXM")) {
        sql = QStringLiteral("Update PXM set PXMCOORX=?, PXMCOORY=? where PXMPRODU=? and PXMMAQUI=?");
        v << k[0] << k[1];
    } else if (nivel == QLatin1String("CXP")) {
        // The characteristic's own row, which may be one for every machine
        // or product ("***"): the format is no key of it.
        sql = QStringLiteral("Update CXP set CXPCOORX=?, CXPCOORY=? where CXPCARAC=? and CXPPRODU=? and CXPMAQUI=?");
        v << k[1] << k[2] << k[3];
    } else {
        ui::MsgBox(ventana + QStringLiteral(". ActualizarXY. Tag no procesado: ") + tag, ui::Buttons::Ok);
        return false;
    }
    return con.Execute(sql, v) > 0;
}

// Here the tag is the bare level word; with keys behind it, it would match no branch.
bool ActualizarMapa(db::Conexion& con, const QString& tag, const QString& imagen)
{
    const EstadoGlobal& g = Globales();
    if (tag == QLatin1String("MXE"))
        return con.Execute(QStringLiteral("Update EST set ESTMAPA=? where ESTCLAVE=?"), {imagen, vb::Trim(g.EstacionActual)}) > 0;
    if (tag == QLatin1String("PXM"))
        return con.Execute(QStringLiteral("Update MAQ set MAQMAPA=? where MAQCLAVE=?"), {imagen, vb::Trim(g.MaquinaActual)}) > 0;
    if (tag == QLatin1String("CXP"))
        return con.Execute(QStringLiteral("Update PRO set PROMAPA=? where PROCLAVE=?"), {imagen, vb::Trim(g.ProductoActual)}) > 0;
    ui::MsgBox(QStringLiteral("ActualizarMapa ¿") + tag + u'?', ui::Buttons::Ok);
    return false;
}

QString NombreImagenNivel(const QString& nivel, const QString& elegido)
{
    if (nivel == QLatin1String("USU"))
        return QStringLiteral("Recepcion.jpg");
    if (nivel == QLatin1String("EXU"))
        return QStringLiteral("Planta.jpg");
    QString s = elegido;
    s.replace(u'\\', u'/');
    // Without a slash lastIndexOf gives -1, so the whole name is kept; "C:\fotos\a.jpg" gives
    // "a.jpg".
    return s.mid(s.lastIndexOf(u'/') + 1);
}

bool CopiaImagen(const QString& elegido, const QString& carpeta, const QString& nombre)
{
    const QString destino = files::resolve(files::joinPath(carpeta, nombre));
    const QFileInfo de(elegido), a(destino);
    // Must come before the removal below, which would otherwise delete the chosen file itself.
    if (a.exists() && de.absoluteFilePath().compare(a.absoluteFilePath(), Qt::CaseInsensitive) == 0)
        return true;
    // QFile::copy never overwrites, so the old file has to go first.
    if (a.exists() && !QFile::remove(destino))
        return false;
    return QFile::copy(elegido, destino);
}

QString ArchivoFoto(const QString& carpeta, const QString& usuario)
{
    if (!CodigoValidoHoja(usuario))
        return QString();
    return files::joinPath(carpeta, vb::Trim(usuario) + QStringLiteral(".jpg"));
}

} // namespace vt
