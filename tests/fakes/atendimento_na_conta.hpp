#pragma once
// The service desk on the fake account service: a stateful model of the
// routes under /zu/mensagens/atendimento/conta/<inbox>, one desk per inbox,
// answering each caller by its bearer key with her rights.
//
// GET <root> answers the snapshot {config, empresa, pode_administrar,
// respostas, macros, etiquetas, artigos, conversas, empresas, anexos}.
// Anyone with a known key may work on a conversation: PATCH
// /conversa/<c> (exactly one of etiquetas, prioridade, estado [+ adiar_ate
// for adiada]), POST /conversa/<c>/abrir, /resposta {id, chave}, /macro
// {id, chave}, /csat, /distribuir {equipe}; and read /relatorio and
// /destinatarios. Only an admin may PUT /config, POST /respostas, /macros,
// /etiquetas, /artigos (an item without id gets one), POST /anexos {nome,
// tipo, dados (Base64), uso}, DELETE /anexos/<id>, PUT /empresa {equipe},
// POST /consentimentos and POST /campanhas {chave, modelo, idioma,
// contatos}.
//
// Refusals carry {"error": {"type", "message"}}: 401 "nao_autorizado" for an
// unknown key; 403 "sem_permissao" for a non-admin on an admin route; 404
// "nao_encontrado" for an unknown reply, macro, attachment or team; 400
// "pedido_invalido" for a body the route cannot take; 413 "arquivo_grande"
// for an attachment over 5 MB; 429 "atendimento_limite_diario" for a
// campaign over config.limite_diario; 409
// "atendimento_campanha_nao_autorizada" for a campaign whose model is not
// approved or whose recipients did not consent.
//
// Repeat keys: a reply, macro or campaign whose `chave` the desk carried out
// before answers {ok: true, repetida: true} and changes nothing; a refused
// request keeps no key, so its retry is carried out when it can be.
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

class AtendimentoNaConta {
public:
  // Serves the desk routes from now on; `admins` are the keys with admin
  // rights, `outras` the other known keys.
  explicit AtendimentoNaConta(ServicoDeConta& servico, std::vector<std::string> admins = {"chave-da-conta"},
                              std::vector<std::string> outras = {});
  ~AtendimentoNaConta();
  AtendimentoNaConta(const AtendimentoNaConta&) = delete;
  AtendimentoNaConta& operator=(const AtendimentoNaConta&) = delete;

  // A known key, admin or not (a later call changes her rights).
  void chave(const std::string& chave, bool admin);

  // ---- the desk of an inbox, made on first use ----
  // The stored desk: config, empresa, respostas, macros, etiquetas, artigos,
  // empresas, anexos (each {id, nome, mime, tamanho}), destinatarios
  // (opted-in recipients {id, nome}), modelos (approved template names) and
  // relatorio. A test may change any part.
  nlohmann::json& caixa(const std::string& conta);
  // One conversation's desk record {id, estado, adiada, atrasada, etiquetas,
  // prioridade, adiar_ate, equipe}; made "aberta" on first use.
  nlohmann::json& conversa(const std::string& conta, const std::string& contato);
  // Lays the default desk of a shop over the inbox: two labels ("vip"
  // #16A34A, "urgente" #DC2626), two saved replies ("ola", "obrigado"), a
  // macro, an article, one team ("t1") in config.equipes and a company.
  void exemplo(const std::string& conta);

  // What the desk did, in order: {op, contato, corpo} for each conversation
  // operation and admin write that changed something.
  const std::vector<nlohmann::json>& operacoes(const std::string& conta) const;
  std::vector<nlohmann::json> campanhas(const std::string& conta) const;
  std::vector<nlohmann::json> consentimentos(const std::string& conta) const;
  // How many requests carried that repeat key (the first and its retries)
  // to the desk's rules; a scripted failure answers before them.
  int vezesDaChave(const std::string& chave) const;
  // Every repeat key received so, in order, retries included.
  const std::vector<std::string>& chaves() const;
  // GET <root> of that inbox served so far.
  int leituras(const std::string& conta) const;

  // ---- failures and waits ----
  // The next `vezes` requests of `metodo` whose path after the inbox root
  // ends with `sufixo` ("" for the root itself) answer `status` with that
  // error type and message, changing nothing.
  void falhar(const std::string& metodo, const std::string& sufixo, unsigned status, const std::string& tipo,
              const std::string& mensagem = "Falhou.", int vezes = 1);
  // The next `vezes` such requests are answered after `atraso`.
  void atrasar(const std::string& metodo, const std::string& sufixo, std::chrono::milliseconds atraso, int vezes = 1);
  // The next root read answers this body as it is (a malformed snapshot).
  void responderRetrato(const std::string& conta, std::string corpo);

  struct Estado;

private:
  std::shared_ptr<Estado> e_;
};

} // namespace fakes
