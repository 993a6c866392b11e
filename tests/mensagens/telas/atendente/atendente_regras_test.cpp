// The attendant settings page's card texts and approval rule, and the mode
// editor's starting values, result and time parsing, without a display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "mensagens/atendente/atendente_estado.hpp"
#include "mensagens/estado/mensageiros.hpp"
#include "mensagens/telas/atendente_page.hpp"
#include "mensagens/telas/editor_de_modo.hpp"
#include "textos/idioma.hpp"

namespace atendente_regras_teste {
namespace {

using Json = nlohmann::ordered_json;
using zerezi::EdicaoDeModo;
using zerezi::EntradaDoEditorDeModo;
using zerezi::ValorJson;
namespace ap = zerezi::atendente_page;

std::vector<ValorJson> agentes(std::initializer_list<Json> lista) {
  std::vector<ValorJson> r;
  for (const auto& a : lista) r.emplace_back(a);
  return r;
}

class RegrasDoAtendente : public ::testing::Test {
protected:
  void SetUp() override { zerezi::Idioma::aplicar("pt"); }
};

TEST_F(RegrasDoAtendente, ResumoDoEscopoJuntaSoOQueRestringe) {
  struct Caso {
    Json escopo;
    std::string resumo;
  };
  const Caso casos[] = {
      {Json::array(), ""},
      {Json::object(), ""},
      {{{"conversas", "todas"}, {"so_novos", false}, {"etiquetas", Json::array()}}, ""},
      {{{"conversas", "escolhidas"}, {"lista", {"a", "b"}}}, "só 2 conversas"},
      {{{"conversas", "exceto"}}, "exceto 0 conversas"},
      {{{"so_novos", true}, {"etiquetas", {"vip", "novo"}}}, "só contatos novos, etiquetas: vip, novo"},
      // In the page's order, whatever the object's.
      {{{"canais", {"site", "telegram"}}, {"horario", {{"ligado", true}}}, {"conversas", "exceto"}, {"lista", {"x"}}},
       "exceto 1 conversas, só fora do expediente, canais: site, telegram"},
      {{{"horario", {{"ligado", false}}}, {"so_novos", "sim"}}, ""},
  };
  for (const auto& c : casos) EXPECT_EQ(ap::resumoDoEscopo(ValorJson(c.escopo)), c.resumo) << c.escopo.dump();
}

TEST_F(RegrasDoAtendente, SubtituloDoAgenteDizTomAprendizadosFerramentasEInformacao) {
  struct Caso {
    Json agente;
    std::string subtitulo;
  };
  const Caso casos[] = {
      {{{"nome", "Vendas"}}, "0 aprendizados · sem informações: passa tudo para você"},
      {{{"tom", "amigável"}, {"aprendizados", {{{"id", "1"}}}}, {"tem_informacao", true}}, "amigável · 1 aprendizados"},
      {{{"mcps", {"m"}}, {"tem_informacao", true}}, "0 aprendizados · com ferramentas"},
      {{{"conectores", {"c"}}, {"mcps", Json::array()}, {"tem_informacao", true}}, "0 aprendizados · com ferramentas"},
      {{{"tom", ""}, {"mcps", Json::array()}, {"tem_informacao", "true"}},
       "0 aprendizados · sem informações: passa tudo para você"},
  };
  for (const auto& c : casos) EXPECT_EQ(ap::subtituloDoAgente(ValorJson(c.agente)), c.subtitulo) << c.agente.dump();
}

TEST_F(RegrasDoAtendente, CartaoDeModoNomeiaSoOsAgentesDaPessoaESoQuandoAIaAge) {
  zerezi::AtendenteEstado at;
  at.usarPedido([](std::string, std::string, ValorJson) -> base::Tarefa<ValorJson> {
    co_return ValorJson(Json{{"agentes", {{{"id", "a1"}, {"nome", "Vendas"}}}}});
  });
  base::rodar(at.carregar());
  ASSERT_TRUE(at.carregado());

  const Json escopo = {{"so_novos", true}, {"etiquetas", {"vip", "novo"}}};
  struct Caso {
    std::optional<Json> config;
    std::string prefixo;
    bool padraoDaCaixa;
    std::string modo, subtitulo;
  };
  const Caso casos[] = {
      {Json{{"modo", "automatico"}, {"agente", "a1"}, {"escopo", escopo}}, "", false, "automatico",
       "Automático · Agente: Vendas · só contatos novos, etiquetas: vip, novo"},
      {Json{{"modo", "sugerir"}, {"agente", "da-dona"}, {"escopo", escopo}}, "", false, "sugerir",
       "Sugerir · só contatos novos, etiquetas: vip, novo"},
      {Json{{"modo", "desligado"}, {"agente", "a1"}, {"escopo", escopo}}, "", false, "desligado", "Desligado"},
      {std::nullopt, "", false, "desligado", "Desligado"},
      {Json{{"agente", "a1"}}, "", false, "desligado", "Desligado"},
      {std::nullopt, "compartilhada com você", true, "padrao", "compartilhada com você · Padrão da caixa"},
      // Following the default shows the default's mark even when settings came along.
      {Json{{"modo", "automatico"}, {"agente", "a1"}}, "", true, "padrao", "Padrão da caixa"},
  };
  for (const auto& c : casos) {
    std::optional<ValorJson> config;
    if (c.config) config = ValorJson(*c.config);
    const auto cartao = ap::cartaoDeModo(config, c.prefixo, c.padraoDaCaixa, at);
    EXPECT_EQ(cartao.modo, c.modo) << (c.config ? c.config->dump() : "none");
    EXPECT_EQ(cartao.subtitulo, c.subtitulo) << (c.config ? c.config->dump() : "none");
  }
}

TEST_F(RegrasDoAtendente, AprovarCabeAoDonoDoAgenteOuAQuemAdministraACaixa) {
  const auto meus = agentes({{{"id", "meu"}, {"nome", "Vendas"}}});
  const std::vector<zerezi::ContaMensageiro> contas = {
      zerezi::ContaMensageiro(nlohmann::json{{"id", "whatsapp:1"}, {"papel", "dono"}}),
      zerezi::ContaMensageiro(nlohmann::json{{"id", "whatsapp:2"}, {"papel", "administrar"}}),
      zerezi::ContaMensageiro(nlohmann::json{{"id", "whatsapp:3"}, {"papel", "responder"}}),
      zerezi::ContaMensageiro(nlohmann::json{{"id", "whatsapp:4"}}),
  };
  struct Caso {
    Json proposta;
    bool pode;
  };
  const Caso casos[] = {
      {{{"agente", "meu"}, {"conta", "whatsapp:3"}}, true},
      {{{"agente", "meu"}, {"conta", "telegram:desconectada"}}, true},
      {{{"agente", "da-dona"}, {"conta", "whatsapp:1"}}, true},
      {{{"agente", "da-dona"}, {"conta", "whatsapp:2"}}, true},
      {{{"agente", "da-dona"}, {"conta", "whatsapp:3"}}, false},
      {{{"agente", "da-dona"}, {"conta", "whatsapp:4"}}, false},
      {{{"agente", "da-dona"}, {"conta", "telegram:desconectada"}}, false},
      {{{"conta", "whatsapp:3"}}, false},
  };
  for (const auto& c : casos) EXPECT_EQ(ap::podeAprovar(ValorJson(c.proposta), meus, contas), c.pode) << c.proposta.dump();
  EXPECT_EQ(ap::tituloDaCaixa(zerezi::ContaMensageiro(nlohmann::json{{"id", "whatsapp:1"}, {"canal", "whatsapp"}})),
            "whatsapp · whatsapp");
  EXPECT_EQ(ap::tituloDaCaixa(zerezi::ContaMensageiro(
                nlohmann::json{{"id", "w:1"}, {"canal", "whatsapp"}, {"canal_nome", "WhatsApp"}, {"apelido", "Loja"}})),
            "WhatsApp · Loja");
}

// ---- the mode editor ----

TEST_F(RegrasDoAtendente, EditorComecaDoPadraoDaCaixaOuDesligadoComOPrimeiroAgente) {
  EntradaDoEditorDeModo caixa;
  caixa.agentes = agentes({{{"id", "a1"}, {"nome", "Vendas"}}, {{"id", "a2"}, {"nome", "Suporte"}}});
  EntradaDoEditorDeModo padrao = caixa;
  padrao.paraPadrao = true;

  const auto c = EdicaoDeModo::de(caixa);
  EXPECT_EQ(c.modo, "padrao");
  EXPECT_EQ(c.agente, "a1");
  EXPECT_EQ(c.conversas, "todas");
  EXPECT_EQ(c.dias, (std::set<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(c.inicio, "09:00");
  EXPECT_EQ(c.fim, "18:00");
  EXPECT_EQ(c.fuso, "America/Sao_Paulo");
  EXPECT_EQ(EdicaoDeModo::de(padrao).modo, "desligado");
  EXPECT_EQ(EdicaoDeModo::de(padrao).agente, "a1");
}

TEST_F(RegrasDoAtendente, EditorLeOQueEstavaGuardadoEDevolveOAgenteQueNaoEOferecido) {
  EntradaDoEditorDeModo e;
  e.agentes = agentes({{{"id", "a1"}, {"nome", "Vendas"}}});
  e.config = ValorJson(Json{{"modo", "sugerir"},
                            {"agente", "antigo"},
                            {"escopo",
                             {{"conversas", "exceto"},
                              {"lista", {"c1", 7}},
                              {"so_novos", true},
                              {"etiquetas", {"vip"}},
                              {"canais", {"site"}},
                              {"horario",
                               {{"ligado", true}, {"dias", {5, 6, "x"}}, {"inicio", "14:05"}, {"fim", "20:00"},
                                {"fuso", ""}}}}}});
  const auto ed = EdicaoDeModo::de(e);
  EXPECT_EQ(ed.agente, "antigo");
  EXPECT_TRUE(ed.podeSalvar()) << "an agent id is set and agents are offered";
  const Json r = ed.resultado().json();
  EXPECT_EQ(r["agente"], "antigo");
  EXPECT_EQ(r["escopo"]["lista"], (Json{"7", "c1"}));
  EXPECT_EQ(r["escopo"]["horario"],
            (Json{{"ligado", true}, {"dias", {5, 6}}, {"inicio", "14:05"}, {"fim", "20:00"}, {"fuso", "America/Sao_Paulo"}}));
  EXPECT_EQ(r["escopo"]["canais"], (Json{"site"}));
}

TEST_F(RegrasDoAtendente, SalvarPedeUmAgenteSoParaSugerirEAutomatico) {
  struct Caso {
    std::string modo;
    bool temAgentes;
    std::string agente;
    bool pode;
  };
  const Caso casos[] = {
      {"sugerir", false, "", false},     {"automatico", false, "a1", false}, {"automatico", true, "", false},
      {"automatico", true, "a1", true},  {"desligado", false, "", true},     {"padrao", false, "", true},
  };
  for (const auto& c : casos) {
    EdicaoDeModo e;
    e.modo = c.modo;
    e.temAgentes = c.temAgentes;
    e.agente = c.agente;
    EXPECT_EQ(e.podeSalvar(), c.pode) << c.modo << " " << c.temAgentes << " " << c.agente;
  }
}

TEST_F(RegrasDoAtendente, ResultadoLevaOEscopoInteiroEmTodoModoESemAgenteQuandoNaoResponde) {
  EntradaDoEditorDeModo e;
  e.paraPadrao = true;
  e.agentes = agentes({{{"id", "a1"}}});
  // The default has no controls for the conversations: what was read goes back.
  e.config = ValorJson(Json{{"modo", "automatico"}, {"escopo", {{"conversas", "escolhidas"}, {"lista", {"c9"}}}}});
  auto ed = EdicaoDeModo::de(e);
  ed.modo = "desligado";
  ed.dias.clear();
  ed.horarioLigado = true;
  ed.fuso = "  Europe/Lisbon ";
  EXPECT_EQ(ed.resultado().json(),
            (Json{{"modo", "desligado"},
                  {"agente", ""},
                  {"escopo",
                   {{"conversas", "escolhidas"},
                    {"lista", {"c9"}},
                    {"so_novos", false},
                    {"etiquetas", Json::array()},
                    {"canais", Json::array()},
                    {"horario",
                     {{"ligado", true}, {"dias", Json::array()}, {"inicio", "09:00"}, {"fim", "18:00"},
                      {"fuso", "Europe/Lisbon"}}}}}}));
  ed.horarioLigado = false;
  EXPECT_FALSE(ed.resultado().json()["escopo"].contains("horario"));
  ed.modo = "sugerir";
  EXPECT_EQ(ed.resultado().json()["agente"], "a1");
}

TEST_F(RegrasDoAtendente, EtiquetaNovaEmMinusculasSemBrancosEUmaVezSo) {
  EdicaoDeModo e;
  EXPECT_TRUE(e.adicionarEtiqueta("  VIP "));
  EXPECT_FALSE(e.adicionarEtiqueta("vip"));
  EXPECT_FALSE(e.adicionarEtiqueta("   "));
  EXPECT_TRUE(e.adicionarEtiqueta("PÓS-VENDA"));
  EXPECT_FALSE(e.adicionarEtiqueta("pós-venda"));
  EXPECT_EQ(e.etiquetas, (std::vector<std::string>{"vip", "pós-venda"}));
}

TEST_F(RegrasDoAtendente, HoraDoTextoComoOSeletorAAbre) {
  struct Caso {
    const char* texto;
    int hora, minuto;
  };
  const Caso casos[] = {
      {"14:05", 14, 5}, {"09:00", 9, 0}, {"", 9, 0},     {"7", 9, 0},      {"ab:cd", 9, 0},
      {"08:x", 8, 0},   {"23:59", 23, 59}, {"9:30", 9, 0}, {"12:", 12, 0},
  };
  for (const auto& c : casos)
    EXPECT_EQ(zerezi::horaDoTexto(c.texto), (std::pair{c.hora, c.minuto})) << '"' << c.texto << '"';
  EXPECT_EQ(zerezi::textoDaHora(7, 5), "07:05");
  EXPECT_EQ(zerezi::textoDaHora(14, 30), "14:30");
}

} // namespace
} // namespace atendente_regras_teste
