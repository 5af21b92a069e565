#include "catalogs/PasosCatalogo.h"

#include "platform/LayerError.h"
#include "platform/ui/TestUi.h"

#include <gtest/gtest.h>

#include <optional>

using namespace vt;

TEST(PasosCatalogo, AnErrorOfAStepIsTreatedByItsNumber)
{
    // The middle step of three fails once with `numero` (then runs); what
    // ran, whether the procedure ended whole, and the box shown.
    struct Caso {
        qint64 numero;
        std::optional<ui::Answer> respuesta;
        QString corridos;
        bool entero;
        ui::Buttons botones;
    };
    const Caso casos[] = {
        {91, std::nullopt, QStringLiteral("a"), false, ui::Buttons::Ok},
        {94, std::nullopt, QStringLiteral("ac"), true, ui::Buttons::Ok},
        {440, std::nullopt, QStringLiteral("ac"), true, ui::Buttons::Ok},
        {3021, std::nullopt, QStringLiteral("ac"), true, ui::Buttons::Ok},
        {3186, ui::Answer::Retry, QStringLiteral("abc"), true, ui::Buttons::RetryCancel},
        {3186, ui::Answer::Cancel, QStringLiteral("a"), false, ui::Buttons::RetryCancel},
        {3265, ui::Answer::Ok, QStringLiteral("a"), false, ui::Buttons::Ok},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.numero);
        ui::TestUi answers;
        if (c.respuesta)
            answers.answer(*c.respuesta);
        QString corridos;
        bool fallo = true;
        const bool entero = EjecutaPasos(QStringLiteral("VTC. DBGrid1_RowColChange."),
                                         {[&] { corridos += u'a'; },
                                          [&] {
                                              if (fallo) {
                                                  fallo = false;
                                                  throw LayerError(c.numero, QStringLiteral("DAO"), QStringLiteral("x"));
                                              }
                                              corridos += u'b';
                                          },
                                          [&] { corridos += u'c'; }});
        EXPECT_EQ(corridos, c.corridos);
        EXPECT_EQ(entero, c.entero);
        ASSERT_EQ(answers.shown().size(), c.respuesta ? 1 : 0);
        if (c.respuesta) {
            EXPECT_EQ(answers.last().buttons, c.botones);
            EXPECT_TRUE(answers.last().text.startsWith(QStringLiteral("VTC. DBGrid1_RowColChange.\n\nDAO\n")))
                << answers.last().text.toStdString();
            EXPECT_EQ(answers.last().icon, c.numero == 3186 ? ui::Icon::Information : ui::Icon::Exclamation);
        }
    }
}

TEST(PasosCatalogo, AWriteSkipsNothingButRetriesALockedRow)
{
    for (const qint64 numero : {qint64(94), qint64(3021), qint64(91)}) {
        SCOPED_TRACE(numero);
        ui::TestUi answers;
        answers.answer(ui::Answer::Ok);
        int corridas = 0;
        EXPECT_FALSE(EjecutaPasos(QStringLiteral("VTCUsu. cmdAceptar_Click."),
                                  {[&] {
                                      ++corridas;
                                      throw LayerError(numero, QStringLiteral("DAO"), QStringLiteral("x"));
                                  }},
                                  true));
        EXPECT_EQ(corridas, 1);
        EXPECT_EQ(answers.last().buttons, ui::Buttons::Ok);
    }
    ui::TestUi answers;
    answers.answer(ui::Answer::Retry);
    int corridas = 0;
    EXPECT_TRUE(EjecutaPasos(QStringLiteral("VTCUsu. cmdAceptar_Click."),
                             {[&] {
                                 if (++corridas == 1)
                                     throw LayerError(3186, QStringLiteral("DAO"), QStringLiteral("locked"));
                             }},
                             true));
    EXPECT_EQ(corridas, 2);
}

TEST(PasosCatalogo, AfterItsMessageAStepMayRunOnceMoreOutsideTheTreatment)
{
    // The middle step fails `fallos` times with `numero`; the procedure
    // skips 94 only, shows a critical box and tries the step once more.
    struct Caso {
        qint64 numero;
        int fallos;
        std::optional<ui::Answer> respuesta;
        QString corridos;
        bool entero;
        int cajas;
    };
    const Caso casos[] = {
        {94, 1, std::nullopt, QStringLiteral("ac"), true, 0},
        {3021, 1, ui::Answer::Ok, QStringLiteral("abc"), true, 1},
        {3265, 1, ui::Answer::Ok, QStringLiteral("abc"), true, 1},
        {3265, 2, ui::Answer::Ok, QStringLiteral("a"), false, 2},
        {3186, 1, ui::Answer::Cancel, QStringLiteral("abc"), true, 1},
        {3186, 2, ui::Answer::Cancel, QStringLiteral("a"), false, 2},
        {91, 1, std::nullopt, QStringLiteral("a"), false, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.numero << " x" << c.fallos);
        ui::TestUi answers;
        for (int k = 0; k < c.cajas; ++k)
            answers.answer(k == 0 && c.respuesta ? *c.respuesta : ui::Answer::Ok);
        TratoPasos trato;
        trato.salta = {errcat::UsoNulo};
        trato.icono = ui::Icon::Critical;
        trato.otraVez = true;
        QString corridos;
        int fallos = c.fallos;
        const bool entero = EjecutaPasos(QStringLiteral("VTCCnx. FormatoGrid."),
                                         {[&] { corridos += u'a'; },
                                          [&] {
                                              if (fallos-- > 0)
                                                  throw LayerError(c.numero, QStringLiteral("DAO"), QStringLiteral("x"));
                                              corridos += u'b';
                                          },
                                          [&] { corridos += u'c'; }},
                                         trato);
        EXPECT_EQ(corridos, c.corridos);
        EXPECT_EQ(entero, c.entero);
        ASSERT_EQ(answers.shown().size(), c.cajas);
        if (c.cajas > 0) {
            EXPECT_EQ(answers.shown().first().icon, c.numero == 3186 ? ui::Icon::Information : ui::Icon::Critical);
        }
        if (c.cajas > 1) {
            EXPECT_EQ(answers.last().icon, ui::Icon::Critical) << "the second failure's own message";
        }
    }
}
