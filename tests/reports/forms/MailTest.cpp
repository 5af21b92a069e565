#include "../CorreoFixture.h"

#include "common/Modal.h"
#include "dialogs/DialConf.h"
#include "platform/db/Conexion.h"
#include "platform/files/Files.h"
#include "platform/ui/TestUi.h"
#include "platform/vb/Dates.h"
#include "reports/forms/Mail.h"
#include "reports/forms/Mail2XML.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

using namespace vt;
using test::SinkOptions;
using test::SmtpSink;

namespace {

// With VT_SNAPSHOT_DIR set, the window's picture as name.png there.
void snapshot(QWidget* w, const QString& name)
{
    const QByteArray dir = qgetenv("VT_SNAPSHOT_DIR");
    // The layouts' pending requests first, as a painted window has them.
    QCoreApplication::processEvents();
    if (!dir.isEmpty())
        w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
}

class MailForm : public test::CorreoFixture {
protected:
    void SetUp() override
    {
        CorreoFixture::SetUp();
        // The catalog's users with a mail address fill the address lists.
        const QString cat = dir.filePath(QStringLiteral("Veltrano.MDB"));
        db::Conexion::CreateJetDatabase(cat);
        Globales().ConConfig.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + cat + QLatin1Char(';'));
        Globales().ConConfig.Execute(QStringLiteral("CREATE TABLE USU (USUCLAVE TEXT(8), USUEMAIL TEXT(60))"));
        const std::pair<const char*, const char*> filas[] = {
            {"OPER1", "oper1@planta.example"}, {"ADMIN", "admin@planta.example"}, {"SINMAIL", ""}};
        for (const auto& [clave, correo] : filas)
            Globales().ConConfig.Execute(QStringLiteral("INSERT INTO USU VALUES (?, ?)"),
                                         {QString::fromUtf8(clave), QString::fromUtf8(correo)});
    }
    void TearDown() override
    {
        Globales().ConConfig.Close();
        CorreoFixture::TearDown();
    }

    // Clicks Send and waits until the server answered.
    void envia(Mail& m)
    {
        QTest::mouseClick(m.cmdEnviar, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!m.Enviando(), 30000);
    }

    QString reporte(const QByteArray& bytes)
    {
        const QString ruta = dir.filePath(QStringLiteral("Bitácora_240305_101500.htm"));
        test::writeAll(ruta, bytes);
        return ruta;
    }
};

} // namespace

TEST_F(MailForm, AReportMailArrivesWithItsFieldsTextsAndAttachmentIntact)
{
    SmtpSink sink;
    ASSERT_TRUE(sink.start());
    escribeVTMail(plantillas(sink.port()));
    QByteArray html = "<html><body>\xF1 ";
    for (int i = 0; i < 5000; ++i)
        html += char(i % 251);
    ui::TestUi ui;
    Mail m;
    m.Content = QStringLiteral("<Content1>");
    m.Adjuntar = reporte(html);
    m.show();
    QStringList lista;
    for (int i = 0; i < m.cboPara->count(); ++i)
        lista << m.cboPara->itemText(i);
    EXPECT_EQ(lista, QStringList({"admin@planta.example", "oper1@planta.example"})) << "sorted, none empty";
    EXPECT_EQ(m.txtAsunto->text(), "Reporte diario");
    EXPECT_EQ(m.txtAdjunto->text(), m.Adjuntar);
    EXPECT_EQ(m.txtMensaje->toPlainText(),
              "Se adjunta Bitácora_240305_101500.htm (copia de %Attach).\nAño de señal.\n");
    EXPECT_EQ(m.cboMetodo->currentText(), "SMTP");
    m.cboPara->setEditText(QStringLiteral("ana@planta.example; jefe@planta.example;"));
    m.cboCC->setEditText(QStringLiteral("auditor@planta.example"));
    m.txtMensaje->setPlainText(m.txtMensaje->toPlainText() + QStringLiteral("报告已附上。\n"));
    snapshot(&m, QStringLiteral("Mail"));
    ui.answer(ui::Answer::Ok);
    const QDateTime antes = QDateTime::currentDateTime();
    envia(m);
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("\n") + LangText(textos_correo::Enviado, SeccionCorreo)});
    EXPECT_EQ(m.lblSMTP->text(), "100%");
    EXPECT_TRUE(m.txtSMTP->text().startsWith(QStringLiteral("250"))) << m.txtSMTP->text().toStdString();
    ASSERT_TRUE(sink.waitFor(1));
    const test::ReceivedMail r = sink.received().first();
    EXPECT_EQ(r.rcpt, QStringList({"ana@planta.example", "jefe@planta.example", "auditor@planta.example"}));
    const test::ParsedMail p = test::ParseMail(r.data);
    EXPECT_EQ(p.from, "veltrano@planta.example");
    EXPECT_EQ(p.to, "ana@planta.example, jefe@planta.example");
    EXPECT_EQ(p.cc, "auditor@planta.example");
    bool fechado = false;
    for (int s = 0; s <= 3; ++s)
        fechado = fechado || p.subject == vb::GeneralDate(vb::ToDate(antes.addSecs(s))) + QStringLiteral(" Reporte diario");
    EXPECT_TRUE(fechado) << p.subject.toStdString();
    EXPECT_EQ(p.body, "Se adjunta Bitácora_240305_101500.htm (copia de %Attach).\r\nAño de señal.\r\n报告已附上。\r\n");
    EXPECT_EQ(p.attachmentName, "Bitácora_240305_101500.htm");
    EXPECT_EQ(p.attachment, html);
    EXPECT_TRUE(buzon().isEmpty()) << "an interactive mail does not stay in the outbox";
}

