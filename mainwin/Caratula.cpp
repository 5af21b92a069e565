#include "mainwin/Caratula.h"

#include "catalogs/forms/VTC.h"

#include "core/kinds/ConexionBD.h"
#include "core/Globales.h"
#include "core/config/Idioma.h"
#include "core/security/Login.h"
#include "core/kinds/NuevosCampos.h"
#include "mainwin/Contra.h"
#include "mainwin/VLTRMain.h"
#include "core/Utilidades.h"
#include "core/config/ParamGrafica.h"
#include "reports/Correo.h"
#include "reports/forms/RBitaco.h"
#include "reports/forms/RDefect.h"
#include "reports/forms/REstable.h"
#include "reports/forms/RHabilid.h"
#include "dialogs/FormSupport.h"
#include "dialogs/SuperInputBox.h"
#include "dialogs/SuperListBox.h"
#include "platform/db/DbTypes.h"
#include "platform/files/Files.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Screen.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace vt {

namespace {
const qint32 ColorMenu = 231 + 243 * 256 + 231 * 65536;  // RGB(231, 243, 231)
// How long an unattended report's mail may still take once its window closed.
constexpr int kEsperaCorreoReporteMs = 3000;
}

Caratula::Caratula(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Caratula"));
    setWindowFlags(Qt::SplashScreen);
    Image1 = new QLabel(this);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->installEventFilter(this);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(forms::Px(45), forms::Px(45), forms::Px(45), forms::Px(45));
    lay->addWidget(Image1);
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &Caratula::Timer1_Timer);

    MenuBD = [this](const QString& titulo, const QString& lista, double altura) {
        SuperListBox d(this);
        d.Title = titulo;
        d.Lista = lista;
        d.OmitCancel = true;
        d.Altura = altura;
        d.ColorFondo = ColorMenu;
        d.exec();
        return d.Resultado;
    };
    ClaveConfig = [this](const QString& prompt, const QString& titulo) {
        SuperInputBox d(this);
        d.Prompt = prompt;
        d.Title = titulo;
        d.Altura = 2100;
        d.ColorFondo = ColorMenu;
        d.PasswordChar = QStringLiteral("*");
        d.exec();
        return d.Resultado;
    };
    Contrasena = [this](const db::Conexion& c) { return PideContraDialogo(this, c); };
}

