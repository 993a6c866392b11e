// The shared-chat service's actions on one room message over the stand-in
// team service: Ana (u1) owns the team and the room, Bia (u2) is a member.
#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/registros/message.hpp"
#include "equipe/equipe_api.hpp"
#include "rede/llm_exception.hpp"
#include "tests/equipe/chat_sync/apoio_chat_sync.hpp"
#include "tests/fakes/equipes_na_conta.hpp"

namespace teste_chat_sync {
namespace {

class AcoesDaMensagem : public ChatSync {
protected:
  void SetUp() override {
    ChatSync::SetUp();
    equipes.conta("chave-1", "u1", "Ana", "ana@exemplo.com");
    equipes.conta("chave-2", "u2", "Bia", "bia@exemplo.com");
    equipe = equipes.criarEquipe("u1", "Time");
    equipes.membro(equipe, "u2");
    sala = equipes.criarSala(equipe, "ia", "Chat da Ana", "u1");
    outra = equipes.criarSala(equipe, "grupo", "Outra", "u1", {"u1", "u2"});
    conta = "u2";
    chat->_vincular("c1", sala);
    chat->_vincular("c2", outra);
    base::rodar(chat->sincronizar(sala));
  }

  // A message of the linked conversation "c1" as the local copy holds it.
  static zerezi::Message mensagem(const std::string& sid, const std::string& autor = "u2",
                                  const std::string& papel = "user", nlohmann::ordered_json extra = {}) {
    zerezi::Message m("m-" + sid, "c1", papel, {zerezi::ContentPart::text("oi")}, 1, 1);
    nlohmann::ordered_json a = {{"id", autor}, {"sid", sid}};
    for (const auto& [k, v] : extra.items()) a[k] = v;
    m.definirAutor(a);
    return m;
  }
  std::string postada(const std::string& autor) {
    return equipes.postar(sala, autor, {{"tipo", "texto"}, {"texto", "oi"}}).value("id", "");
  }
  std::size_t pedidosAMensagens() const {
    std::size_t n = 0;
    for (const auto& p : servico.pedidos()) n += p.caminho.starts_with("/zu/equipe/mensagem/");
    return n;
  }
  static std::string erroDe(std::exception_ptr e) {
    if (!e) return "ok";
    try {
      std::rethrow_exception(e);
    } catch (const zerezi::ErroDeEstadoDaEquipe& x) {
      return x.what();
    } catch (...) {
      return "outro";
    }
  }

