#pragma once

#include "dialogs/VentanaGrafica.h"

#include <QImage>

class QLabel;

// The window a chart kind opens until its own window exists: it shows the
// kind, the column, TipGra and the row count of the rows it reads, and a
// plain line of the column's numeric values. In the embedded mode of the
// report callers it draws once, leaves the picture on the clipboard when
// ClipatUnload asks and unloads itself when AutoUnload asks.
//
// Its rows: with DataProcType "DialBuscG" a clone of Seleccion().RsAnalisis,
// whose field at position ColAbs is the column (the search's result
// columns); otherwise Seleccion().ClonHojaDatos, whose field
// CampoCaracteristica(ColAbs) is the column.
namespace vt {

class VentanaSustituta : public VentanaGrafica {
    Q_OBJECT
public:
    explicit VentanaSustituta(QWidget* parent = nullptr);
    ~VentanaSustituta() override;

    QLabel* lblTipo;
    QLabel* lblColumna;
    QLabel* lblTipGra;
    QLabel* lblRenglones;
    QLabel* G1;

    QImage Picture() const override { return imagen_; }
    // How many times it drew.
    int Dibujos() const { return dibujos_; }
    // The rows read by the last drawing, and the column's numeric values.
    qint64 Renglones() const { return renglones_; }
    const QList<double>& Valores() const { return valores_; }

    // A constructor for the window registry.
    static VentanaGrafica* Crea(QWidget* parent);

protected:
    void Redibuja() override;
    void Form_Activate() override;
    void showEvent(QShowEvent* e) override;

private:
    void leeValores();
    void dibujaImagen();

    QImage imagen_;
    QList<double> valores_;
    QString nombreCampo_;
    qint64 renglones_ = 0;
    int dibujos_ = 0;
};

} // namespace vt
