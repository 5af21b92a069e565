// The plant map of the main window: the level's picture and its labels,
// the choice by label click, the edit mode (drag and drop, mosaic, saved
// positions, level pictures), the user's photo and the status roll-up run
// when a sheet closes.

#include "mainwin/VLTRMain.h"

#include "core/security/Derechos.h"
#include "core/Errores.h"
#include "core/Globales.h"
#include "core/Utilidades.h"
#include "mainwin/MapaPlanta.h"
#include "mainwin/MonitorTotal.h"
#include "dialogs/FormSupport.h"
#include "platform/db/DbTypes.h"
#include "platform/files/Files.h"
#include "platform/grid/TDBGrid.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Screen.h"
#include "platform/vb/Strings.h"
#include "platform/vb/VbError.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPixmap>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vt {

namespace {

// The spinner bound to a mosaic box: one step up or down within its range.
QWidget* UpDown(QWidget* padre, QLineEdit* caja, int minimo, int maximo, const char* nombre)
{
    auto* w = new QWidget(padre);
    w->setObjectName(QLatin1String(nombre));
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    const auto boton = [w, v, caja, minimo, maximo](Qt::ArrowType flecha, int paso) {
        auto* b = new QToolButton(w);
        b->setArrowType(flecha);
        b->setAutoRepeat(true);
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        QObject::connect(b, &QToolButton::clicked, caja, [caja, paso, minimo, maximo] {
            const double actual = vb::IsNumeric(caja->text()) ? vb::CDbl(caja->text()) : 0;
            const qint32 nuevo = std::clamp<qint32>(vb::CLng(actual) + paso, minimo, maximo);
            caja->setText(vb::CStr(nuevo));
        });
        v->addWidget(b);
        return b;
    };
    boton(Qt::UpArrow, 1)->setObjectName(QLatin1String(nombre) + QStringLiteral("Up"));
    boton(Qt::DownArrow, -1)->setObjectName(QLatin1String(nombre) + QStringLiteral("Down"));
    return w;
}

// A picture chosen in the file dialog and read: none when the choice was
// cancelled or the file is no picture (the choice then changes nothing).
std::optional<std::pair<QString, QPixmap>> EligeImagen(const QString& filtro)
{
    ui::FileRequest r;
    r.filter = filtro;
    r.initialDir = Globales().RutaImagenes;
    const std::optional<QString> elegido = ui::current().chooseFile(r);
    if (!elegido || elegido->isEmpty())
        return std::nullopt;
    QPixmap pix;
    if (!pix.load(*elegido))
        return std::nullopt;
    return std::make_pair(*elegido, pix);
}

} // namespace

void VLTRMain::CreaControlesMapa()
{
    QWidget* central = centralWidget();
    const auto caja = [central](const char* nombre, const char* texto) {
        auto* t = new QLineEdit(QLatin1String(texto), central);
        t->setObjectName(QLatin1String(nombre));
        t->setMaxLength(3);
        t->setAlignment(Qt::AlignRight);
        return t;
    };
    txtMosaicX = caja("txtMosaicX", "5");
    txtMosaicY = caja("txtMosaicY", "10");
    UpDownX = UpDown(central, txtMosaicX, 1, MosaicoMaxColumnas, "UpDownX");
    UpDownY = UpDown(central, txtMosaicY, 1, MosaicoMaxFilas, "UpDownY");
    cmdMosaicSave = new QPushButton(QStringLiteral("Save"), central);
    cmdMosaicSave->setObjectName(QStringLiteral("cmdMosaicSave"));
    for (QWidget* w : std::initializer_list<QWidget*>{txtMosaicX, txtMosaicY, UpDownX, UpDownY, cmdMosaicSave})
        w->hide();
    connect(txtMosaicX, &QLineEdit::textChanged, this, [this] { txtMosaic_Change(); });
    connect(txtMosaicY, &QLineEdit::textChanged, this, [this] { txtMosaic_Change(); });
    connect(cmdMosaicSave, &QPushButton::clicked, this, [this] { cmdMosaicSave_Click(); });
    QAction* m = items.value(QStringLiteral("MMapa"));
    m->setCheckable(true);
    connect(m, &QAction::triggered, this, [this] { MMapa_Click(); });
    // The sheet's opening unchecks the item: the edit controls go with it.
    connect(m, &QAction::toggled, this, [this](bool on) {
        for (QWidget* w : std::initializer_list<QWidget*>{txtMosaicX, txtMosaicY, UpDownX, UpDownY, cmdMosaicSave}) {
            w->setVisible(on);
            w->raise();
        }
    });
    Mapa->installEventFilter(this);
    Foto->installEventFilter(this);
    // The drop-down of a list is a window of its own that takes every press
    // while it is open (see EtiquetaBajoLista).
    for (int n = 0; n < 5; ++n)
        combo(Nivel(n))->view()->window()->installEventFilter(this);
}

