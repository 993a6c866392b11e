#include <functional>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/sinal.hpp"
#include "base/tarefa.hpp"
#include "mensagens/atendente/atendente_estado.hpp"
#include "tests/comum/laco.hpp"
#include "textos/idioma.hpp"

namespace zerezi {
namespace atendente_estado_teste {

using Json = nlohmann::ordered_json;

struct PedidoGravado {
  std::string metodo, caminho;
  Json corpo;
};

// An attendant state whose requests are recorded and answered from a queue.
struct Atendente {
  AtendenteEstado estado;
  std::vector<PedidoGravado> pedidos;
  std::vector<Json> respostas;
  int avisos = 0;

  Atendente() {
    estado.usarPedido([this](std::string m, std::string c, ValorJson corpo) -> base::Tarefa<ValorJson> {
      pedidos.push_back({m, c, corpo.json()});
      if (respostas.empty()) co_return ValorJson(Json::object());
      auto r = respostas.front();
      respostas.erase(respostas.begin());
      if (r.is_string() && r.get<std::string>() == "falha") throw std::runtime_error("falha do servico");
      co_return ValorJson(r);
    });
    estado.adicionarOuvinte([this] { ++avisos; });
  }
  void evento(Json e) { estado.aplicarEvento(ValorJson(std::move(e))); }
};

TEST(AtendenteEstado, EventosDeEstadoMudamModoMarcaEEtiquetas) {
  struct Caso {
    Json evento;
    std::string modo;
    bool precisa;
  };
  // Each case starts from a conversation that needs a person.
  const Caso casos[] = {
      {{{"estado", "ia"}}, "automatico", false},
      {{{"estado", "pessoa"}}, "desligado", false},
      {{{"estado", "concluida"}}, "desligado", false},
      {{{"estado", "ia"}, {"spam", true}}, "desligado", false}, // spam wins over "ia"
      {{{"estado", "aberta"}}, "padrao", true},
      {{{"estado", "aberta"}, {"spam", 1}}, "padrao", true}, // only the literal true is spam
  };
  for (const auto& c : casos) {
    Atendente a;
    a.evento({{"t", "precisa_humano"}, {"conta", "whatsapp:1"}, {"conversa", "c"}, {"motivo", "sensivel"}, {"ts", 50}});
    auto e = c.evento;
    e["t"] = "estado";
    e["conta"] = "whatsapp:1";
    e["conversa"] = "c";
    a.evento(e);
    SCOPED_TRACE(e.dump());
    EXPECT_EQ(a.estado.modoDaConversa("whatsapp:1", "c"), c.modo);
    EXPECT_EQ(a.estado.precisa("whatsapp:1", "c").has_value(), c.precisa);
    EXPECT_EQ(a.avisos, 2);
  }
}

TEST(AtendenteEstado, PedidoDePessoaGuardaMotivoEHoraEContaSoAsCaixasDadas) {
  Atendente a;
  a.evento({{"t", "precisa_humano"}, {"conta", "whatsapp:1"}, {"conversa", "a"}, {"motivo", "cota"}, {"ts", 1700}});
  a.evento({{"t", "precisa_humano"}, {"conta", "whatsapp:1"}, {"conversa", "b"}});
  a.evento({{"t", "precisa_humano"}, {"conta", "telegram:9"}, {"conversa", "a"}});
  auto p = a.estado.precisa("whatsapp:1", "a");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->json(), (Json{{"motivo", "cota"}, {"em", 1700}}));
  EXPECT_EQ(a.estado.precisa("whatsapp:1", "b")->json()["motivo"], "");
  EXPECT_EQ(a.estado.precisamDeVoce({"whatsapp:1"}), 2);
  EXPECT_EQ(a.estado.precisamDeVoce({"whatsapp:1", "telegram:9"}), 3);
  EXPECT_EQ(a.estado.precisamDeVoce({}), 0);

  a.evento({{"t", "precisa_resolvido"}, {"conta", "whatsapp:1"}, {"conversa", "a"}});
  EXPECT_FALSE(a.estado.precisa("whatsapp:1", "a"));
  EXPECT_EQ(a.estado.precisamDeVoce({"whatsapp:1"}), 1);

