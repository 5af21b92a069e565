/*
 * Lets a user view and edit the security policy in a modal dialog. The constructor builds the
 * controls, and the first showEvent runs Form_Load, which fills texts and values from
 * Globales().PoliticaSeguridad and enables them according to RW. While the user edits, eventFilter
 * restricts the keys of the number boxes and corrects a box as it loses focus, and the click
 * handlers keep dependent check boxes consistent. Accepting checks the boxes again, builds a new
 * policy from the controls and passes it to GuardaPoliticaSeguridad. A caller must therefore set
 * RW before the first show, and Conexion and TipoBD before the user accepts.
 */
#include "mainwin/SecurityPanel.h"

#include "core/Globales.h"
#include "core/security/PoliticaSeguridad.h"
#include "dialogs/FormSupport.h"
#include "platform/vb/Convert.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Screen.h"
#include "platform/vb/Strings.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace vt {

using forms::Caption;

namespace {

// Slot 0 is a filler so that an index here equals the index of the control. The order ties each
// item to its txtA box, its kLargos length and its text number in Form_Load, so reordering one
// table means reordering the others.
const char* const kCajas[7] = {"", "ALoMiCo", "ACaObCo", "AMeCoAn", "ABlAcIn", "ADeAuMi", "AInFaCe"};
// Most digits each box accepts: box 2, with 3, can hold up to 999.
const int kLargos[7] = {0, 2, 3, 1, 1, 2, 2};
const char* const kChkA[7] = {"", "ACoCoMa", "ACoCoMi", "ACoCoNu", "ACoCoSi", "ANoBlAd", "AAlEnCo"};
const char* const kChkI[5] = {"", "INoElUs", "INoCaNo", "ISuUsDe", "ICiAuTu"};
const char* const kChkR[5] = {"", "RMaBiCa", "RMaCoEl", "RSoMoCa", "RDeReRe"};

// The parts of a text before and after its "%1".
QString parteIzq(const QString& t)
{
    // A text that starts with the placeholder, or has none, gives an empty left part.
    const qsizetype i = t.indexOf(QStringLiteral("%1"));
    return i <= 0 ? QString() : t.left(i);
}

// With "Minimum %1 characters" the placeholder is at 8, so parteIzq returns "Minimum " and this
// returns what follows position 10, " characters". Without a placeholder both return nothing and
// the text would vanish, which is why Form_Load treats box 3 apart.
QString parteDer(const QString& t)
{
    const qsizetype i = t.indexOf(QStringLiteral("%1"));
    return i < 0 ? QString() : t.mid(i + 2);
}

// Builds names in the style of a control array: base "txtA" and 3 give "txtA(3)". The check boxes
// are named without parentheses, as in "chkA3".
QString nombre(const char* base, int i)
{
    return QLatin1String(base) + QLatin1Char('(') + vb::CStr(i) + QLatin1Char(')');
}

} // namespace

QString SecurityPanel::ItemDeCaja(int index)
{
    // An index outside 1 to 6 gives a null string instead of reading past the table.
    return index >= 1 && index <= 6 ? QLatin1String(kCajas[index]) : QString();
}

