#include "catalogs/forms/VTCCxP.h"

#include "catalogs/forms/VTCCat.h"
#include "catalogs/forms/VTCCnx.h"
#include "catalogs/forms/VTCCopia.h"
#include "catalogs/forms/VTCESP.h"
#include "catalogs/forms/VTCTxt.h"
#include "core/Errores.h"
#include "core/Globales.h"
#include "core/Utilidades.h"
#include "core/kinds/ConexionBD.h"
#include "core/kinds/EsquemaCatalogo.h"
#include "core/stats/Estadistica.h"
#include "platform/LayerError.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Screen.h"
#include "platform/vb/Strings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace vt {

namespace {

const QString kGenerico = QStringLiteral("***");

QString Donde(const char* procedimiento)
{
    return QStringLiteral("VTCCxP. ") + QLatin1String(procedimiento) + u'.';
}

// Option groups by their control name, as the set-up record names them.
struct Grupo {
    const char* nombre;
    int opciones;
};
constexpr Grupo kGrupos[] = {{"optAnali", 4}, {"optEtapa", 2}, {"optCaptu", 3}, {"optCriti", 3}};

} // namespace

VTCCxP::VTCCxP(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("VTCCxP"));
    setModal(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto etiqueta = [this](const QString& nombre) {
        auto* l = new QLabel(this);
        l->setObjectName(nombre);
        return l;
    };
    auto boton = [this](const char* nombre) {
        auto* b = new QPushButton(this);
        b->setObjectName(QLatin1String(nombre));
        return b;
    };
    auto marca = [this](const char* nombre) {
        auto* c = new QCheckBox(this);
        c->setObjectName(QLatin1String(nombre));
        return c;
    };
    auto lista = [this](const char* nombre, int desde, int hasta) {
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1String(nombre));
        for (int i = desde; i <= hasta; ++i)
            c->addItem(vb::CStr(i));
        return c;
    };

    // Frames first, so that the controls over them are drawn on top.
    for (int i = 0; i < 7; ++i) {
        Frame[size_t(i)] = new QGroupBox(this);
        Frame[size_t(i)]->setObjectName(QStringLiteral("Frame(%1)").arg(i));
    }
    const char* claves[4] = {"lblMaqui", "lblProdu", "lblForma", "lblCarac"};
    QLabel** destinos[4] = {&lblMaqui, &lblProdu, &lblForma, &lblCarac};
    for (int i = 0; i < 4; ++i) {
        Label0[size_t(i)] = etiqueta(QStringLiteral("Label0(%1)").arg(i));
        *destinos[i] = etiqueta(QLatin1String(claves[i]));
        lblDesc[size_t(i)] = etiqueta(QLatin1String(claves[i]) + QLatin1Char('D'));
        for (QLabel* l : {*destinos[i], lblDesc[size_t(i)]}) {
            // The key and description labels: yellowish, bordered.
            l->setAutoFillBackground(true);
            QPalette p = l->palette();
            p.setColor(QPalette::Window, QColor(255, 255, 192));
            l->setPalette(p);
            l->setFrameShape(QFrame::Box);
        }
    }
    for (int i = 0; i < int(Label1.size()); ++i)
        Label1[size_t(i)] = etiqueta(QStringLiteral("Label1(%1)").arg(i));

    auto* gAnali = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i)
        optAnali[size_t(i)] = Opcion(QStringLiteral("optAnali(%1)").arg(i), gAnali, i);
    auto* gEspec = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        opEspec[size_t(i)] = Opcion(QStringLiteral("opEspec(%1)").arg(i), gEspec, i);
        opEspec[size_t(i)]->setText(QString(QLatin1Char(char('A' + i))));
        opEspec[size_t(i)]->setToolTip(QString(QLatin1Char(char('A' + i))));
    }
    auto* gEtapa = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i)
        optEtapa[size_t(i)] = Opcion(QStringLiteral("optEtapa(%1)").arg(i), gEtapa, i);
    auto* gCaptu = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i)
        optCaptu[size_t(i)] = Opcion(QStringLiteral("optCaptu(%1)").arg(i), gCaptu, i);
    auto* gCriti = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i)
        optCriti[size_t(i)] = Opcion(QStringLiteral("optCriti(%1)").arg(i), gCriti, i);

    chkLSup = marca("chkLSup");
    chkLInf = marca("chkLInf");
    chkReque = marca("chkReque");
    chkBusca = marca("chkBusca");
    txtLSupE = Caja(QStringLiteral("txtLSupE"));
    txtLMedE = Caja(QStringLiteral("txtLMedE"));
    txtLInfE = Caja(QStringLiteral("txtLInfE"));
    txtLSuEB = Caja(QStringLiteral("txtLSuEB"));
    txtLMeEB = Caja(QStringLiteral("txtLMeEB"));
    txtLInEB = Caja(QStringLiteral("txtLInEB"));
    txtLSuEC = Caja(QStringLiteral("txtLSuEC"));
    txtLMeEC = Caja(QStringLiteral("txtLMeEC"));
    txtLInEC = Caja(QStringLiteral("txtLInEC"));
    txtLSupN = Caja(QStringLiteral("txtLSupN"));
    txtMedia = Caja(QStringLiteral("txtMedia"));
    txtLInfN = Caja(QStringLiteral("txtLInfN"));
    txtLSupC = Caja(QStringLiteral("txtLSupC"));
    txtLInfC = Caja(QStringLiteral("txtLInfC"));
    txtTSubG = Caja(QStringLiteral("txtTSubG"));
    txtCpMin = Caja(QStringLiteral("txtCpMin"));
    txtMuest = Caja(QStringLiteral("txtMuest"));
    txtPosic = Caja(QStringLiteral("txtPosic"));
    txtCosto = Caja(QStringLiteral("txtCosto"));
    txtCatal = Caja(QStringLiteral("txtCatal"));
    txtConex = Caja(QStringLiteral("txtConex"));
    txtCanal = Caja(QStringLiteral("txtCanal"));
    txtCanal->setMaxLength(3);
    txtFormu = Caja(QStringLiteral("txtFormu"));
    txtUMaqu = Caja(QStringLiteral("txtUMaqu"));
    txtUProd = Caja(QStringLiteral("txtUProd"));
    txtUForm = Caja(QStringLiteral("txtUForm"));
    txtUCara = Caja(QStringLiteral("txtUCara"));
    for (int i = 0; i < 4; ++i)
        txtInfo[size_t(i)] = Caja(QStringLiteral("txtInfo(%1)").arg(i));
    for (int i = 1; i <= 4; ++i)
        txtSuperv[size_t(i)] = Caja(QStringLiteral("txtSuperv(%1)").arg(i));
    cboDecim = lista("cboDecim", 0, 6);
    cboAncho = lista("cboAncho", 1, 3);
    cboAncho->setToolTip(QStringLiteral("1->9, 2->14, 3->30"));
    txtMuest->setToolTip(QStringLiteral("minutes"));
    cboPuert = lista("cboPuert", 0, 8);
    cboMover = lista("cboMover", 1, 0);
    cboRetyp = lista("cboRetyp", 1, 0);
    cmdCat = boton("cmdCat");
    cmdCnx = boton("cmdCnx");
    cmdTextos = boton("cmdTextos");
    bCopiar = boton("bCopiar");
    bPegar = boton("bPegar");
    cmdEliminar = boton("cmdEliminar");
    cmdCancel = boton("cmdCancel");
    cmdAceptar = boton("cmdAceptar");
    cmdAceptar->setDefault(true);
    // Copy and paste act with the set-up copy. Each picker fills this
    // window's boxes with the row double-clicked in it.
    const auto eleccion = [this] {
        EleccionCxP e;
        e.txtConex = txtConex;
        e.optCaptu1 = optCaptu[1];
        e.txtCatal = txtCatal;
        for (int i = 0; i < 4; ++i)
            e.txtInfo[size_t(i)] = txtInfo[size_t(i)];
        return e;
    };
    connect(cmdCnx, &QPushButton::clicked, this, [this, eleccion] {
        VTCCnx w(this);
        w.Destino = eleccion();
        w.exec();
    });
    connect(cmdCat, &QPushButton::clicked, this, [this, eleccion] {
        VTCCat w(this);
        w.Destino = eleccion();
        w.exec();
    });
    connect(cmdTextos, &QPushButton::clicked, this, [this, eleccion] {
        VTCTxt w(this);
        w.Destino = eleccion();
        w.exec();
    });

    for (int i = 0; i < 4; ++i)
        connect(optAnali[size_t(i)], &QRadioButton::clicked, this, [this, i] { optAnali_Click(i); });
    for (int i = 0; i < 3; ++i) {
        connect(opEspec[size_t(i)], &QRadioButton::clicked, this, [this, i] { opEspec_Click(i); });
        connect(optCaptu[size_t(i)], &QRadioButton::clicked, this, [this] { PrendeApagaCaptura(); });
    }
    connect(txtFormu, &QLineEdit::editingFinished, this, [this] { txtFormu_Validate(); });
    connect(cmdAceptar, &QPushButton::clicked, this, [this] { cmdAceptar_Click(); });
    connect(cmdEliminar, &QPushButton::clicked, this, [this] { cmdEliminar_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(bCopiar, &QPushButton::clicked, this, [this] { bCopiar_Click(); });
    connect(bPegar, &QPushButton::clicked, this, [this] { bPegar_Click(); });
    for (int i : {4, 5}) {
        QLabel* l = Label1[size_t(i)];
        QFont f = l->font();
        f.setUnderline(true);
        l->setFont(f);
        l->setCursor(Qt::PointingHandCursor);
        l->installEventFilter(this);
    }
    // Got focus selects the whole text, except in the Cp minimum and the
    // union boxes.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        if (e != txtCpMin && e != txtUMaqu && e != txtUProd && e != txtUForm && e != txtUCara)
            e->installEventFilter(this);

    // The design, in twips, of a 9630 x 9015 window.
    const int kx[3] = {120, 1560, 3060};
    for (int i = 0; i < 4; ++i) {
        const int y = 120 + i * 330;
        Coloca(Label0[size_t(i)], kx[0], y, 1380, 285);
        Coloca(*destinos[i], kx[1], y, 1440, 285);
        Coloca(lblDesc[size_t(i)], kx[2], y, 3000, 285);
    }
    Coloca(Frame[0], 6240, 30, 3270, 1380);
    Coloca(txtUMaqu, 6360, 300, 1500, 300);
    Coloca(txtUProd, 7920, 300, 1500, 300);
    Coloca(txtUForm, 6360, 690, 1500, 300);
    Coloca(txtUCara, 7920, 690, 1500, 300);

    Coloca(Frame[1], 120, 1500, 1800, 1680);
    for (int i = 0; i < 4; ++i)
        Coloca(optAnali[size_t(i)], 240, 1800 + i * 330, 1620, 285);

    Coloca(Frame[2], 2040, 1500, 7470, 2760);
    const int cEsp = 3840, cCtl = 5160, cVal = 6480, ancho = 1260;
    Coloca(Label1[4], cEsp, 1770, ancho, 255);
    Coloca(Label1[5], cCtl, 1770, ancho, 255);
    Coloca(Label1[6], cVal, 1770, ancho, 255);
    const int filas[3] = {2070, 2430, 2790};
    Coloca(chkLSup, 2160, filas[0], 1650, 285);
    Coloca(Label1[1], 2400, filas[1], 1410, 285);
    Coloca(chkLInf, 2160, filas[2], 1650, 285);
    QLineEdit* juegos[3][3] = {{txtLSupE, txtLMedE, txtLInfE}, {txtLSuEB, txtLMeEB, txtLInEB}, {txtLSuEC, txtLMeEC, txtLInEC}};
    for (auto& juego : juegos)
        for (int f = 0; f < 3; ++f)
            Coloca(juego[f], cEsp, filas[f], ancho, 300);
    Coloca(txtLSupN, cCtl, filas[0], ancho, 300);
    Coloca(txtMedia, cCtl, filas[1], ancho, 300);
    Coloca(txtLInfN, cCtl, filas[2], ancho, 300);
    Coloca(txtLSupC, cVal, filas[0], ancho, 300);
    Coloca(txtLInfC, cVal, filas[2], ancho, 300);
    for (int i = 0; i < 3; ++i)
        Coloca(opEspec[size_t(i)], cEsp + i * 420, 3180, 420, 285);
    Coloca(Label1[3], 7860, 1770, 1560, 255);
    Coloca(optEtapa[0], 7860, 2070, 1560, 285);
    Coloca(optEtapa[1], 7860, 2430, 1560, 285);
    // The captions take the room from the sets' option buttons to their
    // boxes, set against the boxes: the subgroup size's needs nearly all of
    // it at the default font.
    Coloca(Label1[2], cCtl, 3180, 7140 - cCtl, 285);
    Coloca(txtTSubG, 7200, 3180, 720, 300);
    Coloca(Label1[7], cCtl, 3570, 7140 - cCtl, 285);
    for (QLabel* l : {Label1[2], Label1[7]})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Coloca(txtCpMin, 7200, 3570, 720, 300);

    Coloca(Frame[3], 120, 4380, 9390, 2160);
    for (int i = 0; i < 3; ++i)
        Coloca(optCaptu[size_t(i)], 240, 4680 + i * 330, 1560, 285);
    Coloca(Label1[18], 1920, 4680, 1140, 285);
    Coloca(txtPosic, 3090, 4680, 600, 300);
    Coloca(chkReque, 3780, 4680, 1560, 285);
    Coloca(Label1[8], 1920, 5040, 1140, 285);
    Coloca(cboDecim, 3090, 5040, 600, 300);
    Coloca(Label1[19], 3780, 5040, 720, 285);
    Coloca(cboAncho, 4560, 5040, 600, 300);
    Coloca(Label1[21], 1920, 5400, 2580, 285);
    Coloca(txtMuest, 4560, 5400, 600, 300);
    Coloca(txtCatal, 5400, 4680, 1500, 300);
    Coloca(cmdCat, 6960, 4680, 1200, 300);
    Coloca(txtConex, 5400, 5040, 1500, 300);
    Coloca(cmdCnx, 6960, 5040, 1200, 300);
    Coloca(Label1[11], 5400, 5400, 660, 285);
    Coloca(cboPuert, 6060, 5400, 600, 300);
    Coloca(Label1[12], 6780, 5400, 600, 285);
    Coloca(txtCanal, 7380, 5400, 600, 300);
    Coloca(chkBusca, 8100, 5400, 1320, 285);
    Coloca(Label1[17], 240, 5880, 2400, 285);
    Coloca(cboMover, 2640, 5850, 1380, 300);
    Coloca(cboRetyp, 4080, 5850, 1380, 300);
    Coloca(txtFormu, 5520, 5850, 3900, 300);

    Coloca(Frame[4], 120, 6660, 2040, 1740);
    for (int i = 1; i <= 4; ++i)
        Coloca(txtSuperv[size_t(i)], 240, 6930 + (i - 1) * 360, 1800, 300);
    Coloca(Frame[5], 2280, 6660, 2160, 1740);
    for (int i = 0; i < 3; ++i)
        Coloca(optCriti[size_t(i)], 2400, 6930 + i * 330, 1920, 285);
    Coloca(Label1[10], 2400, 7950, 900, 285);
    Coloca(txtCosto, 3300, 7950, 1020, 300);
    Coloca(Frame[6], 4560, 6660, 4950, 1740);
    for (int i = 0; i < 4; ++i) {
        Coloca(Label1[size_t(13 + i)], 4680, 6930 + i * 360, 2340, 285);
        Coloca(txtInfo[size_t(i)], 7050, 6930 + i * 360, 1290, 300);
    }
    Coloca(cmdTextos, 8400, 6930, 1020, 300);

    const int by = 8520;
    Coloca(bCopiar, 120, by, 1200, 360);
    Coloca(bPegar, 1440, by, 1200, 360);
    Coloca(cmdEliminar, 3720, by, 1560, 360);
    Coloca(cmdCancel, 6360, by, 1500, 360);
    Coloca(cmdAceptar, 8010, by, 1500, 360);
    setFixedSize(vb::TwipsToPixels(9630), vb::TwipsToPixels(9015));
    Frame[0]->hide();
    for (QWidget* w : {static_cast<QWidget*>(txtUMaqu), static_cast<QWidget*>(txtUProd),
                       static_cast<QWidget*>(txtUForm), static_cast<QWidget*>(txtUCara)})
        w->hide();
    opEspec[0]->setChecked(true);
    opEspec_Click(0);
}

VTCCxP::~VTCCxP() = default;

void VTCCxP::Coloca(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(vb::TwipsToPixels(left), vb::TwipsToPixels(top), vb::TwipsToPixels(width), vb::TwipsToPixels(height));
}

QLineEdit* VTCCxP::Caja(const QString& nombre, QWidget* parent)
{
    auto* e = new QLineEdit(parent ? parent : this);
    e->setObjectName(nombre);
    return e;
}

QRadioButton* VTCCxP::Opcion(const QString& nombre, QButtonGroup* grupo, int id)
{
    auto* b = new QRadioButton(this);
    b->setObjectName(nombre);
    grupo->addButton(b, id);
    return b;
}

void VTCCxP::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (cargada_)
        return;
    cargada_ = true;
    Form_Load();
}

