#include "core/SeguridadFixture.h"

#include "core/kinds/ConexionBD.h"
#include "core/formulas/Formulas.h"
#include "core/kinds/ModelosMDB.h"
#include "core/TextoBitacora.h"
#include "dialogs/Bitacora.h"
#include "platform/crypto/Bcrypt.h"
#include "platform/vb/Screen.h"
#include "dialogs/Documentos.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace vt;

namespace {

// A catalog with users and the PXM row of machine M1 and product P1, and a
// sheet whose row 3 holds notes; the window works on a recordset of it.
class BitacoraForm : public test::SeguridadFixture {
protected:
    void SetUp() override
    {
        SeguridadFixture::SetUp();
        EstadoGlobal& g = Globales();
        g.TablaIdioma.resize(1, 40, 67);
        for (int i : {12, 17, 18, 19, 20, 21, 25})
            g.TablaIdioma.set(1, i, 45, QStringLiteral("T45.") + QString::fromLatin1(std::to_string(i).c_str()));
        CreaTablas(conn, tipobd::Jet, {*BuscaTabla(QStringLiteral("PXM"))});
        conn.Execute(QStringLiteral("INSERT INTO PXM (PXMMAQUI, PXMPRODU, PXMSUPV1, PXMSUPV2) VALUES ('M1', 'P1', 'JEFE', 'sup')"));
        g.ConConfig = conn;
        g.MaquinaActual = QStringLiteral("M1");
        g.ProductoActual = QStringLiteral("P1");
        g.Caracteristicas.resize(3);
        g.Caracteristicas[1].ClaveCar = QStringLiteral("DIAM");
        g.Caracteristicas[2].ClaveCar = QStringLiteral("ALTO");
        hash = crypto::BcryptHash(QStringLiteral("Firma1"), 4);
        addUser(QStringLiteral("OPER1"), hash, QStringLiteral("00000100000010"));  // right 13
        addUser(QStringLiteral("SUP"), hash, QStringLiteral("00000100000000"));
        addUser(QStringLiteral("OPER2"), hash, QStringLiteral("00000100000000"));
        addUser(QStringLiteral("LOCKED"), hash, QStringLiteral("00000100000010"), QString(), QString(), QStringLiteral("1"));
        addUser(QStringLiteral("GONE"), hash, QStringLiteral("00000100000010"), QString(), QString(), QStringLiteral("2"));

        hoja = dir.filePath(QStringLiteral("P1.mdb"));
        ASSERT_TRUE(CreaMDBBasica(hoja, QString()).isEmpty());
        datos.Open(ConnStr(hoja));
        datos.Execute(QStringLiteral("ALTER TABLE Datos ADD DIAM DOUBLE"));
        for (int i = 1; i <= 3; ++i)
            datos.Execute(QStringLiteral("INSERT INTO Datos (FECHA, TURNO, OPERADOR, FLAGS, BITACORA) VALUES (?, 1, 'OP', 0, ?)"),
                          {QDateTime(QDate(2026, 3, i), QTime(8, 0)), i == 3 ? QVariant(kFila3) : QVariant()});
    }
    void TearDown() override
    {
        datos.Close();
        SeguridadFixture::TearDown();
    }

    db::Recordset filas()
    {
        db::Recordset rs;
        rs.Open(QStringLiteral("SELECT * FROM Datos ORDER BY N"), datos, db::CursorType::Keyset, db::LockType::Optimistic);
        return rs;
    }
    QString bitacora(int n)
    {
        return TextoDeBitacora(datos.OpenRecordset(QStringLiteral("SELECT BITACORA FROM Datos WHERE N = ?"),
                                                   db::CursorType::Static, db::LockType::ReadOnly, {n})
                                   .value(0));
    }
    void prepara(Bitacora& b, int n, int col, bool pass)
    {
        b.Titulo = QStringLiteral("Alarma");
        b.Mensaje = QStringLiteral("Point out of control");
        b.Alarma = QStringLiteral("DIAM 10.9 <RGB(255,0,0)>above UCL<RGB(0,0,255)> 10.7");
        b.BDataProc = filas();
        b.nReg = n;
        b.ColAbs = static_cast<qint16>(col);
        b.NeedsPass = pass;
        b.Form_Load();
    }

