#pragma once

#include "mainwin/VentanaImagen.h"

#include <QComboBox>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

// The visual capture: one entry box per characteristic of the open sheet,
// standing on the product's picture where the characteristic's map label
// stands. A box's text is checked as the grid checks it, written into the
// grid's current row (which creates the row on the first value) and
// coloured by its status; after the last box the grid moves to the next
// row and the boxes empty for the next sample.
namespace vt {

class VLTRMain;

// An entry box: editable, its list (if any) only as a help to type.
class CajaVisual : public QComboBox {
    Q_OBJECT
public:
    explicit CajaVisual(QWidget* parent = nullptr);
    QString texto() const { return currentText(); }
    void ponTexto(const QString& t);
    // The list's entries; the typed text stays as it is.
    void ponLista(const QStringList& lista);
    QStringList lista() const;
    void setReadOnly(bool on);
    bool isReadOnly() const;

private:
    QStringList lista_;  // what the list holds, so that a redraw compares without reading it
};

class Visual : public VentanaImagen {
    Q_OBJECT
public:
    explicit Visual(VLTRMain* principal, QWidget* parent = nullptr);

    // Index 0 is the hidden template; i from 1 the box of characteristic i.
    QList<CajaVisual*> cboMapa;

    // Draws the window; `limpiar` empties every box.
    void ImageProc(bool limpiar);

    // The boxes' events, as focus and keys call them.
    void cboMapa_GotFocus(int i);
    // False when the text is refused: it is put back and the box keeps the focus.
    bool cboMapa_Validate(int i);
    void cboMapa_LostFocus(int i);
    void cboMapa_Change(int i);

    void Form_Load() override;
    void Form_Resize() override;
    void G1_GotFocus() override {}
    void G1_DblClick() override {}
    void BFuen_Click() override;

    // The statements that filled the value lists in the last drawing.
    int ConsultasListas() const { return consultasListas_; }
    int UltimaCaja() const { return ultima_; }

protected:
    void ProcPrincipal(bool leer) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    CajaVisual* Caja(int i);
    void LlenaListas();
    void ColocaCajas(bool limpiar);
    void ColoreaCaja(int i);
    void Vacia();
    void SiguienteFila();
    void Enfoca(int i);

    QPointer<VLTRMain> principal_;
    bool redibujando_ = false;
    bool limpiar_ = false;
    bool rechazo_ = false;  // a refused text sends the focus back to its box
    int ultima_ = 0;
    QString alEntrar_;
    int consultasListas_ = 0;
    QHash<QString, QStringList> listas_;
};

} // namespace vt