void Caratula::CargaImagen()
{
    const EstadoGlobal& g = Globales();
    const QString path =
        files::resolve(g.RutaConf + QStringLiteral("CARATULA") + vb::CStr(g.IdiomaActual) + QStringLiteral(".JPG"));
    QPixmap pix;
    if (QFileInfo::exists(path) && pix.load(path)) {
        Image1->setPixmap(pix);
        resize(pix.width() + forms::Px(90), pix.height() + forms::Px(90));
    } else {
        // An installation without its cover picture still starts: the
        // product and the company stand in for it.
        Image1->setText(QStringLiteral("<h1>") + g.NombreSistema.toHtmlEscaped() + QStringLiteral("</h1><p>")
                        + g.NombreEmpresa.toHtmlEscaped() + QStringLiteral("</p>"));
        resize(forms::Px(6000), forms::Px(3000));
    }
    // A cover stands in the middle of the screen, wherever a window
    // manager would put a new window.
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

bool Caratula::Form_Load(const QStringList& argumentos, int* estado)
{
    EstadoGlobal& g = Globales();
    const auto termina = [estado](int s) {
        if (estado)
            *estado = s;
        vb::SetMousePointer(vb::pointer::Default);
        return false;
    };
    show();
    vb::SetMousePointer(vb::pointer::Hourglass);
    InitProgramFolders();
    g.NombreSistema = QStringLiteral("Veltrano");
    if (!LeeCompania())
        return termina(1);
    const LanguageLoad idioma = InitIdioma();
    if (idioma.status == LanguageLoad::Status::Damaged)
        ReportError(objectName() + QStringLiteral(". Form_Load"), idioma.error, QString(), ui::Icon::Critical);
    if (idioma.endProgram())
        return termina(1);
    forms::InstalaTraduccionQt(g.IdiomaActual);
    CargaImagen();

    const QString linea = LineaComandos(argumentos);
    const ResultadoArranque r = Arranca(linea, PreguntasArranque{MenuBD}, objectName());
    if (r.fin == FinArranque::Termina)
        return termina(r.estado);
    vb::SetMousePointer(vb::pointer::Default);
    Timer1->start(4000);
    if (r.fin == FinArranque::Configuracion) {
        Timer1->stop();
        return termina(Configuracion());
    }
    if (r.fin == FinArranque::Reporte) {
        Timer1->stop();
        hide();
        return termina(ReporteAutomatico(r.palabra, linea));
    }
    return true;
}

int Caratula::ReporteAutomatico(PalabraClave palabra, const QString& linea)
{
    EstadoGlobal& g = Globales();
    if (!GPConfLee())
        return estado_reporte::Fallo;
    if (!OpenDBOK(g.CadenaConfig, g.ConConfig, true))
        return estado_reporte::Fallo;
    int estado = estado_reporte::Fallo;
    {
        std::unique_ptr<MarcoReporte> w;
        if (palabra == PalabraClave::RDefect)
            w = std::make_unique<RDefect>();
        else if (palabra == PalabraClave::REstable)
            w = std::make_unique<REstable>();
        else if (palabra == PalabraClave::RHabilid)
            w = std::make_unique<RHabilid>();
        else
            w = std::make_unique<RBitaco>();
        w->Modo = QStringLiteral("AUTO");
        w->Para = ArgumentoComando(linea, 2);
        w->Copia = ArgumentoComando(linea, 3);
        w->Periodo = ArgumentoComando(linea, 4);
        w->exec();
        estado = w->EstadoAuto();
        // A mail still on its way gets a few seconds more; what is not
        // sent then waits in the outbox for the next start.
        if (estado == estado_reporte::EnBandeja && EsperaBuzonCorreo(kEsperaCorreoReporteMs))
            estado = w->EstadoAuto();
    }
    g.ConConfig.Close();
    return estado;
}

int Caratula::Configuracion()
{
    EstadoGlobal& g = Globales();
    const QString clave = ClaveConfig(LangText(87, 44), LangText(15, 0) + QStringLiteral(". ") + LangText(0, 44));
    close();
    if (clave != g.ClaveBD)
        return 1;
    if (!OpenDBOK(g.CadenaConfig, g.ConConfig, true))
        return 1;
    try {
        AnchosCampos();
    } catch (const db::DbException& e) {
        ReportError(objectName() + QStringLiteral(". Form_Load"), ToErrorInfo(e), QString(),
                    ui::Icon::Critical);
        return 1;
    }
    // The catalog window changes users and rights: the database password
    // alone does not open it, a user with those rights must log on.
    const QString usuario = ui::InputBox(LangText(16, 0), LangText(15, 0));
    bool permitido = false;
    if (!usuario.isEmpty()) {
        const ResultadoLogin res = EligeUsuario(g.ConConfig, usuario, QString(), Contrasena(g.ConConfig));
        permitido = res.ok && PermiteConfiguracion(g.DerechosUsuario);
        if (res.ok && !permitido)
            ui::MsgBox(LangText(2, 95), ui::Buttons::Ok, ui::Icon::Exclamation);
    }
    if (!permitido) {
        g.ConConfig.Close();
        return 1;
    }
    // His log-on checked his rights: the window opens with full rights.
    {
        VTC w;
        w.Comando.clear();
        w.exec();
    }
    g.ConConfig.Close();
    return 0;
}

void Caratula::AbrePrincipal()
{
    if (principal_)
        return;
    Timer1->stop();
    hide();
    principal_ = new VLTRMain;
    principal_->setAttribute(Qt::WA_DeleteOnClose);
    connect(principal_, &QObject::destroyed, this, [this] { principal_ = nullptr; });
    principal_->show();
    if (!principal_->Form_Load()) {
        principal_->close();
        QCoreApplication::exit(1);
        return;
    }
    if (AlAbrirPrincipal)
        AlAbrirPrincipal(principal_);
    principal_->EmpiezaEnUsuario();
}

void Caratula::Timer1_Timer()
{
    AbrePrincipal();
}

void Caratula::keyPressEvent(QKeyEvent* e)
{
    if (Timer1->isActive()) {
        AbrePrincipal();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool Caratula::eventFilter(QObject* o, QEvent* e)
{
    if (o == Image1 && e->type() == QEvent::MouseButtonPress && Timer1->isActive()) {
        AbrePrincipal();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

} // namespace vt
