#pragma once

#include "mainwin/CodigoBarras.h"
#include "mainwin/ImagenDatos.h"
#include "mainwin/VentanaImagen.h"
#include "platform/db/Recordset.h"

#include <QList>
#include <QString>

#include <vector>

class QLabel;
class QToolButton;

// The picture summary (chart kind 30): one label per chosen characteristic
// on the product's picture with the mean, the reject share or the first
// value of the data selection, coloured by its status; a click opens the
// label's statistics, bCode shows the values as Code 39 barcodes.
namespace vt {

class Imagen : public VentanaImagen {
    Q_OBJECT
public:
    explicit Imagen(QWidget* parent = nullptr);
    static VentanaGrafica* Crea(QWidget* parent);

    // Index 0 is the hidden template; j from 1 the label of the j-th
    // characteristic shown, its tag the characteristic's index.
    QList<QLabel*> lblMapa;
    QList<mainwin::CajaBarras*> picMapa;
    QToolButton* bCode;

    void lblMapa_Click(int j);
    void bCode_Click();
    // The characteristic a label shows (its tag); 0 for none.
    int TagDe(int j) const;
    // The label showing characteristic i; nullptr when none does.
    QLabel* EtiquetaDe(int i) const;

protected:
    void ProcPrincipal(bool leer) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // The selection and every shown characteristic's statistics; false
    // when the selection has no rows.
    bool Lee();
    void Etiquetas();
    QLabel* Etiqueta(int j);
    mainwin::CajaBarras* Caja(int j);
    QString FormatoDe(int i) const;
    QString Corta(int i) const;
    QString Larga(int i) const;
    void Coloca(QLabel* l, int i);

    db::Recordset filas_;
    bool hayFilas_ = false;
    double fechaPrimera_ = 0;
    QString valoresPrimera_;
    std::vector<int> indices_;  // the characteristic of each summary
    std::vector<mainwin::ResumenImagen> resumen_;
    QList<QString> primeros_;   // element i: characteristic i's value in the first row
    QList<qsizetype> posicion_; // element i: its summary's index, -1 none
};

void RegistraImagen();

} // namespace vt