bool VLTRMain::EdicionMapa() const
{
    return items.value(QStringLiteral("MMapa"))->isChecked();
}

void VLTRMain::MMapa_Click()
{
    QAction* m = items.value(QStringLiteral("MMapa"));
    // The item has already toggled itself: without labels there is nothing
    // to edit, so it goes back.
    const bool sinEtiquetas = lblMapa.size() < 2 || lblMapa[1]->property("Tag").toString().isEmpty();  // Qt form: our own tag
    if (sinEtiquetas) {
        m->setChecked(false);
        return;
    }
    for (QWidget* w : std::initializer_list<QWidget*>{txtMosaicX, txtMosaicY, UpDownX, UpDownY, cmdMosaicSave}) {
        w->setVisible(m->isChecked());
        w->raise();
    }
}

void VLTRMain::ColocaControlesMapa()
{
    // In the band between the picture's area and the window's bottom.
    const int top = mapaArea_.bottom() + forms::Px(90);
    const int left = mapaArea_.left() + forms::Px(120);
    const int alto = forms::Px(300);
    const int caja = forms::Px(450), flecha = forms::Px(240);
    txtMosaicX->setGeometry(left, top, caja, alto);
    UpDownX->setGeometry(left + caja, top, flecha, alto);
    txtMosaicY->setGeometry(left + caja + flecha + forms::Px(120), top, caja, alto);
    UpDownY->setGeometry(left + 2 * caja + flecha + forms::Px(120), top, flecha, alto);
    const int izquierdaSave = left + 2 * caja + 2 * flecha + forms::Px(240);
    cmdMosaicSave->setGeometry(izquierdaSave, top, std::max(forms::Px(900), cmdMosaicSave->sizeHint().width()), alto);
}

