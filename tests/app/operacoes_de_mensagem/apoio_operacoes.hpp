#pragma once
// A conversation written row by row, open in a state with the fake provider.
#include <string>
#include <vector>

#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "data/banco/db.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "tests/app/turnos/apoio_turnos.hpp"

namespace teste {

class OperacoesTeste : public TurnosTeste {
protected:
  struct Linha {
    std::string id;
    std::string papel;
    std::string texto;
    std::string status = "completed";
  };

  // Stores the rows 100 ms apart, in order, and opens the conversation.
  zerezi::Conversation conversaCom(const std::vector<Linha>& linhas) {
    auto c = gravarConversa("Conversa", 1000);
    std::int64_t quando = 1000;
    for (const auto& l : linhas) {
      zerezi::Message m(l.id, c.id(), l.papel, {zerezi::ContentPart::text(l.texto)}, quando, quando);
      m.status = l.status;
      quando += 100;
      base::rodar(db->upsertMessage(m));
    }
    base::rodar(
        operacoesDaBiblioteca(*estado).openConversation(c.id(), {.notify = false, .persistirComoAtiva = false}));
    return c;
  }

  // "id:role:text" of every stored message, oldest first.
  std::vector<std::string> resumo(const std::string& conversa) {
    std::vector<std::string> r;
    for (const auto& m : linhas(conversa)) r.push_back(m.id() + ":" + m.role + ":" + m.text());
    return r;
  }
  // The same of the open conversation's loaded messages.
  std::vector<std::string> resumoAberto() const {
    std::vector<std::string> r;
    for (const auto& m : nucleo(*estado).messages) r.push_back(m.id() + ":" + m.role + ":" + m.text());
    return r;
  }

  const zerezi::Message& carregada(const std::string& id) const {
    for (const auto& m : nucleo(*estado).messages)
      if (m.id() == id) return m;
    throw std::runtime_error("not loaded: " + id);
  }
};

} // namespace teste