SecurityPanel::SecurityPanel(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("SecurityPanel"));
    setModal(true);
    auto* main = new QVBoxLayout(this);

    // Puts a borderless frame between the group box and its controls. Disabling that one frame
    // disables everything inside it while the group box itself stays enabled. The returned layout
    // is where the caller adds the rows.
    auto frame = [&](QGroupBox*& box, QFrame*& lock, const char* name, const char* lockName) {
        box = new QGroupBox(this);
        box->setObjectName(QLatin1String(name));
        lock = new QFrame(box);
        lock->setObjectName(QLatin1String(lockName));
        lock->setFrameShape(QFrame::NoFrame);
        auto* outer = new QVBoxLayout(box);
        outer->addWidget(lock);
        main->addWidget(box);
        auto* inner = new QVBoxLayout(lock);
        inner->setContentsMargins(0, 0, 0, 0);
        return inner;
    };

    QVBoxLayout* a = frame(FrameA, FrameLockA, "FrameA", "FrameLockA");
    // The control arrays count from 1, so slot 0 is nulled and every loop over them starts at 1.
    txtA[0] = nullptr;
    lblIzq[0] = lblDer[0] = nullptr;
    chkA[0] = nullptr;
    chkI[0] = nullptr;
    chkR[0] = nullptr;
    auto caja = [&](int i) {
        auto* row = new QHBoxLayout;
        lblIzq[i] = new QLabel(FrameLockA);
        txtA[i] = new QLineEdit(FrameLockA);
        txtA[i]->setObjectName(nombre("txtA", i));
        txtA[i]->setMaxLength(kLargos[i]);
        txtA[i]->setFixedWidth(forms::Px(555));
        txtA[i]->installEventFilter(this);
        lblDer[i] = new QLabel(FrameLockA);
        row->addWidget(lblIzq[i]);
        row->addWidget(txtA[i]);
        row->addWidget(lblDer[i]);
        row->addStretch();
        a->addLayout(row);
    };
    auto casilla = [&](QCheckBox** arr, int i, QWidget* owner, QVBoxLayout* into, const char* base) {
        arr[i] = new QCheckBox(owner);
        arr[i]->setObjectName(QLatin1String(base) + vb::CStr(i));
        into->addWidget(arr[i]);
    };
    // The order of these calls is the order on screen and, by Qt's default, the tab order. It also
    // matches the text numbers: boxes 10 to 12, checks 13 to 16, box 17, check 18, boxes 19 and
    // 20, check 21.
    caja(1);
    caja(2);
    caja(3);
    for (int i = 1; i <= 4; ++i)
        casilla(chkA, i, FrameLockA, a, "chkA");
    caja(4);
    casilla(chkA, 5, FrameLockA, a, "chkA");
    caja(5);
    caja(6);
    casilla(chkA, 6, FrameLockA, a, "chkA");

    QVBoxLayout* in = frame(FrameI, FrameLockI, "FrameI", "FrameLockI");
    for (int i = 1; i <= 4; ++i)
        casilla(chkI, i, FrameLockI, in, "chkI");
    QVBoxLayout* r = frame(FrameR, FrameLockR, "FrameR", "FrameLockR");
    for (int i = 1; i <= 4; ++i)
        casilla(chkR, i, FrameLockR, r, "chkR");

    auto* buttons = new QHBoxLayout;
    bAceptar = new QPushButton(this);
    bAceptar->setObjectName(QStringLiteral("bAceptar"));
    bCancelar = new QPushButton(this);
    bCancelar->setObjectName(QStringLiteral("bCancelar"));
    buttons->addStretch();
    buttons->addWidget(bAceptar);
    buttons->addWidget(bCancelar);
    main->addLayout(buttons);

    // The clicked signal comes from user action and not from setChecked, so loading the policy
    // runs none of these handlers, and a handler that sets another box does not set off a chain.
    connect(chkR[1], &QCheckBox::clicked, this, [this] { chkR1_Click(); });
    connect(chkR[2], &QCheckBox::clicked, this, [this] { chkR2_Click(); });
    connect(chkR[3], &QCheckBox::clicked, this, [this] { chkR3_Click(); });
    connect(chkA[6], &QCheckBox::clicked, this, [this] { chkA6_Click(); });
    connect(bAceptar, &QPushButton::clicked, this, [this] { bAceptar_Click(); });
    connect(bCancelar, &QPushButton::clicked, this, [this] { bCancelar_Click(); });
}

void SecurityPanel::showEvent(QShowEvent* e)
{
    // Loads once per dialog object. Showing the same object again keeps the controls as they were
    // and does not reread the policy or RW.
    if (!cargado_) {
        cargado_ = true;
        Form_Load();
    }
    QDialog::showEvent(e);
}