  const int antes = a.avisos;
  a.evento({{"t", "meta"}, {"conta", "whatsapp:1"}, {"conversa", "b"}});
  EXPECT_EQ(a.avisos, antes);
}

TEST(AtendenteEstado, ModoEfetivoSegueConversaCaixaEPadrao) {
  Atendente a;
  a.respostas.push_back(Json::parse(R"({
    "padrao": {"modo": "sugerir"},
    "contas": {
      "whatsapp:regras": {"config": {"modo": "automatico", "escopo": {"so_novos": true}}},
      "whatsapp:todas": {"config": {"modo": "automatico", "escopo": {"conversas": "todas"}}},
      "whatsapp:dono": {"papel": "dono"},
      "whatsapp:dela": {"papel": "responder",
                        "padrao_da_dona": {"modo": "automatico", "escopo": {"horario": {"ligado": true}}}},
      "whatsapp:nada": {"papel": "ver"}
    }})"));
  base::rodar(a.estado.carregar());
  ASSERT_TRUE(a.estado.carregado());
  ASSERT_EQ(a.pedidos.size(), 1u);
  EXPECT_EQ(a.pedidos[0].caminho, "/atendente");

  struct Caso {
    std::string caixa;
    ModoEfetivoAtendimento esperado;
  };
  const Caso casos[] = {
      {"whatsapp:regras", {true, "automatico", false}},
      {"whatsapp:todas", {false, "automatico", false}},
      {"whatsapp:dono", {false, "sugerir", false}},
      {"whatsapp:desconhecida", {false, "sugerir", false}},
      {"whatsapp:dela", {true, "automatico", false}},
      {"whatsapp:nada", {false, "desligado", false}},
  };
  for (const auto& c : casos) EXPECT_EQ(a.estado.modoEfetivo(c.caixa, "x"), c.esperado) << c.caixa;

  // The conversation's own mode wins over its inbox, a person needed over both.
  a.evento({{"t", "estado"}, {"conta", "whatsapp:regras"}, {"conversa", "x"}, {"estado", "pessoa"}});
  EXPECT_EQ(a.estado.modoEfetivo("whatsapp:regras", "x"), (ModoEfetivoAtendimento{false, "desligado", false}));
  a.evento({{"t", "precisa_humano"}, {"conta", "whatsapp:todas"}, {"conversa", "x"}});
  EXPECT_EQ(a.estado.modoEfetivo("whatsapp:todas", "x"), (ModoEfetivoAtendimento{false, "desligado", true}));
}

TEST(AtendenteEstado, CarregarComFormaErradaParaNoPontoESemAviso) {
  Atendente a;
  a.respostas.push_back({{"agentes", {{{"id", "a1"}}, 3}}, {"contas", {{"whatsapp:1", {{"papel", "dono"}}}}}});
  base::rodar(a.estado.carregar());
  ASSERT_EQ(a.estado.agentes().size(), 1u); // the non-object agent is dropped
  const int avisos = a.avisos;

  a.respostas.push_back({{"agentes", Json::array()}, {"contas", Json::array()}});
  base::rodar(a.estado.carregar());
  EXPECT_TRUE(a.estado.agentes().empty()); // replaced before the bad part
  EXPECT_EQ(a.avisos, avisos);

  a.respostas.push_back("falha"); // swallowed
  EXPECT_NO_THROW(base::rodar(a.estado.carregar()));
}

TEST(AtendenteEstado, AcoesPedemOCaminhoDaConversaEMudamSoDepoisDoServico) {
  Atendente a;
  base::rodar(a.estado.assumir("whatsapp:1", "a/b c"));
  ASSERT_EQ(a.pedidos.size(), 1u);
  EXPECT_EQ(a.pedidos[0].metodo, "POST");
  EXPECT_EQ(a.pedidos[0].caminho, "/atendente/conta/whatsapp%3A1/conversa/a%2Fb%20c/assumir");
  EXPECT_EQ(a.estado.precisa("whatsapp:1", "a/b c")->json(), (Json{{"motivo", "manual"}}));

  a.respostas.push_back("falha");
  EXPECT_THROW(base::rodar(a.estado.devolver("whatsapp:1", "a/b c")), std::runtime_error);
  EXPECT_TRUE(a.estado.precisa("whatsapp:1", "a/b c")); // a refused hand-back changes nothing
  base::rodar(a.estado.devolver("whatsapp:1", "a/b c"));
  EXPECT_FALSE(a.estado.precisa("whatsapp:1", "a/b c"));

  a.respostas.push_back({{"aviso", "Modo salvo"}});
  auto aviso = base::rodar(a.estado.definirModo("whatsapp:1", "c", "sugerir"));
  EXPECT_EQ(a.pedidos.back().metodo, "PUT");
  EXPECT_EQ(a.pedidos.back().caminho, "/atendente/conta/whatsapp%3A1/conversa/c/modo");
  EXPECT_EQ(a.pedidos.back().corpo, (Json{{"modo", "sugerir"}}));
  EXPECT_EQ(aviso, std::optional<std::string>("Modo salvo"));
  EXPECT_EQ(a.estado.modoDaConversa("whatsapp:1", "c"), "sugerir");
  a.respostas.push_back({{"aviso", ""}});
  EXPECT_EQ(base::rodar(a.estado.definirModo("whatsapp:1", "c", "padrao")), std::nullopt);
  EXPECT_EQ(a.estado.modoDaConversa("whatsapp:1", "c"), "padrao");

  // The labels kept are the service's answer, each as text.
  a.respostas.push_back({{"etiquetas", {"vip", 7}}});
  base::rodar(a.estado.etiquetar("whatsapp:1", "c", {"vip", "7", "extra"}));
  EXPECT_EQ(a.pedidos.back().corpo, (Json{{"etiquetas", {"vip", "7", "extra"}}}));
  EXPECT_EQ(a.estado.etiquetas("whatsapp:1", "c"), (std::vector<std::string>{"vip", "7"}));
}

TEST(AtendenteEstado, EscritasDaConfiguracaoPedemSeusCaminhosERecarregamSoDepoisDoAceite) {
  struct Caso {
    std::function<base::Tarefa<void>(AtendenteEstado&)> escrever;
    std::string metodo, caminho;
    Json corpo;
  };
  const Json config = {{"modo", "sugerir"}, {"agente", "ag-1"}, {"escopo", {{"conversas", "todas"}}}};
  const Json agente = {{"nome", "Bia"}};
  auto salvar = [](std::optional<std::string> id, Json corpo) {
    return [id, corpo](AtendenteEstado& e) -> base::Tarefa<void> { co_await e.salvarAgente(id, ValorJson(corpo)); };
  };
  const Caso casos[] = {
      {[&](AtendenteEstado& e) { return e.configurarPadrao(ValorJson(config)); }, "PUT", "/atendente/padrao", config},
      {[&](AtendenteEstado& e) { return e.configurarCaixa("whatsapp:1", ValorJson(config)); }, "PUT",
       "/atendente/conta/whatsapp%3A1", config},
      {salvar(std::nullopt, agente), "POST", "/atendente/agentes", agente},
      // Ids are the service's, but one with "/" must still not climb elsewhere.
      {salvar("a/../b", agente), "PATCH", "/atendente/agentes/a%2F..%2Fb", agente},
      {[](AtendenteEstado& e) { return e.apagarAgente("ag 1"); }, "DELETE", "/atendente/agentes/ag%201", nullptr},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.metodo + " " + c.caminho);
    Atendente a;
    base::rodar(c.escrever(a.estado));
    ASSERT_EQ(a.pedidos.size(), 2u);
    EXPECT_EQ(a.pedidos[0].metodo, c.metodo);
    EXPECT_EQ(a.pedidos[0].caminho, c.caminho);
    EXPECT_EQ(a.pedidos[0].corpo, c.corpo);
    EXPECT_EQ(a.pedidos[1].caminho, "/atendente"); // the reload
    EXPECT_TRUE(a.estado.carregado());

    Atendente recusado;
    recusado.respostas.push_back("falha");
    EXPECT_THROW(base::rodar(c.escrever(recusado.estado)), std::runtime_error);
    EXPECT_EQ(recusado.pedidos.size(), 1u);
    EXPECT_FALSE(recusado.estado.carregado());
  }
}

