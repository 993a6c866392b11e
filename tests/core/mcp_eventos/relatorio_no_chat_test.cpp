// Report commands typed in a chat: which texts are commands, what they ask,
// and which connection they mean.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/mcp_eventos/relatorio_no_chat.hpp"

namespace {

using zerezi::AgendaDeRelatorio;
using zerezi::PedidoDeRelatorioNoChat;

std::string lido(const std::optional<PedidoDeRelatorioNoChat>& p) {
  if (!p) return "none";
  return p->acao + " [" + p->texto + "] " + (p->agenda ? p->agenda->toJson().json().dump() : "-");
}

std::string agenda(const AgendaDeRelatorio& a) { return a.toJson().json().dump(); }

TEST(PedidoDeRelatorio, TextsReadAsTheCommandTheyGive) {
  const AgendaDeRelatorio segunda{"semanal", {0}, std::nullopt, 9, 0};
  const AgendaDeRelatorio oito{"diaria", {}, std::nullopt, 8, 0};
  struct Caso {
    const char* texto;
    std::string esperado;
  };
  const std::vector<Caso> casos{
      {"programe um relatório toda segunda 9h com as vendas da semana",
       "criar [as vendas da semana] " + agenda(segunda)},
      {"send me every day at 8am a summary of open tickets", "criar [a summary of open tickets] " + agenda(oito)},
      {"Agende relatório todo dia 8h With o resumo", "criar [o resumo] " + agenda(oito)},
      {"  SCHEDULE A REPORT every day at 8 am   com   Vendas  ", "criar [Vendas] " + agenda(oito)},
      {"me envie todo dia 8h todo dia 9h", "criar [todo dia 9h] " + agenda(oito)},
      {"me manda todo dia 9h", "none"},
      {"programe um relatório amanhã com vendas", "none"},
      {"programe um relatório toda segunda 9h com vendas?", "none"},
      {"me manda todo dia 9h as vendas？", "none"},
      {"pause o relatório Vendas", "pausar [Vendas] -"},
      {"Pausa relatorio Vendas do Mês", "pausar [Vendas do Mês] -"},
      {"cancel the report weekly sales", "remover [weekly sales] -"},
      {"cancele o relatório X", "remover [X] -"},
      {"resume report X", "retomar [X] -"},
      {"retome o RELATÓRIO Giro", "retomar [Giro] -"},
      {"pause o\u00A0relatório Vendas", "none"}, // only the folding reads the space
      {"pause o relatório", "none"},
      {"o relatório de vendas", "none"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    EXPECT_EQ(lido(zerezi::reconhecerPedidoDeRelatorio(c.texto)), c.esperado);
    EXPECT_EQ(zerezi::reconhecerPedidoLocalDeRelatorio(c.texto), c.esperado != "none");
  }
  EXPECT_EQ(zerezi::normalizarNomeDeRelatorio("  Relatório ＤＥ Março "), "relatorio de marco");
}

TEST(PedidoDeRelatorio, TheConnectionIsTheOnlyCapableOneOrTheOneNamed) {
  auto servidor = [](const char* nome, bool ligado = true) {
    zerezi::ServidorMcp s;
    s.nome = nome;
    s.ligado = ligado;
    return s;
  };
  const std::vector<zerezi::ServidorMcp> servidores{servidor("Loja"), servidor("Estoque"), servidor("Agenda"),
                                                    servidor("Fechado", false)};
  // "Agenda" lists no event tools.
  auto ferramentas = [](const zerezi::ServidorMcp& s) -> std::vector<std::string> {
    if (s.nome == "Agenda") return {"eventos_tipos"};
    return {"notificacoes_assinar", "notificacoes_cancelar", "eventos_listar", "eventos_tipos"};
  };
  struct Caso {
    const char* texto;
    std::optional<std::set<std::string>> slugs;
    const char* escolhido;
  };
  const std::vector<Caso> casos{
      {"pause o relatório Vendas", std::nullopt, nullptr},
      {"pause o relatório Vendas da loja", std::nullopt, "Loja"},
      {"pause o relatório Vendas da loja e do estoque", std::nullopt, nullptr},
      {"pause o relatório Vendas", std::set<std::string>{"estoque", "agenda"}, "Estoque"},
      {"pause o relatório Vendas", std::set<std::string>{"fechado", "agenda"}, nullptr},
      {"pause o relatório da agenda", std::set<std::string>{"agenda", "loja"}, "Loja"},
      {"pause o relatório Vendas?", std::set<std::string>{"loja"}, nullptr},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    const auto r = zerezi::reconhecerRelatorioNoChat(c.texto, c.slugs, ferramentas, servidores);
    EXPECT_EQ(r ? r->servidor.nome : std::string("none"), c.escolhido ? c.escolhido : "none");
  }
}

} // namespace
