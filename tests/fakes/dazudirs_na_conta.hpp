#pragma once
// The companions on the fake account service: a stateful model of the routes
// under /zu/dazudirs, one account per bearer key, so that a second read shows
// what a write changed.
//
// GET /dazudirs answers {dazudirs, relatorios_no_chat, preferencias}.
// POST /dazudirs {nome, aparencia, primeira, fuso} makes a companion at
// revision 1 (id "dz-<n>") and answers {dazudir}; with primeira and a
// companion already there it answers that one. PATCH /dazudirs/<id> takes any
// of nome, aparencia, estado, objetivos, rotinas with the revisao it is based
// on (fuso alone carries none) and answers {dazudir} at the next revision; a
// stale revisao is 409 {"error": {"type": "dazudirs_revisao"}}. DELETE
// /dazudirs/<id> answers an empty body. POST /dazudirs/<id>/reiniciar and
// /dazudirs/<id>/rotinas/<r>/agora answer {ok}. PATCH /dazudirs/preferencias
// {lista, mascote, escolhida, revisao} checks and moves the preferences'
// revision the same way and answers {preferencias}.
//
// Refusals carry {"error": {"type", "message"}}: 401 "nao_autorizado" for a
// key it does not know, 404 "nao_encontrado", 400 "pedido_invalido". Every
// request stays in ServicoDeConta::pedidos(). Other route families of the
// companions add themselves to Estado::extras (dazudirs_na_conta_*.cpp).
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

class DazudirsNaConta {
public:
  // Serves /zu/dazudirs from now on for the accounts given by key.
  explicit DazudirsNaConta(ServicoDeConta& servico);
  ~DazudirsNaConta();
  DazudirsNaConta(const DazudirsNaConta&) = delete;
  DazudirsNaConta& operator=(const DazudirsNaConta&) = delete;

  static constexpr const char* kChave = "chave-da-conta";

  // The account behind the key, made empty on first use.
  void conta(const std::string& chave);
  // A stored companion from a record (id, revisao 1 and empty lists when
  // missing); answers its id.
  std::string adicionar(nlohmann::json registro, const std::string& chave = kChave);
  // The stored companion, or null.
  const nlohmann::json* dazudir(const std::string& id, const std::string& chave = kChave) const;
  // A change made by another device: the keys written over the companion and
  // its revision moved on, as a PATCH of that device would.
  void mudarEmOutroAparelho(const std::string& id, const nlohmann::json& mudanca, const std::string& chave = kChave);
  // What GET answers besides the list; a test may change them.
  nlohmann::json& preferencias(const std::string& chave = kChave);
  bool& relatoriosNoChat(const std::string& chave = kChave);

  // The next `vezes` requests of `metodo` under /zu/dazudirs whose path
  // ends with `sufixo` answer `status` with {"error": {type, message}}.
  void falhar(const std::string& metodo, const std::string& sufixo, unsigned status, const std::string& tipo = "falha",
              int vezes = 1);

  // ---- reports, activity and the companion conversation (dazudirs_na_conta_relatorios.cpp) ----
  // Serves GET /<id>/relatorios (the reports offered and not confirmed),
  // POST /<id>/relatorios/confirmar {ids} (drops those), POST /<id>/atividade
  // {itens} (puts them first in the companion's atividade) and POST
  // /<id>/conversa {conversa_id} (sets the companion's conversa_id, answers
  // {dazudir}) or, with mensagens, {conversa_remota: "remota-<id>"}.
  void servirRelatorios();
  void oferecerRelatorio(const std::string& dazudirId, nlohmann::json relatorio, const std::string& chave = kChave);
  // Each request's list as it came, per companion: "confirmados" (ids),
  // "atividade" (itens), "importados" (mensagens).
  nlohmann::json& recebidos(const std::string& chave = kChave);

  struct Estado;
  Estado& estado() { return *e_; }

private:
  std::shared_ptr<Estado> e_;
};

} // namespace fakes
