#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/ouvivel.hpp"
#include "vexo/nucleo/sessao.hpp"

using zerezi::IdentidadeDoRelato;
using zerezi::VexoSessao;

namespace {

IdentidadeDoRelato identidadeInicial() { return {std::string("conta-1"), "local-1", std::string("perfil-1"), 3}; }

struct MudancaDaIdentidade {
  const char* nome;
  std::function<void(IdentidadeDoRelato&)> mudar;
};

const std::vector<MudancaDaIdentidade> kMudancasDaIdentidade = {
    {"saiu da conta", [](IdentidadeDoRelato& i) { i.conta.reset(); }},
    {"outra conta", [](IdentidadeDoRelato& i) { i.conta = "conta-2"; }},
    {"outra conta local", [](IdentidadeDoRelato& i) { i.contaLocal = "local-2"; }},
    {"sem perfil da conta", [](IdentidadeDoRelato& i) { i.provedor.reset(); }},
    {"outro perfil", [](IdentidadeDoRelato& i) { i.provedor = "perfil-2"; }},
    {"nova geração", [](IdentidadeDoRelato& i) { ++i.geracao; }},
};

} // namespace

TEST(VexoSessao, CadaValorDaIdentidadeQueMudaEncerraASessaoUmaVezSo) {
  for (const auto& caso : kMudancasDaIdentidade) {
    SCOPED_TRACE(caso.nome);
    base::Ouvivel estado;
    IdentidadeDoRelato agora = identidadeInicial();
    VexoSessao sessao(estado, [&] { return agora; });
    int avisos = 0;
    sessao.adicionarOuvinte([&] { ++avisos; });

    estado.notifyListeners(); // the state changed, the identity did not
    EXPECT_TRUE(sessao.valida());
    EXPECT_EQ(avisos, 0);

    caso.mudar(agora);
    estado.notifyListeners();
    EXPECT_FALSE(sessao.valida());
    EXPECT_EQ(avisos, 1);

    // The old account coming back does not make it valid again.
    agora = identidadeInicial();
    estado.notifyListeners();
    EXPECT_FALSE(sessao.valida());
    EXPECT_EQ(avisos, 1);
  }
}

TEST(VexoSessao, DeixaDeOuvirOEstadoAoSerDescartada) {
  base::Ouvivel estado;
  IdentidadeDoRelato agora = identidadeInicial();
  {
    VexoSessao sessao(estado, [&] { return agora; });
    EXPECT_EQ(estado.quantidadeDeOuvintes(), 1u);
    sessao.dispose();
    EXPECT_EQ(estado.quantidadeDeOuvintes(), 0u);
    agora.conta = "outra";
    estado.notifyListeners();
    // Disposed, it no longer follows the state, so it still reads as opened.
    EXPECT_TRUE(sessao.valida());
  }
  {
    VexoSessao sessao(estado, [&] { return agora; });
  }
  EXPECT_EQ(estado.quantidadeDeOuvintes(), 0u);
}
