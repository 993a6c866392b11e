// A mission as the application runs it: the start-up's runner, gate and
// task-end hook, a worker over the fake provider answering with its next
// step and then with the marker, the logbook between the rounds, and the
// objective closed on the fake account service.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "app/ciclo_de_vida/boot_privado.hpp"
#include "app/estado/app_state.hpp"
#include "core/automacoes/automacoes.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "core/tarefas/tarefas.hpp"
#include "dazudirs/dazudirs_estado.hpp"
#include "dazudirs/diario.hpp"
#include "dazudirs/missoes.hpp"
#include "dazudirs/registros.hpp"
#include "dazudirs/rotinas_no_pc.hpp"
#include "inicio/arranque_privado.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "tests/app/turnos/apoio_turnos.hpp"
#include "tests/fakes/dazudirs_na_conta.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace {

using namespace zerezi;

class MissaoNoProvedor : public teste::TurnosTeste {
protected:
  void SetUp() override {
    TurnosTeste::SetUp();
    boot::darGanchosDeTrabalhadores(*estado);
    boot::ganchoDeTarefaConcluida(*estado);
    Automacoes::definirPastaParaTestes(raiz_);
    base::rodar(boot::carregarAutomacoes(*estado, "pc-aqui"));
    Automacoes::instance().sincronizarConta = nullptr;
    estado->prontoParaAutomacoes = true;
    arranque::ligarRotinasDasDazudirs(*estado);
    RotinasNoPc::ganchos().avisar = [this](AvisoDaRotina a) { avisos.push_back(std::move(a)); };
    RotinasNoPc::ganchos().relatarAtividade = [](std::string, AtividadeDaDazudir) -> base::Tarefa<void> { co_return; };

    endereco = servico.endereco();
    ContextoDaContaApi::definirLeitor([this] { return ContaEmUso{endereco, "a", "conta-zerezi"}; });
    MensagensApi::usar([this]() -> base::Tarefa<std::optional<MensagensApi::Credencial>> {
      co_return MensagensApi::Credencial{endereco, fakes::DazudirsNaConta::kChave};
    });
    auto& e = DazudirsEstado::instance();
    e.usar({.contaAtual = [] { return std::string("a"); }});
    e.contaAtual = "a";
    const std::string conversa = gravarConversa("Lia", 1000).id();
    e.conversas["dz1"] = conversa;
    // The engine's own reaches for the process's database; this state has its own.
    RotinasNoPc::ganchos().garantirConversa = [conversa](Dazudir) -> base::Tarefa<std::string> { co_return conversa; };

    Dazudir d;
    d.id = "dz1";
    d.nome = "Lia";
    d.objetivos = {Objetivo{.id = "o1", .texto = "Organizar as fotos de 2026"}};
    d.rotinas = {MissoesDaDazudir::rotinaDaMissao(d.objetivos[0])};
    nuvem.adicionar(nlohmann::json::parse(d.toJson().dump()));
    e.dazudirs = {Dazudir::fromJson(nlohmann::ordered_json::parse(nuvem.dazudir("dz1")->dump()))};
    e.carregada = true;
    e.restaurandoRotinas = false;
  }
  void TearDown() override {
    auto& t = Tarefas::instance();
    for (const auto& x : std::vector<Tarefa>(t.lista))
      if (x.ativa()) base::rodar(t.parar(x.id));
    base::rodar(Automacoes::instance().encerrar());
    TurnosTeste::TearDown();
    t.lista.clear();
    Tarefas::aoConcluir() = nullptr;
    auto& a = Automacoes::instance();
    a.executor = nullptr;
    a.podeDespachar = nullptr;
    a.esvaziarParaTestes();
    Automacoes::definirPastaParaTestes(std::nullopt);
    RotinasNoPc::ganchos() = {};
    AprovacoesDasRotinas::instance().esquecerParaTestes();
    auto& e = DazudirsEstado::instance();
    e._limpar();
    e.contaAtual.reset();
    e.etapas = {};
    e.usar({});
    MensagensApi::esquecer();
    MensagensApi::usar({});
    ContextoDaContaApi::definirLeitor({});
  }
  // Runs the mission now and waits for its task to end and be recorded.
  void rodada(const std::string& id) {
    const auto antes = Automacoes::instance().porId(id)->execucoes;
    base::rodar(Automacoes::instance().executarAgora(id));
    ASSERT_EQ(Automacoes::instance().porId(id)->execucoes, antes + 1);
    ASSERT_TRUE(teste::esperarAte([&] { return !Automacoes::instance().porId(id)->executando; },
                                  std::chrono::milliseconds(15000)));
  }