void SecurityPanel::Form_Load()
{
    setWindowTitle(Caption(15, 0, QStringLiteral("Veltrano")) + QLatin1Char(' ')
                   + Caption(32, 8, QStringLiteral("Security Panel")));
    FrameA->setTitle(Caption(9, 8, QStringLiteral("Seguridad de acceso")));
    FrameI->setTitle(Caption(22, 8, QStringLiteral("Identidad")));
    FrameR->setTitle(Caption(27, 8, QStringLiteral("Rastreabilidad de datos")));
    const int textos[7] = {0, 10, 11, 12, 17, 19, 20};
    for (int i = 1; i <= 6; ++i) {
        const QString t = LangText(textos[i], 8);
        // Box 3 is the one whose text goes whole to the left label.
        if (i == 3) {
            // This text has no placeholder: it stands before the box whole.
            lblIzq[i]->setText(t);
            lblDer[i]->clear();
        } else {
            lblIzq[i]->setText(parteIzq(t));
            lblDer[i]->setText(parteDer(t));
        }
    }
    const int textosA[7] = {0, 13, 14, 15, 16, 18, 21};
    for (int i = 1; i <= 6; ++i)
        chkA[i]->setText(LangText(textosA[i], 8));
    for (int i = 1; i <= 4; ++i) {
        // Continues the same numbering: 23 to 26 for chkI and 28 to 31 for chkR, with 22 and 27
        // being the group titles.
        chkI[i]->setText(LangText(22 + i, 8));
        chkR[i]->setText(LangText(27 + i, 8));
    }
    bAceptar->setText(Caption(0, 2, QStringLiteral("Aceptar")));
    bCancelar->setText(Caption(4, 2, QStringLiteral("Cancelar")));

    const PoliticaSeguridadT& p = Globales().PoliticaSeguridad;
    for (int i = 1; i <= 6; ++i)
        txtA[i]->setText(vb::CStr(static_cast<int>(p.valor(QLatin1String(kCajas[i])))));
    // Exactly 1 shows as checked. Any other stored value shows as cleared and is written as 0 on
    // accepting.
    for (int i = 1; i <= 6; ++i)
        chkA[i]->setChecked(p.valor(QLatin1String(kChkA[i])) == 1);
    for (int i = 1; i <= 4; ++i) {
        chkI[i]->setChecked(p.valor(QLatin1String(kChkI[i])) == 1);
        chkR[i]->setChecked(p.valor(QLatin1String(kChkR[i])) == 1);
    }
    FrameLockA->setEnabled(RW);
    FrameLockI->setEnabled(RW);
    FrameLockR->setEnabled(RW);
    bAceptar->setEnabled(RW);
    // Without write access Cancel is disabled as well, so the user leaves through the title bar or
    // Escape.
    bCancelar->setEnabled(RW);

    // As large as the texts of the current language need; nothing in it
    // grows, so the size stays.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // The layout must take in the new texts before the size is adjusted, and the size must be
    // final before the dialog is centred. On a 1920 by 1080 screen at the origin, a 400 by 600
    // dialog moves to 959 - 199 = 760 and 539 - 299 = 240.
    layout()->activate();
    adjustSize();
    if (const QScreen* s = screen())
        move(s->geometry().center() - rect().center());
}

bool SecurityPanel::eventFilter(QObject* o, QEvent* e)
{
    for (int i = 1; i <= 6; ++i) {
        if (o != txtA[i])
            continue;
        if (e->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(e);
            const bool digit = k->key() >= Qt::Key_0 && k->key() <= Qt::Key_9 && k->text().size() == 1;
            // These keys must get through so that the dialog can change focus, accept or cancel.
            const bool moves = k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab || k->key() == Qt::Key_Return
                               || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Escape;
            // Returning true swallows the key before the box sees it. Digits and Backspace pass;
            // letters, signs, arrows and Delete do not.
            if (!digit && k->key() != Qt::Key_Backspace && !moves)
                return true;
        } else if (e->type() == QEvent::FocusIn) {
            // Focus events are acted on but not consumed, so the box still does its own focus
            // handling.
            txtA_GotFocus(i);
        } else if (e->type() == QEvent::FocusOut) {
            txtA_LostFocus(i);
        }
        break;
    }
    return QDialog::eventFilter(o, e);
}

void SecurityPanel::txtA_GotFocus(int index)
{
    if (RW) {
        QLineEdit* box = txtA[index];
        // After the focus event has placed the cursor, so the selection stays.
        QMetaObject::invokeMethod(box, [box] { box->selectAll(); }, Qt::QueuedConnection);
    }
}

void SecurityPanel::txtA_LostFocus(int index)
{
    // The limits come from RangoDeItem, as in CajaFueraDeRango, so both checks judge a box by the
    // same range.
    const RangoItem r = RangoDeItem(QLatin1String(kCajas[index]));
    txtA[index]->setText(ValidaRangoNumerico(txtA[index]->text(), r.min, r.max));
}

// Together the three chkR handlers keep one rule: 2 or 3 checked implies 1 checked. Clearing 1
// clears both, and checking either one sets 1. Box 4 is independent.
void SecurityPanel::chkR1_Click()
{
    if (!chkR[1]->isChecked()) {
        chkR[2]->setChecked(false);
        chkR[3]->setChecked(false);
    }
}