    const QString kFila3 = QStringLiteral("@DIAM burr (burr) $DIAM OPER1 03-mar-2026  08:10:00 @ALTO ok");
    QString hash;
    QString hoja;
    db::Conexion datos;
};

TEST_F(BitacoraForm, ColourMarkersColourToTheEnd)
{
    const AlarmaColoreada a = ColoresAlarma(QStringLiteral("a<RGB(255,0,0)>bc<rgb( 0, 128 ,300)>d"));
    EXPECT_EQ(a.texto, QStringLiteral("abcd"));
    ASSERT_EQ(a.tramos.size(), 2);
    EXPECT_EQ(a.tramos[0].inicio, 1);
    EXPECT_EQ(a.tramos[0].color, QColor(255, 0, 0));
    EXPECT_EQ(a.tramos[1].inicio, 3);
    EXPECT_EQ(a.tramos[1].color, QColor(0, 128, 255));

    Bitacora b;
    prepara(b, 3, 1, false);
    EXPECT_EQ(b.rtbAlarm->toPlainText(), QStringLiteral("DIAM 10.9 above UCL 10.7"));
    QTextCursor c(b.rtbAlarm->document());
    c.setPosition(12);
    EXPECT_EQ(c.charFormat().foreground().color(), QColor(255, 0, 0));
    c.setPosition(22);
    EXPECT_EQ(c.charFormat().foreground().color(), QColor(0, 0, 255));
    EXPECT_EQ(b.rtbAlarm->textCursor().position(), 0);
}

TEST_F(BitacoraForm, LoadShowsTheColumnsNoteAndSigner)
{
    Bitacora b;
    prepara(b, 3, 1, true);
    EXPECT_EQ(b.txtLog->toPlainText(), QStringLiteral("burr (burr)"));
    EXPECT_EQ(b.txtClave->text(), QStringLiteral("OPER1"));
    EXPECT_EQ(b.windowTitle(), QStringLiteral("Alarma"));
    EXPECT_EQ(b.height(), vb::TwipsToPixels(6780 - 405));
    Bitacora solo;
    solo.SoloBitacora = true;
    prepara(solo, 3, 2, false);
    EXPECT_EQ(solo.txtLog->toPlainText(), QStringLiteral("ok"));
    EXPECT_EQ(solo.txtLog->y(), vb::TwipsToPixels(300));
    EXPECT_EQ(solo.height(), vb::TwipsToPixels(2250 - 405));
    EXPECT_TRUE(solo.txtClave->isHidden());
}

struct Refusal {
    const char* user;
    const char* password;
    int text;   // 0: may sign
};

TEST_F(BitacoraForm, WhoMaySign)
{
    const Refusal cases[] = {
        {"NOBODY", "Firma1", 19}, {"LOCKED", "Firma1", 19}, {"GONE", "Firma1", 19}, {"OPER1", "wrong", 18},
        {"OPER2", "Firma1", 17},  {"SUP", "Firma1", 0},     {" oper1 ", " Firma1 ", 0},
    };
    for (const Refusal& c : cases) {
        ui::TestUi ui;
        if (c.text)
            ui.answer(ui::Answer::Ok);
        EXPECT_EQ(ChecaUsuario(QString::fromLatin1(c.user), QString::fromLatin1(c.password)), c.text == 0) << c.user;
        if (c.text) {
            EXPECT_EQ(ui.last().text, QStringLiteral("T45.") + QString::fromLatin1(std::to_string(c.text).c_str()));
            EXPECT_EQ(ui.last().icon, ui::Icon::Exclamation);
        }
    }
}

TEST_F(BitacoraForm, WrongPasswordsCountAndLockAsALogOnDoes)
{
    Globales().PoliticaSeguridad.ABlAcIn = 3;
    ui::TestUi ui;
    for (int i = 1; i <= 3; ++i) {
        ui.answer(ui::Answer::Ok);
        EXPECT_FALSE(ChecaUsuario(QStringLiteral("OPER2"), QStringLiteral("nope")));
        EXPECT_EQ(column(QStringLiteral("OPER2"), QStringLiteral("UsuTries")).toInt(), i);
    }
    EXPECT_EQ(column(QStringLiteral("OPER2"), QStringLiteral("USUSSTAT")).toString(), QStringLiteral("1"));
    EXPECT_EQ(mensajes.size(), 3u);  // the log-on's own try messages
    // Locked now: the right password no longer signs.
    ui.answer(ui::Answer::Ok);
    EXPECT_FALSE(ChecaUsuario(QStringLiteral("OPER2"), QStringLiteral("Firma1")));
    EXPECT_EQ(ui.last().text, QStringLiteral("T45.19"));
}

TEST_F(BitacoraForm, FormulaSignaturesGetTheSameCheck)
{
    Globales().PoliticaSeguridad.ABlAcIn = 2;
    InstalaFirmaFormulas();
    const auto& firma = FormulaSecurityHooks().FirmaValida;
    EXPECT_TRUE(firma(QStringLiteral("SUP"), QStringLiteral("Firma1")));
    EXPECT_FALSE(firma(QStringLiteral("LOCKED"), QStringLiteral("Firma1")));
    EXPECT_FALSE(firma(QStringLiteral("SUP"), QStringLiteral("x")));
    EXPECT_FALSE(firma(QStringLiteral("SUP"), QStringLiteral("y")));
    EXPECT_EQ(column(QStringLiteral("SUP"), QStringLiteral("USUSSTAT")).toString(), QStringLiteral("1"));
    EXPECT_FALSE(firma(QStringLiteral("SUP"), QStringLiteral("Firma1")));
    FormulaSecurityHooks().FirmaValida = nullptr;
}

TEST_F(BitacoraForm, SigningANewNoteWritesNoteAndSignature)
{
    Bitacora b;
    prepara(b, 1, 1, true);
    b.txtLog->setPlainText(QStringLiteral("re-measured (ok)"));
    b.txtClave->setText(QStringLiteral("SUP"));
    b.txtContra->setText(QStringLiteral("Firma1"));
    ui::TestUi ui;
    EXPECT_TRUE(b.Form_QueryUnload());
    const QString t = bitacora(1);
    EXPECT_TRUE(t.startsWith(QStringLiteral("@DIAM re-measured (ok) $DIAM SUP "))) << t.toStdString();
    EXPECT_EQ(FirmadoPor(t, QStringLiteral("DIAM")), QStringLiteral("SUP"));
}

TEST_F(BitacoraForm, ASignedUnchangedNoteClosesWithoutAsking)
{
    Bitacora b;
    prepara(b, 3, 1, true);
    ui::TestUi ui;  // any box would fail the test
    EXPECT_TRUE(b.Form_QueryUnload());
    EXPECT_EQ(bitacora(3), kFila3);
}

TEST_F(BitacoraForm, EditingASignedNoteLosesTheOldSignature)
{
    Bitacora b;
    prepara(b, 3, 1, true);
    b.txtLog->setPlainText(QStringLiteral("burr removed"));
    b.txtClave->setText(QStringLiteral("SUP"));
    b.txtContra->setText(QStringLiteral("Firma1"));
    ui::TestUi ui;
    EXPECT_TRUE(b.Form_QueryUnload());
    const QString t = bitacora(3);
    EXPECT_EQ(TextoBitacoraColumna(t, QStringLiteral("DIAM")), QStringLiteral("burr removed"));
    EXPECT_EQ(FirmadoPor(t, QStringLiteral("DIAM")), QStringLiteral("SUP"));
    EXPECT_FALSE(t.contains(QStringLiteral("OPER1")));
    EXPECT_EQ(TextoBitacoraColumna(t, QStringLiteral("ALTO")), QStringLiteral("ok"));

    // Without a signature wanted, a changed note still loses the signature it had.
    Bitacora b2;
    prepara(b2, 3, 1, false);
    ASSERT_TRUE(GrabaAlarmaOK(b2.BDataProc, 3, QStringLiteral("DIAM"), QStringLiteral("again"), false, QString()));
    EXPECT_EQ(FirmadoPor(bitacora(3), QStringLiteral("DIAM")), QString());
}

TEST_F(BitacoraForm, ARefusedSignatureOrAShortNoteKeepsTheWindowOpen)
{
    Bitacora b;
    b.NeedsLog = true;
    prepara(b, 1, 1, true);
    b.txtLog->setPlainText(QStringLiteral(" a\r\n"));
    ui::TestUi ui;
    ui.answer(ui::Answer::Ok);
    EXPECT_FALSE(b.Form_QueryUnload());
    EXPECT_EQ(ui.last().text, QStringLiteral("T45.21"));
    b.txtLog->setPlainText(QStringLiteral("long enough"));
    b.txtClave->setText(QStringLiteral("OPER2"));
    b.txtContra->setText(QStringLiteral("Firma1"));
    ui.answer(ui::Answer::Ok);
    EXPECT_FALSE(b.Form_QueryUnload());
    EXPECT_EQ(ui.last().text, QStringLiteral("T45.17"));
    EXPECT_TRUE(bitacora(1).isEmpty());
}

TEST_F(BitacoraForm, UnionFormatsWriteNothing)
{
    Globales().TipoFormato = QStringLiteral("U");
    Bitacora b;
    b.NeedsLog = true;
    prepara(b, 1, 1, true);
    EXPECT_FALSE(b.txtLog->isEnabled());
    EXPECT_FALSE(b.NeedsPass);
    ui::TestUi ui;
    EXPECT_TRUE(b.Form_QueryUnload());
    EXPECT_TRUE(bitacora(1).isEmpty());
}

TEST_F(BitacoraForm, RightClickOpensTheDocumentUnderTheCaret)
{
    QStringList abiertos;
    SetAbridorDocumentos([&](const QString& r, const QString&, const QString&) {
        abiertos << r;
        return true;
    });
    Bitacora b;
    prepara(b, 1, 1, false);
    b.txtLog->setPlainText(QStringLiteral("see plano-7.pdf now"));
    QTextCursor c = b.txtLog->textCursor();
    c.setPosition(6);
    b.txtLog->setTextCursor(c);
    QTest::mouseClick(b.txtLog->viewport(), Qt::RightButton);
    SetAbridorDocumentos({});
    ASSERT_EQ(abiertos.size(), 1);
    EXPECT_TRUE(abiertos[0].endsWith(QStringLiteral("plano-7.pdf"))) << abiertos[0].toStdString();
}

TEST_F(BitacoraForm, MainBoxRightsAndSignatures)
{
    const auto d = [](const char* p) { return DerechosUsuarioT::DesdeTexto(QString::fromLatin1(p), 0); };
    EXPECT_EQ(RechazoTeclaBitacora(d("00000000000000"), true), 69);
    EXPECT_EQ(RechazoTeclaBitacora(d("00000100000000"), true), 0);
    EXPECT_EQ(RechazoTeclaBitacora(d("00000100000000"), false), 70);
    EXPECT_EQ(RechazoTeclaBitacora(d("00001100000000"), false), 0);
    EXPECT_EQ(RechazoSupresionBitacora(d("00000100000000"), false), 70);
    EXPECT_EQ(RechazoSupresionBitacora(d("00000100000000"), true), 0);

    db::Recordset rs = filas();
    ui::TestUi ui;
    // A signature typed into the box is not stored.
    ASSERT_TRUE(GuardaBitacoraPrincipal(rs, 1, QStringLiteral("@DIAM fine $DIAM BOSS 01-mar-2026  00:00:00\r\n")));
    EXPECT_EQ(bitacora(1), QStringLiteral("@DIAM fine"));
    // The stored one stays while its note is unchanged, and goes with an edit.
    ASSERT_TRUE(GuardaBitacoraPrincipal(rs, 3, kFila3 + QStringLiteral(" more")));
    EXPECT_EQ(FirmadoPor(bitacora(3), QStringLiteral("DIAM")), QStringLiteral("OPER1"));
    QString editado = bitacora(3);
    editado.replace(QStringLiteral("burr (burr)"), QStringLiteral("no burr"));
    ASSERT_TRUE(GuardaBitacoraPrincipal(rs, 3, editado));
    EXPECT_EQ(FirmadoPor(bitacora(3), QStringLiteral("DIAM")), QString());
    // An emptied box stores null.
    ASSERT_TRUE(GuardaBitacoraPrincipal(rs, 3, QStringLiteral("  \r\n")));
    EXPECT_TRUE(datos.OpenRecordset(QStringLiteral("SELECT BITACORA FROM Datos WHERE N = 3")).value(0).isNull());
}

} // namespace