TEST(AtendenteEstado, SalvarAgenteDevolveARespostaMesmoQuandoARecargaFalha) {
  Atendente a;
  a.respostas.push_back({{"id", "ag-9"}, {"nome", "Bia"}});
  a.respostas.push_back("falha"); // the reload's failure is swallowed
  auto salvo = base::rodar(a.estado.salvarAgente(std::nullopt, ValorJson(Json{{"nome", "Bia"}})));
  EXPECT_EQ(salvo.json()["id"], "ag-9");
  EXPECT_EQ(a.pedidos.size(), 2u);
}

TEST(AtendenteEstado, RajadaDeMudancasRecarregaUmaVezDepoisDaUltima) {
  // Waits that end only when the test says, or when they are cancelled.
  struct Espera {
    std::chrono::milliseconds ms;
    base::Cancelamento cancelamento;
    std::shared_ptr<base::Sinal> fim;
  };
  std::vector<Espera> esperas;
  Atendente a;
  a.estado.usarEspera([&esperas](std::chrono::milliseconds ms, base::Cancelamento c) -> base::Tarefa<void> {
    auto fim = std::make_shared<base::Sinal>();
    esperas.push_back({ms, c, fim});
    auto inscricao = c.aoCancelar([fim] { fim->disparar(); });
    co_await fim->esperar();
  });
  for (int i = 0; i < 10; ++i) a.evento({{"t", "atendente_mudou"}});
  teste::esvaziar();
  ASSERT_EQ(esperas.size(), 10u);
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(esperas[i].cancelamento.cancelado()) << i;
  EXPECT_FALSE(esperas[9].cancelamento.cancelado());
  EXPECT_EQ(esperas[9].ms, std::chrono::milliseconds(400));
  EXPECT_TRUE(a.estado.recargaPendente());
  EXPECT_TRUE(a.pedidos.empty());
  EXPECT_EQ(a.avisos, 0); // nothing is told before the reload

  esperas[9].fim->disparar();
  teste::esvaziar();
  ASSERT_EQ(a.pedidos.size(), 1u);
  EXPECT_EQ(a.pedidos[0].caminho, "/atendente");
  EXPECT_FALSE(a.estado.recargaPendente());
}