TEST_F(MailForm, AServerDownOrRefusingLeavesWhatWasTypedAndSaysWhy)
{
    int puerto = 0;
    {
        SmtpSink reserva;
        ASSERT_TRUE(reserva.start());
        puerto = reserva.port();
    }
    escribeVTMail(plantillas(puerto));
    ui::TestUi ui;
    Mail m;
    m.Content = QStringLiteral("<Content1>");
    m.Adjuntar = reporte("x");
    m.show();
    m.cboPara->setEditText(QStringLiteral("ana@planta.example"));
    m.txtAsunto->setText(QStringLiteral("Mi asunto"));
    m.txtMensaje->setPlainText(QStringLiteral("Lo que escribí"));
    ui.answer(ui::Answer::Ok);
    envia(m);
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.last().icon, ui::Icon::Exclamation);
    EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("SMTP\n") + LangText(textos_correo::NoEnviado, SeccionCorreo) + QLatin1Char(' ')));
    EXPECT_TRUE(ui.last().text.contains(QStringLiteral(" Mi asunto\n"))) << ui.last().text.toStdString();
    EXPECT_NE(m.lblSMTP->text(), "100%");
    EXPECT_EQ(m.txtMensaje->toPlainText(), "Lo que escribí");
    EXPECT_EQ(m.cboPara->currentText(), "ana@planta.example");
    EXPECT_TRUE(m.cmdEnviar->isEnabled());

    SinkOptions rechaza;
    rechaza.port = puerto;
    rechaza.reject = 554;
    SmtpSink sink(rechaza);
    ASSERT_TRUE(sink.start());
    ui.clearShown();
    ui.answer(ui::Answer::Ok);
    envia(m);
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_TRUE(ui.last().text.endsWith(QStringLiteral("554 5.7.1 Refused by the test sink"))) << ui.last().text.toStdString();
    EXPECT_EQ(m.txtSMTP->text(), "554 5.7.1 Refused by the test sink");
    EXPECT_TRUE(buzon().isEmpty()) << "the user decides what to do with it";
}

TEST_F(MailForm, NoAddressNoMethodOrNoSettingsFileSendsNothing)
{
    SmtpSink sink;
    ASSERT_TRUE(sink.start());
    DatosVTMail d = plantillas(sink.port());
    d.SMTP = false;
    escribeVTMail(d);
    ui::TestUi ui;
    Mail m;
    m.Content = QStringLiteral("<Content2>");
    m.show();
    EXPECT_EQ(m.cboMetodo->currentIndex(), -1);
    ui.answer(ui::Answer::Ok);
    QTest::mouseClick(m.cmdEnviar, Qt::LeftButton);
    m.cboPara->setEditText(QStringLiteral("a@planta.example"));
    ui.answer(ui::Answer::Ok);
    QTest::mouseClick(m.cmdEnviar, Qt::LeftButton);
    EXPECT_EQ(ui.messages(), QStringList({LangText(textos_correo::SinPara, SeccionCorreo),
                                          LangText(textos_correo::SinMetodo, SeccionCorreo)}));
    m.hide();
    QFile::remove(conf + ArchivoVTMail);
    ui.clearShown();
    ui.answer(ui::Answer::Ok);
    m.show();
    EXPECT_EQ(ui.messages(), QStringList{conf + ArchivoVTMail + QStringLiteral(" Not Found")});
    EXPECT_EQ(m.cboMetodo->count(), 0);
    EXPECT_EQ(m.txtAdjunto->text(), "");
    EXPECT_TRUE(sink.received().isEmpty());
}