  fakes::EquipesNaConta equipes{servico};
  std::string equipe, sala, outra;
};

TEST_F(AcoesDaMensagem, RecusasAntesDeQualquerPedido) {
  const std::string sid = postada("u1");
  zerezi::Message semSala = mensagem(sid);
  semSala.conversationId = "c-sem-sala";
  zerezi::Message semAutor("m9", "c1", "user", {zerezi::ContentPart::text("oi")}, 1, 1);
  zerezi::Message naOutra = mensagem(sid);
  naOutra.conversationId = "c2"; // linked, but its room's state is not known yet
  struct Caso {
    const char* nome;
    std::function<base::Tarefa<void>()> acao;
    const char* erro;
  };
  const Caso casos[] = {
      {"no server id", [&] { return chat->reagir(mensagem(""), "👍"); }, "message_not_synced"},
      {"no author map", [&] { return chat->fixar(semAutor); }, "message_not_synced"},
      {"no room", [&] { return chat->reagir(semSala, "👍"); }, "message_not_synced"},
      {"unknown room state", [&] { return chat->fixar(naOutra); }, "message_action_unavailable"},
      {"someone else's, as a member", [&] { return chat->apagarParaTodos(mensagem(sid, "u1")); },
       "message_forbidden"},
  };
  for (const auto& c : casos) EXPECT_EQ(erroDe(falhaDe(c.acao())), c.erro) << c.nome;

  // A room that stops offering a feature refuses it too.
  chat->salas[sala].recursos = {"reagir"};
  EXPECT_EQ(erroDe(falhaDe(chat->fixar(mensagem(sid)))), "message_action_unavailable");
  EXPECT_EQ(erroDe(falhaDe(chat->encaminhar(mensagem(sid), outra, "cid-1"))), "message_action_unavailable");
  EXPECT_EQ(pedidosAMensagens(), 0u);
}

TEST_F(AcoesDaMensagem, CadaAcaoMandaSeuCorpoESincronizaASala) {
  const std::string minha = postada("u2");
  const std::string deAna = postada("u1");
  struct Caso {
    std::function<base::Tarefa<void>()> acao;
    std::string metodo, caminho;
    nlohmann::json corpo;
  };
  const Caso casos[] = {
      {[&] { return chat->reagir(mensagem(deAna, "u1"), "👍"); }, "POST", "/mensagem/" + deAna + "/reacao",
       {{"emoji", "👍"}}},
      {[&] { return chat->fixar(mensagem(deAna, "u1")); }, "POST", "/mensagem/" + deAna + "/fixar", {{"fixada", true}}},
      // The same operation unpins what the room marked pinned.
      {[&] { return chat->fixar(mensagem(deAna, "u1", "user", {{"fixada", true}})); }, "POST",
       "/mensagem/" + deAna + "/fixar", {{"fixada", false}}},
      {[&] { return chat->encaminhar(mensagem(deAna, "u1"), outra, "cid-7"); }, "POST",
       "/mensagem/" + deAna + "/encaminhar", {{"destino", outra}, {"cid", "cid-7"}}},
      {[&] { return chat->apagarParaTodos(mensagem(minha)); }, "DELETE", "/mensagem/" + minha,
       nlohmann::json::object()},
  };
  for (const auto& c : casos) {
    const std::size_t syncsAntes = pedidosEm("/sala/" + sala).size();
    ASSERT_EQ(falhaDe(c.acao()), nullptr) << c.caminho;
    const auto feitos = pedidosEm(c.caminho);
    ASSERT_FALSE(feitos.empty()) << c.caminho;
    EXPECT_EQ(feitos.back().metodo, c.metodo);
    EXPECT_EQ(nlohmann::json::parse(feitos.back().corpo), c.corpo) << c.caminho;
    EXPECT_EQ(pedidosEm("/sala/" + sala).size(), syncsAntes + 1) << "one sync after " << c.caminho;
  }
  // What the service kept: Bia's reaction, the pin taken back, the copy, the deletion.
  const auto& lista = equipes.mensagensDaSala(sala);
  for (const auto& m : lista) {
    if (m.value("id", "") == deAna) {
      EXPECT_EQ(m["reacoes"], (nlohmann::json{{"👍", {"u2"}}}));
      EXPECT_EQ(m["extra"]["fixada"], false);
    }
    if (m.value("id", "") == minha) {
      EXPECT_TRUE(m.value("apagada", false));
    }
  }
  EXPECT_EQ(equipes.mensagensDaSala(outra).back().value("cid", ""), "cid-7");
}

TEST_F(AcoesDaMensagem, FalhasDoServicoChegamAoChamador) {
  const std::string deAna = postada("u1");
  struct Caso {
    const char* nome;
    std::function<void()> preparar;
    std::function<base::Tarefa<void>()> acao;
    unsigned status;
  };
  const Caso casos[] = {
      {"forwarding into a room Bia is not in",
       [&] { chat->_vincular("c1", sala); },
       [&] { return chat->encaminhar(mensagem(deAna, "u1"), "f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0", "cid-1"); }, 404},
      // The service checks the right too, should the room map lie.
      {"deleting Ana's message with a forged admin role",
       [&] { chat->salas[sala].sala["meu_papel_equipe"] = "admin"; },
       [&] { return chat->apagarParaTodos(mensagem(deAna, "u1")); }, 403},
  };
  for (const auto& c : casos) {
    c.preparar();
    const auto syncs = pedidosEm("/sala/" + sala).size();
    const auto falha = falhaDe(c.acao());
    ASSERT_NE(falha, nullptr) << c.nome;
    EXPECT_EQ(zerezi::statusDaFalha(falha), std::optional<int>(c.status)) << c.nome;
    EXPECT_EQ(pedidosEm("/sala/" + sala).size(), syncs) << "no sync after a failure: " << c.nome;
  }
}

TEST_F(AcoesDaMensagem, QuemPodeApagarParaTodos) {
  struct Caso {
    const char* nome;
    nlohmann::json sala;
    std::string autor, papel, sid, conta;
    bool pode;
  };
  const Caso casos[] = {
      {"own message, member", {{"meu_papel_equipe", "membro"}}, "u2", "user", "s1", "u2", true},
      {"someone else's, member", {{"meu_papel_equipe", "membro"}}, "u1", "user", "s1", "u2", false},
      {"AI answer under her id, member", {{"meu_papel_equipe", "membro"}}, "u2", "assistant", "s1", "u2", false},
      {"AI answer, admin", {{"meu_papel_equipe", "admin"}}, "u1", "assistant", "s1", "u2", true},
      {"someone else's, owner by meu_papel", {{"meu_papel", "dono"}}, "u1", "user", "s1", "u2", true},
      {"team role wins over meu_papel", {{"meu_papel_equipe", "membro"}, {"meu_papel", "dono"}}, "u1", "user", "s1",
       "u2", false},
      {"not in the room yet", {{"meu_papel_equipe", "dono"}}, "u2", "user", "", "u2", false},
      {"signed out", {{"meu_papel_equipe", "dono"}}, "u2", "user", "s1", "", false},
  };
  for (const auto& c : casos) {
    chat->salas[sala].sala = c.sala;
    conta = c.conta;
    EXPECT_EQ(chat->podeApagar(mensagem(c.sid, c.autor, c.papel)), c.pode) << c.nome;
  }
}

TEST_F(AcoesDaMensagem, CancelarUmPedidoNaFila) {
  gravarConversa("c1");
  // Bia's prompt waits in the AI queue.
  auto postar = zerezi::EquipeApi::pedir("POST", "/sala/" + sala + "/mensagens",
                                         {{"texto", "resuma"}, {"executor", "cliente"}, {"cid", "k1"}});
  const std::string fila = base::rodar(std::move(postar)).value("fila_id", "");
  ASSERT_FALSE(fila.empty());
  auto local = [&](const std::string& id, const std::string& fid) {
    zerezi::Message m(id, "c1", "user", {zerezi::ContentPart::text("resuma")}, 1, 1);
    if (!fid.empty()) m.definirAutor({{"id", "u2"}, {"fid", fid}});
    base::rodar(db->upsertMessage(m));
    return m;
  };
  auto ids = [&] {
    std::vector<std::string> r;
    for (const auto& m : base::rodar(db->listMessages("c1"))) r.push_back(m.id());
    return r;
  };
  std::vector<std::string> recarregadas;
  auto g = chat->ganchos();
  g.recarregarConversaExterna = [&](std::string id) -> base::Tarefa<void> {
    recarregadas.push_back(id);
    co_return;
  };
  chat->usar(g);

  struct Caso {
    const char* nome;
    std::string fid;
    std::function<void()> preparar;
    bool cancelado;
  };
  const Caso casos[] = {
      {"in the queue", fila, [] {}, true},
      // Gone already: the service answers 404, and that is as good.
      {"gone from the queue", fila, [] {}, true},
      {"the service fails", "f-x", [&] { equipes.falhar("DELETE", "/fila/f-x", 500, "{}"); }, false},
      {"never reached the queue", "", [] {}, true},
  };
  int n = 0;
  for (const auto& c : casos) {
    const std::string id = "m" + std::to_string(++n);
    const zerezi::Message m = local(id, c.fid);
    c.preparar();
    EXPECT_EQ(base::rodar(chat->cancelarPedido(m)), c.cancelado) << c.nome;
    const auto restam = ids();
    EXPECT_EQ(std::find(restam.begin(), restam.end(), id) == restam.end(), c.cancelado) << c.nome;
  }
  EXPECT_EQ(recarregadas, (std::vector<std::string>{"c1", "c1", "c1"}));
  EXPECT_EQ(pedidosEm("/fila/" + fila).size(), 2u);
  EXPECT_EQ(equipes.itemDaFila(fila)->estado, "cancelado");
}

TEST_F(AcoesDaMensagem, OAvisoDeDigitarValeParaTodasAsSalas) {
  chat->digitando("c1");
  agora += 1000;
  chat->digitando("c2"); // another room, within 3 s: held back
  agora += 2000;
  chat->digitando("c2");
  ASSERT_TRUE(teste::esperarAte([&] { return pedidosEm("/sala/" + outra + "/presenca").size() == 1; }));
  teste::girar(100ms);
  EXPECT_EQ(pedidosEm("/sala/" + sala + "/presenca").size(), 1u);
  EXPECT_EQ(pedidosEm("/sala/" + outra + "/presenca").size(), 1u);
}

} // namespace
} // namespace teste_chat_sync
