// The attendant state and the agent's calls against the stand-in service's
// attendant, with a real store for the proposed learnings.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "mensagens/atendente/agente_do_atendente.hpp"
#include "mensagens/atendente/agente_do_atendente_chamadas.hpp"
#include "mensagens/atendente/atendente_estado.hpp"
#include "rede/llm_exception.hpp"
#include "textos/idioma.hpp"
#include "tests/fakes/atendente_na_conta.hpp"
#include "tests/mensagens/estado/apoio_estado.hpp"

namespace atendente_no_servico_teste {

using nlohmann::json;
using teste_estado::kConta;
using zerezi::AtendenteEstado;
using zerezi::ValorJson;

class AtendenteNoServico : public teste_estado::EstadoTeste {
protected:
  void SetUp() override {
    EstadoTeste::SetUp();
    contaAtual = "dono-1";
    local.usarMensagens(estado.get());
    local.adicionarOuvinte([this] { ++avisos; });
  }

  static std::string erroDe(base::Tarefa<void> tarefa) {
    try {
      base::rodar(std::move(tarefa));
    } catch (...) {
      return zerezi::textoDoErroDeMensagens(std::current_exception());
    }
    return {};
  }
  template <typename T>
  static base::Tarefa<void> semValor(base::Tarefa<T> tarefa) {
    co_await std::move(tarefa);
  }

  int pedidosAoAtendente(const std::string& metodo) const {
    int n = 0;
    for (const auto& p : servico.pedidos())
      if (p.metodo == metodo && p.caminho.starts_with("/zu/mensagens/atendente")) ++n;
    return n;
  }

