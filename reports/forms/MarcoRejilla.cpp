#include "reports/forms/MarcoRejilla.h"

#include "core/Globales.h"
#include "core/Utilidades.h"
#include "core/config/Idioma.h"
#include "core/config/ParamGrafica.h"
#include "core/kinds/CamposHoja.h"
#include "dialogs/Documentos.h"
#include "dialogs/FormSupport.h"
#include "platform/vb/Screen.h"
#include "reports/forms/PiezasReporte.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vt {

namespace {

// How long the data-sheet report lets the document's application start.
constexpr double kEsperaCorreoSegundos = 6;

} // namespace

MarcoRejilla::MarcoRejilla(const QString& nombre, QWidget* parent) : QDialog(parent)
{
    setObjectName(nombre);
    // A fixed dialog: no minimise or maximise button, white, Tahoma 9.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    setFont(forms::FontOf(QStringLiteral("Tahoma"), 9));
    setAutoFillBackground(true);
    QPalette fondo = palette();
    fondo.setColor(QPalette::Window, Qt::white);
    setPalette(fondo);

    const ControlesReporte c = CreaControlesReporte(this, QStringLiteral("Preparar"));
    c.raiz->setSizeConstraint(QLayout::SetFixedSize);
    Frame2 = c.Frame2;
    bSelDato = c.bSelDato;
    Frame1 = c.Frame1;
    lstIdioma = c.lstIdioma;
    Letra = c.Letra;
    chkEMail = c.chkEMail;
    chkEMail->setText(QStringLiteral("e-mail"));
    Preparar = c.preparar;
    opciones_ = c.opciones;
    connect(bSelDato, &QPushButton::clicked, this, &MarcoRejilla::bSelDato_Click);
    connect(Letra, &QPushButton::clicked, this, &MarcoRejilla::Letra_Click);
    connect(Preparar, &QPushButton::clicked, this, &MarcoRejilla::Preparar_Click);
}

void MarcoRejilla::showEvent(QShowEvent* e)
{
    if (!cargada_) {
        cargada_ = true;
        Form_Load();
    }
    QDialog::showEvent(e);
}

void MarcoRejilla::FijaColActual()
{
    ColActual = ColumnaGrid ? ColumnaGrid() - CampoCaracteristica(0) : 0;
}

void MarcoRejilla::Form_Load()
{
    setWindowTitle(LangText(0, SeccionTitulo()));
    Frame2->setTitle(LangText(0, 0));
    bSelDato->setText(LangText(1, 0));
    Frame1->setTitle(LangText(7, 0));
    Letra->setText(LangText(1, 2));
    Preparar->setText(LangText(2, 2));
    FijaColActual();
    LlenaIdiomas(lstIdioma, Parametros().ParamGrafica.NIdi);
    CargaLetraReporte(windowTitle(), objectName() + QStringLiteral(". Form_Load."), *this, *Letra);
    CargaOpciones();
    // The list is as tall as its seven names, so none needs a scroll bar.
    lstIdioma->setFixedHeight(lstIdioma->sizeHintForRow(0) * lstIdioma->count() + 2 * lstIdioma->frameWidth() + 4);
    lstIdioma->setMinimumWidth(lstIdioma->sizeHintForColumn(0) + 2 * lstIdioma->frameWidth() + 24);
}

void MarcoRejilla::bSelDato_Click()
{
    Filtro = SeleccionaDatos(this, Filtro);
}

void MarcoRejilla::Letra_Click() { CambiaLetraReporte(windowTitle(), *this, *Letra); }

void MarcoRejilla::Preparar_Click()
{
    FijaIdiomaReporte(*lstIdioma);
    if (!PreparaOpciones())
        return;
    vb::SetMousePointer(vb::pointer::Hourglass);
    const ResultadoReporte r = Escribe();
    vb::SetMousePointer(vb::pointer::Default);
    // A report that could not be written is neither opened nor mailed: its
    // box has said why.
    if (!r.escrito)
        return;
    adjuntar = r.ruta;
    vb::SetMousePointer(vb::pointer::Hourglass);
    ViewDocumento(adjuntar);
    vb::SetMousePointer(vb::pointer::Default);
    if (!chkEMail->isChecked())
        return;
    if (EsperaAntesDelCorreo())
        EsperaSegundos(kEsperaCorreoSegundos);
    OfreceCorreoReporte(this, adjuntar);
}

} // namespace vt