void SecurityPanel::chkR2_Click()
{
    if (chkR[2]->isChecked())
        chkR[1]->setChecked(true);
}

void SecurityPanel::chkR3_Click()
{
    if (chkR[3]->isChecked())
        chkR[1]->setChecked(true);
}

// Undoes an attempt to clear the box, since the click has already toggled it when this runs.
// PoliticaDeControles sets the same item to 1 regardless.
void SecurityPanel::chkA6_Click()
{
    if (!chkA[6]->isChecked())
        chkA[6]->setChecked(true);
}

PoliticaSeguridadT SecurityPanel::PoliticaDeControles() const
{
    // Starts from a copy of the current policy, so items without a control here keep their values.
    PoliticaSeguridadT p = Globales().PoliticaSeguridad;
    for (int i = 1; i <= 6; ++i) {
        // Caps the number before vb::CInt converts it, at the top of a 16-bit integer: 40000 would
        // become 32767.
        const double v = vb::Val(txtA[i]->text());
        *p.item(QLatin1String(kCajas[i])) = v > 32767 ? 32767 : vb::CInt(v);
    }
    for (int i = 1; i <= 6; ++i)
        *p.item(QLatin1String(kChkA[i])) = chkA[i]->isChecked() ? 1 : 0;
    for (int i = 1; i <= 4; ++i) {
        *p.item(QLatin1String(kChkI[i])) = chkI[i]->isChecked() ? 1 : 0;
        *p.item(QLatin1String(kChkR[i])) = chkR[i]->isChecked() ? 1 : 0;
    }
    // Passwords are always kept as hashes, whatever an old table said.
    p.AAlEnCo = 1;
    // Runs last because it works on the policy as already filled from the controls.
    p.AplicaReglaBitacora();
    return p;
}

int SecurityPanel::CajaFueraDeRango() const
{
    // Stops at the first bad box, so the user corrects them one at a time from the top. Empty text
    // has its own test, so it is refused even where an item's range would admit zero.
    for (int i = 1; i <= 6; ++i) {
        const RangoItem r = RangoDeItem(QLatin1String(kCajas[i]));
        const QString t = vb::Trim(txtA[i]->text());
        const double v = vb::Val(t);
        if (t.isEmpty() || v < r.min || v > r.max)
            return i;
    }
    return 0;
}

void SecurityPanel::bAceptar_Click()
{
    // The button is disabled without write access, but this method is public and can be called
    // directly.
    if (!RW)
        return;
    // Enter in a box accepts before the box is left, so its own check has
    // not run: a value out of range would be saved (a minimum length of
    // 20 locks out every user).
    if (const int i = CajaFueraDeRango()) {
        const RangoItem r = RangoDeItem(QLatin1String(kCajas[i]));
        // Names the box by its own label, with an ellipsis where the number stands; a box with no
        // text after it uses the left part alone.
        const QString caption = lblDer[i]->text().isEmpty()
                                    ? vb::Trim(lblIzq[i]->text())
                                    : vb::Trim(lblIzq[i]->text()) + QStringLiteral(" … ") + vb::Trim(lblDer[i]->text());
        ui::MsgBox(Caption(40, 8, QStringLiteral("The value of \"%1\" must lie between %2 and %3.")).replace(QStringLiteral("%1"), caption).replace(QStringLiteral("%2"), vb::CStr(r.min))
                       .replace(QStringLiteral("%3"), vb::CStr(r.max)),
                   ui::Buttons::Ok, ui::Icon::Exclamation, windowTitle());
        // Leaves the dialog open with the bad value selected, ready to be overtyped.
        txtA[i]->setFocus();
        txtA[i]->selectAll();
        return;
    }
    vb::SetMousePointer(vb::pointer::Hourglass);
    // The engine type and the connection fall back separately, so a caller that supplies its own
    // Conexion to a different engine must set TipoBD too.
    const QString tipo = TipoBD.isEmpty() ? Globales().TipoBD : TipoBD;
    // The panel writes where the policy was read from unless told otherwise.
    GuardaPoliticaSeguridad(Conexion.isOpen() ? Conexion : Globales().ConConfig, tipo, PoliticaDeControles());
    vb::SetMousePointer(vb::pointer::Default);
    done(QDialog::Accepted);
}

void SecurityPanel::bCancelar_Click()
{
    // Closes without writing, so edits in the controls are not saved.
    done(QDialog::Rejected);
}

} // namespace vt
