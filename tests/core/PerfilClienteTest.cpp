#include "core/config/PerfilCliente.h"

#include "tests/core/ConfFolderFixture.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using vt::ClientePerfil;

class PerfilCliente : public vt::test::ConfFolderFixture {
protected:
    void write(const QByteArray& bytes)
    {
        QFile f(conf + QStringLiteral("VTPerfil.OMX"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST_F(PerfilCliente, TheCustomerKeyNamesOneOfTheKnownCustomersOrNone)
{
    EXPECT_EQ(vt::LeePerfilCliente(conf).Cliente, ClientePerfil::Ninguno) << "no file";
    const struct {
        const char* texto;
        ClientePerfil cliente;
    } casos[] = {
        {"Cliente=Morvel\r\n", ClientePerfil::Morvel},
        {"  cliente = MORVEL  \r\n", ClientePerfil::Morvel},
        {"Cliente=Carvelle1\r\n", ClientePerfil::CarvellePlanta1},
        {"CLIENTE=carvelle 2\n", ClientePerfil::CarvellePlanta2},
        {"Cliente=Carvelle3\r\n", ClientePerfil::Ninguno},
        {"Cliente=\r\n", ClientePerfil::Ninguno},
        {"Morvel\r\n", ClientePerfil::Ninguno},
        {"Cliente=Morvel\r\nCliente=Carvelle2\r\n", ClientePerfil::CarvellePlanta2},
    };
    for (const auto& c : casos) {
        write(c.texto);
        EXPECT_EQ(vt::LeePerfilCliente(conf).Cliente, c.cliente) << c.texto;
    }
}

TEST_F(PerfilCliente, TheCustomerAndTheSwitchesAreReadTogether)
{
    write("EcoValor=1\r\nCliente=Morvel\r\nPesoPromedio=0\r\n");
    const vt::PerfilClienteT p = vt::LeePerfilCliente(conf);
    EXPECT_EQ(p.Cliente, ClientePerfil::Morvel);
    EXPECT_TRUE(p.EcoValor);
    EXPECT_FALSE(p.PesoPromedio || p.FondoTSTV);
}

} // namespace