void VLTRMain::AjustaMapa()
{
    // The window's outer size, as the rule counts it; the picture at its
    // natural size in twips.
    const QSizeF ventana(forms::Twips(frameGeometry().width()), forms::Twips(frameGeometry().height()));
    const QRectF area = vt::AjustaMapa(ventana, QSizeF());
    mapaArea_ = QRect(forms::Px(area.left()), forms::Px(area.top()), forms::Px(area.width()), forms::Px(area.height()));
    const QRectF r = vt::AjustaMapa(ventana, mapaImagen_.isNull() ? QSizeF() : TamanoTwips(mapaImagen_.size()));
    const QRect fit(forms::Px(r.left()), forms::Px(r.top()), forms::Px(r.width()), forms::Px(r.height()));
    Mapa->setGeometry(fit);
    if (!mapaImagen_.isNull() && !fit.isEmpty())
        Mapa->setPixmap(mapaImagen_.scaled(fit.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    ColocaEtiquetasMapa();
    ColocaControlesMapa();
}

void VLTRMain::MuestraFoto()
{
    const EstadoGlobal& g = Globales();
    const QString propia = ArchivoFoto(g.RutaImagenes, g.UsuarioActual);
    QString path = propia.isEmpty() ? QString() : files::resolve(propia);
    if (path.isEmpty() || !QFileInfo::exists(path))
        path = files::resolve(files::joinPath(g.RutaImagenes, QStringLiteral("User.jpg")));
    QPixmap pix;
    fotoGrande_ = false;
    Foto->setScaledContents(true);
    if (QFileInfo::exists(path) && pix.load(path)) {
        Foto->setPixmap(pix);
        Foto->show();
        Foto->raise();
    } else {
        Foto->clear();
        Foto->hide();
    }
}

bool VLTRMain::LlenaMapa(Nivel n)
{
    EstadoGlobal& g = Globales();
    static const char* const donde[] = {". ComboOper_GotFocus.", ". ComboEsta_GotFocus.", ". ComboMaqi_GotFocus.",
                                        ". ComboPart_GotFocus.", ". ComboForm_GotFocus."};
    QPixmap pix;
    // A level whose own picture is missing falls back on "Blank.jpg" and
    // tries once more; the retry is bounded so that a missing "Blank.jpg"
    // cannot keep the list from filling.
    for (int intento = 0; intento < 2; ++intento) {
        const QString img = files::resolve(files::joinPath(g.RutaImagenes, ImagenMapa(n)));
        if (pix.load(img))
            break;
        pix = QPixmap();
        const int numero = QFileInfo(img).absoluteDir().exists() ? vb::err::FileNotFound : vb::err::PathNotFound;
        const bool nivelInferior = n == Nivel::Maquina || n == Nivel::Producto || n == Nivel::Formato;
        const bool termina = !nivelInferior && numero == vb::err::FileNotFound;
        ReportError(objectName() + QLatin1String(donde[int(n)]),
                    ErrorInfo{numero, QStringLiteral("Veltrano"), vb::ErrorDescription(numero)},
                    QStringLiteral("\n\n") + img + QLatin1Char('\n'), termina ? ui::Icon::Critical : ui::Icon::Exclamation);
        if (termina)
            return false;
        if (!nivelInferior)
            break;
        EstadoPrincipal& p = Principal();
        (n == Nivel::Maquina ? p.MapaEstacion : n == Nivel::Producto ? p.MapaMaquina : p.MapaProducto) =
            QStringLiteral("Blank.jpg");
        if (numero == vb::err::PathNotFound)
            break;
    }
    mapaImagen_ = pix;
    if (pix.isNull())
        Mapa->clear();
    AjustaMapa();
    for (int i = 1; i < lblMapa.size(); ++i) {
        lblMapa[i]->hide();
        lblMapa[i]->setProperty("Tag", QString());
    }
    if (n == Nivel::Usuario)
        return true;
    static const char* const niveles[] = {"", "ESTA", "MAQI", "PART", "FORM"};
    lblMapa[0]->setText(QLatin1String(niveles[int(n)]));
    QList<EtiquetaMapa> etiquetas;
    try {
        etiquetas = LeeMapa(g.ConConfig, n);
    } catch (const db::DbException& e) {
        ReportError(objectName() + QStringLiteral(". LlenaMapa."), ErrorInfo{e.number(), e.source(), e.description()});
        return true;
    }
    for (int i = 0; i < etiquetas.size(); ++i) {
        if (lblMapa.size() <= i + 1) {
            auto* l = new QLabel(centralWidget());
            l->setObjectName(QStringLiteral("lblMapa") + vb::CStr(i + 1));
            l->setAutoFillBackground(true);
            l->setFrameShape(QFrame::Box);
            l->setCursor(Qt::PointingHandCursor);
            l->installEventFilter(this);
            lblMapa << l;
        }
        QLabel* l = lblMapa[i + 1];
        const EtiquetaMapa& e = etiquetas[i];
        l->setText(e.caption);
        l->setToolTip(e.tooltip);
        l->setProperty("Tag", e.tag);
        l->setProperty("MapaX", e.x);
        l->setProperty("MapaY", e.y);
        const QPair<int, int> c = EntradasColorMapa(e.estado, n == Nivel::Formato && e.etapa == QLatin1String("C"));
        l->setProperty("ColorTexto", c.first);
        l->setProperty("ColorFondo", c.second);
        const QPair<qint32, qint32> rgb = ColoresEntradasMapa(c);
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, forms::ColorFromRgb(rgb.first));
        pal.setColor(QPalette::Window, forms::ColorFromRgb(rgb.second));
        l->setPalette(pal);
        l->raise();
        l->show();
    }
    ColocaEtiquetasMapa();
    return true;
}

void VLTRMain::ColocaEtiquetasMapa()
{
    const QRectF r(Mapa->geometry());
    // Readable on a small picture, in proportion on a large one.
    const double puntos = std::max(8.0, std::min(forms::Twips(int(r.width())), forms::Twips(int(r.height()))) / 900);
    for (int i = 1; i < lblMapa.size(); ++i) {
        QLabel* l = lblMapa[i];
        if (l->isHidden())
            break;
        QFont f = l->font();
        f.setPointSizeF(puntos);
        l->setFont(f);
        l->adjustSize();
        l->move(PosicionEtiquetaMapa(r, l->property("MapaX").toDouble(),      // Qt form: a property we stored as double
                                     l->property("MapaY").toDouble())         // Qt form: a property we stored as double
                    .toPoint());
    }
}

void VLTRMain::lblMapa_Click(int index)
{
    // In edit mode a click only picks the label up.
    if (index < 1 || index >= lblMapa.size() || Ocupado || EdicionMapa())
        return;
    const QString nivel = lblMapa[0]->text();
    const Nivel n = nivel == QLatin1String("ESTA")   ? Nivel::Estacion
                    : nivel == QLatin1String("MAQI") ? Nivel::Maquina
                    : nivel == QLatin1String("PART") ? Nivel::Producto
                    : nivel == QLatin1String("FORM") ? Nivel::Formato
                                                     : Nivel::Usuario;
    if (n == Nivel::Usuario)
        return;
    // The first key of the tag starts after the level word and a blank.
    const QString clave = vb::Trim(lblMapa[index]->property("Tag").toString().mid(4, AnchoClave(n)));  // Qt form: our own tag
    const QList<FilaLista>& f = filas_[int(n)];
    for (int i = 0; i < f.size(); ++i)
        if (vb::Trim(f[i].clave) == clave) {
            Elige(n, i);
            return;
        }
}

bool VLTRMain::EtiquetaBajoLista(QObject* o, QMouseEvent* m)
{
    QComboBox* c = nullptr;
    for (int n = 0; n < 5 && !c; ++n)
        if (o == combo(Nivel(n))->view()->window())
            c = combo(Nivel(n));
    if (!c || m->button() != Qt::LeftButton || EdicionMapa())
        return false;
    auto* lista = static_cast<QWidget*>(o);
    const QPoint global = m->globalPosition().toPoint();
    if (lista->rect().contains(lista->mapFromGlobal(global)))
        return false;
    // A list drops down after each choice, and the press that closes it
    // would otherwise only close it: on a map label it is the label's
    // click, the one a user makes to choose there.
    QWidget* debajo = QApplication::widgetAt(global);
    for (int i = 1; i < lblMapa.size(); ++i)
        if (debajo == lblMapa[i] && lblMapa[i]->isVisible()) {
            // Qt would give the press again to the label once the list is
            // closed, on some platforms: the choice is made here, once.
            lista->setAttribute(Qt::WA_NoMouseReplay);
            c->hidePopup();
            lblMapa_MouseDown(i, m->button(), lblMapa[i]->mapFromGlobal(global));
            return true;
        }
    return false;
}

bool VLTRMain::FiltroMapa(QObject* o, QEvent* e)
{
    const QEvent::Type t = e->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseMove && t != QEvent::MouseButtonRelease)
        return false;
    auto* m = static_cast<QMouseEvent*>(e);
    if (t == QEvent::MouseButtonPress && EtiquetaBajoLista(o, m))
        return true;
    if (o == Mapa && t == QEvent::MouseButtonPress) {
        Mapa_MouseDown(m->button());
        return true;
    }
    if (o == Foto && t == QEvent::MouseButtonPress) {
        Foto_MouseDown(m->button());
        return true;
    }
    int i = 1;
    while (i < lblMapa.size() && o != lblMapa[i])
        ++i;
    if (i >= lblMapa.size())
        return false;
    if (t == QEvent::MouseButtonPress) {
        lblMapa_MouseDown(i, m->button(), m->position().toPoint());
        return true;
    }
    if (arrastrada_ != i)
        return false;
    QWidget* central = centralWidget();
    const QPoint enCentral = lblMapa[i]->mapTo(central, m->position().toPoint());
    if (t == QEvent::MouseMove) {
        // The label follows the pointer; its place is decided on release.
        lblMapa[i]->move(enCentral - desfase_);
        return true;
    }
    arrastrada_ = 0;
    // The label is out of the way while the control under the pointer is found.
    QLabel* l = lblMapa[i];
    l->hide();
    QWidget* debajo = central->childAt(enCentral);
    int destino = 0;
    for (int k = 1; k < lblMapa.size(); ++k)
        if (debajo == lblMapa[k])
            destino = k;
    if (destino > 0)
        lblMapa_DragDrop(destino, i, lblMapa[destino]->mapFrom(central, enCentral));
    else if (debajo == Mapa)
        Mapa_DragDrop(i, Mapa->mapFrom(central, enCentral));
    else
        l->move(origen_);
    l->show();
    l->raise();
    return true;
}

