#pragma once
// Conversations with one message each, so that the list shows them.
#include <string>
#include <vector>

#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "core/projetos/projetos.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/lista_agrupada.hpp"
#include "data/registros/message.hpp"
#include "tests/comum/estado_teste.hpp"

namespace teste {

class ListaTeste : public EstadoTeste {
protected:
  void SetUp() override {
    EstadoTeste::SetUp();
    zerezi::Projetos::instance().recentes.clear();
    zerezi::Projetos::instance().atual.reset();
    listaDeConversas(*estado).agrupamento = zerezi::Agrupamento::projeto;
  }
  void TearDown() override {
    zerezi::Projetos::instance().recentes.clear();
    zerezi::Projetos::instance().atual.reset();
    EstadoTeste::TearDown();
  }

  zerezi::Conversation conversa(const std::string& titulo, std::int64_t quando, const std::string& projeto = "") {
    auto c = gravarConversa(titulo, quando, projeto);
    zerezi::Message m(zerezi::NucleoDoEstado::newId(), c.id(), "user", {zerezi::ContentPart::text("oi " + titulo)},
                      quando, quando);
    base::rodar(db->upsertMessage(m));
    return c;
  }

  void varias(int n, const std::string& projeto, std::int64_t desde, const std::string& prefixo = "c") {
    for (int i = 0; i < n; ++i) conversa(prefixo + std::to_string(i), desde + i, projeto);
  }

  int naPagina(const std::string& projeto) const {
    int n = 0;
    for (const auto& c : listaDeConversas(*estado).conversations) n += c.projeto == projeto ? 1 : 0;
    return n;
  }
};

} // namespace teste
