#pragma once

#include "charts/forms/ChartWindow.h"
#include "core/formats/Caracteristicas.h"

#include <QString>
#include <QStringList>

// What the windows charting one characteristic of the main window's
// context share (the control charts laid out in equal slots, the attribute
// and minimum-maximum charts): the characteristic, read with the context,
// its stage mode, the notice in place of a chart it cannot have, and the
// window's rows closed.
namespace vt {

class VentanaCaracteristica : public ChartWindow {
    Q_OBJECT
public:
    RegCaracteristica CaracGrafica;
    QString SufijoTitulo;  // the chart's name in the heading

    QString ModoEtapa() const override;

protected:
    VentanaCaracteristica(const QString& nombre, QWidget* parent);

    // A text of the language table.
    static QString Texto(int idioma, int item, int seccion);
    // Whether the characteristic's limits are the nominal ones (stage "C").
    static bool EsNominal(const RegCaracteristica& c);
    // The main window's context read again when `leer` (or nothing read
    // yet), and CaracGrafica set; false without a characteristic at ColAbs.
    bool CargaCaracteristica(bool leer);
    // "column: text" in place of a chart the characteristic cannot have.
    void AvisoCaracteristica(int item, int seccion) const;
    // Whether the characteristic's analysis kind is one of `clases`; if
    // not, the notice with item `item` of section 12.
    bool ClaseAdmitida(const QStringList& clases, int item) const;
    void CierraFilas();

    bool hayFilas_ = false;
};

} // namespace vt
