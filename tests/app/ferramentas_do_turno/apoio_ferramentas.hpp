#pragma once
// A turn's listener run by hand over the fake provider, with tools of the
// test's own in the catalogue.
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/turnos/turno_privado.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "data/preferencias/store.hpp"
#include "tests/app/turnos/apoio_turnos.hpp"

namespace teste {

class FerramentasTeste : public TurnosTeste {
protected:
  void SetUp() override {
    TurnosTeste::SetUp();
    const char* home = g_getenv("HOME");
    homeAntes = home ? home : "";
    g_setenv("HOME", raiz_.c_str(), TRUE);
    base::rodar(store->setContaLocal("pessoa@exemplo.com"));
    conversa = gravarConversa("Ferramentas", 1000);
  }
  void TearDown() override {
    for (const auto& n : registradas) zerezi::CatalogoDeFerramentas::instance().remover(n);
    if (auto it = motorDeTurnos(*estado).sessoes.find(conversa.id()); it != motorDeTurnos(*estado).sessoes.end())
      it->second->gerando = false;
    TurnosTeste::TearDown();
    g_setenv("HOME", homeAntes.c_str(), TRUE);
  }

  void registrar(const std::string& nome, zerezi::AtenderFerramenta atender, bool temEfeito = false) {
    zerezi::FerramentaDoCatalogo f;
    f.spec.nome = nome;
    f.spec.descricao = "ferramenta de teste " + nome;
    f.spec.esquema = nlohmann::ordered_json{{"type", "object"}};
    f.temEfeito = temEfeito;
    f.atender = std::move(atender);
    zerezi::CatalogoDeFerramentas::instance().registrar(std::move(f));
    registradas.push_back(nome);
  }

  static zerezi::RespostaFerramenta ok(const std::string& texto, const std::string& rotulo = "") {
    zerezi::RespostaFerramenta r;
    r.ok = true;
    r.texto = texto;
    r.rotulo = rotulo;
    return r;
  }

  // The session of the conversation with a live assistant message, as the
  // driver leaves it before listening.
  zerezi::SessaoDeConversa& preparar() {
    auto& s = motorDeTurnos(*estado)._sessaoDe(conversa.id());
    s.gerando = true;
    s.cancelada = false;
    zerezi::Message m(zerezi::NucleoDoEstado::newId(), conversa.id(), "assistant", {zerezi::ContentPart::text("")},
                      2000, 2000);
    m.status = "streaming";
    m.model = "m1";
    base::rodar(db->upsertMessage(m));
    s.mensagemId = m.id();
    s.resposta.clear();
    s.viva = std::make_unique<zerezi::Message>(std::move(m));
    return s;
  }

  zerezi::EntradaDaEscuta entrada(bool modoPlano = false) {
    zerezi::EntradaDaEscuta e{conversa, "", "",   provedoresEMotores(*estado).providers.front(), {}, "m1",
                              "k-p1",   {}, false, "oi"};
    e.contexto.emplace_back("user", "oi");
    for (const auto& n : registradas) {
      if (const auto* f = zerezi::CatalogoDeFerramentas::instance().porNome(n)) e.ferramentas.push_back(f->spec);
    }
    e.modoPlano = modoPlano;
    return e;
  }

  void roteiro(std::vector<fakes::RoteiroDaResposta> rodadas) {
    provedor.responderEmSequencia("POST", "/v1/chat/completions", std::move(rodadas));
  }

  // Runs the listener to its end; the failure, if any, as text.
  std::string escutar(zerezi::SessaoDeConversa& s, zerezi::EntradaDaEscuta e) {
    try {
      base::rodar(motorDeTurnos(*estado)._escutar(s, std::move(e)));
    } catch (const std::exception& x) {
      return x.what();
    }
    return "";
  }

  const zerezi::AcaoDaIa* acao(const zerezi::SessaoDeConversa& s, const std::string& ferramenta) const {
    for (const auto& a : s.viva->acoes) {
      if (a.ferramenta() == ferramenta) return &a;
    }
    return nullptr;
  }

  zerezi::Conversation conversa{std::string(), std::string(), std::string(), std::string(), std::string(), 0, 0};
  std::vector<std::string> registradas;
  std::string homeAntes;
};

} // namespace teste