void VLTRMain::lblMapa_MouseDown(int index, Qt::MouseButton boton, const QPoint& punto)
{
    if (!EdicionMapa()) {
        // After the press, so that the chain's windows do not open under
        // the pointer's grab.
        if (boton == Qt::LeftButton)
            QTimer::singleShot(0, this, [this, index] { lblMapa_Click(index); });
        return;
    }
    if (boton != Qt::LeftButton)
        return;
    arrastrada_ = index;
    desfase_ = punto;
    origen_ = lblMapa[index]->pos();
    lblMapa[index]->raise();
}

namespace {

// Keeps the label's share of the picture, so that a resize before "Save"
// leaves it where it was put.
void GuardaPorcentaje(QLabel* l, const QRect& imagen)
{
    const QPointF p = PorcentajeEtiqueta(QRectF(imagen), QPointF(l->pos()));
    l->setProperty("MapaX", p.x());
    l->setProperty("MapaY", p.y());
}

} // namespace

void VLTRMain::lblMapa_DragDrop(int index, int fuente, const QPoint& punto)
{
    if (fuente < 1 || fuente >= lblMapa.size() || index < 1 || index >= lblMapa.size())
        return;
    QLabel* l = lblMapa[fuente];
    l->hide();
    l->move(PosicionSoltada(QPointF(lblMapa[index]->pos()), QPointF(punto), QPointF(desfase_)).toPoint());
    GuardaPorcentaje(l, Mapa->geometry());
    l->show();
}

