#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "app/chat/cartoes/diff_colorido.hpp"
#include "app/chat/cartoes/estilo_de_atividade.hpp"
#include "app/chat/cartoes/passos_do_plano.hpp"
#include "core/checkpoints/checkpoint_do_turno.hpp"
#include "tests/app/cartoes_da_tarefa/apoio.hpp"

using namespace zerezi;
using namespace zerezi::cartoes;
using teste::acao;

TEST(PassosDoPlano, TheLastSuccessfulChecklistGivesTheSteps) {
  const auto passos = doUltimoPlano({acao("plano_de_trabalho", true, "", "", "[x] antigo"),
                                     acao("plano_de_trabalho", true, "", "",
                                          "  [x] Ler o código\r\n[>] Editar\r[ ] Testar\n[X] maiúsculo\n- [ ] com traço\n"
                                          "[x]\n[x]colado\n\n[ ]  "),
                                     acao("plano_de_trabalho", false, "", "", "[ ] falhou depois"),
                                     acao("ler_arquivo", true, "", "", "[ ] outra ferramenta")});
  ASSERT_TRUE(passos);
  EXPECT_EQ(*passos, (std::vector<PassoDoPlano>{{"Ler o código", "feito"},
                                                {"Editar", "fazendo"},
                                                {"Testar", "pendente"},
                                                {"colado", "feito"}}));
  EXPECT_EQ(contagemDoPlano(*passos), "2/4");
  EXPECT_FALSE(doUltimoPlano({acao("plano_de_trabalho", true, "", "", "[x]\n[ ]\nnada")}));
  EXPECT_FALSE(doUltimoPlano({acao("plano_de_trabalho", false, "", "", "[x] passo")}));
  EXPECT_FALSE(doUltimoPlano({}));
}

TEST(DiffColorido, EveryLFPieceIsALineClassifiedByItsFirstCharacter) {
  using T = TipoDaLinhaDoDiff;
  struct Caso {
    std::string diff;
    std::vector<std::pair<std::string, T>> linhas;
  } casos[] = {
      {"--- a/x\n+++ b/x\n@@ -1,2 +1,2 @@\n ctx\n-velho\n+novo\n",
       {{"--- a/x", T::removida}, {"+++ b/x", T::adicionada}, {"@@ -1,2 +1,2 @@", T::neutra}, {" ctx", T::neutra},
        {"-velho", T::removida}, {"+novo", T::adicionada}, {"", T::neutra}}},
      {" +parece\n -também", {{" +parece", T::neutra}, {" -também", T::neutra}}},
      {"+a\r\n-b\r\n", {{"+a\r", T::adicionada}, {"-b\r", T::removida}, {"", T::neutra}}},
      {"\\ No newline at end of file", {{"\\ No newline at end of file", T::neutra}}},
      {"", {{"", T::neutra}}},
      {"\n\n", {{"", T::neutra}, {"", T::neutra}, {"", T::neutra}}},
      {"\tx\t", {{"\tx\t", T::neutra}}},
  };
  for (const auto& c : casos) {
    std::vector<std::pair<std::string, T>> linhas;
    for (const auto& l : linhasDoDiff(c.diff)) linhas.emplace_back(std::string(l.texto), l.tipo);
    EXPECT_EQ(linhas, c.linhas) << c.diff;
  }
  // A big diff is kept whole: nothing here cuts it, the view scrolls.
  std::string grande;
  for (int i = 0; i < 50000; ++i) grande += "+linha " + std::to_string(i) + "\n";
  EXPECT_EQ(linhasDoDiff(grande).size(), 50001u);
}

TEST(DiffColorido, TheChangeCountTakesTheFirstPlusAndMinusWords) {
  const std::tuple<const char*, const char*, const char*> casos[] = {
      {"+12 -3", "+12", "-3"}, {"+0 -0", "+0", "-0"},   {"-7", "", "-7"},
      {"sem números", "", ""}, {"+1  -2 +3", "+1", "-2"}, {"", "", ""},
  };
  for (const auto& [texto, mais, menos] : casos) {
    const auto f = figurasDaDiferenca(texto);
    EXPECT_EQ(f.mais, mais) << texto;
    EXPECT_EQ(f.menos, menos) << texto;
  }
}

