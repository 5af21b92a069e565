#include "dialogs/VentanaSustituta.h"

#include "core/kinds/CamposHoja.h"
#include "core/selection/EstadoSeleccion.h"
#include "platform/LayerError.h"
#include "platform/draw/Target.h"
#include "platform/vb/Convert.h"

#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace vt {

namespace {

constexpr int AnchoImagen = 480;
constexpr int AltoImagen = 240;

// Only stored numbers are drawn: the text of attribute and defect columns
// ("A", "R", ...) has no place on a line of values.
bool EsNumero(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return true;
    default:
        return false;
    }
}

} // namespace

VentanaSustituta::VentanaSustituta(QWidget* parent) : VentanaGrafica(parent)
{
    lblTipo = new QLabel(this);
    lblColumna = new QLabel(this);
    lblTipGra = new QLabel(this);
    lblRenglones = new QLabel(this);
    G1 = new QLabel(this);
    G1->setMinimumSize(160, 80);
    G1->setScaledContents(true);
    auto* lay = new QVBoxLayout(this);
    for (QLabel* l : {lblTipo, lblColumna, lblTipGra, lblRenglones})
        lay->addWidget(l);
    lay->addWidget(G1, 1);
    resize(AnchoImagen + 20, AltoImagen + 110);
}

VentanaSustituta::~VentanaSustituta() = default;

VentanaGrafica* VentanaSustituta::Crea(QWidget* parent)
{
    return new VentanaSustituta(parent);
}

void VentanaSustituta::showEvent(QShowEvent* e)
{
    VentanaGrafica::showEvent(e);
    // A modal caller may show it where no activation follows: the embedded
    // picture is drawn from the event loop once the window is up.
    if (Incrustada() && dibujos_ == 0)
        QTimer::singleShot(0, this, [this] {
            if (dibujos_ == 0)
                Redibuja();
        });
}

void VentanaSustituta::Form_Activate()
{
    // The embedded picture is drawn once.
    if (Incrustada() && dibujos_ > 0)
        return;
    VentanaGrafica::Form_Activate();
}

void VentanaSustituta::Redibuja()
{
    leeValores();
    setWindowTitle(QStringLiteral("Chart %1 - %2").arg(Tag, nombreCampo_));
    lblTipo->setText(QStringLiteral("Kind: ") + Tag);
    lblColumna->setText(QStringLiteral("Column: ") + vb::CStr(int(ColAbs)));
    lblTipGra->setText(QStringLiteral("TipGra: ") + TipGra);
    lblRenglones->setText(QStringLiteral("Rows: ") + vb::CStr(renglones_));
    dibujaImagen();
    G1->setPixmap(QPixmap::fromImage(imagen_));
    ++dibujos_;
    DibujoTerminado();
}

void VentanaSustituta::leeValores()
{
    valores_.clear();
    nombreCampo_.clear();
    renglones_ = 0;
    auto& sel = Seleccion();
    db::Recordset rs;
    int campo = 0;
    try {
        if (Busqueda()) {
            if (!sel.RsAnalisis.isOpen())
                return;
            rs = sel.RsAnalisis.Clone();
            campo = ColAbs;
        } else {
            if (!sel.ClonHojaDatos.isOpen())
                return;
            rs = sel.ClonHojaDatos;
            campo = CampoCaracteristica(ColAbs);
        }
        renglones_ = std::max<qint64>(0, rs.RecordCount());
        if (campo < 0 || campo >= rs.FieldCount())
            return;
        nombreCampo_ = rs.field(campo).Name();
        for (qint64 p = 1; p <= renglones_; ++p) {
            const QVariant v = rs.valueAt(p, campo);
            if (EsNumero(v))
                valores_.append(v.toDouble()); // Qt form: a stored number, no text is read
        }
    } catch (const LayerError&) {
        // A closed or replaced clone leaves the stand-in without rows; it
        // says so by its row count instead of a message.
        valores_.clear();
    }
}

void VentanaSustituta::dibujaImagen()
{
    draw::ImageTarget t(AnchoImagen, AltoImagen);
    t.BackColor = draw::Rgb(255, 255, 255);
    t.Cls();
    t.setScale(0, 0, AnchoImagen, AltoImagen);
    t.Box(0, 0, AnchoImagen - 1, AltoImagen - 1, draw::Rgb(0, 0, 0));
    t.ForeColor = draw::Rgb(0, 0, 0);
    t.CurrentX = 6;
    t.CurrentY = 4;
    t.Print(nombreCampo_.isEmpty() ? QStringLiteral("(%1)").arg(ColAbs) : nombreCampo_);
    if (!valores_.isEmpty()) {
        const auto [mn, mx] = std::minmax_element(valores_.begin(), valores_.end());
        const double lo = *mn;
        const double span = *mx > lo ? *mx - lo : 1.0;
        const double left = 10, right = AnchoImagen - 10, top = 30, bottom = AltoImagen - 10;
        const double dx = valores_.size() > 1 ? (right - left) / double(valores_.size() - 1) : 0;
        auto y = [&](double v) { return bottom - (v - lo) / span * (bottom - top); };
        const qint32 azul = draw::Rgb(0, 0, 160);
        t.PSet(left, y(valores_.front()), azul);
        t.CurrentX = left;
        t.CurrentY = y(valores_.front());
        for (qsizetype i = 1; i < valores_.size(); ++i)
            t.LineTo(left + dx * double(i), y(valores_[i]), azul);
    }
    imagen_ = t.image().copy();
}

} // namespace vt
