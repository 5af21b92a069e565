#include "catalogs/forms/VTCCopia.h"

#include "catalogs/CopiaCxP.h"
#include "core/Errores.h"
#include "core/Globales.h"
#include "core/kinds/ConexionBD.h"
#include "platform/LayerError.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Screen.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vt {

VTCCopia::VTCCopia(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("VTCCopia"));
    setModal(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    auto* l = new QVBoxLayout(this);
    lblOri = new QLabel(this);
    lblDes = new QLabel(this);
    for (QLabel* x : {lblOri, lblDes}) {
        QFont f = x->font();
        f.setBold(true);
        x->setFont(f);
        x->setAlignment(Qt::AlignCenter);
        l->addWidget(x);
    }
    chkTodas = new QCheckBox(this);
    bCopiar = new QPushButton(this);
    l->addWidget(chkTodas);
    l->addWidget(bCopiar, 0, Qt::AlignRight);
    connect(chkTodas, &QCheckBox::clicked, this, [this] { Lineas(); });
    connect(bCopiar, &QPushButton::clicked, this, [this] { bCopiar_Click(); });
    Form_Load();
}

void VTCCopia::Form_Load()
{
    setWindowTitle(LangText(72, 44));
    chkTodas->setText(LangText(75, 44));
    chkTodas->setChecked(false);
    bCopiar->setText(LangText(0, 2));
    Lineas();
    resize(vb::TwipsToPixels(6600), sizeHint().height());
}

void VTCCopia::Lineas()
{
    const EstadoGlobal& g = Globales();
    const auto linea = [this](int texto, const std::array<QString, 3>& k) {
        return LangText(texto, 44) + QStringLiteral("  ") + k[0] + QStringLiteral(" \\ ") + k[1] + QStringLiteral(" \\ ")
            + (chkTodas->isChecked() ? QStringLiteral(".*") : k[2]);
    };
    lblOri->setText(linea(73, g.CopiaCxPOrigen));
    lblDes->setText(linea(74, g.CopiaCxPDestino));
}

void VTCCopia::bCopiar_Click()
{
    EstadoGlobal& g = Globales();
    vb::SetMousePointer(vb::pointer::Hourglass);
    db::Conexion con;
    OpenDBOK(g.CadenaConfig, con, true);
    int copiadas = 0;
    try {
        copiadas = PegaCxP(con, g.CopiaCxPOrigen, g.CopiaCxPDestino, chkTodas->isChecked(), vb::ClockNow());
    } catch (const LayerError& e) {
        vb::SetMousePointer(vb::pointer::Default);
        // The set-ups copied before the error stay; the window stays open.
        ReportError(QStringLiteral("VTCCopia. bCopiar_Click."), ToErrorInfo(e));
        return;
    }
    con.Close();
    vb::SetMousePointer(vb::pointer::Default);
    ui::MsgBox(LangText(89, 44) + u' ' + NumberText(copiadas), ui::Buttons::Ok, ui::Icon::Information);
    accept();
}

} // namespace vt
