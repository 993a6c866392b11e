// Connections grouped into one row per provider, in the tab's order, and the
// texts of a provider's buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/habilidades/catalogo_habilidades.hpp"

namespace teste_provedores_de_conexao {

using nlohmann::ordered_json;
using zerezi::ValorJson;

std::vector<std::string> ids(const zerezi::GrupoDeProvedor& g) {
  std::vector<std::string> r;
  for (const auto& e : g.itens) r.push_back(zerezi::textoDaHabilidade(e, "id"));
  return r;
}

TEST(ProvedorDaEntrada, IsTheGroupElseReadFromTheId) {
  const std::pair<ordered_json, std::string> casos[] = {
      {{{"id", "whatsapp"}}, "Meta"},
      {{{"id", "google_drive"}}, "Google"},
      {{{"id", "facebook_paginas"}}, "Meta"},
      {{{"id", "meta_paginas"}}, "Meta"},
      {{{"id", "googledrive"}}, "Outros"},
      {{{"id", "github"}}, "Outros"},
      {{{"id", "whatsapp"}, {"grupo", "  Bancos de dados "}}, "Bancos de dados"},
      {{{"id", "google_drive"}, {"grupo", "   "}}, "Google"},
  };
  for (const auto& [entrada, esperado] : casos) EXPECT_EQ(zerezi::provedorDe(ValorJson(entrada)), esperado) << entrada.dump();
}

TEST(GruposDeProvedor, FollowTheRanksAndKeepTheFirstEntrysOrderWithinARank) {
  const std::vector<ValorJson> catalogo{
      ordered_json{{"id", "outro_a"}, {"grupo", "Zeta"}},
      ordered_json{{"id", "whatsapp"}, {"tipo", "conectar"}},
      ordered_json{{"id", "google_drive"}, {"tipo", "conectar"}, {"conectado", true}},
      ordered_json{{"id", "ws_docs"}, {"grupo", "Google Workspace"}, {"conta", "  "}},
      ordered_json{{"id", "outro_b"}},
      ordered_json{{"id", "github"}, {"grupo", "GitHub"}, {"tipo", "conectar"}, {"conectado", "true"}},
      ordered_json{{"id", "ws_planilhas"}, {"grupo", "Google Workspace"}, {"conta", " eu@exemplo.com "}},
      ordered_json{{"id", "meta_paginas"}},
      ordered_json{{"id", "google_gmail"}, {"tipo", "conectar"}},
      ordered_json{{"id", "email_privado"}, {"grupo", "E-mail privado"}, {"conta", "caixa@exemplo.com"}},
      ordered_json{{"id", "fb"}, {"grupo", "Facebook e Instagram"}},
      ordered_json{{"id", "database_read"}, {"grupo", "Bancos de dados"}},
  };
  const auto grupos = zerezi::porProvedor(catalogo);

  struct Esperado {
    std::string nome;
    std::vector<std::string> ids;
    std::string conta;
    bool conectado;
    bool faltaConectar;
  };
  const std::vector<Esperado> esperados{
      {"Google", {"google_drive", "google_gmail"}, "", true, true},
      {"Google Workspace", {"ws_docs", "ws_planilhas"}, "eu@exemplo.com", false, false},
      {"E-mail privado", {"email_privado"}, "caixa@exemplo.com", false, false},
      {"Bancos de dados", {"database_read"}, "", false, false},
      {"GitHub", {"github"}, "", false, true},
      {"Meta", {"whatsapp", "meta_paginas"}, "", false, true},
      {"Facebook e Instagram", {"fb"}, "", false, false},
      {"Zeta", {"outro_a"}, "", false, false},
      {"Outros", {"outro_b"}, "", false, false},
  };
  ASSERT_EQ(grupos.size(), esperados.size());
  for (std::size_t i = 0; i < grupos.size(); ++i) {
    SCOPED_TRACE(esperados[i].nome);
    EXPECT_EQ(grupos[i].nome, esperados[i].nome);
    EXPECT_EQ(ids(grupos[i]), esperados[i].ids);
    EXPECT_EQ(grupos[i].conta, esperados[i].conta);
    EXPECT_EQ(grupos[i].conectado(), esperados[i].conectado);
    EXPECT_EQ(grupos[i].faltaConectar, esperados[i].faltaConectar);
  }
  EXPECT_TRUE(zerezi::porProvedor({}).empty());
}

TEST(RotulosDoProvedor, FollowTheProviderAndTheBusyState) {
  struct Caso {
    std::string nome;
    int ordem;
    std::string chave;
    bool conectavel;
    std::string conectar, conectarOcupado, desconectar;
  };
  const Caso casos[] = {
      {"Google", 0, "Google", true, "Conectar conta Google", "Abrindo o Google...", "Desconectar conta Google"},
      {"Google Workspace", 0, "Google", true, "Conectar conta Google", "Abrindo o Google...",
       "Desconectar conta Google"},
      {"Google Fotos", 0, "Google", false, "Conectar", "Conectar", "Desconectar"},
      {"E-mail privado", 1, "E-mail privado", true, "Conectar e-mail privado", "Conectar e-mail privado",
       "Desconectar e-mail privado"},
      {"Bancos de dados", 2, "Bancos de dados", true, "Conectar banco externo", "Conectar banco externo",
       "Desconectar banco de dados"},
      {"GitHub", 3, "GitHub", true, "Conectar GitHub", "Abrindo o GitHub...", "Desconectar GitHub"},
      {"Meta", 4, "Meta", true, "Conectar WhatsApp Business", "Conectar WhatsApp Business",
       "Desconectar WhatsApp Business"},
      {"Facebook e Instagram", 5, "Facebook e Instagram", true, "Conectar Messenger e Instagram",
       "Conectar Messenger e Instagram", "Desconectar uma Página ou Instagram"},
      {"Outros", 6, "Outros", false, "Conectar", "Conectar", "Desconectar"},
      {"github", 6, "github", false, "Conectar", "Conectar", "Desconectar"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    EXPECT_EQ(zerezi::ordemDoProvedor(c.nome), c.ordem);
    EXPECT_EQ(zerezi::chaveDoProvedor(c.nome), c.chave);
    EXPECT_EQ(zerezi::provedorConectavel(c.nome), c.conectavel);
    EXPECT_EQ(zerezi::rotuloConectar(c.nome, false), c.conectar);
    EXPECT_EQ(zerezi::rotuloConectar(c.nome, true), c.conectarOcupado);
    EXPECT_EQ(zerezi::rotuloDesconectar(c.nome), c.desconectar);
  }
}

} // namespace teste_provedores_de_conexao
