#pragma once

// The text blocks window: the block keys in a grid (rows added, deleted and
// their keys edited there) and the current block's text in a box, saved
// with the button or on leaving the row. A double click on a key hands it
// to the first empty information box of the set-up window.
//
//   VTCTxt w;
//   w.Destino = eleccion;   // the set-up window's boxes
//   w.exec();

#include "catalogs/PasosCatalogo.h"
#include "catalogs/forms/EleccionCxP.h"
#include "catalogs/forms/VentanaCatalogo.h"
#include "platform/grid/DataControl.h"
#include "platform/grid/TDBGrid.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace vt {

class VTCTxt : public VentanaCatalogo {
    Q_OBJECT
public:
    explicit VTCTxt(QWidget* parent = nullptr);
    ~VTCTxt() override;

    EleccionCxP Destino;

    grid::TDBGrid* DBGrid1;
    grid::DataControl Data1;
    QPlainTextEdit* txtLinea;
    QPushButton* cmdGrabar;
    QLabel* Label1;

    // A character was typed into the text box since the last save.
    bool Modificado = false;
    // The key of the block being edited (empty: none).
    QString ClaveEditada;

    void Form_Load() override;
    // Binds the grid anew and lands on the first block.
    void Form_Activate() override;
    void DBGrid1_RowColChange();
    void DBGrid1_BeforeUpdate(bool& cancel);
    void DBGrid1_DblClick();
    // What a key press that produces a character does to the window's state.
    void txtLinea_KeyPress();
    void cmdGrabar_Click();
    // Stores the text box into the block of ClaveEditada. False, after its
    // message, when the block could not be stored.
    bool Graba();
    // Whether a change waits to be saved.
    bool Pendiente() const { return Modificado && !ClaveEditada.isEmpty(); }
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString ClaveActual() const;
    void BotonGrabar(bool pendiente);
    // The question of a row change or a closing; false when a Yes could
    // not store the block.
    bool PreguntaGrabar();
    void CargaTexto();
    // The first column shows the key; the slices stay hidden.
    void ColumnasGrid();
    // Activation and row change: the numbers `salta` skip a step; an
    // error's message is followed by one more try of its step.
    static TratoPasos Trato(const QList<qint64>& salta);
    db::Conexion con_;
    bool enlazando_ = false;
    int filaCargada_ = -2;
};

} // namespace vt