  fakes::ServicoDeConta servico;
  fakes::DazudirsNaConta nuvem{servico};
  std::string endereco;
  std::vector<AvisoDaRotina> avisos;
};

TEST_F(MissaoNoProvedor, EachRoundStartsFromTheLogbookAndTheMarkerClosesTheObjective) {
  auto& e = DazudirsEstado::instance();
  base::rodar(RotinasNoPc::sincronizar(*e.porId("dz1"), std::nullopt));
  const std::string id = "dazudir:dz1:missao_o1";
  ASSERT_TRUE(Automacoes::instance().porId(id));
  EXPECT_EQ(Automacoes::instance().porId(id)->intervaloMinutos, 120);
  // Started here by the person, as the companion panel does.
  base::rodar(AprovacoesDasRotinas::instance().aprovar("a", id, Automacoes::instance().porId(id)->instrucao));

  provedor.responderEmSequencia("POST", "/v1/chat/completions",
                                {resposta({"Separei 40 fotos por mês.\n\n", "Próximo passo: revisar a pasta de março"}),
                                 resposta({"Revisei março e terminei. ", "[MISSAO_CONCLUIDA]"})});

  rodada(id);
  EXPECT_EQ(Automacoes::instance().porId(id)->ultimoEstado, "terminou");
  auto caderno = base::rodar(DiarioDeBordo::instance().ler("a", "dz1"));
  ASSERT_EQ(caderno.entradas.size(), 1u);
  EXPECT_EQ(caderno.entradas[0].proximo, "revisar a pasta de março");
  EXPECT_FALSE(caderno.entradas[0].concluida);
  ASSERT_EQ(avisos.size(), 1u);
  EXPECT_EQ(avisos[0].texto, "Rodada da missão concluída");
  EXPECT_TRUE(historico(provedor.pedidos().back())
                  .back()
                  .second.ends_with("DIÁRIO DE BORDO LOCAL (checkpoint; não repita o que já está confirmado):"))
      << "the first round's logbook is empty";

  rodada(id);
  const std::string pedido = historico(provedor.pedidos().back()).back().second;
  EXPECT_NE(pedido.find("DIÁRIO DE BORDO LOCAL (checkpoint; não repita o que já está confirmado):\n"),
            std::string::npos)
      << pedido;
  EXPECT_NE(pedido.find("Próximo passo: revisar a pasta de março"), std::string::npos) << pedido;
  caderno = base::rodar(DiarioDeBordo::instance().ler("a", "dz1"));
  ASSERT_EQ(caderno.entradas.size(), 2u);
  EXPECT_TRUE(caderno.entradas[1].concluida);
  EXPECT_EQ(caderno.entradas[1].resumo, "Revisei março e terminei.");
  EXPECT_EQ(caderno.entradas[1].proximo, "Concluída");
  ASSERT_TRUE(teste::esperarAte([&] { return avisos.size() == 2; }));
  ASSERT_NE(nuvem.dazudir("dz1"), nullptr);
  EXPECT_EQ((*nuvem.dazudir("dz1"))["objetivos"][0]["feito"], true) << "closed on the account";
  EXPECT_FALSE(e.missaoPodeExecutar("dz1", "missao_o1"));
  EXPECT_THROW(base::rodar(MissoesDaDazudir::instrucao(*Automacoes::instance().porId(id))), ErroDaMissao);
}

} // namespace