bool VTCCxP::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        for (int i : {4, 5})
            if (watched == Label1[size_t(i)]) {
                Label1_Click(i);
                return true;
            }
    } else if (event->type() == QEvent::FocusIn && qobject_cast<QLineEdit*>(watched)) {
        QTimer::singleShot(0, static_cast<QWidget*>(watched), [] { SeleccionaTexto(); });
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- state

RegistroCxP VTCCxP::Registro() const
{
    RegistroCxP r;
    for (const QLineEdit* e : findChildren<QLineEdit*>())
        if (!e->objectName().isEmpty())
            r.pon(e->objectName(), e->text());
    for (const QComboBox* c : findChildren<QComboBox*>())
        r.pon(c->objectName(), c->currentText());
    for (const QCheckBox* c : findChildren<QCheckBox*>())
        r.marca(c->objectName(), c->isChecked());
    for (const Grupo& g : kGrupos)
        for (int i = 0; i < g.opciones; ++i) {
            const auto* b = findChild<QRadioButton*>(QLatin1String(g.nombre) + QStringLiteral("(%1)").arg(i));
            if (b && b->isChecked())
                r.pon(QLatin1String(g.nombre), vb::CStr(i));
        }
    return r;
}

void VTCCxP::Muestra(const RegistroCxP& r)
{
    for (auto it = r.valor.cbegin(); it != r.valor.cend(); ++it) {
        if (auto* e = findChild<QLineEdit*>(it.key())) {
            e->setText(it.value());
        } else if (auto* c = findChild<QComboBox*>(it.key())) {
            const int i = c->findText(it.value());
            if (i >= 0)
                c->setCurrentIndex(i);
        } else if (auto* k = findChild<QCheckBox*>(it.key())) {
            k->setChecked(it.value() == QLatin1String("1"));
        } else if (auto* b = findChild<QRadioButton*>(it.key() + QStringLiteral("(%1)").arg(r.opcion(it.key())))) {
            b->setChecked(true);
        }
    }
}

ClavesCxP VTCCxP::Claves() const
{
    const EstadoGlobal& g = Globales();
    return {ClaveCortada(lblMaqui->text(), g.AnchoClaveMaq), ClaveCortada(lblProdu->text(), g.AnchoClavePro),
            ClaveCortada(lblForma->text(), g.AnchoClaveFrm), ClaveCortada(lblCarac->text(), g.AnchoClaveCar)};
}

// ---------------------------------------------------------------- loading

void VTCCxP::Form_Load()
{
    EstadoGlobal& g = Globales();
    setWindowTitle(LangText(22, 44));
    cmdAceptar->setText(LangText(0, 2));
    cmdCancel->setText(LangText(4, 2));
    cmdEliminar->setText(LangText(26, 2));
    bCopiar->setText(LangText(18, 2));
    bPegar->setText(LangText(19, 2));
    const int cap0[4] = {3, 4, 5, 19};
    for (int i = 0; i < 4; ++i)
        Label0[size_t(i)]->setText(LangText(cap0[i], 44));
    Frame[0]->setTitle(QStringLiteral("Unión"));
    txtUMaqu->setToolTip(u' ' + LangText(3, 44) + u' ');
    txtUProd->setToolTip(u' ' + LangText(4, 44) + u' ');
    txtUForm->setToolTip(u' ' + LangText(5, 44) + u' ');
    txtUCara->setToolTip(u' ' + LangText(19, 44) + u' ');
    Frame[1]->setTitle(LangText(23, 44));
    for (int i = 0; i < 4; ++i)
        optAnali[size_t(i)]->setText(LangText(24 + i, 44));
    Frame[2]->setTitle(LangText(28, 44));
    Label1[4]->setText(LangText(29, 44));
    Label1[5]->setText(LangText(30, 44));
    Label1[6]->setText(LangText(31, 44));
    for (int i : {4, 5})
        Label1[size_t(i)]->setToolTip(LangText(0, 75));
    chkLSup->setText(LangText(32, 44));
    Label1[1]->setText(LangText(33, 44));
    chkLInf->setText(LangText(34, 44));
    Label1[7]->setText(LangText(76, 44));
    Label1[3]->setText(LangText(79, 44));
    optEtapa[0]->setText(LangText(80, 44));
    optEtapa[1]->setText(LangText(81, 44));
    Label1[2]->setText(LangText(39, 44));
    Frame[3]->setTitle(LangText(35, 44));
    for (int i = 0; i < 3; ++i)
        optCaptu[size_t(i)]->setText(LangText(36 + i, 44));
    Label1[18]->setText(LangText(21, 44));
    chkReque->setText(LangText(96, 44));
    Label1[8]->setText(LangText(40, 44));
    Label1[19]->setText(LangText(65, 44));
    Label1[21]->setText(LangText(83, 44));
    for (QPushButton* b : {cmdCat, cmdCnx, cmdTextos})
        b->setText(LangText(7, 44));
    Label1[11]->setText(LangText(41, 44));
    Label1[12]->setText(LangText(42, 44));
    chkBusca->setText(LangText(43, 44));
    Label1[17]->setText(LangText(44, 44));
    Frame[4]->setTitle(LangText(69, 44));
    Frame[5]->setTitle(LangText(45, 44));
    for (int i = 0; i < 3; ++i)
        optCriti[size_t(i)]->setText(LangText(46 + i, 44));
    Label1[10]->setText(LangText(49, 44));
    Frame[6]->setTitle(LangText(0, 85));
    for (int i = 0; i < 4; ++i)
        Label1[size_t(13 + i)]->setText(LangText(1 + i, 85));
    // The key lists, in the current language.
    cboMover->clear();
    for (int i : ItemsMover())
        cboMover->addItem(LangText(i, 39));
    cboRetyp->clear();
    for (int i : ItemsReplica())
        cboRetyp->addItem(LangText(i, 39));
    for (int i = 1; i <= 4; ++i)
        txtSuperv[size_t(i)]->setMaxLength(g.AnchoClaveUsu);
    if (const TablaBD* t = BuscaTabla(QStringLiteral("CXP")))
        if (const ColumnaBD* c = t->columna(QStringLiteral("CXPFORMU")))
            txtFormu->setMaxLength(c->ancho);

    ClavesCxP k{ClaveCortada(lblMaq, g.AnchoClaveMaq), ClaveCortada(lblPro, g.AnchoClavePro),
                ClaveCortada(lblFrm, g.AnchoClaveFrm), ClaveCortada(lblCar, g.AnchoClaveCar)};
    g.FormatoActual = k.formato;
    OpenDBOK(g.CadenaConfig, con_, true);
    try {
        tipoFormato_ = TipoDeFormato(con_, k.formato);
        g.TipoFormato = tipoFormato_;
        const bool union_ = tipoFormato_ == QLatin1String("U");
        Frame[0]->setVisible(union_);
        QLineEdit* uniones[4] = {txtUMaqu, txtUProd, txtUForm, txtUCara};
        const int anchos[4] = {g.AnchoClaveMaq, g.AnchoClavePro, g.AnchoClaveFrm, g.AnchoClaveCar};
        if (union_) {
            const std::array<QString, 4> u = UnionCxF(con_, k);
            for (int i = 0; i < 4; ++i) {
                uniones[i]->setVisible(true);
                uniones[i]->setMaxLength(anchos[i]);
                uniones[i]->setText(u[size_t(i)]);
            }
        }

        // The generic rule: the row of this machine and product, else the
        // generic row the user chooses to edit, else the creation values
        // (written by accept only).
        std::optional<QHash<QString, QVariant>> fila = LeeCxP(con_, k);
        if (!fila && k.maquina != kGenerico && k.producto != kGenerico) {
            if (const auto gen = BuscaGenericaCxP(con_, k)) {
                const ui::Answer a = ui::MsgBox(LangText(90, 44) + gen->marca + u'\n' + LangText(91, 44),
                                                ui::Buttons::YesNo, ui::Icon::Question, QString(), 2);
                if (a != ui::Answer::Yes) {
                    k.maquina = gen->maquina;
                    k.producto = gen->producto;
                    fila = LeeCxP(con_, k);
                }
            }
        }
        lblMaq = k.maquina;
        lblPro = k.producto;
        lblMaqui->setText(k.maquina);
        lblProdu->setText(k.producto);
        lblForma->setText(lblFrm);
        lblCarac->setText(lblCar);
        lblDesc[0]->setText(lblMaqD);
        lblDesc[1]->setText(lblProD);
        lblDesc[2]->setText(lblFrmD);
        lblDesc[3]->setText(lblCarD);
        txtPosic->setText(VTCPosic);
        const int ancho = cboAncho->findText(vb::Trim(VTCAncho));
        if (ancho >= 0)
            cboAncho->setCurrentIndex(ancho);
        Muestra(MuestraCxP(fila ? *fila : FilaNuevaCxP()));
        PrendeApagaCaptura();
        LimitesRecientes(k);
        const std::array<QString, 4> sup = SupervisoresPxM(con_, k);
        for (int i = 1; i <= 4; ++i)
            txtSuperv[size_t(i)]->setText(sup[size_t(i - 1)]);
    } catch (const LayerError& e) {
        ReportError(Donde("Form_Load"), ToErrorInfo(e));
    }
    con_.Close();

    const ClavesCxP final = Claves();
    g.CopiaCxPDestino = {final.maquina, final.producto, final.caracteristica};
    const auto& o = g.CopiaCxPOrigen;
    const auto& d = g.CopiaCxPDestino;
    bPegar->setEnabled(!o[0].isEmpty() && !o[1].isEmpty() && !o[2].isEmpty() && o != d);
}

void VTCCxP::LimitesRecientes(const ClavesCxP& k)
{
    if (const auto lim = vt::LimitesRecientes(con_, k))
        Muestra(MuestraLimites(*lim));
    LimitesCargados = LimitesDeRegistro(Registro());
}

void VTCCxP::PrendeApagaCaptura()
{
    const bool manual = optCaptu[0]->isChecked();
    const bool instrumento = optCaptu[1]->isChecked();
    const bool calculada = optCaptu[2]->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(txtCatal), static_cast<QWidget*>(cmdCat)})
        w->setEnabled(manual);
    for (QWidget* w : {static_cast<QWidget*>(txtConex), static_cast<QWidget*>(cmdCnx), static_cast<QWidget*>(cboPuert),
                       static_cast<QWidget*>(txtCanal), static_cast<QWidget*>(chkBusca),
                       static_cast<QWidget*>(Label1[11]), static_cast<QWidget*>(Label1[12])})
        w->setEnabled(instrumento);
    cboRetyp->setEnabled(manual || instrumento);
    txtFormu->setEnabled(calculada);
}

