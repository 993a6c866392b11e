#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "base/tarefa.hpp"
#include "tests/comum/estado_teste.hpp"
#include "vexo/nucleo/modelos.hpp"
#include "vexo/nucleo/sessao.hpp"
#include "vexo/relatar_page.hpp"

using zerezi::RelatarPage;
using zerezi::VexoFalha;

namespace {

class PreparoDoRelatoTest : public teste::EstadoTeste {
protected:
  void entrar() {
    adicionarProvedorDaConta("https://conta.exemplo:8443/v1", "chave-da-conta");
    entrarComo("conta-1", "Ana", "ana@exemplo.com");
  }

  // The code of the VexoFalha the preparation ends with, empty when it succeeds.
  std::string falhaDoPreparo() {
    auto sessao = RelatarPage::_sessao(*estado);
    try {
      base::rodar(RelatarPage::_preparar(*estado, sessao));
    } catch (const VexoFalha& f) {
      return f.codigo();
    }
    return {};
  }
};

TEST_F(PreparoDoRelatoTest, SemContaTrazOTokenDeCapacidadeGuardadoNoCofre) {
  auto sessao = RelatarPage::_sessao(*estado);
  auto p = base::rodar(RelatarPage::_preparar(*estado, sessao));
  ASSERT_TRUE(p.capacidade.has_value());
  EXPECT_EQ(p.capacidade->size(), 43u);
  EXPECT_FALSE(p.conta.has_value());
  EXPECT_EQ(cofre->segredos["vexo:capacidade:chat-zerezi-ia"], *p.capacidade);
  EXPECT_FALSE(p.ambiente.aparelho.empty());
  EXPECT_NE(p.ambiente.versao.find('+'), std::string::npos);

  // The next panel of this person carries the same token.
  auto outra = base::rodar(RelatarPage::_preparar(*estado, RelatarPage::_sessao(*estado)));
  EXPECT_EQ(outra.capacidade, p.capacidade);
}

TEST_F(PreparoDoRelatoTest, ComContaTrazAsCredenciaisESemToken) {
  entrar();
  auto sessao = RelatarPage::_sessao(*estado);
  auto p = base::rodar(RelatarPage::_preparar(*estado, sessao));
  EXPECT_FALSE(p.capacidade.has_value());
  ASSERT_TRUE(p.conta.has_value());
  EXPECT_EQ(p.conta->base, "https://conta.exemplo:8443/v1");
  EXPECT_EQ(p.conta->chave, "chave-da-conta");
  EXPECT_TRUE(p.conta->atual());
  EXPECT_EQ(cofre->segredos.count("vexo:capacidade:chat-zerezi-ia"), 0u);

  // The credentials stop holding with the account, and with the session.
  entrarComo("conta-2", "Bia", "bia@exemplo.com");
  EXPECT_FALSE(p.conta->atual());
  entrarComo("conta-1", "Ana", "ana@exemplo.com");
  EXPECT_TRUE(p.conta->atual());
  // Once the session has seen another account, the first one coming back is not enough.
  entrarComo("conta-3", "Cau", "cau@exemplo.com");
  nucleo(*estado).notifyListeners();
  entrarComo("conta-1", "Ana", "ana@exemplo.com");
  EXPECT_FALSE(sessao->valida());
  EXPECT_FALSE(p.conta->atual());
}

TEST_F(PreparoDoRelatoTest, ContaSemPerfilOuSemChavePedeEntrar) {
  entrarComo("conta-1", "Ana", "ana@exemplo.com");
  EXPECT_EQ(falhaDoPreparo(), "entrar");
  adicionarProvedorDaConta("https://conta.exemplo", "");
  EXPECT_EQ(falhaDoPreparo(), "entrar");
}

TEST_F(PreparoDoRelatoTest, UmaTrocaDeContaDuranteOPreparoOEncerra) {
  entrar();
  // While the account key is read, the person signs out.
  cofre->aoLer = [this] {
    cofre->aoLer = nullptr;
    zerezi::sincronizacaoDaConta(*estado).conta.reset();
    nucleo(*estado).notifyListeners();
  };
  EXPECT_EQ(falhaDoPreparo(), "conta_alterada");
}

TEST_F(PreparoDoRelatoTest, ASessaoSegueCadaValorDaIdentidadeNoEstado) {
  entrar();
  struct Caso {
    const char* nome;
    std::function<void()> mudar;
  };
  const Caso casos[] = {
      {"saiu", [this] { zerezi::sincronizacaoDaConta(*estado).conta.reset(); }},
      {"outra conta local", [this] { base::rodar(store->setContaLocal("outra-local")); }},
      {"outro perfil",
       [this] {
         zerezi::ProviderProfile p = zerezi::provedoresEMotores(*estado).providers.front();
         zerezi::ProviderProfile novo("conta-zerezi-2");
         novo.baseUrl = p.baseUrl;
         novo.ziVidu = true;
         zerezi::provedoresEMotores(*estado).providers = {novo};
       }},
      {"a mesma conta local de novo, noutra geração",
       [this] {
         const std::string antes = store->contaLocal();
         base::rodar(store->setContaLocal("passagem"));
         base::rodar(store->setContaLocal(antes));
       }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    auto sessao = RelatarPage::_sessao(*estado);
    ASSERT_TRUE(sessao->valida());
    const auto providers = zerezi::provedoresEMotores(*estado).providers;
    const auto conta = zerezi::sincronizacaoDaConta(*estado).conta;
    c.mudar();
    nucleo(*estado).notifyListeners();
    EXPECT_FALSE(sessao->valida());
    zerezi::provedoresEMotores(*estado).providers = providers;
    zerezi::sincronizacaoDaConta(*estado).conta = conta;
    sessao->dispose();
  }
}

} // namespace
