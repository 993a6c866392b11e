#pragma once
// A turn state whose fake provider tells the turn's own requests from the
// model work around it (titles, topics, summaries, memories) by their
// system text, and answers each kind with its own script.
#include <map>
#include <string>
#include <vector>

#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/uso_do_contexto.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "tests/app/turnos/apoio_turnos.hpp"

namespace teste {

enum class Pedido { turno, titulo, topicos, resumo, memorias };

class UsoTeste : public TurnosTeste {
protected:
  void SetUp() override {
    TurnosTeste::SetUp();
    usoDoContexto(*estado).trabalhosDeModeloAposResposta = true;
    for (auto p : {Pedido::titulo, Pedido::topicos, Pedido::resumo, Pedido::memorias}) respostas[p] = resposta({""});
    respostas[Pedido::turno] = resposta({"Resposta."});
    provedor.responder("POST", "/v1/chat/completions", [this](const fakes::PedidoAoProvedor& p) {
      const Pedido tipo = tipoDe(p);
      if (auto it = aoPedir.find(tipo); it != aoPedir.end()) it->second();
      return respostas[tipo];
    });
  }
  void TearDown() override {
    if (estado)
      esperarAte([&] { return usoDoContexto(*estado).trabalhosDoUsoPendentes() == 0; },
                 std::chrono::milliseconds(3000));
    TurnosTeste::TearDown();
  }

  static Pedido tipoDe(const fakes::PedidoAoProvedor& p) {
    auto h = historico(p);
    const std::string sistema = !h.empty() && h[0].first == "system" ? h[0].second : std::string();
    if (sistema.find("Você nomeia conversas") != std::string::npos) return Pedido::titulo;
    if (sistema.find("Resuma a conversa em topicos") != std::string::npos) return Pedido::topicos;
    if (sistema.find("Summarize the supplied conversation as portable") != std::string::npos) return Pedido::resumo;
    if (sistema.find("Extraia fatos DURÁVEIS") != std::string::npos) return Pedido::memorias;
    return Pedido::turno;
  }

  std::vector<fakes::PedidoAoProvedor> pedidosDe(Pedido tipo) const {
    std::vector<fakes::PedidoAoProvedor> r;
    for (const auto& p : provedor.pedidos())
      if (tipoDe(p) == tipo) r.push_back(p);
    return r;
  }

  // The user text of a request (the last user message).
  static std::string pedidoDoUsuario(const fakes::PedidoAoProvedor& p) {
    std::string r;
    for (const auto& [papel, texto] : historico(p))
      if (papel == "user") r = texto;
    return r;
  }

  zerezi::Message gravarMensagem(const zerezi::Conversation& c, const std::string& papel, const std::string& texto,
                                 std::int64_t criada) {
    zerezi::Message m(zerezi::NucleoDoEstado::newId(), c.id(), papel, {zerezi::ContentPart::text(texto)}, criada,
                      criada);
    base::rodar(db->upsertMessage(m));
    return m;
  }

  void reabrirConversa(const zerezi::Conversation& c) {
    base::rodar(
        operacoesDaBiblioteca(*estado).openConversation(c.id(), {.notify = false, .persistirComoAtiva = false}));
  }

  std::map<Pedido, fakes::RoteiroDaResposta> respostas;
  // Run on the main loop when a request of that kind arrives.
  std::map<Pedido, std::function<void()>> aoPedir;
};

} // namespace teste