void VLTRMain::Mapa_DragDrop(int fuente, const QPoint& punto)
{
    if (fuente < 1 || fuente >= lblMapa.size())
        return;
    QLabel* l = lblMapa[fuente];
    l->hide();
    l->move(PosicionSoltada(QPointF(Mapa->pos()), QPointF(punto), QPointF(desfase_)).toPoint());
    GuardaPorcentaje(l, Mapa->geometry());
    l->show();
}

void VLTRMain::txtMosaic_Change()
{
    if (!EdicionMapa())
        return;
    if (const auto m = MosaicoValido(txtMosaicX->text(), txtMosaicY->text()))
        LabelOrganiza(m->first, m->second);
}

void VLTRMain::LabelOrganiza(double columnas, double filas)
{
    QList<QLabel*> visibles;
    for (int i = 1; i < lblMapa.size() && !lblMapa[i]->isHidden(); ++i)
        visibles << lblMapa[i];
    for (QLabel* l : visibles)
        l->hide();
    const QList<QPointF> pos = vt::LabelOrganiza(QRectF(Mapa->geometry()), int(visibles.size()), columnas, filas);
    for (int j = 0; j < visibles.size() && j < pos.size(); ++j) {
        visibles[j]->move(pos[j].toPoint());
        GuardaPorcentaje(visibles[j], Mapa->geometry());
    }
    for (QLabel* l : visibles)
        l->show();
}

