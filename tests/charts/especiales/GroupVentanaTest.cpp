// The group chart window over a real sheet, offscreen: four members taken
// down the column and across four columns give the same chart, its side
// panel and member numbers as drawn, its checks, and the notice of
// horizontal subgroups past the format's last column.

#include "HojaEspecial.h"

#include "charts/forms/Group.h"
#include "platform/db/Sentencias.h"

namespace vt::test {
namespace {

// Three subgroups of four members worked by hand, then two values of an
// incomplete fourth: highs at members 2, 3, 2; lows at 4, 4, 4; largest
// changes at 3 and 2 (a tie of counts: member 2), smallest at 2 and 1
// (member 1). Grand mean 6.25, mean change 0.5.
const std::vector<double> kColumna = {5, 7, 6, 4, 6, 7, 8, 4, 6, 9, 8, 5, 7, 7};

class GroupVentana : public HojaEspecial {
protected:
    void SetUp() override
    {
        HojaEspecial::SetUp();
        Globales().Caracteristicas[1].TamSubgrupo = 4;
        Parametros().ParamGrafica.SubgrupoHorizontal = false;
        RegistraGroup();
    }
    Group* abre(int col = 1) { return HojaEspecial::abre<Group>(TipoGroup, col); }
    // The member numbers written at the points.
    static QStringList miembros(const Group* v)
    {
        QStringList out;
        for (const draw::Primitive& p : v->Imagen()->recorded())
            if (p.kind == draw::Kind::Text && p.color == ColorGrafica(11))
                out << p.text;
        return out;
    }
    static void compruebaCarta(const Group* v)
    {
        const CartaGrupo& c = v->Carta;
        ASSERT_EQ(c.completos, 3);
        EXPECT_NEAR(c.mediaGeneral, 6.25, 1e-12);
        EXPECT_NEAR(c.cambioMedio, 0.5, 1e-12);
        const QStringList t = textos(v);
        const QString todo = t.join(u'|');
        for (const char* s : {"9.00", "6.25", "4.00", "2 (66.7%)", "4 (100.0%)", "2 (50.0%)", "1 (50.0%)", "0.50",
                              "3 x 4"})
            EXPECT_TRUE(t.contains(QString::fromLatin1(s))) << s << " in " << todo.toStdString();
        EXPECT_TRUE(t.contains(texto(2, 60)));
        EXPECT_TRUE(t.contains(texto(3, 60)));
        // Highs 2 3 2, lows 4 4 4, largest changes 3 2, smallest 2 1.
        QStringList m = miembros(v);
        std::sort(m.begin(), m.end());
        EXPECT_EQ(m.join(u' '), QStringLiteral("1 2 2 2 2 3 3 4 4 4"));
    }
};

TEST_F(GroupVentana, FourMembersDownTheColumn)
{
    columna(kColumna);
    Group* v = abre();
    Snapshot(v, QStringLiteral("group"));
    ASSERT_EQ(answers.messages().join(u'|').toStdString(), std::string());
    compruebaCarta(v);
    EXPECT_TRUE(v->Carta.incompleto);
    EXPECT_EQ(v->AlarmasGrafica.puntos(), 4);
    EXPECT_EQ(v->SufijoTitulo, texto(0, 60) + QStringLiteral(". "));
    EXPECT_TRUE(textos(v).join(u'|').contains(v->SufijoTitulo));

    const quint64 antes = db::StatementCount();
    v->Dibuja(Motivo::Redimension);
    v->Dibuja(Motivo::Foco);
    v->Dibuja(Motivo::Fuente);
    EXPECT_EQ(db::StatementCount(), antes);
}

TEST_F(GroupVentana, FourMembersAcrossTheColumnsSkipARowMissingOne)
{
    std::vector<FilaHoja> filas;
    const auto fila = [&filas](std::optional<double> a, std::optional<double> b, std::optional<double> c,
                               std::optional<double> d) { filas.push_back({{a, b, c, d}, QString()}); };
    fila(5, 7, 6, 4);
    fila(6, 7, std::nullopt, 4);  // left out whole; no later member moves
    fila(6, 7, 8, 4);
    fila(6, 9, 8, 5);
    hoja(filas);
    Parametros().ParamGrafica.SubgrupoHorizontal = true;
    Group* v = abre();
    ASSERT_EQ(answers.messages().join(u'|').toStdString(), std::string());
    compruebaCarta(v);
    EXPECT_FALSE(v->Carta.incompleto);

    const quint64 antes = db::StatementCount();
    v->Dibuja(Motivo::Redimension);
    v->Dibuja(Motivo::Color);
    EXPECT_EQ(db::StatementCount(), antes);
}

TEST_F(GroupVentana, HorizontalSubgroupsPastTheLastColumnShowTheNotice)
{
    columna(kColumna);
    Parametros().ParamGrafica.SubgrupoHorizontal = true;
    Globales().Caracteristicas[2].TamSubgrupo = 4;
    Group* v = abre(2);  // C2 to C5: the format ends at C4
    const QString aviso = texto(39, 27) + QStringLiteral(" (4)");
    ASSERT_FALSE(answers.messages().isEmpty());
    for (const QString& m : answers.messages())
        EXPECT_EQ(m.toStdString(), aviso.toStdString());
    EXPECT_EQ(v->Carta.completos, 0);
}

TEST_F(GroupVentana, CharacteristicsItDoesNotApplyToPrintTheirLine)
{
    struct Caso {
        QString tipo;
        int n;
        QString linea;
    };
    const Caso casos[] = {
        {QStringLiteral("D"), 4, QStringLiteral("C1: ") + texto(24, 12)},
        {QStringLiteral("V"), 1, QStringLiteral("C1: ") + texto(1, 60)},
        {QStringLiteral("A"), 0, QStringLiteral("C1: ") + texto(1, 60)},
        {QStringLiteral("V"), 20, texto(27, 27)},  // no complete subgroup
    };
    columna(kColumna);
    for (const Caso& k : casos) {
        RegCaracteristica& r = Globales().Caracteristicas[1];
        r.TipoAnalisis = k.tipo;
        r.TamSubgrupo = qint16(k.n);
        Group* v = abre();
        EXPECT_EQ(textos(v), QStringList{k.linea}) << textos(v).join(u'|').toStdString();
        delete v;
    }
}

} // namespace
} // namespace vt::test
