// The labels that name a call for the person, and the two records' copies.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "core/ferramentas/executor/rotulos_de_ferramenta.hpp"

namespace {

using zerezi::PedidoFerramenta;
namespace f = zerezi::ferramentas;

PedidoFerramenta pedido(const std::string& nome, nlohmann::ordered_json args) {
  return PedidoFerramenta{"x", nome, zerezi::ValorJson(std::move(args)), false, {}};
}

TEST(RotulosDeFerramenta, RotuloEmCursoPorFerramenta) {
  const std::string oitenta(80, 'q');
  const std::vector<std::tuple<std::string, nlohmann::ordered_json, std::string>> casos = {
      {"ler_arquivo", {{"caminho", "src/app/main.txt"}}, "Lendo main.txt"},
      {"escrever_arquivo", {{"caminho", "C:\\dados\\"}}, "Gravando dados"},
      {"aplicar_patch", {{"alteracoes", nlohmann::ordered_json::array()}}, "Aplicando alterações"},
      {"encontrar_arquivos", {{"padrao", "**/*.cpp"}}, "Procurando **/*.cpp"},
      {"buscar_arquivos", {{"texto", "a / b"}}, "Buscando por a / b"},
      {"listar_pasta", {{"caminho", "/"}}, "Listando /"},
      {"pesquisar_internet", {{"consulta", oitenta}}, "Pesquisando " + std::string(51, 'q') + "..."},
      {"controlar_aparelho", {{"acao", "clicar"}}, "Controlando o aparelho: clicar"},
      {"rodar_comando", {{"comando", "  npm   run\n test  "}}, "Executando npm run test"},
      {"rodar_comando", {{"comando", std::string(70, 'c')}}, "Executando " + std::string(57, 'c') + "..."},
      {"delegar_em_segundo_plano", {{"titulo", ""}}, "Delegando "},
      {"delegar_em_segundo_plano", nlohmann::ordered_json::object(), "Delegando trabalho em segundo plano"},
      {"orientar_trabalho_em_segundo_plano", {{"id", 12}}, "Orientando 12"},
      {"validar_projeto", {{"nivel", "completo"}}, "Validando projeto"},
      {"ler_arquivo", nlohmann::ordered_json::object(), "Lendo "},
      {"git_diff", nlohmann::ordered_json::object(), "Usando git_diff"},
      {"mcp__docs__buscar", {{"q", "x"}}, "Usando mcp__docs__buscar"},
  };
  for (const auto& [nome, args, esperado] : casos) EXPECT_EQ(zerezi::rotuloEmCurso(pedido(nome, args)), esperado) << nome;
}

TEST(RotulosDeFerramenta, RotuloDeFerramentaRemotaEFormasCurtas) {
  const std::vector<std::pair<std::string, std::string>> remotas = {
      {"web_search", "Web search"}, {"ação_rápida", "Ação rápida"}, {"___", "Ferramenta da ZU"},
      {"  code-interpreter.v2 ", "Code interpreter v2"}, {"", "Ferramenta da ZU"}, {"édito", "Édito"}};
  for (const auto& [nome, esperado] : remotas) EXPECT_EQ(zerezi::rotuloDeFerramentaRemota(nome), esperado) << nome;

  EXPECT_EQ(f::_base("src/app/main.txt"), "main.txt");
  EXPECT_EQ(f::_base("C:\\dados\\"), "dados");
  EXPECT_EQ(f::_base("/"), "/");
  EXPECT_EQ(f::_cortarRotulo(std::string(54, 'a')), std::string(54, 'a'));
  EXPECT_EQ(f::_cortarRotulo(std::string(55, 'a')), std::string(51, 'a') + "...");

  const auto& patch = *zerezi::ferramentaPor("aplicar_patch");
  EXPECT_EQ(f::_rotuloCurto(patch, nlohmann::ordered_json::object()), "0 alteração(ões)");
  EXPECT_EQ(f::_rotuloCurto(*zerezi::ferramentaPor("validar_projeto"), {{"caminho", "x"}}), "projeto");
  EXPECT_EQ(f::_rotuloCurto(*zerezi::ferramentaPor("git_commit"), {{"mensagem", "m"}}), "git_commit");
  EXPECT_EQ(f::_rotuloCurto(*zerezi::ferramentaPor("remover_arquivo"), {{"caminho", "a/b/c.txt"}}), "c.txt");
}

TEST(RotulosDeFerramenta, CopiasDoResultadoComNotaESemImagens) {
  zerezi::RespostaFerramenta r;
  r.texto = "";
  r.imagens = {{"a", "image/png"}, {"b", "image/png"}};
  r.midias.emplace_back("/tmp/a.png", "image/png", "a");
  EXPECT_EQ(r.comNota("aviso").texto, "\naviso");
  const auto sem = r.semImagens();
  EXPECT_TRUE(sem.imagens.empty());
  EXPECT_EQ(sem.midias.size(), 1u);
  EXPECT_EQ(sem.texto, "\n[a imagem não foi enviada: este modelo não enxerga imagens]");
  EXPECT_EQ(r.imagens.size(), 2u);
}

} // namespace