  fakes::AtendenteNaConta atendente{servico};
  AtendenteEstado local;
  int avisos = 0;
};

TEST_F(AtendenteNoServico, ModosDaCaixaEDoPadraoSeguemOQueOServicoGuardou) {
  atendente.caixa(kConta, "dono");
  atendente.caixa("telegram:2", "responder",
                  {{"padrao_da_dona", {{"modo", "automatico"}, {"escopo", {{"canais", {"telegram"}}}}}}});
  atendente.caixa("site:3", "administrar");
  base::rodar(local.carregar());
  ASSERT_TRUE(local.carregado());
  EXPECT_EQ(local.modoEfetivo(kConta, "c1"), (zerezi::ModoEfetivoAtendimento{false, "desligado", false}));
  EXPECT_EQ(local.modoEfetivo("telegram:2", "c1"), (zerezi::ModoEfetivoAtendimento{true, "automatico", false}));

  const json padrao = {{"modo", "sugerir"}, {"agente", "ag-1"}, {"escopo", {{"conversas", "todas"}, {"so_novos", true}}}};
  base::rodar(local.configurarPadrao(ValorJson(padrao)));
  ASSERT_TRUE(local.padrao());
  EXPECT_EQ(json(local.padrao()->json()), padrao);
  EXPECT_EQ(local.modoEfetivo(kConta, "c1"), (zerezi::ModoEfetivoAtendimento{true, "sugerir", false}));

  const json propria = {{"modo", "automatico"}, {"agente", "ag-1"}, {"escopo", {{"conversas", "todas"}}}};
  base::rodar(local.configurarCaixa("site:3", ValorJson(propria)));
  EXPECT_EQ(json(local.configDaCaixa("site:3")->json()), propria);
  EXPECT_EQ(local.modoEfetivo("site:3", "c1"), (zerezi::ModoEfetivoAtendimento{false, "automatico", false}));

  // Someone who only answers in a shared inbox cannot change it; nothing
  // changes here and the service's own words reach the person.
  const int antes = avisos;
  EXPECT_EQ(erroDe(local.configurarCaixa("telegram:2", ValorJson(propria))),
            "Só quem administra a caixa pode mudar o atendente.");
  EXPECT_EQ(avisos, antes);
  EXPECT_FALSE(local.contas().at("telegram:2").json().contains("config"));
}

TEST_F(AtendenteNoServico, AcoesNaConversaFicamNoServicoEUmaNovaLeituraAsMostra) {
  atendente.caixa(kConta);
  atendente.avisoDoModo() = "Modo salvo";
  base::rodar(local.assumir(kConta, "55 11/9"));
  EXPECT_TRUE(local.modoEfetivo(kConta, "55 11/9").precisaDeVoce);
  EXPECT_EQ(base::rodar(local.definirModo(kConta, "outra", "sugerir")), std::optional<std::string>("Modo salvo"));
  base::rodar(local.etiquetar(kConta, "outra", {"vip", "", "novo"}));
  EXPECT_EQ(local.etiquetas(kConta, "outra"), (std::vector<std::string>{"vip", "novo"}));

  AtendenteEstado outro;
  base::rodar(outro.carregar());
  EXPECT_EQ(outro.precisa(kConta, "55 11/9")->json()["motivo"], "manual");
  EXPECT_EQ(outro.modoDaConversa(kConta, "outra"), "sugerir");
  EXPECT_EQ(outro.etiquetas(kConta, "outra"), (std::vector<std::string>{"vip", "novo"}));
  EXPECT_EQ(outro.precisamDeVoce({kConta}), 1);

  base::rodar(local.devolver(kConta, "55 11/9"));
  atendente.avisoDoModo() = "";
  EXPECT_EQ(base::rodar(local.definirModo(kConta, "outra", "padrao")), std::nullopt);
  base::rodar(outro.carregar());
  EXPECT_FALSE(outro.precisa(kConta, "55 11/9"));
  EXPECT_EQ(outro.modoDaConversa(kConta, "outra"), "padrao");

  EXPECT_FALSE(erroDe(semValor(local.definirModo(kConta, "outra", "turbo"))).empty());
  EXPECT_EQ(local.modoDaConversa(kConta, "outra"), "padrao");
}

TEST_F(AtendenteNoServico, AgenteCriadoMudadoEApagadoComAsCaixasQueOUsavam) {
  atendente.caixa(kConta);
  auto novo = zerezi::AgenteDoAtendente();
  novo.nome = "  Bia  ";
  novo.definirCampo("precos", "R$ 10");
  auto salvo = base::rodar(local.salvarAgente(std::nullopt, novo.corpo()));
  const std::string id = salvo.json().value("id", "");
  ASSERT_FALSE(id.empty());
  ASSERT_TRUE(local.agente(id));
  EXPECT_EQ(local.agente(id)->json()["nome"], "Bia");
  EXPECT_EQ(local.agente(id)->json()["tem_informacao"], true);

  // The editor reads the stored record back and writes it again.
  auto lido = zerezi::AgenteDoAtendente::de(*local.agente(id));
  lido.definirCampo("precos", " ");
  lido.faq.push_back({"Entrega?", ""});
  base::rodar(local.salvarAgente(lido.id, lido.corpo()));
  EXPECT_EQ(local.agentes().size(), 1u);
  EXPECT_EQ(local.agente(id)->json()["tem_informacao"], false);

  lido.nome = " ";
  EXPECT_EQ(erroDe(semValor(local.salvarAgente(lido.id, lido.corpo()))), "Dê um nome ao agente.");
  EXPECT_EQ(local.agente(id)->json()["nome"], "Bia");

  base::rodar(local.configurarCaixa(kConta, ValorJson(json{{"modo", "automatico"}, {"agente", id}})));
  base::rodar(local.apagarAgente(id));
  EXPECT_TRUE(local.agentes().empty());
  EXPECT_EQ(local.modoEfetivo(kConta, "c1").modo, "desligado");
  EXPECT_FALSE(erroDe(local.apagarAgente(id)).empty());
}

TEST_F(AtendenteNoServico, ServidorProprioFerramentasEscritaETesteSemDevolverOToken) {
  const std::string id = atendente.agente({{"nome", "Bia"}});
  atendente.ferramentasDoMcp("https://mcp.loja.example", {{{"nome", "estoque"}, {"leitura", true}}, {{"nome", "reservar"}}},
                             "lento");
  atendente.conectores() = {{{"slug", "agenda"}, {"nome", "Agenda"}}};
  atendente.ferramentasDoConector("agenda", {{{"nome", "agenda__ver_dias"}, {"leitura", true}}});

  auto mcp = base::rodar(zerezi::ChamadasDoAgente::adicionarMcp(id, " https://mcp.loja.example ", " s3gr3d0-do-mcp ",
                                                                " Loja "));
  ASSERT_TRUE(mcp);
  const std::string mcpId = mcp->json().value("id", "");
  EXPECT_EQ(mcp->json()["nome"], "Loja");
  EXPECT_EQ(atendente.tokenDoMcp(id, mcpId), std::optional<std::string>("s3gr3d0-do-mcp"));

  auto f = base::rodar(zerezi::ChamadasDoAgente::ferramentas(id));
  ASSERT_TRUE(f.doMcp(mcpId));
  EXPECT_EQ(f.doMcp(mcpId)->erro, "lento");
  EXPECT_EQ(f.doMcp(mcpId)->ferramentas.size(), 2u);
  ASSERT_EQ(f.doConector("agenda").size(), 1u);
  EXPECT_EQ(zerezi::nomeVisivelDaFerramenta(f.doConector("agenda")[0].nome), "ver_dias");

  base::rodar(zerezi::ChamadasDoAgente::liberarEscritaMcp(id, mcpId, zerezi::escritaDoMcpCom(f, mcpId, "reservar", true)));
  f = base::rodar(zerezi::ChamadasDoAgente::ferramentas(id));
  EXPECT_EQ(f.doMcp(mcpId)->escrita, (std::vector<std::string>{"reservar"}));
  base::rodar(zerezi::ChamadasDoAgente::liberarEscritaMcp(id, mcpId, zerezi::escritaDoMcpCom(f, mcpId, "reservar", false)));
  EXPECT_TRUE(base::rodar(zerezi::ChamadasDoAgente::ferramentas(id)).doMcp(mcpId)->escrita.empty());

  // The server survives a save of the agent, and its token is never read back.
  base::rodar(local.carregar());
  auto lido = zerezi::AgenteDoAtendente::de(*local.agente(id));
  ASSERT_EQ(lido.mcps.size(), 1u);
  base::rodar(local.salvarAgente(lido.id, lido.corpo()));
  EXPECT_EQ(local.agente(id)->json()["mcps"].size(), 1u);
  EXPECT_EQ(json(local.agente(id)->json()).dump().find("s3gr3d0"), std::string::npos);
  EXPECT_EQ(lido.corpo().json().dump().find("s3gr3d0"), std::string::npos);
  int comToken = 0;
  for (const auto& p : servico.pedidos())
    if (p.corpo.find("s3gr3d0") != std::string::npos) ++comToken;
  EXPECT_EQ(comToken, 1);

  atendente.respostaDoTeste() = {{"acao", "passar"}, {"motivo", "nao_sei"}};
  auto t = base::rodar(zerezi::ChamadasDoAgente::testar(id, "  Quanto custa?  "));
  EXPECT_FALSE(t.responderia());
  EXPECT_EQ(t.motivo, "nao_sei");
  base::rodar(zerezi::ChamadasDoAgente::testar(id, ""));
  EXPECT_EQ(atendente.perguntas(), (std::vector<std::string>{"  Quanto custa?  ", ""}));

  base::rodar(zerezi::ChamadasDoAgente::removerMcp(id, mcpId));
  EXPECT_TRUE(base::rodar(zerezi::ChamadasDoAgente::ferramentas(id)).proprios.empty());
  EXPECT_FALSE(atendente.tokenDoMcp(id, mcpId));
  EXPECT_FALSE(erroDe(zerezi::ChamadasDoAgente::removerMcp(id, mcpId)).empty());
  EXPECT_FALSE(erroDe(semValor(zerezi::ChamadasDoAgente::ferramentas("ag-nenhum"))).empty());
}

TEST_F(AtendenteNoServico, AprovarEnsinaOAgenteEEsqueceAPropostaDescartarSoEsquece) {
  const std::string id = atendente.agente({{"nome", "Bia"}});
  auto b = banco();
  ASSERT_TRUE(b);
  auto proposta = [&](const char* pid, int ts) {
    return json{{"t", "aprendizado_proposto"}, {"id", pid}, {"conta", kConta}, {"agente", id},
                {"agente_nome", "Bia"},       {"texto", "Entregamos aos sábados"}, {"ts", ts}};
  };
  base::rodar(b->guardarAprendizadoProposto(proposta("p1", 1)));
  base::rodar(b->guardarAprendizadoProposto(proposta("p2", 2)));
  int mudancas = 0;
  estado->adicionarOuvinte([&] { ++mudancas; });

  atendente.falhar("POST", "/aprendizados", 500, "Tente mais tarde.");
  EXPECT_EQ(erroDe(local.aprovarAprendizado(ValorJson(proposta("p1", 1)), "Entregamos aos sábados, até 12h")),
            "Tente mais tarde.");
  EXPECT_EQ(base::rodar(b->aprendizadosPropostos({kConta})).size(), 2u);
  EXPECT_EQ(mudancas, 0);

  base::rodar(local.aprovarAprendizado(ValorJson(proposta("p1", 1)), "Entregamos aos sábados, até 12h"));
  const auto& aprendizados = atendente.agenteGuardado(id)->at("aprendizados");
  ASSERT_EQ(aprendizados.size(), 1u);
  EXPECT_EQ(aprendizados[0]["texto"], "Entregamos aos sábados, até 12h");
  EXPECT_EQ(aprendizados[0]["conta"], kConta);
  EXPECT_EQ(local.agente(id)->json()["aprendizados"].size(), 1u);
  auto restantes = base::rodar(b->aprendizadosPropostos({kConta}));
  ASSERT_EQ(restantes.size(), 1u);
  EXPECT_EQ(restantes[0]["id"], "p2");
  EXPECT_EQ(mudancas, 1);

  const int pedidos = static_cast<int>(servico.pedidos().size());
  base::rodar(local.descartarAprendizado(ValorJson(proposta("p2", 2))));
  EXPECT_TRUE(base::rodar(b->aprendizadosPropostos({kConta})).empty());
  EXPECT_EQ(static_cast<int>(servico.pedidos().size()), pedidos);
  EXPECT_EQ(mudancas, 2);
}

TEST_F(AtendenteNoServico, SemContaNadaMudaEAFalhaDizQueEntre) {
  contaAtual.clear();
  base::rodar(local.carregar());
  EXPECT_FALSE(local.carregado());
  EXPECT_EQ(erroDe(local.configurarPadrao(ValorJson(json{{"modo", "desligado"}}))),
            zerezi::t(std::string("Entre na sua conta Zerezi para usar Mensagens.")));
  EXPECT_EQ(pedidosAoAtendente("PUT"), 0);
}

} // namespace atendente_no_servico_teste
