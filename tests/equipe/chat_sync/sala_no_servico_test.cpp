// The live poll against the stand-in team service's rooms: a guest's open
// copy is filled by the first call, a later call waits held until someone
// posts, and what it brings is written, marked seen and typed live.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/registros/message.hpp"
#include "tests/equipe/chat_sync/apoio_chat_sync.hpp"
#include "tests/fakes/equipes_na_conta.hpp"

namespace teste_chat_sync {
namespace {

class SalaNoServico : public ChatSync {
protected:
  void SetUp() override {
    ChatSync::SetUp();
    equipes.conta("chave-1", "u1", "Ana", "ana@exemplo.com");
    equipes.conta("chave-2", "u2", "Bia", "bia@exemplo.com");
    const std::string equipe = equipes.criarEquipe("u1", "Time");
    equipes.membro(equipe, "u2");
    sala = equipes.criarSala(equipe, "ia", "Chat da Ana", "u1", {}, {{"origem", "c-ana"}});
    // A 25 s hold lasts 5 s: long enough to see it held, short enough to end.
    equipes.escalaDasEsperas(0.2);
    conta = "u2";
  }

  bool temMensagem(const std::string& texto) {
    for (const auto& m : base::rodar(db->listMessages("sala_" + sala)))
      if (m.text() == texto) return true;
    return false;
  }

  fakes::EquipesNaConta equipes{servico};
  std::string sala;
};

TEST_F(SalaNoServico, UmaChamadaRetidaTrazOQueAlguemPostouEMarcaComoVista) {
  gravarConversa("sala_" + sala);
  ligar();
  abrir("sala_" + sala);
  ASSERT_TRUE(teste::esperarAte([&] { return equipes.esperasRetidas("/sala/" + sala) == 1; }));
  ASSERT_NE(chat->estadoDeSala(sala), nullptr);
  const std::int64_t seq = chat->estadoDeSala(sala)->seq;
  // Ana owns the room: here Bia is a guest.
  EXPECT_TRUE(chat->_convidadas().at(sala));

  equipes.presenca(sala, "u1", true);
  const json postada = equipes.postar(sala, "u1", {{"tipo", "texto"}, {"texto", "Olá, Bia"}});
  ASSERT_TRUE(teste::esperarAte([&] { return temMensagem("Olá, Bia"); }));
  ASSERT_TRUE(teste::esperarAte([&] {
    const auto vistas = equipes.vistas(sala, "u2");
    return !vistas.empty() && vistas.back() == postada.value("ordem", 0);
  }));
  ASSERT_TRUE(teste::esperarAte([&] {
    const auto* e = chat->estadoDeSala(sala);
    return e && !e->digitando(agora).empty();
  }));
  EXPECT_NE(chat->timerDaPresenca(), 0u);

  // Each later call asks from the cursor of the answer before it.
  const auto pedidos = pedidosEm("/sala/" + sala);
  ASSERT_GE(pedidos.size(), 3u);
  EXPECT_EQ(consulta(pedidos[1]), (std::map<std::string, std::string>{{"desde", std::to_string(seq)}, {"espera", "25"}}));
  EXPECT_GT(chat->estadoDeSala(sala)->seq, seq);
}

} // namespace
} // namespace teste_chat_sync
