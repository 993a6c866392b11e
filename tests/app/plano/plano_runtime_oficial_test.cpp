// A plan turn of a chat whose engine is an installed coding tool reaches the
// tool's turn as a plan, with only the read tools lent.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/estado/familias/dados_da_conta.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/plano_da_conversa.hpp"
#include "core/ferramentas/arquivos/ferramentas_de_arquivo.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/oficial/turno/turno_runtime_oficial.hpp"
#include "core/plano/leituras_plano.hpp"
#include "core/projetos/projetos.hpp"
#include "llm/transportes/llm_transport.hpp"
#include "tests/app/plano/apoio_plano.hpp"

namespace {

class PlanoDoClienteOficial : public teste::PlanoTeste {
protected:
  void SetUp() override {
    PlanoTeste::SetUp();
    std::filesystem::create_directories(raiz_ + "/obra");
    zerezi::Projetos::instance().usar(*store);
    zerezi::Projeto p;
    p.nome = "obra";
    p.caminho = raiz_ + "/obra";
    base::rodar(zerezi::Projetos::instance().abrir(p));
    zerezi::registrarFerramentasDeArquivo();
    zerezi::ligarVizinhosDasFerramentasDeArquivo();
    zerezi::ligarModoPlanoNoExecutor();
  }
  void TearDown() override {
    zerezi::Ferramentas::instance().vizinhos = {};
    for (const char* n : {"ler_arquivo", "listar_pasta", "encontrar_arquivos", "buscar_arquivos", "escrever_arquivo",
                          "editar_arquivo", "aplicar_patch", "remover_arquivo", "editar_notebook"})
      zerezi::CatalogoDeFerramentas::instance().remover(n);
    base::rodar(zerezi::Projetos::instance().fechar());
    teste::PlanoTeste::TearDown();
    zerezi::runtime_oficial::instalarTurnoDoRuntimeOficial();
  }
};

TEST_F(PlanoDoClienteOficial, OTurnoDoCodexChegaComoPlanoESoComLeituras) {
  zerezi::ProviderProfile oficial("oficial-codex");
  oficial.name = "Codex";
  oficial.access = zerezi::ProviderAccess::contaOficial;
  oficial.runtimeId = "codex";
  oficial.model = "gpt-5";
  provedoresEMotores(*estado).providers.push_back(oficial);
  bool plano = false;
  std::vector<std::string> emprestadas;
  zerezi::RuntimeOficialTransport::instalarTurno(
      [&](std::vector<zerezi::OutMessage>, std::string, zerezi::ChatOptions o, zerezi::ProviderProfile,
          std::optional<std::string>) -> base::Fluxo<zerezi::LlmEvent> {
        plano = o.modoPlano;
        for (const auto& f : o.ferramentasEmprestadas) emprestadas.push_back(f.nome);
        co_yield zerezi::LlmEvent::delta(teste::kPlano);
        co_yield zerezi::LlmEvent::done(std::nullopt);
      });

  auto c = gravarConversa("Plano na obra", 1000, "obra");
  base::rodar(
      operacoesDaBiblioteca(*estado).openConversation(c.id(), {.notify = false, .persistirComoAtiva = false}));
  std::vector<zerezi::ContentPart> partes{zerezi::ContentPart::text("planeje a mudança")};
  zerezi::PlanoDaConversa::marcarPedidoDePlano(partes);
  zerezi::Message q(zerezi::NucleoDoEstado::newId(), c.id(), "user", partes, 1500, 1500);
  base::rodar(db->upsertMessage(q));
  c.providerId = "oficial-codex";
  c.model = "gpt-5";
  base::rodar(db->upsertConversation(c));
  base::rodar(motorDeTurnos(*estado)._generate(c, std::nullopt, q));

  EXPECT_TRUE(plano) << "the tool's turn knows it is a plan";
  std::sort(emprestadas.begin(), emprestadas.end());
  EXPECT_EQ(emprestadas,
            (std::vector<std::string>{"buscar_arquivos", "encontrar_arquivos", "ler_arquivo", "listar_pasta"}))
      << "only the read tools are lent";
  const auto ms = linhas(c.id());
  ASSERT_EQ(ms.size(), 2u);
  EXPECT_EQ(ms[1].status, "completed") << ms[1].error.value_or("");
  EXPECT_EQ(zerezi::PlanoDaConversa::planoDe(ms[1]), zerezi::PlanoDoTurno{teste::kPlano});
}

// Before a plan turn the engine refuses an installed tool where it cannot
// read the project isolated: over SSH with the SSH text, in a folder shared
// on the network with the tool's own text; a local project passes.
TEST_F(PlanoDoClienteOficial, UmPlanoDoClienteOficialSoNumProjetoDesteComputador) {
  zerezi::ProviderProfile oficial("oficial-codex");
  oficial.access = zerezi::ProviderAccess::contaOficial;
  oficial.runtimeId = "codex";
  zerezi::Projeto ssh;
  ssh.nome = "servidor";
  ssh.caminho = "/srv/obra";
  ssh.onde = zerezi::OndeMora::ssh;
  ssh.host = "obra.exemplo";
  zerezi::Projeto rede;
  rede.nome = "partilha";
  rede.caminho = raiz_ + "/obra";
  rede.onde = zerezi::OndeMora::rede;
  base::rodar(zerezi::Projetos::instance().substituirRecentes({ssh, rede}));
  struct Caso {
    const char* projeto;
    std::string recusa; // empty: the plan may run
  };
  const Caso casos[] = {
      {"servidor",
       "O Plano deste cliente por SSH ainda não tem uma ponte interna de leitura autenticada. Use uma API ou IA local."},
      {"partilha", "Este sistema ainda não tem isolamento de leitura auditado para o Plano deste cliente."},
      {"obra", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.projeto);
    auto conversa = gravarConversa(std::string("Plano em ") + c.projeto, 1000, c.projeto);
    const std::string dono = dadosDaConta(*estado)._conferirContaDoPlano(conversa);
    try {
      zerezi::planoDaConversa(*estado)._conferirMotorDoPlano(conversa, oficial, dono);
      EXPECT_EQ(c.recusa, "");
    } catch (const std::exception& e) {
      EXPECT_EQ(e.what(), c.recusa);
    }
  }
}

} // namespace