void VTCCxP::optAnali_Click(int i)
{
    // Each kind's usual decimals and width: variables 2 decimals in a narrow
    // column, attributes whole numbers, defects and readings a wider column.
    const char* decimales[4] = {"2", "0", "0", "0"};
    const char* anchos[4] = {"1", "1", "2", "2"};
    if (i < 0 || i > 3)
        return;
    cboDecim->setCurrentIndex(cboDecim->findText(QLatin1String(decimales[i])));
    cboAncho->setCurrentIndex(cboAncho->findText(QLatin1String(anchos[i])));
}

void VTCCxP::opEspec_Click(int i)
{
    QLineEdit* juegos[3][3] = {{txtLSupE, txtLMedE, txtLInfE}, {txtLSuEB, txtLMeEB, txtLInEB}, {txtLSuEC, txtLMeEC, txtLInEC}};
    for (int j = 0; j < 3; ++j)
        for (QLineEdit* e : juegos[j]) {
            e->setVisible(j == i);
            if (j == i)
                e->raise();
        }
}

void VTCCxP::txtFormu_Validate()
{
    if (vb::UCase(txtFormu->text()).startsWith(QLatin1String("TIS(")))
        cboAncho->setCurrentIndex(cboAncho->findText(QStringLiteral("3")));
}

