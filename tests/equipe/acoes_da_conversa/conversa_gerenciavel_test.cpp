// Which actions a room map allows, as a table over the flags the service sends.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "equipe/conversa_gerenciavel.hpp"
#include "equipe/equipe_estado.hpp"

namespace {

using nlohmann::json;
using zerezi::ConversaGerenciavel;

struct Regras {
  bool temPessoas, restrita, podeSair, podeTirar, podeLevar, podeParar;
};

TEST(ConversaGerenciavel, AsRegrasPorTipoEPapel) {
  zerezi::EquipeEstado::instance().definirEquipes({zerezi::ResumoEquipe{}});
  struct Caso {
    const char* nome;
    json sala;
    Regras esperado;
  };
  const Caso casos[] = {
      {"direct", {{"tipo", "direta"}, {"pode_gerenciar", true}, {"restrita", true}},
       {false, true, false, false, false, false}},
      {"no kind", {{"restrita", true}}, {true, true, true, false, false, false}},
      {"group member", {{"tipo", "grupo"}, {"meu_papel_equipe", "membro"}}, {true, true, true, false, false, false}},
      {"group owner", {{"tipo", "grupo"}, {"meu_papel_equipe", "dono"}}, {true, true, true, false, false, false}},
      {"open channel, admin", {{"tipo", "canal"}, {"meu_papel_equipe", "admin"}},
       {true, false, false, false, false, false}},
      {"restricted channel", {{"tipo", "canal"}, {"restrita", true}}, {true, true, true, false, false, false}},
      {"team AI room owned", {{"tipo", "ia"}, {"restrita", true}, {"sou_dono_conversa", true}, {"pode_gerenciar", true}},
       {true, true, false, true, false, false}},
      {"team AI room member", {{"tipo", "ia"}, {"restrita", true}}, {true, true, true, false, false, false}},
      {"shared by another", {{"tipo", "ia"}, {"pessoal", true}}, {true, false, true, false, false, false}},
      {"shared, as owner",
       {{"tipo", "ia"},
        {"pessoal", true},
        {"sou_dono_conversa", true},
        {"pode_gerenciar", true},
        {"compartilhamento_ativo", true},
        {"pode_parar_compartilhar", true}},
       {true, false, false, false, true, true}},
      {"shared, manager not owner", {{"tipo", "ia"}, {"pessoal", true}, {"pode_gerenciar", true}},
       {true, false, false, false, true, false}},
      {"text true is no flag", {{"tipo", "ia"}, {"pode_gerenciar", "true"}, {"restrita", 1}},
       {true, false, false, false, false, false}},
  };
  for (const auto& c : casos) {
    const ConversaGerenciavel g(c.sala);
    const Regras r{g.temPessoas(), g.restrita(), g.podeSair(), g.podeTirarDaEquipe(), g.podeLevarParaEquipe(),
                   g.podePararCompartilhar()};
    EXPECT_EQ(r.temPessoas, c.esperado.temPessoas) << c.nome;
    EXPECT_EQ(r.restrita, c.esperado.restrita) << c.nome;
    EXPECT_EQ(r.podeSair, c.esperado.podeSair) << c.nome;
    EXPECT_EQ(r.podeTirar, c.esperado.podeTirar) << c.nome;
    EXPECT_EQ(r.podeLevar, c.esperado.podeLevar) << c.nome;
    EXPECT_EQ(r.podeParar, c.esperado.podeParar) << c.nome;
  }
  // Without any team, nothing goes into one.
  zerezi::EquipeEstado::instance().definirEquipes({});
  EXPECT_FALSE(ConversaGerenciavel({{"tipo", "ia"}, {"pessoal", true}, {"pode_gerenciar", true}}).podeLevarParaEquipe());
}

TEST(ConversaGerenciavel, PapelMarcasETextos) {
  struct Caso {
    json papel;
    bool admin;
  };
  for (const auto& c : {Caso{json(), false}, Caso{"membro", false}, Caso{"admin", true}, Caso{"dono", true}}) {
    json sala = {{"tipo", "canal"}};
    if (!c.papel.is_null()) sala["meu_papel_equipe"] = c.papel;
    EXPECT_EQ(ConversaGerenciavel(sala).souAdminDaEquipe(), c.admin) << sala.dump();
  }
  const ConversaGerenciavel g({{"id", "s1"},
                               {"nome", "Geral"},
                               {"equipe_nome", "Time"},
                               {"fixada", true},
                               {"silenciada", "sim"},
                               {"arquivada", true},
                               {"arquivada_sala", true},
                               {"pode_excluir", true}});
  EXPECT_EQ(g.id(), "s1");
  EXPECT_EQ(g.nome(), "Geral");
  EXPECT_EQ(g.equipeNome(), "Time");
  EXPECT_TRUE(g.fixada());
  EXPECT_FALSE(g.silenciada());
  EXPECT_TRUE(g.arquivada());
  EXPECT_TRUE(g.canalArquivado());
  EXPECT_TRUE(g.podeExcluir());
  EXPECT_EQ(ConversaGerenciavel(json::array()).nome(), "") << "not a map reads as an empty one";
}

} // namespace
