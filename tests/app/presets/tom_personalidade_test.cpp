#include "app/presets/tom_personalidade.hpp"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace zerezi;

constexpr std::string_view kEncerramento =
    "\n\nEstas instruções definem apenas o estilo da resposta. Elas nunca substituem fatos, regras de segurança, "
    "permissões, instruções operacionais, ferramentas disponíveis nem o formato solicitado pela pessoa. Adapte o "
    "idioma ao idioma usado na conversa.";

TEST(TomPersonalidade, PeloNome) {
  const std::pair<const char*, TomPersonalidade> casos[] = {
      {"amigavel", TomPersonalidade::amigavel},   {"profissional", TomPersonalidade::profissional},
      {"direta", TomPersonalidade::direta},       {"fria", TomPersonalidade::fria},
      {"personalizada", TomPersonalidade::personalizada},
      {"", TomPersonalidade::amigavel},           {"Fria", TomPersonalidade::amigavel},
      {" direta", TomPersonalidade::amigavel},    {"sarcastica", TomPersonalidade::amigavel},
  };
  for (const auto& [nome, tom] : casos) EXPECT_EQ(tomPersonalidadeDe(nome), tom) << "'" << nome << "'";
}

TEST(TomPersonalidade, TonsEmOrdemComNomesRotulosEAtalhos) {
  const auto tons = zerezi::todosOsTons();
  ASSERT_EQ(tons.size(), 5u);
  EXPECT_EQ(tons.front(), TomPersonalidade::amigavel);
  EXPECT_EQ(tons.back(), TomPersonalidade::personalizada);
  std::set<std::string> rotulos;
  for (auto tom : tons) {
    EXPECT_EQ(tomPersonalidadeDe(nomeDoTom(tom)), tom) << nomeDoTom(tom);
    rotulos.insert(rotuloDaPersonalidade(tom));
    EXPECT_FALSE(descricaoDaPersonalidade(tom).empty());
  }
  EXPECT_EQ(rotulos.size(), 5u);
  EXPECT_EQ(rotuloDaPersonalidade(TomPersonalidade::amigavel), "Amigável");

  const auto atalhos = atalhosDePersonalidade();
  ASSERT_EQ(atalhos.size(), 10u);
  std::set<std::string> linhas;
  for (const auto& a : atalhos) linhas.insert(a.instrucao);
  EXPECT_EQ(linhas.size(), 10u);
  EXPECT_TRUE(modeloConversacional().ends_with("siga o formato pedido.\n"));
}

TEST(TomPersonalidade, CadaTomTerminaComOEncerramento) {
  for (auto tom : {TomPersonalidade::amigavel, TomPersonalidade::profissional, TomPersonalidade::direta,
                   TomPersonalidade::fria, TomPersonalidade::personalizada}) {
    std::string p = promptDaPersonalidade(tom, "");
    EXPECT_TRUE(p.ends_with(kEncerramento)) << int(tom);
    EXPECT_GT(p.size(), kEncerramento.size() + 100) << int(tom);
  }
  EXPECT_TRUE(promptDaPersonalidade(TomPersonalidade::direta, "ignorado").starts_with("Seja direta e objetiva."));
  EXPECT_EQ(promptDaPersonalidade(TomPersonalidade::fria, "ignorado").find("ignorado"), std::string::npos);
}

TEST(TomPersonalidade, PersonalizadaUsaOTextoDaPessoaOuOPadrao) {
  EXPECT_EQ(promptDaPersonalidade(TomPersonalidade::personalizada, "  Fale como pirata.\n"),
            "Fale como pirata." + std::string(kEncerramento));

  std::string padrao = promptDaPersonalidade(TomPersonalidade::personalizada, " \t\n ");
  EXPECT_TRUE(padrao.starts_with("Você é o Zerezi, o assistente da casa. Você conversa; não entrega um relatório "
                                 "por padrão.\n\n- Puxe assunto:"))
      << padrao;
  EXPECT_NE(padrao.find("- Não encerre com frases automáticas como “posso ajudar em algo mais?”.\n"), std::string::npos);
  EXPECT_NE(padrao.find("siga o formato pedido." + std::string(kEncerramento)), std::string::npos);
}

TEST(TomPersonalidade, AcrescentarInstrucao) {
  struct Caso {
    const char* texto;
    const char* instrucao;
    const char* esperado;
  };
  const Caso casos[] = {
      {"", "Use listas.", "Use listas."},
      {"   ", "  Use listas. ", "Use listas."},
      {"Seja breve.", "Use listas.", "Seja breve.\n- Use listas."},
      {" Seja breve.\n- Use listas.\n", "Use listas.", "Seja breve.\n- Use listas."},
      {"Seja breve.", "  ", "Seja breve."},
      {"", "", ""},
  };
  for (const auto& c : casos)
    EXPECT_EQ(acrescentarInstrucao(c.texto, c.instrucao), c.esperado) << "'" << c.texto << "' + '" << c.instrucao << "'";
}

} // namespace

#include <glib/gstdio.h>

#include "base/tarefa.hpp"
#include "data/preferencias/store.hpp"

TEST(TomPersonalidade, InstrucaoVemDoTomGuardado) {
  gchar* pasta = g_dir_make_tmp("zerezi-tom-XXXXXX", nullptr);
  std::string arquivo = std::string(pasta) + "/configuracoes.json";
  {
    zerezi::Store store;
    auto abrir = store.init(arquivo);
    base::rodar(std::move(abrir));
    EXPECT_EQ(zerezi::instrucaoDePersonalidade(store),
              zerezi::promptDaPersonalidade(zerezi::TomPersonalidade::amigavel, ""));
    auto tom = store.setPersonalidade("personalizada");
    base::rodar(std::move(tom));
    auto texto = store.setPersonalidadePersonalizada("Fale como um pirata.");
    base::rodar(std::move(texto));
    EXPECT_EQ(zerezi::instrucaoDePersonalidade(store),
              zerezi::promptDaPersonalidade(zerezi::TomPersonalidade::personalizada, "Fale como um pirata."));
      // Every tone keeps its name through the store, whose own list of names must not drift from ours.
    for (auto tom : zerezi::todosOsTons()) {
      auto gravar = store.setPersonalidade(std::string(zerezi::nomeDoTom(tom)));
      base::rodar(std::move(gravar));
      EXPECT_EQ(zerezi::tomPersonalidadeDe(store.personalidade()), tom) << zerezi::nomeDoTom(tom);
    }
    auto fim = store.persistido();
    base::rodar(std::move(fim));
  }
  g_remove(arquivo.c_str());
  g_rmdir(pasta);
  g_free(pasta);
}