void VLTRMain::cmdMosaicSave_Click()
{
    EstadoGlobal& g = Globales();
    vb::SetMousePointer(vb::pointer::Hourglass);
    const QRectF imagen(Mapa->geometry());
    QString nivel;
    try {
        for (int j = 1; j < lblMapa.size() && !lblMapa[j]->isHidden(); ++j) {
            const QString tag = lblMapa[j]->property("Tag").toString();  // Qt form: our own tag
            const QPointF p = PorcentajeEtiqueta(imagen, QPointF(lblMapa[j]->pos()));
            ActualizarXY(g.ConConfig, objectName(), tag, float(p.x()), float(p.y()));
            nivel = tag.left(3);
        }
    } catch (const LayerError& e) {
        vb::SetMousePointer(vb::pointer::Default);
        ReportError(objectName() + QStringLiteral(". cmdMosaicSave_Click."), ToErrorInfo(e));
        return;
    }
    vb::SetMousePointer(vb::pointer::Default);
    const Nivel n = nivel == QLatin1String("EXU")   ? Nivel::Estacion
                    : nivel == QLatin1String("MXE") ? Nivel::Maquina
                    : nivel == QLatin1String("PXM") ? Nivel::Producto
                    : nivel == QLatin1String("CXP") ? Nivel::Formato
                                                    : Nivel::Usuario;
    if (n == Nivel::Usuario)
        return;
    // The level's list fills again and the map is rebuilt from what was stored.
    FocoPorEtiqueta = true;
    QComboBox* c = combo(n);
    if (c->hasFocus())
        Llena(n);
    else
        c->setFocus(Qt::OtherFocusReason);
}