TEST(EstiloDeAtividade, TheFirstMatchingRuleGivesTheIconAndColour) {
  const std::tuple<const char*, const char*, std::uint32_t> casos[] = {
      {"mcp_ler_recurso", "hub", 0xFF0F8A83},      {"ler_arquivo", "description", 0xFF5872A8},
      {"aplicar_patch", "edit-note", 0xFF328465},  {"editar_planilha", "table-chart", 0xFF328465},
      {"criar_documento", "article", 0xFF5872A8},  {"editar_apresentacao", "slideshow", 0xFFB87534},
      {"listar_pasta", "folder", 0xFFB87534},      {"remover_arquivo", "delete", 0xFFB87534},
      {"plano_de_trabalho", "fact-check", 0xFF328465}, {"abrir_no_aparelho", "open-in-new", 0xFF5872A8},
      {"rodar_comando", "terminal", 0xFF5872A8},   {"gerar_imagem", "image", 0xFFB87534},
      {"controlar_aparelho", "image", 0xFFB87534}, {"buscar_arquivos", "travel-explore", 0xFF16858B},
      {"ler_pagina", "travel-explore", 0xFF16858B}, {"imagem_da_pagina", "image", 0xFFB87534},
      {"", "auto-awesome", 0xFF7A68A6},            {"outra", "auto-awesome", 0xFF7A68A6},
  };
  for (const auto& [ferramenta, icone, cor] : casos)
    EXPECT_EQ(estiloDaFerramenta(ferramenta), (EstiloDeAtividade{icone, cor})) << ferramenta;

  EXPECT_EQ(corDaAtividade(0xFF000000, {.falhou = false, .escuro = false}, 0xFFFF0000), 0xFF000000u);
  EXPECT_EQ(corDaAtividade(0xFF000000, {.falhou = false, .escuro = true}, 0xFFFF0000),
            0xFF4D4D4Du) << "30 % toward white";
  EXPECT_EQ(corDaAtividade(0xFF328465, {.falhou = true, .escuro = true}, 0xFFB3261E),
            0xFFB3261Eu) << "the error colour is never lightened";
}

TEST(CheckpointDoTurno, ChangedFilesAndWhatCanBeUndone) {
  using Json = nlohmann::ordered_json;
  struct Caso {
    Json arquivo;
    bool alterado;
  } casos[] = {
      {Json{{"caminho", "a"}, {"existia", true}, {"hash_antes", "h"}, {"hash_depois", "h2"}}, true},
      {Json{{"caminho", "a"}, {"existia", true}, {"hash_antes", "h"}, {"hash_depois", "h"}}, false},
      {Json{{"caminho", "a"}, {"existia", false}, {"hash_depois", "-"}}, false},
      {Json{{"caminho", "a"}, {"existia", false}, {"hash_depois", "novo"}}, true},
      {Json{{"caminho", "a"}, {"existia", true}, {"hash_antes", "h"}, {"hash_destino_depois", "d"}}, true},
      {Json{{"caminho", "a"}, {"modo_antes_posix", 420}, {"modo_depois_posix", 493}}, true},
      {Json{{"caminho", "a"}}, false},
  };
  for (const auto& c : casos) EXPECT_EQ(ArquivoDoCheckpoint::fromJson(c.arquivo).foiAlterado(), c.alterado) << c.arquivo;

  auto cp = CheckpointDoTurno::fromJson(Json{{"id", "t1"}, {"arquivos", Json::array({casos[0].arquivo, 7})}});
  ASSERT_TRUE(cp);
  EXPECT_EQ(cp->arquivos.size(), 1u);
  EXPECT_TRUE(cp->podeDesfazer());
  cp->arquivos[0].restaurado = true;
  EXPECT_FALSE(cp->podeDesfazer());
  cp->arquivos[0].restaurado = false;
  cp->estado = "restaurado";
  EXPECT_FALSE(cp->podeDesfazer());

  EXPECT_FALSE(CheckpointDoTurno::fromJson(Json{{"arquivos", Json::array()}})) << "no id";
  EXPECT_FALSE(CheckpointDoTurno::fromJson(Json{{"id", "t"}, {"criado_em", "ontem"}}));
  EXPECT_FALSE(CheckpointDoTurno::fromJson(
      Json{{"id", "t"}, {"arquivos", Json::array({Json{{"caminho", "a"}, {"modo_antes_posix", 512}}})}}));
  EXPECT_THROW(ArquivoDoCheckpoint::fromJson(Json{{"modo_depois_posix", "644"}}), std::invalid_argument);
}
