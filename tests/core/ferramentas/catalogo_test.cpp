// The catalogue models read: its 64 entries exactly, and what one turn is
// offered of it by mode, permissions and plan mode.
#include <gtest/gtest.h>
#include <glib.h>

#include <map>

#include <nlohmann/json.hpp>

#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"

namespace {

using zerezi::Capacidade;
using zerezi::ZonaDoCatalogo;

std::vector<std::string> nomes(const std::vector<zerezi::FerramentaSpec>& especs) {
  std::vector<std::string> r;
  for (const auto& e : especs) r.push_back(e.nome);
  return r;
}

bool contem(const std::vector<std::string>& lista, const std::string& nome) {
  return std::find(lista.begin(), lista.end(), nome) != lista.end();
}

class CatalogoTest : public ::testing::Test {
protected:
  void TearDown() override {
    ZonaDoCatalogo::capacidadePermitida = nullptr;
    ZonaDoCatalogo::modoPlanoAtivo = nullptr;
  }
};

TEST_F(CatalogoTest, TemAs64EntradasNaOrdemComOsTextosExatos) {
  const auto& c = zerezi::catalogoDeFerramentas();
  const std::vector<std::string> esperados = {
      "ler_arquivo", "escrever_arquivo", "editar_arquivo", "aplicar_patch", "linguagem_diagnosticar",
      "linguagem_simbolos", "linguagem_referencias", "linguagem_renomear", "linguagem_definicao",
      "linguagem_descricao", "linguagem_chamadas", "criar_planilha", "editar_planilha", "criar_documento",
      "editar_documento", "criar_apresentacao", "editar_apresentacao", "remover_arquivo", "listar_pasta",
      "encontrar_arquivos", "buscar_arquivos", "pesquisar_internet", "ler_pagina", "ver_navegador_aberto",
      "capturar_navegador", "agir_no_navegador", "abrir_no_aparelho", "ver_aparelho", "controlar_aparelho",
      "delegar_em_segundo_plano", "criar_equipe_de_agentes", "ver_equipe_de_agentes", "enviar_mensagem_equipe",
      "ver_trabalhos_em_segundo_plano", "orientar_trabalho_em_segundo_plano", "cancelar_trabalho_em_segundo_plano",
      "rodar_em_segundo_plano", "ver_tarefas", "parar_tarefa", "rodar_comando", "validar_projeto", "git_estado",
      "git_diff", "git_branch", "git_commit", "git_push", "abrir_pr", "git_historico", "git_mostrar",
      "git_restaurar", "git_guardar", "mover_arquivo", "copiar_arquivo", "criar_pasta", "baixar_arquivo",
      "memoria_do_projeto", "responder_no_terminal", "plano_de_trabalho", "consultar_banco", "sugerir_novo_chat",
      "mandar_para_outro_chat", "capturar_pagina_local", "perguntar_a_pessoa", "editar_notebook"};
  std::vector<std::string> vistos;
  for (const auto& f : c) vistos.push_back(f.nome);
  EXPECT_EQ(vistos, esperados);

  // Every text and schema byte for byte: names, descriptions and the
  // serialised schemas with their key order.
  std::string tudo;
  for (const auto& f : c) tudo += f.nome + "\n" + f.descricao + "\n" + f.esquema.json().dump() + "\n";
  gchar* soma = g_compute_checksum_for_string(G_CHECKSUM_SHA256, tudo.c_str(), static_cast<gssize>(tudo.size()));
  EXPECT_STREQ(soma, "9d598b3eaa1fe797a3dc58785c5d7899320fd5acd899ab39471ba959e7bf87e1");
  g_free(soma);

  const auto* ler = zerezi::ferramentaPor("ler_arquivo");
  ASSERT_TRUE(ler);
  EXPECT_EQ(ler->esquema.json().dump(),
            R"({"type":"object","properties":{"caminho":{"type":"string","description":"Caminho do arquivo."},)"
            R"("linha_inicial":{"type":"integer","minimum":1,"description":"Primeira linha a ler (opcional; começa em 1)."},)"
            R"("quantidade_linhas":{"type":"integer","minimum":1,"maximum":800,"description":"Quantidade de linhas (opcional; máximo 800)."}},)"
            R"("required":["caminho"]})");
  EXPECT_EQ(zerezi::ferramentaPor("escrever_arquivo")->descricao, "Cria ou substitui um arquivo de texto do projeto.");
  EXPECT_EQ(zerezi::ferramentaPor("controlar_aparelho")->esquema.json()["properties"]["teclas"]["description"],
            "Atalho, por exemplo [\"ctrl\", \"l\"].");
  EXPECT_EQ(zerezi::ferramentaPor("aplicar_patch")->esquema.json()["properties"]["alteracoes"]["items"].dump(),
            R"({"type":"object","properties":{"caminho":{"type":"string"},"modo":{"type":"string","enum":["criar","editar","remover"]},)"
            R"("conteudo":{"type":"string","description":"Conteúdo completo no modo criar."},)"
            R"("trecho_antigo":{"type":"string","description":"Trecho exato e único no modo editar."},)"
            R"("trecho_novo":{"type":"string","description":"Substituição no modo editar."}},"required":["caminho","modo"]})");
  for (const char* vazio : {"git_push", "git_estado", "ver_aparelho", "ver_navegador_aberto", "capturar_navegador",
                            "ver_equipe_de_agentes"}) {
    EXPECT_EQ(zerezi::ferramentaPor(vazio)->esquema.json().dump(), R"({"type":"object","properties":{}})") << vazio;
  }
}

TEST_F(CatalogoTest, ContaAsCapacidadesEAsEscritasDoCatalogo) {
  std::map<Capacidade, std::pair<int, int>> por; // entries, writes
  int escritas = 0;
  for (const auto& f : zerezi::catalogoDeFerramentas()) {
    por[f.capacidade].first++;
    por[f.capacidade].second += f.escreve;
    escritas += f.escreve;
  }
  EXPECT_EQ(escritas, 37);
  const std::vector<std::tuple<Capacidade, int, int>> casos = {
      {Capacidade::arquivos, 27, 16},   {Capacidade::terminalLocal, 15, 9}, {Capacidade::agentes, 10, 6},
      {Capacidade::navegador, 5, 1},    {Capacidade::redeExterna, 3, 3},    {Capacidade::aplicativos, 2, 1},
      {Capacidade::controleAparelho, 2, 1}};
  for (const auto& [c, n, e] : casos) {
    EXPECT_EQ(por[c].first, n) << zerezi::idDe(c);
    EXPECT_EQ(por[c].second, e) << zerezi::idDe(c);
  }
  EXPECT_EQ(por.size(), casos.size());
  // Outside the catalogue, and in another case, nothing is found.
  EXPECT_FALSE(zerezi::ferramentaPor("LER_ARQUIVO"));
  EXPECT_FALSE(zerezi::ferramentaPor("mcp__docs__buscar"));
  EXPECT_TRUE(zerezi::ferramentas::ferramentaTemEfeito("git_push"));
  EXPECT_FALSE(zerezi::ferramentas::ferramentaTemEfeito("git_estado"));
  EXPECT_TRUE(zerezi::ferramentas::ferramentaTemEfeito("mcp__docs__buscar"));
  EXPECT_FALSE(zerezi::ferramentas::ferramentaTemEfeito("mensagens_listar"));
  EXPECT_TRUE(zerezi::ferramentas::ferramentaTemEfeito("mensagens_enviar"));
}

TEST_F(CatalogoTest, ForaDoCodigoSoOferecemAgentesNavegadorERedeExterna) {
  const auto chat = nomes(zerezi::especsDoCatalogo(false));
  EXPECT_EQ(chat.size(), 18u);
  for (const char* n : {"ler_arquivo", "rodar_comando", "abrir_no_aparelho", "ver_aparelho"})
    EXPECT_FALSE(contem(chat, n)) << n;
  for (const char* n : {"git_push", "abrir_pr", "baixar_arquivo", "pesquisar_internet", "delegar_em_segundo_plano"})
    EXPECT_TRUE(contem(chat, n)) << n;
  EXPECT_EQ(zerezi::especsDoCatalogo(true).size(), 64u);
}

TEST_F(CatalogoTest, UmaCapacidadeNegadaTiraTodasAsSuasFerramentas) {
  ZonaDoCatalogo::capacidadePermitida = [](Capacidade c) { return c != Capacidade::terminalLocal; };
  const auto codigo = nomes(zerezi::especsDoCatalogo(true));
  EXPECT_EQ(codigo.size(), 64u - 15u);
  EXPECT_FALSE(contem(codigo, "rodar_comando"));
  EXPECT_FALSE(contem(codigo, "git_estado"));
  EXPECT_TRUE(contem(codigo, "git_push")); // its capability is the external network
}

TEST_F(CatalogoTest, NoModoPlanoAsLeiturasVemLimitadasEAsOutrasComoSao) {
  ZonaDoCatalogo::modoPlanoAtivo = [] { return true; };
  std::map<std::string, zerezi::FerramentaSpec> por;
  for (auto& e : zerezi::especsDoCatalogo(true)) por.emplace(e.nome, e);
  ASSERT_EQ(por.size(), 64u);

  const auto& ler = por.at("ler_arquivo");
  EXPECT_EQ(ler.descricao.rfind("Modo Plano: lê somente texto/código", 0), 0u);
  EXPECT_EQ(ler.esquema.json()["properties"]["quantidade_linhas"]["maximum"], 300);
  // The description still names 800: only the bound changes.
  EXPECT_EQ(ler.esquema.json()["properties"]["quantidade_linhas"]["description"],
            "Quantidade de linhas (opcional; máximo 800).");
  const auto& busca = por.at("buscar_arquivos").esquema.json()["properties"];
  EXPECT_EQ(busca["texto"]["maxLength"], 256);
  EXPECT_EQ(busca["regex"]["const"], false);
  EXPECT_EQ(busca["padrao_arquivo"]["maxLength"], 128);
  EXPECT_EQ(busca["limite"]["maximum"], 100);
  EXPECT_EQ(por.at("encontrar_arquivos").esquema.json()["properties"]["padrao"]["maxLength"], 128);
  EXPECT_EQ(por.at("listar_pasta").esquema.json(), zerezi::ferramentaPor("listar_pasta")->esquema.json());
  EXPECT_EQ(por.at("listar_pasta").descricao,
            "Modo Plano: lista nomes públicos relativos ao projeto capturado. Busca limitada, com padrões *, ** e ?; "
            "sem terminal.");
  EXPECT_EQ(por.at("escrever_arquivo").descricao, zerezi::ferramentaPor("escrever_arquivo")->descricao);
  // The catalogue's own entry is untouched.
  EXPECT_EQ(zerezi::ferramentaPor("ler_arquivo")->esquema.json()["properties"]["quantidade_linhas"]["maximum"], 800);
}

} // namespace
