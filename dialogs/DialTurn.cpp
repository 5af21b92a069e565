/*
 * Edits the start times of up to four shifts. On OK each box goes through HoraTurno to a number
 * hhmm, NuevaTablaTurnos turns the starts into a table of names and limits, and the table is saved
 * for the users chosen in DialConf before it comes into force. Form_Load goes the other way, from
 * the table in force to the boxes.
 */
#include "dialogs/DialTurn.h"

#include "core/config/ParamGrafica.h"
#include "core/config/RutaConf.h"
#include "dialogs/DialConf.h"
#include "dialogs/FormSupport.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Strings.h"
#include "platform/vb/VbError.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace vt {

using forms::PlaceTwips;

// Counts the boxes that are not blank and checks that many values from the first on; equal
// neighbours pass. The starts 600, 1400, 2200 and a blank give j = 3, the names "3", "1", "2", "3"
// and the limits 600, 1400, 2200, 2400. On false the two output lists are left as they were.
bool NuevaTablaTurnos(const QStringList& inicios, QStringList& nombres, QList<qint16>& fines)
{
    QList<qint16> v;
    int j = 0;
    try {
        for (const QString& t : inicios) {
            v.append(vt::vb::CInt(vt::vb::Val(t)));
            if (!vt::vb::Trim(t).isEmpty())
                ++j;
        }
    } catch (const vt::vb::VbError&) {
        return false;
    }
    if (j == 0)
        return false;
    for (int k = 1; k < j; ++k) {
        if (v[k - 1] > v[k])
            return false;
    }
    // The first name is the count of shifts and the first limit the start of shift 1. After that,
    // each shift ends where the next one starts, and the last ends at 2400.
    nombres = {vt::vb::CStr(j)};
    fines = {v[0]};
    for (int k = 1; k <= j; ++k) {
        nombres.append(vt::vb::CStr(k));
        fines.append(k < j ? v[k] : qint16(2400));
    }
    return true;
}

// Without a colon the last two digits are the minutes: "600" gives 6 and 0, so 600, and "45" gives
// 0 and 45, so 45. "2400" gives hour 24 and is refused with -2.
int HoraTurno(const QString& texto)
{
    const QString t = vt::vb::Trim(texto);
    if (t.isEmpty())
        return -1;
    int h = 0, m = 0;
    // Qt form: the pattern checks digits only; the values are read below.
    static const QRegularExpression conPuntos(QStringLiteral("^(\\d{1,2}):(\\d{2})$")), digitos(QStringLiteral("^\\d{1,4}$"));
    if (const QRegularExpressionMatch c = conPuntos.match(t); c.hasMatch()) {
        h = vt::vb::CInt(vt::vb::Val(c.captured(1)));
        m = vt::vb::CInt(vt::vb::Val(c.captured(2)));
    } else if (digitos.match(t).hasMatch()) {
        const int v = vt::vb::CInt(vt::vb::Val(t));
        h = v / 100;
        m = v % 100;
    } else {
        return -2;
    }
    if (h > 23 || m > 59)
        return -2;
    return h * 100 + m;
}

QString TextoHoraTurno(int hhmm)
{
    const auto dos = [](int v) { return (v < 10 ? QStringLiteral("0") : QString()) + vt::vb::CStr(v); };
    return dos(hhmm / 100) + u':' + dos(hhmm % 100);
}

DialTurn::DialTurn(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("DialTurn"));
    setFont(forms::FontOf(QStringLiteral("Tahoma"), 9));
    setFixedSize(forms::Px(3600), forms::Px(3000));
    for (int i = 0; i < 2; ++i) {
        lblTitulo[i] = new QLabel(this);
        QFont f = lblTitulo[i]->font();
        f.setBold(true);
        lblTitulo[i]->setFont(f);
        PlaceTwips(lblTitulo[i], i == 0 ? 300 : 1260, 180, i == 0 ? 900 : 1800, 300);
    }
    for (int i = 1; i <= 4; ++i) {
        lblClave[i] = new QLabel(vt::vb::CStr(i), this);
        lblClave[i]->setObjectName(QStringLiteral("lblClave") + vt::vb::CStr(i));
        lblClave[i]->setAlignment(Qt::AlignCenter);
        PlaceTwips(lblClave[i], 300, 180 + 420 * i, 600, 315);
        txtInicia[i] = new QLineEdit(this);
        txtInicia[i]->setObjectName(QStringLiteral("txtInicia") + vt::vb::CStr(i));
        txtInicia[i]->setMaxLength(5);
        PlaceTwips(txtInicia[i], 1260, 180 + 420 * i, 1000, 315);
    }
    bAceptar = new QPushButton(this);
    bAceptar->setObjectName(QStringLiteral("bAceptar"));
    bAceptar->setDefault(true);
    PlaceTwips(bAceptar, 2100, 2400, 1215, 405);
    connect(bAceptar, &QPushButton::clicked, this, &DialTurn::bAceptar_Click);
}

void DialTurn::Form_Load()
{
    setWindowTitle(forms::Caption(0, 54, QStringLiteral("Turnos")));
    lblTitulo[0]->setText(forms::Caption(1, 54, QStringLiteral("Turno")));
    lblTitulo[1]->setText(forms::Caption(2, 54, QStringLiteral("Inicia")));
    bAceptar->setText(forms::Caption(0, 2, QStringLiteral("Aceptar")));
    const EstadoParametros& s = Parametros();
    for (int i = 1; i <= 4; ++i) {
        // Entry i - 1 of FinTurno is the start of shift i, as NuevaTablaTurnos lays the limits
        // out. The size check keeps the index inside the list when it is shorter than NumTurnos
        // says.
        const bool shown = i < s.NumTurnos && i - 1 < s.FinTurno.size();
        txtInicia[i]->setText(shown ? TextoHoraTurno(s.FinTurno[i - 1]) : QString());
    }
}

void DialTurn::showEvent(QShowEvent* e)
{
    Form_Load();
    QDialog::showEvent(e);
}

void DialTurn::bAceptar_Click()
{
    QStringList inicios;
    for (int i = 1; i <= 4; ++i) {
        const int h = HoraTurno(txtInicia[i]->text());
        // The first unreadable box stops everything, with its text selected for retyping, before
        // any question about users.
        if (h == -2) {
            ui::MsgBox(forms::Caption(3, 54).replace(QStringLiteral("%1"), txtInicia[i]->text()), ui::Buttons::Ok,
                       ui::Icon::Exclamation, windowTitle());
            txtInicia[i]->setFocus();
            txtInicia[i]->selectAll();
            return;
        }
        // An empty box stays blank and is not counted as a shift, whereas midnight becomes "0" and
        // is.
        inicios.append(h < 0 ? QString() : vt::vb::CStr(h));
    }
    QStringList nombres;
    QList<qint16> fines;
    if (!NuevaTablaTurnos(inicios, nombres, fines)) {
        forms::Beep();
        return;
    }
    const int opcion = DialConf::Pregunta();
    // When the saving fails the dialog stays open and the shift table in force is unchanged.
    if (!GuardaLineasConfiguracion(QStringLiteral("VTTurn.OMX"), opcion, LineasTurnos(nombres, fines),
                                   objectName() + QStringLiteral("bAceptar_Click()")))
        return;
    // In force at once, and what the dialog shows next time.
    AsignaTurnos(nombres, fines);
    accept();
}

} // namespace vt