TEST_F(MailForm, UnattendedTheWindowSendsThroughTheOutboxAndClosesByItself)
{
    SmtpSink sink;
    ASSERT_TRUE(sink.start());
    escribeVTMail(plantillas(sink.port()));
    ui::TestUi ui;
    Mail m;
    m.Modo = QStringLiteral("AUTO");
    m.Para = QStringLiteral("admin@planta.example");
    m.Content = QStringLiteral("<Content2>");
    m.Param1 = QStringLiteral("OPER1 bloqueado");
    m.show();
    QTRY_VERIFY_WITH_TIMEOUT(!m.isVisible(), 5000);
    espera();
    ASSERT_TRUE(sink.waitFor(1));
    EXPECT_EQ(test::ParseMail(sink.received()[0].data).body, "Aviso: OPER1 bloqueado\r\n");
    EXPECT_TRUE(ui.shown().isEmpty()) << "nothing waits for a user";
}

TEST_F(MailForm, TheControlsFollowTheWindowsSize)
{
    for (const auto& [W, H] : {std::pair{6570.0, 4875.0}, std::pair{9000.0, 7200.0}, std::pair{4000.0, 3000.0}}) {
        const DisenoMail d = CalculaDisenoMail(W, H);
        const double w = std::max(W, 6570.0), h = std::max(H, 4875.0);
        EXPECT_EQ(d.cboPara.width(), w - 1320);
        EXPECT_EQ(d.cboCC.width(), w - 1330);
        EXPECT_EQ(d.txtAsunto.width(), w - 1330);
        EXPECT_EQ(d.txtAdjunto.width(), w - 1330);
        EXPECT_EQ(d.txtMensaje.width(), w - 495);
        EXPECT_EQ(d.txtMensaje.height(), h - 3300);
        EXPECT_EQ(d.cmdEnviar.top(), h - 1170);
        EXPECT_DOUBLE_EQ(d.cmdEnviar.center().x(), (w - 120) / 2) << "centred in the window";
        EXPECT_EQ(d.lblSMTP.left(), d.cmdEnviar.left() + 2340);
        EXPECT_EQ(d.lblSMTP.top(), h - 1005);
        EXPECT_LT(d.txtMensaje.bottom(), d.cmdEnviar.top());
    }
}

namespace {

class Mail2XMLForm : public test::CorreoFixture {
protected:
    // Answers the save-scope dialog with option 1, 2 or 3.
    static void alcance(int opcion)
    {
        test::OnModal([opcion](QWidget* w) {
            auto* d = qobject_cast<DialConf*>(w);
            ASSERT_NE(d, nullptr);
            (opcion == 3 ? d->Option3 : opcion == 2 ? d->Option2 : d->Option1)->click();
            d->cmdAplicar->click();
        });
    }
};

} // namespace

TEST_F(Mail2XMLForm, TheEditorShowsTheFileAndLeavesAMissingElementEmpty)
{
    DatosVTMail d = plantillas(2525);
    d.AuthMethod = QStringLiteral("LOGIN");
    QStringList lineas = LineasVTMail(d);
    lineas.removeAll(QStringLiteral("      <SmtpHost>localhost</SmtpHost>"));
    lineas.removeAll(QStringLiteral("      <SmtpUserName></SmtpUserName>"));
    ASSERT_TRUE(files::writeLines1252(conf + ArchivoVTMail, lineas).ok);
    ui::TestUi ui;
    Mail2XML e;
    e.show();
    EXPECT_EQ(e.SSTab1->count(), 3);
    EXPECT_EQ(e.SSTab1->tabText(2), LangText(3, 84));
    EXPECT_EQ(e.txtSubject[2]->text(), "Valor crítico");
    EXPECT_EQ(e.txtMensaje[2]->toPlainText(), "Máquina: %Machine\nProceso: %Process\nDato: %Data\n");
    EXPECT_EQ(e.txtHost->text(), "") << "not its caption";
    EXPECT_EQ(e.txtUserName->text(), "");
    EXPECT_EQ(e.txtPort->text(), "2525");
    EXPECT_EQ(e.txtAuthMethod->text(), "LOGIN");
    EXPECT_TRUE(e.optSMTP->isChecked());
    EXPECT_TRUE(e.txtHost->isEnabled());
    const std::array<std::pair<QLineEdit*, int>, 6> limites = {
        std::pair{e.txtHost, 120}, {e.txtPort, 6}, {e.txtAuthMethod, 60}, {e.txtUserName, 120}, {e.txtPassword, 30}, {e.txtFrom, 120}};
    for (const auto& [caja, limite] : limites)
        EXPECT_EQ(caja->maxLength(), limite) << caja->objectName().toStdString();
    EXPECT_EQ(e.txtSubject[0]->maxLength(), 120);
    EXPECT_EQ(e.txtPassword->echoMode(), QLineEdit::Password);
    e.SSTab1->setCurrentIndex(2);
    snapshot(&e, QStringLiteral("Mail2XML"));
    // Saved as it was read, the host stays empty.
    alcance(1);
    QTest::mouseClick(e.cmdSave, Qt::LeftButton);
    ConfCorreo c;
    ASSERT_TRUE(LeeArchivoVTMail(conf + ArchivoVTMail, &c));
    EXPECT_EQ(c.SmtpHost, "");
    EXPECT_EQ(c.Plantillas[2].Body, "Máquina: %Machine\r\nProceso: %Process\r\nDato: %Data\r\n");
    EXPECT_FALSE(e.isVisible()) << "the editor closes after saving";
}

