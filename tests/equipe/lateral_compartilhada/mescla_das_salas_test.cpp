// The team's shared rooms among the chats: which inbox rooms are listed, the
// merge with the loose conversations by activity, the search, and what the
// photos beside a shared conversation's title show.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/lateral/linhas_da_lateral.hpp"
#include "equipe/caixa_da_equipe.hpp"
#include "equipe/chat_compartilhado.hpp"
#include "equipe/telas/fotinhas_do_chat_compartilhado.hpp"
#include "textos/idioma.hpp"

namespace mescla_das_salas_teste {
namespace {

using nlohmann::json;
using zerezi::CaixaDaEquipe;
using zerezi::Conversation;
using zerezi::ConversaDaCaixa;
using zerezi::lateral::ItemDaLateral;

class SalasNaLateral : public ::testing::Test {
protected:
  void SetUp() override { zerezi::Idioma::aplicar("pt"); }
  void TearDown() override { CaixaDaEquipe::instance().parar(); }
};

ConversaDaCaixa sala(const std::string& id, json extra = json::object()) {
  json o = {{"id", id}, {"tipo", "ia"}, {"nome", "Sala " + id}};
  o.update(extra);
  return ConversaDaCaixa(o);
}

std::vector<std::string> ids(const std::vector<ConversaDaCaixa>& cs) {
  std::vector<std::string> r;
  for (const auto& c : cs) r.push_back(c.id());
  return r;
}

TEST_F(SalasNaLateral, OnlyActiveAiRoomsWithoutALocalConversationAreListed) {
  CaixaDaEquipe::instance().definirConversas({
      sala("s1"),
      sala("canal", {{"tipo", "canal"}}),
      sala("grupo", {{"tipo", "grupo"}}),
      sala("arq", {{"arquivada", true}}),
      sala("arq-sala", {{"arquivada_sala", true}}),
      sala("minha", {{"origem", "local-1"}}), // made from a local conversation of the list
      sala("aberta"),                         // its "sala_aberta" copy exists here
      sala("de-outro", {{"origem", "local-de-outro-aparelho"}}),
      sala("s2", {{"origem", ""}}),
  });
  EXPECT_EQ(ids(CaixaDaEquipe::instance().compartilhadasParaChats({"local-1", "sala_aberta", "x"})),
            (std::vector<std::string>{"s1", "de-outro", "s2"}));
  EXPECT_EQ(ids(CaixaDaEquipe::instance().compartilhadasParaChats({})),
            (std::vector<std::string>{"s1", "minha", "aberta", "de-outro", "s2"}));
}

TEST_F(SalasNaLateral, TheInboxHoldsSomethingWithAConversationOrAnInvitation) {
  auto& caixa = CaixaDaEquipe::instance();
  caixa.aplicar({{"conversas", json::array()}, {"convites", json::array()}});
  EXPECT_FALSE(caixa.temAlgo());
  caixa.aplicar({{"conversas", json::array()}, {"convites", json::array({{{"id", "c1"}}})}});
  EXPECT_TRUE(caixa.temAlgo());
  caixa.aplicar({{"conversas", json::array({{{"id", "s1"}, {"tipo", "ia"}}})}, {"convites", json::array()}});
  EXPECT_TRUE(caixa.temAlgo());
}

// Rows written short: "L:id@ms" loose, "F:id" pinned, "P:id" in a project,
// "G:key" a group header, "I" the marker where the chats begin; a room comes
// back as "S:id".
std::vector<ItemDaLateral> linhas(const std::vector<std::string>& descricao) {
  std::vector<ItemDaLateral> r;
  for (const auto& d : descricao) {
    const std::string tipo = d.substr(0, 1);
    const std::string resto = d.size() > 2 ? d.substr(2) : "";
    const std::string id = resto.substr(0, resto.find('@'));
    const std::int64_t ms = resto.find('@') == std::string::npos ? 0 : std::stoll(resto.substr(resto.find('@') + 1));
    if (tipo == "I") {
      r.emplace_back(zerezi::lateral::InicioDosChats{});
    } else if (tipo == "G") {
      r.emplace_back(zerezi::CabecalhoDeGrupo{resto, 1, false});
    } else {
      Conversation c(id, "", "", "", id, 0, ms);
      c.pinned = tipo == "F";
      if (tipo == "P") c.projeto = "proj";
      r.emplace_back(zerezi::LinhaDeConversa{c});
    }
  }
  return r;
}

std::vector<std::string> descrever(const std::vector<ItemDaLateral>& itens) {
  std::vector<std::string> r;
  for (const auto& i : itens) {
    if (const auto* l = std::get_if<zerezi::LinhaDeConversa>(&i))
      r.push_back((l->conversa.pinned ? "F:" : l->conversa.projeto.empty() ? "L:" : "P:") + l->conversa.id());
    else if (const auto* s = std::get_if<zerezi::lateral::LinhaDeSalaCompartilhada>(&i))
      r.push_back("S:" + s->conversa.id());
    else if (const auto* g = std::get_if<zerezi::CabecalhoDeGrupo>(&i))
      r.push_back("G:" + g->chave);
    else if (std::holds_alternative<zerezi::lateral::InicioDosChats>(i))
      r.push_back("I");
    else
      r.push_back("?");
  }
  return r;
}

std::vector<std::string> mesclar(const std::vector<std::string>& descricao, const std::vector<ConversaDaCaixa>& salas) {
  return descrever(zerezi::lateral::mesclarSalasNaLateral(linhas(descricao), salas,
                                                          [](const Conversation& c) { return c.updatedAt; }));
}

TEST_F(SalasNaLateral, LooseConversationsAndRoomsFormOneBlockByActivity) {
  const auto r100 = sala("r100", {{"atividade", 100}});
  const auto r250 = sala("r250", {{"atividade", 250}});
  // No activity: the last message's time, then the creation time, else 0.
  const auto rUltima = sala("rUltima", {{"ultima", {{"quando", 300}}}, {"criada_em", 10}});
  const auto rCriada = sala("rCriada", {{"criada_em", 50}});
  const auto rNada = sala("rNada");
  struct Caso {
    const char* nome;
    std::vector<std::string> antes;
    std::vector<ConversaDaCaixa> salas;
    std::vector<std::string> depois;
  } casos[] = {
      {"no rooms, several loose: re-ordered in place of the first",
       {"F:f1", "L:a@100000", "L:b@300000", "L:c@200000"},
       {},
       {"F:f1", "L:b", "L:c", "L:a"}},
      {"rooms among loose rows, pinned and project rows stay",
       {"G:fixadas", "F:f1", "G:p:proj", "P:p1", "I", "L:a@200000", "L:b@50000"},
       {r100, r250},
       {"G:fixadas", "F:f1", "G:p:proj", "P:p1", "I", "S:r250", "L:a", "S:r100", "L:b"}},
      {"a tie: the conversation before the room",
       {"I", "L:a@100000"},
       {r100},
       {"I", "L:a", "S:r100"}},
      {"times from the last message and the creation; none sorts last",
       {"I", "L:a@60000"},
       {rNada, rCriada, rUltima},
       {"I", "S:rUltima", "L:a", "S:rCriada", "S:rNada"}},
      {"no loose row: right after the chats' marker",
       {"G:fixadas", "F:f1", "I", "G:p:proj", "P:p1"},
       {r100, r250},
       {"G:fixadas", "F:f1", "I", "S:r250", "S:r100", "G:p:proj", "P:p1"}},
      {"no loose row and no marker: at the end",
       {"F:f1", "P:p1"},
       {r100},
       {"F:f1", "P:p1", "S:r100"}},
      {"fixed rows between loose ones follow the block",
       {"L:a@100000", "F:f1", "L:b@300000", "P:p1"},
       {r250},
       {"L:b", "S:r250", "L:a", "F:f1", "P:p1"}},
  };
  for (const auto& c : casos) EXPECT_EQ(mesclar(c.antes, c.salas), c.depois) << c.nome;
}

TEST_F(SalasNaLateral, WithoutRoomsAndAtMostOneLooseRowTheListIsHandedBackAsItIs) {
  // The rows' own buffer comes back: nothing was copied.
  for (const auto& descricao : {std::vector<std::string>{"F:f1", "L:b", "P:p1"}, std::vector<std::string>{"I"},
                                std::vector<std::string>{}}) {
    auto dadas = linhas(descricao);
    const ItemDaLateral* dados = dadas.data();
    auto r = zerezi::lateral::mesclarSalasNaLateral(std::move(dadas), {}, [](const Conversation&) {
      ADD_FAILURE() << "no activity is read when nothing moves";
      return std::int64_t(0);
    });
    EXPECT_EQ(r.data(), dados);
    EXPECT_EQ(descrever(r), descricao);
  }
}

TEST_F(SalasNaLateral, TheSearchKeepsRoomsWhoseNameHoldsItWhateverTheCase) {
  const std::vector<ConversaDaCaixa> salas = {sala("a", {{"nome", "Relatório de Março"}}),
                                              sala("b", {{"nome", "Vendas"}}), sala("c", {{"nome", "MARÇO"}})};
  EXPECT_EQ(ids(zerezi::lateral::salasDaBusca(salas, "março")), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(ids(zerezi::lateral::salasDaBusca(salas, "")), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(zerezi::lateral::salasDaBusca(salas, "abril").empty());
}

TEST_F(SalasNaLateral, ThePhotosShowTheRoomsPeopleUnlessItsSharingStopped) {
  zerezi::ChatCompartilhado chat;
  CaixaDaEquipe::instance().definirConversas({
      sala("s1", {{"pessoas", json::array({{{"id", "u1"}, {"nome", "Ana"}}, "solto", {{"id", "u2"}, {"nome", "Bia"}}})},
                  {"total_pessoas", 5}}),
      sala("parada", {{"compartilhamento_ativo", false}, {"pessoas", json::array({{{"id", "u1"}}})}}),
  });
  EXPECT_FALSE(zerezi::fotinhasDaSala(chat, CaixaDaEquipe::instance(), "uma-conversa-qualquer"));
  EXPECT_FALSE(zerezi::fotinhasDaSala(chat, CaixaDaEquipe::instance(), "sala_parada"));

  const auto f = zerezi::fotinhasDaSala(chat, CaixaDaEquipe::instance(), "sala_s1");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->salaId, "s1");
  ASSERT_EQ(f->pessoas.size(), 2u) << "entries that are no object are skipped";
  EXPECT_EQ(f->total, 5);
  EXPECT_EQ(zerezi::dicaDasFotinhas(f->pessoas), "Pessoas nesta conversa\nAna\nBia");

  // A room the inbox does not hold yet: nothing to read, so nobody to show.
  chat.registrarOrigem("local-7", "s9");
  const auto vazia = zerezi::fotinhasDaSala(chat, CaixaDaEquipe::instance(), "local-7");
  ASSERT_TRUE(vazia);
  EXPECT_TRUE(vazia->sala.empty());
  EXPECT_TRUE(vazia->pessoas.empty());
  EXPECT_EQ(vazia->total, -1);
}

} // namespace
} // namespace mescla_das_salas_teste
