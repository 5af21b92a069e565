/*
 * Sets up a fresh security environment for each test and takes it down again. SetUp clears
 * Globales(), creates and opens a Jet database holding USU, then installs hooks that write into
 * the fixture's own members. A test adds users, calls the security code through conn, and reads
 * the outcome from mensajes, correos, ui or the row in USU. Moving ahora is enough to make time
 * pass.
 */
#pragma once

// A catalog with the user table in a temporary folder, the security texts the checks
// show, a clock the test moves, and recorders of the timed messages and the
// mails a lock sends.

#include "core/kinds/EsquemaCatalogo.h"
#include "core/Globales.h"
#include "core/security/Seguridad.h"
#include "platform/db/Conexion.h"
#include "platform/db/Recordset.h"
#include "platform/ui/TestUi.h"
#include "platform/vb/Dates.h"

#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace vt::test {

// One call to the MensaBox hook, with its three arguments as they came.
struct Mensaje {
    QString texto;
    ui::Icon icono;
    double segundos;
};

class SeguridadFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Globales().reset();
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("Veltrano.MDB"));
        // The file has to exist before the connection string can open it.
        db::Conexion::CreateJetDatabase(path);
        conn.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path + QStringLiteral(";"));
        Globales().TipoBD = QStringLiteral("[JET4]");
        CreaTablas(conn, QStringLiteral("[JET4]"), {*BuscaTabla(QStringLiteral("USU"))});
        Globales().IdiomaActual = 1;
        // Sized before the texts are set; the highest item used below is 34 and the highest
        // section 8.
        Globales().TablaIdioma.resize(1, 40, 8);
        // Each entry is item, section and text, stored for language 1, the one chosen above.
        const QList<std::tuple<int, int, const char*>> texts = {
            {16, 0, "Usuario"}, {1, 8, "Contraseña incorrecta. Intento"}, {5, 8, "Mínimo %1 caracteres."},
            {6, 8, "Repetida."}, {7, 8, "No coincide."}, {8, 8, "Bloqueado."}, {13, 8, "Mayúscula"},
            {14, 8, "Minúscula"}, {15, 8, "Número"}, {16, 8, "Símbolo"}, {33, 8, "Permitidos:"},
            {34, 8, "Intente en %1 minutos."}};
        for (const auto& [item, section, text] : texts)
            Globales().TablaIdioma.set(1, item, section, QString::fromUtf8(text));
        // The hooks capture this, so they must not be called once the fixture is gone.
        Globales().MensaBox = [this](const QString& t, ui::Icon i, double s) { mensajes.append({t, i, s}); };
        Globales().Mail = [this](const CorreoAuto& c) { correos.append(c); };
        ahora = QDateTime(QDate(2026, 3, 10), QTime(9, 0, 0));
        // The lambda reads ahora on each call, so a later change shows at once without setting the
        // clock again.
        vb::SetClock([this] { return ahora; });
    }

    void TearDown() override
    {
        // Drops the lambda that reads ahora before the fixture is destroyed.
        vb::SetClock({});
        conn.Close();
        Globales().reset();
    }

    // contr goes into USUCONTR as given, so a test that needs a hash passes one. Mind the order:
    // poder comes before profile here, but after it in the Insert. UsuTries starts at 0.
    void addUser(const QString& key, const QString& contr, const QString& poder = QStringLiteral("11111111111111"),
                 const QString& profile = QString(), const QString& email = QString(), const QString& status = QStringLiteral("0"),
                 const QVariant& begin = QStringLiteral("2026-03-01"))
    {
        conn.Execute(QStringLiteral("INSERT INTO USU (USUCLAVE, USUDESCR, USUCONTR, USUPROFI, USUPODER, USUGRAFI, USUREPOR, "
                                    "USUSSTAT, USUBEGIN, USUEMAIL, USUESTAC, USURCOLI, USURCOLF, USUTWMOD, UsuTries) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                     {key, QStringLiteral("Usuario ") + key, contr, profile, poder, QStringLiteral("1010"),
                      QStringLiteral("11"), status, begin, email, QStringLiteral("EST1"), 1, 5, 30.0});
    }

    // Returns an invalid QVariant when the user does not exist. col is joined into the SQL text,
    // so it must be a column name; key is bound.
    QVariant column(const QString& key, const QString& col)
    {
        db::Recordset rs;
        rs.Open(QStringLiteral("Select ") + col + QStringLiteral(" from USU where USUCLAVE=?"), conn,
                db::CursorType::Static, db::LockType::ReadOnly, {key});
        return rs.Eof() ? QVariant() : rs.value(0);
    }

    void advanceMinutes(int n) { ahora = ahora.addSecs(60LL * n); }

    QStringList textos() const
    {
        QStringList out;
        for (const Mensaje& m : mensajes)
            out << m.texto;
        return out;
    }

    // Declared before conn and so destroyed after it, which keeps the folder until the connection
    // object is gone.
    QTemporaryDir dir;
    QString path;
    db::Conexion conn;
    ui::TestUi ui;
    QList<Mensaje> mensajes;
    QList<CorreoAuto> correos;
    QDateTime ahora;
};

} // namespace vt::test