TEST_F(BitacoraForm, AClickLooksUpButANoteForASignedAlarmIsSigned)
{
    // Opened by a click on an alarm point the plant wants signed: reading
    // and leaving asks nothing, even on an unsigned row.
    Bitacora b;
    b.FirmaAlEscribir = true;
    prepara(b, 1, 1, false);
    EXPECT_TRUE(b.txtClave->isVisibleTo(&b));
    {
        ui::TestUi ui;  // any box would fail the test
        EXPECT_TRUE(b.Form_QueryUnload());
    }
    EXPECT_EQ(bitacora(1), QString());

    // A note written there needs a checked signer: none is refused and nothing is written.
    b.txtLog->setPlainText(QStringLiteral("tool changed"));
    {
        ui::TestUi ui;
        ui.answer(ui::Answer::Ok);
        EXPECT_FALSE(b.Form_QueryUnload());
        EXPECT_EQ(ui.last().icon, ui::Icon::Exclamation);
    }
    EXPECT_EQ(bitacora(1), QString());
    b.txtClave->setText(QStringLiteral("SUP"));
    b.txtContra->setText(QStringLiteral("Firma1"));
    {
        ui::TestUi ui;
        EXPECT_TRUE(b.Form_QueryUnload());
    }
    EXPECT_EQ(TextoBitacoraColumna(bitacora(1), QStringLiteral("DIAM")), QStringLiteral("tool changed"));
    EXPECT_EQ(FirmadoPor(bitacora(1), QStringLiteral("DIAM")), QStringLiteral("SUP"));
}