void VTCCxP::Label1_Click(int i)
{
    if (i != 4 && i != 5)
        return;
    const ClavesCxP k = Claves();
    lblCar = k.caracteristica;
    if (AbreHistoria) {
        AbreHistoria(k);
    } else {
        VTCESP h(this);
        h.Maquina = k.maquina;
        h.Proceso = k.producto;
        h.Caracteristica = k.caracteristica;
        h.exec();
    }
    // The boxes show the history's newest row as edited.
    OpenDBOK(Globales().CadenaConfig, con_, true);
    try {
        LimitesRecientes(k);
    } catch (const LayerError& e) {
        ReportError(Donde("Label1_Click"), ToErrorInfo(e));
    }
    con_.Close();
}

// ---------------------------------------------------------------- closing

void VTCCxP::cmdAceptar_Click()
{
    RegistroCxP r = Registro();
    if (const auto caja = CajaNoNumerica(r)) {
        ui::MsgBox(LangText(152, 44) + QStringLiteral("\n\n") + caja->nombre + QStringLiteral(": ") + r.texto(caja->control),
                   ui::Buttons::Ok, ui::Icon::Exclamation);
        // A box of a hidden set is shown with its set.
        for (int j = 0; j < 3; ++j)
            for (int f = 0; f < 3; ++f)
                if (caja->control == QLatin1String(LimitesCxP()[size_t(3 * j + f)].control)) {
                    opEspec[size_t(j)]->setChecked(true);
                    opEspec_Click(j);
                }
        if (auto* e = findChild<QLineEdit*>(caja->control))
            e->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QList<QPair<QString, QVariant>> columnas = AceptaCxP(r);
    Muestra(r);
    EstadoGlobal& g = Globales();
    const ClavesCxP k = Claves();
    g.FormatoActual = k.formato;
    OpenDBOK(g.CadenaConfig, con_, true);
    ResultadoGrabaCxP res;
    try {
        res = GrabaCxP(con_, k, r, columnas, LimitesCargados, tipoFormato_ == QLatin1String("U"), vb::ClockNow());
    } catch (const LayerError& e) {
        // What was stored before the error stays; the window stays open to
        // try again or cancel.
        ReportError(Donde("cmdAceptar_Click"), ToErrorInfo(e));
        con_.Close();
        return;
    }
    con_.Close();
    if (res.sinCxf)
        ui::MsgBox(QStringLiteral("CXF. NoMatch. ") + k.formato + u' ' + k.caracteristica, ui::Buttons::Ok,
                   ui::Icon::Exclamation);
    if (!res.faltanUnion.isEmpty())
        ui::MsgBox(res.faltanUnion, ui::Buttons::Ok, ui::Icon::Critical);
    for (const RechazoSupervisor& x : res.rechazados) {
        QLineEdit* e = txtSuperv[size_t(x.caja)];
        const QPalette antes = e->palette();
        QPalette rojo = antes;
        rojo.setColor(QPalette::Base, QColor(255, 48, 48));
        e->setPalette(rojo);
        e->setText(x.clave);
        ui::MsgBox(LangText(69, 44) + u'\n' + x.clave + u'\n' + x.motivo, ui::Buttons::Ok, ui::Icon::Exclamation);
        e->setText(QString());
        e->setPalette(antes);
    }
    Muestra(r);
    accept();
}

void VTCCxP::cmdEliminar_Click()
{
    if (ui::MsgBox(LangText(84, 44), ui::Buttons::YesNo, ui::Icon::Question, QString(), 2) != ui::Answer::Yes)
        return;
    OpenDBOK(Globales().CadenaConfig, con_, true);
    try {
        EliminaCxP(con_, Claves());
    } catch (const LayerError& e) {
        ReportError(Donde("cmdEliminar_Click"), ToErrorInfo(e));
        con_.Close();
        return;
    }
    con_.Close();
    accept();
}

void VTCCxP::cmdCancel_Click()
{
    reject();
}

void VTCCxP::bCopiar_Click()
{
    const ClavesCxP k = Claves();
    Globales().CopiaCxPOrigen = {k.maquina, k.producto, k.caracteristica};
    bPegar->setEnabled(false);
    ui::MsgBox(ReemplazaPrimero(ReemplazaPrimero(LangText(50, 44), QStringLiteral("%1"), k.producto), QStringLiteral("%2"),
                                k.maquina),
               ui::Buttons::Ok, ui::Icon::Information);
}

void VTCCxP::bPegar_Click()
{
    EstadoGlobal& g = Globales();
    const ClavesCxP k = Claves();
    g.CopiaCxPDestino = {k.maquina, k.producto, k.caracteristica};
    const auto& o = g.CopiaCxPOrigen;
    if (o[0].isEmpty() || o[1].isEmpty() || o[2].isEmpty() || o == g.CopiaCxPDestino)
        return;
    if (AbreCopia) {
        AbreCopia();
    } else {
        VTCCopia c(this);
        c.exec();
    }
    // What the window showed is not saved: the pasted set-up is in force.
    reject();
}

} // namespace vt