TEST(AtendenteEstado, LimparEsvaziaEAvisa) {
  Atendente a;
  a.evento({{"t", "precisa_humano"}, {"conta", "whatsapp:1"}, {"conversa", "a"}});
  a.evento({{"t", "estado"}, {"conta", "whatsapp:1"}, {"conversa", "a"}, {"etiquetas", {"x"}}});
  const int avisos = a.avisos;
  a.estado.limpar();
  EXPECT_EQ(a.avisos, avisos + 1);
  EXPECT_FALSE(a.estado.precisa("whatsapp:1", "a"));
  EXPECT_TRUE(a.estado.etiquetas("whatsapp:1", "a").empty());
  EXPECT_FALSE(a.estado.carregado());
}

TEST(AtendenteEstado, RotuloDoMotivo) {
  EXPECT_EQ(rotuloDoMotivo("manual"), t(std::string("Alguém da equipe assumiu")));
  EXPECT_EQ(rotuloDoMotivo("ritmo"), t(std::string("Muitas mensagens de uma vez: a IA pausou")));
  EXPECT_EQ(rotuloDoMotivo(""), t(std::string("Precisa de você")));
  EXPECT_EQ(rotuloDoMotivo("outra_coisa"), t(std::string("Precisa de você")));
}

} // namespace atendente_estado_teste
} // namespace zerezi