void VLTRMain::Mapa_MouseDown(Qt::MouseButton boton)
{
    if (boton != Qt::RightButton || !EdicionMapa())
        return;
    EstadoGlobal& g = Globales();
    const auto imagen = EligeImagen(QStringLiteral("JPG Image|*.jpg"));
    if (!imagen)
        return;
    const QString* elegido = &imagen->first;
    mapaImagen_ = imagen->second;
    AjustaMapa();
    const QString nivel = Mapa->property("Tag").toString();  // Qt form: our own tag
    const QString nombre = NombreImagenNivel(nivel, *elegido);
    if (nombre.size() > LargoMaximoImagen) {
        ui::MsgBox(nombre + u'\n' + LangText(89, 0), ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    if (!CopiaImagen(*elegido, g.RutaImagenes, nombre))
        return;  // a failed copy ends the choice; the catalog keeps its picture
    if (nivel != QLatin1String("MXE") && nivel != QLatin1String("PXM") && nivel != QLatin1String("CXP"))
        return;
    try {
        if (ActualizarMapa(g.ConConfig, nivel, nombre)) {
            // The next visit of the level shows the new picture.
            EstadoPrincipal& p = Principal();
            (nivel == QLatin1String("MXE") ? p.MapaEstacion : nivel == QLatin1String("PXM") ? p.MapaMaquina : p.MapaProducto) =
                nombre;
        }
    } catch (const LayerError& e) {
        ReportError(objectName() + QStringLiteral(". Mapa_MouseDown."), ToErrorInfo(e));
    }
}

void VLTRMain::FotoEnEsquinaMapa()
{
    Foto->setGeometry(mapaArea_.right() - forms::Px(AnchoFotoPrincipal) - 4, mapaArea_.top() + 4,
                      forms::Px(AnchoFotoPrincipal), forms::Px(AltoFotoPrincipal));
    TamanoFoto();
    Foto->raise();
}

void VLTRMain::TamanoFoto()
{
    if (!fotoGrande_)
        return;
    // Its own size, from the small photo's top right corner, inside the
    // window: beside the log-book box the small photo stands near the
    // bottom, and a photo grown downwards from there would be cut off.
    const QPixmap pix = Foto->pixmap();
    const QRect chica = Foto->geometry();
    const int left = std::max(0, chica.right() + 1 - pix.width());
    const int top = std::max(0, std::min(chica.top(), AltoCliente() - pix.height()));
    Foto->setGeometry(left, top, pix.width(), pix.height());
}

void VLTRMain::Foto_MouseDown(Qt::MouseButton boton)
{
    EstadoGlobal& g = Globales();
    if (boton == Qt::LeftButton) {
        if (!fotoGrande_) {
            Foto->setScaledContents(false);
            fotoGrande_ = true;
            TamanoFoto();
            rejillaBajoFoto_ = Table2->isVisible();
            // A hidden grid would hand its focus on as a Tab does, and a
            // list takes a Tab as the operator's visit: the user's list
            // would log him out.
            if (QWidget* f = QApplication::focusWidget(); f && (f == Table2 || Table2->isAncestorOf(f)))
                f->clearFocus();
            Table2->hide();
        } else {
            fotoGrande_ = false;
            Foto->setScaledContents(true);
            const QRect g0 = Foto->geometry();
            Foto->setGeometry(g0.right() + 1 - forms::Px(AnchoFotoPrincipal), g0.top(), forms::Px(AnchoFotoPrincipal),
                              forms::Px(AltoFotoPrincipal));
            // Only the sheet the photo covered comes back: the characteristic
            // list is also enabled after an opening that stopped short, with
            // the map and its labels in the grid's place.
            if (rejillaBajoFoto_ && ComboCara->isEnabled()) {
                Table2->show();
                Table2->setFocus();
            }
            rejillaBajoFoto_ = false;
            Form_Resize();
        }
        Foto->raise();
        return;
    }
    if (boton != Qt::RightButton || !EdicionMapa())
        return;
    const auto imagen = EligeImagen(QStringLiteral("JPG Photo|*.jpg"));
    if (!imagen)
        return;
    const QString* elegido = &imagen->first;
    Foto->setPixmap(imagen->second);
    // The user's code names the file: a code that cannot leaves the photo unsaved.
    const QString destino = ArchivoFoto(g.RutaImagenes, g.UsuarioActual);
    if (!destino.isEmpty())
        CopiaImagen(*elegido, g.RutaImagenes, QFileInfo(destino).fileName());
}

void VLTRMain::MonitorTotal()
{
    const EstadoGlobal& g = Globales();
    if (g.CadenaDatos.isEmpty() || Principal().FechaCambioEstado >= SinCambioEstado())
        return;
    vb::SetMousePointer(vb::pointer::Hourglass);
    CombosEnable(false);
    const ResultadoMonitor r = CorreMonitorTotal(Globales().ConConfig, [this](const QString& columna) {
        lblCara->setText(columna.isEmpty() ? LangText(21, 0) : columna);
        // Painted now: the pass keeps the event loop until it ends.
        lblCara->repaint();
    });
    vb::SetMousePointer(vb::pointer::Default);
    if (!r.ok) {
        // A pass stopped half way leaves its column's name on the caption.
        lblCara->setText(LangText(21, 0));
        CombosEnable(true);
        ReportError(objectName() + QStringLiteral(". MonitorTotal."), r.error, QStringLiteral("\n\n") + r.sql);
    }
}

} // namespace vt
