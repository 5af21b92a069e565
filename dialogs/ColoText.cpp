/*
 * Lets the user change the five background and five text colours of the capture grid. The dialog
 * edits its own copies, back_ and fore_: each show reads the stored record through the shared
 * array ColoresGrafica into them, a double click on a sample changes one entry, and paintLabels
 * shows the result. Only OK carries the copies back into the shared parameters and saves them,
 * after asking for which users. Cancel just drops them.
 */
#include "dialogs/ColoText.h"

#include "core/config/Colores.h"
#include "core/config/ParamGrafica.h"
#include "dialogs/DialConf.h"
#include "dialogs/FormSupport.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace vt {

using forms::PlaceTwips;

// The label arrays count from 1 and leave slot 0 null, while back_ and fore_ count from 0, hence
// the i - 1 throughout. Captions 1 to 5 of lblTexto stand beside the backgrounds and 6 to 10
// beside the text colours.
ColoText::ColoText(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("ColoText"));
    setFont(forms::FontOf(QStringLiteral("Tahoma"), 9));
    setFixedSize(forms::Px(8220), forms::Px(3900));
    fraBack = new QGroupBox(this);
    fraBack->setObjectName(QStringLiteral("fraBack"));
    PlaceTwips(fraBack, 120, 120, 3930, 2940);
    fraFore = new QGroupBox(this);
    fraFore->setObjectName(QStringLiteral("fraFore"));
    PlaceTwips(fraFore, 4170, 120, 3930, 2940);
    const QString samples[5] = {QStringLiteral("B1245"), QStringLiteral("95.0/A"), QStringLiteral("R"),
                                QStringLiteral("110.0"), QStringLiteral("80.0")};
    for (int i = 1; i <= 5; ++i) {
        const double top = 300 + 510 * (i - 1);
        lblBack[i] = new QLabel(fraBack);
        lblBack[i]->setObjectName(QStringLiteral("lblBack") + vt::vb::CStr(i));
        lblBack[i]->setFrameShape(QFrame::Box);
        lblBack[i]->setAutoFillBackground(true);
        PlaceTwips(lblBack[i], 150, top, 900, 360);
        lblTexto[i] = new QLabel(fraBack);
        PlaceTwips(lblTexto[i], 1170, top, 2700, 360);

        lblFore[i] = new QLabel(samples[i - 1], fraFore);
        lblFore[i]->setObjectName(QStringLiteral("lblFore") + vt::vb::CStr(i));
        lblFore[i]->setFrameShape(QFrame::Box);
        lblFore[i]->setAlignment(Qt::AlignCenter);
        lblFore[i]->setAutoFillBackground(true);
        QFont f = lblFore[i]->font();
        f.setBold(true);
        lblFore[i]->setFont(f);
        PlaceTwips(lblFore[i], 150, top, 900, 360);
        lblTexto[5 + i] = new QLabel(fraFore);
        PlaceTwips(lblTexto[5 + i], 1170, top, 2700, 360);

        // QLabel has no double-click signal, so the dialog watches the events of its samples
        // itself.
        lblBack[i]->installEventFilter(this);
        lblFore[i]->installEventFilter(this);
    }
    cmdReset = new QPushButton(QStringLiteral("Restaurar"), this);
    cmdReset->setObjectName(QStringLiteral("cmdReset"));
    PlaceTwips(cmdReset, 120, 3240, 1215, 405);
    cmdCancel = new QPushButton(this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    PlaceTwips(cmdCancel, 5565, 3240, 1215, 405);
    cmdOK = new QPushButton(this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    PlaceTwips(cmdOK, 6885, 3240, 1215, 405);
    connect(cmdOK, &QPushButton::clicked, this, &ColoText::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &ColoText::cmdCancel_Click);
    connect(cmdReset, &QPushButton::clicked, this, &ColoText::cmdReset_Click);
}

// Runs at every show, so edits left from an earlier cancelled use are replaced by the stored
// colours.
void ColoText::Form_Load()
{
    setWindowTitle(forms::Caption(0, 71, QStringLiteral("Colores de Captura")));
    fraBack->setTitle(forms::Caption(1, 71));
    fraFore->setTitle(forms::Caption(2, 71));
    for (int i = 1; i <= 10; ++i)
        lblTexto[i]->setText(forms::Caption(2 + i, 71));
    cmdOK->setText(forms::Caption(0, 2, QStringLiteral("Aceptar")));
    cmdCancel->setText(forms::Caption(4, 2, QStringLiteral("Cancelar")));

    // A failed read is reported but does not stop the load: the copies are then taken from
    // whatever ColoresGrafica holds.
    const ErrorInfo e = ColorLee(RegistroCaptura);
    if (e.number != 0)
        ReportError(QStringLiteral("ColoText. Form_Load()"), e);
    const auto& c = Parametros().ColoresGrafica;
    // Backgrounds are in slots 1 to 5 and text colours in 11 to 15; cmdOK_Click must use the same
    // places.
    for (int i = 0; i < 5; ++i) {
        back_[i] = c[1 + i];
        fore_[i] = c[11 + i];
    }
    paintLabels();
}

// Must follow every change of back_ or fore_, since the labels keep no link to them. The palette's
// Window colour shows only because the labels fill their own background.
void ColoText::paintLabels()
{
    for (int i = 1; i <= 5; ++i) {
        QPalette pb = lblBack[i]->palette();
        pb.setColor(QPalette::Window, forms::ColorFromRgb(back_[i - 1]));
        lblBack[i]->setPalette(pb);
        QPalette pf = lblFore[i]->palette();
        pf.setColor(QPalette::Window, Qt::white);
        pf.setColor(QPalette::WindowText, forms::ColorFromRgb(fore_[i - 1]));
        lblFore[i]->setPalette(pf);
    }
}

void ColoText::showEvent(QShowEvent* e)
{
    Form_Load();
    QDialog::showEvent(e);
}

void ColoText::lblBack_DblClick(int i)
{
    // The chooser gives nothing when it is cancelled, and the entry then keeps its colour.
    const auto chosen = ui::current().chooseColor({windowTitle(), forms::ColorFromRgb(back_[i - 1])});
    if (chosen) {
        back_[i - 1] = forms::RgbFromColor(*chosen);
        paintLabels();
    }
}

void ColoText::lblFore_DblClick(int i)
{
    const auto chosen = ui::current().chooseColor({windowTitle(), forms::ColorFromRgb(fore_[i - 1])});
    if (chosen) {
        fore_[i - 1] = forms::RgbFromColor(*chosen);
        paintLabels();
    }
}

// Returning true ends the handling of a double click on a sample; other events go on to the base
// class.
bool ColoText::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonDblClick) {
        for (int i = 1; i <= 5; ++i) {
            if (o == lblBack[i]) {
                lblBack_DblClick(i);
                return true;
            }
            if (o == lblFore[i]) {
                lblFore_DblClick(i);
                return true;
            }
        }
    }
    return QDialog::eventFilter(o, e);
}

// Changes only the working copies, so Cancel still undoes a reset.
void ColoText::cmdReset_Click()
{
    back_ = FondosCapturaIniciales();
    fore_ = TextosCapturaIniciales();
    paintLabels();
}

void ColoText::cmdCancel_Click()
{
    reject();
}

void ColoText::cmdOK_Click()
{
    EstadoParametros& s = Parametros();
    // Slots outside the two groups of five are cleared, so nothing loaded earlier in this shared
    // array is left among the capture colours.
    s.ColoresGrafica.fill(0);
    for (int i = 0; i < 5; ++i) {
        s.ColoresGrafica[1 + i] = back_[i];
        s.ColoresGrafica[11 + i] = fore_[i];
    }
    // ColorGuarda is given no colours, only the record and the answer, so the array has to be
    // filled first. The question is an argument and is therefore answered before the saving
    // starts.
    ColorGuarda(RegistroCaptura, DialConf::Pregunta());
    s.ColoresFondoCaptura = back_;
    s.ColoresTextoCaptura = fore_;
    accept();
}

} // namespace vt