TEST_F(BitacoraForm, EscapeIsTheCloseRequest)
{
    // Opened by a click on a point: Escape in the note box closes the window
    // and keeps what was typed, as the close box does.
    {
        Bitacora b;
        prepara(b, 1, 1, false);
        b.show();
        b.txtLog->setPlainText(QStringLiteral("gauge checked"));
        ui::TestUi ui;  // any box would fail the test
        QTest::keyClick(b.txtLog, Qt::Key_Escape);
        EXPECT_FALSE(b.isVisible());
        EXPECT_EQ(b.result(), QDialog::Accepted);
        EXPECT_EQ(TextoBitacoraColumna(bitacora(1), QStringLiteral("DIAM")), QStringLiteral("gauge checked"));
    }
    // An alarm that requires a note: Escape asks for it and the window stays.
    {
        Bitacora b;
        b.NeedsLog = true;
        prepara(b, 2, 1, false);
        b.show();
        ui::TestUi ui;
        ui.answer(ui::Answer::Ok);
        QTest::keyClick(b.txtLog, Qt::Key_Escape);
        EXPECT_EQ(ui.last().text, QStringLiteral("T45.21"));
        EXPECT_TRUE(b.isVisible());
        EXPECT_TRUE(bitacora(2).isEmpty());
    }
}