TEST_F(Mail2XMLForm, AClearPasswordIsReadAndTheNextSaveWritesItProtected)
{
    DatosVTMail d = plantillas(2525);
    d.UserName = QStringLiteral("jefe");
    d.Password = QStringLiteral("clara");
    escribeVTMail(d);
    ui::TestUi ui;
    Mail2XML e;
    e.show();
    EXPECT_EQ(e.txtPassword->text(), "clara");
    alcance(1);
    QTest::mouseClick(e.cmdSave, Qt::LeftButton);
    ConfCorreo c;
    ASSERT_TRUE(LeeArchivoVTMail(conf + ArchivoVTMail, &c));
    EXPECT_TRUE(c.SmtpPassword.startsWith(MarcaClaveCorreo)) << c.SmtpPassword.toStdString();
    EXPECT_FALSE(test::readAll(conf + ArchivoVTMail).contains("clara"));
    EXPECT_EQ(DesprotegeClaveCorreo(conf, c.SmtpPassword), "clara");

    // A stored password this installation's key does not open is kept as
    // it is unless another is typed.
    QTemporaryDir otra;
    ASSERT_EQ(EscribeClaveCorreo(otra.path()), QString());
    d.Password = *ProtegeClaveCorreo(otra.path(), QStringLiteral("ajena"));
    escribeVTMail(d);
    ui.answer(ui::Answer::Ok);
    e.show();
    EXPECT_TRUE(ui.last().text.startsWith(LangText(textos_correo::SinClave, SeccionCorreo)));
    EXPECT_EQ(e.txtPassword->text(), "");
    e.txtSubject[0]->setText(QStringLiteral("Otro asunto"));
    alcance(1);
    QTest::mouseClick(e.cmdSave, Qt::LeftButton);
    ASSERT_TRUE(LeeArchivoVTMail(conf + ArchivoVTMail, &c));
    EXPECT_EQ(c.SmtpPassword, d.Password);
    EXPECT_EQ(c.Plantillas[0].Subject, "Otro asunto");
}

TEST_F(Mail2XMLForm, EachSaveScopeWritesWhereItSays)
{
    escribeVTMail(plantillas(2525));
    for (const char* u : {"OPER1", "ADMIN", "SUP"})
        QDir().mkpath(conf + QLatin1String(u));
    Globales().UsuarioActual = QStringLiteral("OPER1");
    ui::TestUi ui;
    Mail2XML e;
    const auto guarda = [&](int opcion, const QString& asunto) {
        e.show();
        e.txtSubject[0]->setText(asunto);
        alcance(opcion);
        QTest::mouseClick(e.cmdSave, Qt::LeftButton);
    };
    const auto asunto = [](const QString& ruta) {
        ConfCorreo c;
        return LeeArchivoVTMail(ruta, &c) ? c.Plantillas[0].Subject : QStringLiteral("(none)");
    };
    guarda(1, QStringLiteral("uno"));
    EXPECT_EQ(asunto(conf + QStringLiteral("OPER1/VTMail.xml")), "uno");
    EXPECT_EQ(asunto(conf + ArchivoVTMail), "Reporte diario");
    guarda(2, QStringLiteral("dos"));
    EXPECT_EQ(asunto(conf + QStringLiteral("OPER1/VTMail.xml")), "dos");
    EXPECT_EQ(asunto(conf + ArchivoVTMail), "dos");
    EXPECT_EQ(asunto(conf + QStringLiteral("ADMIN/VTMail.xml")), "(none)");
    guarda(3, QStringLiteral("tres"));
    for (const char* u : {"OPER1", "ADMIN", "SUP"})
        EXPECT_EQ(asunto(conf + QLatin1String(u) + QStringLiteral("/VTMail.xml")), "tres") << u;
    EXPECT_EQ(asunto(conf + ArchivoVTMail), "tres");
    EXPECT_TRUE(ui.shown().isEmpty());
}
