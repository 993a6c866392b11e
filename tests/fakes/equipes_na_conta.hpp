#pragma once
// The team service on the fake account service: a stateful model of the
// routes under /zu/equipe (access, teams, members, invitations, settings,
// tasks, memory, log, usage and the rooms' creation), answering each account
// by its bearer key with its own view, its rights and the service's refusals.
//
// Refusals carry {"error": {"type", "message"}}: 401 "nao_autorizado" for a
// request without a known key; 403 "sem_permissao" ("Só o dono ou um admin
// pode fazer isso." for what admins may do, "Só o dono da equipe pode fazer
// isso." for what only the owner may); 404 for an unknown team (also one the
// person is not in), member, invitation, task, memory item or room; 400
// "pedido_invalido" for a body the route cannot take; 409 "conflito" for a
// state that forbids the change (the owner leaving a team that has others,
// inviting someone already in it, a link used up). Ids of teams and rooms are
// 32 lowercase hex digits. Every request stays in ServicoDeConta::pedidos().
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

class EquipesNaConta {
public:
  // Serves /zu/equipe from now on (exact routes a test registers still win).
  explicit EquipesNaConta(ServicoDeConta& servico);
  ~EquipesNaConta();
  EquipesNaConta(const EquipesNaConta&) = delete;
  EquipesNaConta& operator=(const EquipesNaConta&) = delete;

  // ---- people ----
  // A person who signs in with the bearer key `chave`; `foto` is the path of
  // her photo under the service base ("" for none).
  void conta(const std::string& chave, const std::string& userId, const std::string& nome, const std::string& email,
             const std::string& foto = {});
  // A person with no key here (a member the test never signs in as).
  void pessoa(const std::string& userId, const std::string& nome, const std::string& email,
              const std::string& foto = {});
  // Her photo's bytes, served to any known key at "/zu/equipe/pessoa/<id>/foto",
  // which becomes her `foto`.
  void fotoDaPessoa(const std::string& userId, std::string bytes);
  // What GET /acesso answers as `visivel` (true at start).
  void visivel(bool visivel);

  // ---- teams ----
  // A new team owned by `dono` (a person already known); `campos` lays
  // settings over the defaults (descricao, cor, permissoes, equipe_paga,
  // teto_membro_tokens, ponte_user_id). Answers its id. Logs "criou".
  std::string criarEquipe(const std::string& dono, const std::string& nome,
                          nlohmann::json campos = nlohmann::json::object());
  // Puts a known person in the team with the role ("dono", "admin" or
  // "membro"); `campos` sets member fields (online, visto_em, ultimo_uso,
  // entrou_em; by default offline, never seen, joined now). Not logged.
  void membro(const std::string& equipe, const std::string& userId, const std::string& papel = "membro",
              nlohmann::json campos = nlohmann::json::object());
  // The team's stored record: nome, descricao, foto, cor, permissoes,
  // equipe_paga, teto_membro_tokens, ponte_user_id and "membros" (objects
  // {user_id, papel, online, visto_em, ultimo_uso, entrou_em}); a test may
  // change it. Throws std::out_of_range for a team that does not exist.
  nlohmann::json& equipe(const std::string& id);
  bool existe(const std::string& id) const;
  // Ids of the existing teams, in the order they were made.
  std::vector<std::string> equipes() const;
  // The detail GET /<id> answers `userId`: the record with each member's
  // nome, email and foto, her `papel`, `bloqueados`, `silenciada` and
  // `silenciada_ate`.
  nlohmann::json detalhe(const std::string& equipe, const std::string& userId) const;
  // The person's member object, or null when she is not in the team.
  const nlohmann::json* membroDa(const std::string& equipe, const std::string& userId) const;
  // The `nao_lidas` GET /acesso gives the person for that team (0 at start).
  void naoLidas(const std::string& equipe, const std::string& userId, std::int64_t quantas);
  // Whom the person blocked (POST /bloqueio), in order.
  std::vector<std::string> bloqueados(const std::string& userId) const;
  // The end of the person's silence of the team: 0 not silenced, -1 without end.
  std::int64_t silenciadaAte(const std::string& equipe, const std::string& userId) const;

  // ---- the team logo ----
  // The PNG bytes the last PATCH {"foto": {base64, tipo}} or create request
  // carried (served at the team's `foto`, "/zu/equipe/<id>/logo?v=<n>"), and
  // how python3-pil reads them.
  std::optional<std::string> logo(const std::string& equipe) const;
  std::optional<ServicoDeConta::ImagemLida> lerLogo(const std::string& equipe) const;

  // ---- invitations ----
  // An e-mail invitation made by `por` (its record, with id and token); the
  // person of that address sees it in GET /acesso `convites`.
  nlohmann::json convidar(const std::string& equipe, const std::string& por, const std::string& email,
                          const std::string& papel = "membro");
  // A link invitation ({..., tipo "link", token, link "https://convite.invalid/<token>"}).
  nlohmann::json criarLink(const std::string& equipe, const std::string& por, int horas = 72, int maxUsos = 0,
                           const std::string& papel = "membro");
  // The team's pending invitations as GET /<id>/convites lists them
  // ({id, tipo, email, papel, usos, max_usos, expira_em, enviado_em,
  // convidado_por, link, token}); a test may change them (expira_em...).
  nlohmann::json& convites(const std::string& equipe);

  // ---- tasks, memory, log and usage ----
  // {id, titulo, estado, responsavel_id, responsavel_nome, criado_por}, in the order made.
  nlohmann::json& tarefas(const std::string& equipe);
  // {id, pergunta, resposta, criado_por}, in the order made.
  nlohmann::json& memoria(const std::string& equipe);
  // Whether the person may teach and delete memory (by default the owner and admins).
  void podeEditarMemoria(const std::string& equipe, const std::string& userId, bool pode);
  // {acao, ator, alvo, detalhe, quando}, newest first, as GET /<id>/registro answers it.
  nlohmann::json& registro(const std::string& equipe);
  // What GET /<id>/uso answers (by default {por_pessoa: [], por_sala: [], por_dia: []}).
  void uso(const std::string& equipe, nlohmann::json relatorio);

  // ---- rooms ----
  // The rooms POST /<id>/salas made: {id, tipo, nome, equipe_id, membros,
  // com, titulo, criada_por}; each is also a conversation of the section
  // below, served at /sala/<id> to its people.
  nlohmann::json& salas(const std::string& equipe);
  const nlohmann::json* sala(const std::string& id) const;


  // ---- the rooms' conversation, the inbox and the AI queue ----
  // (equipes_na_conta_salas.cpp, equipes_na_conta_caixa.cpp)
  // Routes: GET /caixa {desde, espera} answers {conversas, convites,
  // nao_lidas, seq}, newest activity first; GET /sala/<id> {desde, espera,
  // limite} answers {sala, mensagens (all from the first when desde is 0, at
  // most limite; else those changed since desde), completo, seq, fila,
  // presenca, leituras (user -> {vista, vista_em, entregue, entregue_em};
  // a person's poll delivers her what it fetched), vistas (user -> highest
  // order seen), recursos_mensagens}; the room carries nao_lidas, pessoas,
  // pode_configurar and pausada ("" unless a test sets it); PATCH {retomar:
  // true} clears pausada; both with desde > 0 are held
  // while nothing changed, up to espera seconds. POST /sala/<id>/mensagens
  // {texto, cid, responde_a, anexos [{base64, nome, tipo}], executor};
  // /vista {ordem}; /presenca {digitando, estado}; /pessoas {dono | tirar |
  // trocar {de, para} | entrar | todos} answers {pessoas, convites, dono} or
  // {saiu: true} for one who took herself out; /tirar (the owner stops
  // sharing) answers {sala}; PATCH /sala/<id> {modo, ajustes, modelo, onde,
  // nome} (the conversation's owner or an admin) answers the room map;
  // GET /sala/<id>/anexo?id= the bytes with their type. Someone outside
  // the room gets 404 for all of it.
  // A room of the team ("canal", "grupo", "direta" or "ia") with these
  // members (user ids; empty: every member of the team), made by `criador`.
  // `campos` over the defaults: nome, origem, compartilhamento_ativo,
  // pessoal, modelo, onde, ajustes, criada_em. An opening notice ("sistema")
  // is its first message. Answers its id (32 hex digits).
  std::string criarSala(const std::string& equipe, const std::string& tipo, const std::string& nome,
                        const std::string& criador, std::vector<std::string> membros = {},
                        nlohmann::json campos = nlohmann::json::object());
  // The room's stored record (the test may change it, then call mudou()).
  nlohmann::json& dadosDaSala(const std::string& sala);
  // A message as a member would post it from her own device (the keys of a
  // room message: tipo, texto, estado, anexos, extra, cid...); answers it
  // with its id and ordem. Every watcher is woken.
  nlohmann::json postar(const std::string& sala, const std::string& autor, nlohmann::json mensagem);
  // The room's messages in order; the test may change them (apagada,
  // escondida, estado, texto), then call mudou().
  nlohmann::json& mensagensDaSala(const std::string& sala);
  // Raises the room's seq and answers every held /sala of it and /caixa of
  // its members now.
  void mudou(const std::string& sala);
  // Bytes served at GET /sala/<sala>/anexo?id=<sha256> to members; answers
  // the content id.
  std::string anexar(const std::string& sala, const std::string& bytes, const std::string& tipo = "image/png");
  // A member's typing or recording signal in the room's presence list.
  void presenca(const std::string& sala, const std::string& userId, bool digitando,
                const std::string& estado = {}, int digitandoPor = 6);
  // A person's unread count and muting of a room, as /caixa reports them.
  void naoLidasDaSala(const std::string& sala, const std::string& userId, std::int64_t quantas);
  void silenciar(const std::string& sala, const std::string& userId, bool silenciada);
  // The person's own marks of the room as POST /sala/<id>/prefs left them
  // ({fixada, arquivada, silenciar_horas, limpa_ate}; {} when none).
  nlohmann::json marcasDaSala(const std::string& sala, const std::string& userId) const;

  // The AI queue of a room. Each prompt POSTed to /sala/<id>/mensagens with
  // executor "cliente" becomes a queue item: "na_fila" until it is first in
  // line, then its asker's POST /fila/<item>/vez answers {vez: true,
  // resposta_id} and the item is "rodando" with an AI message "escrevendo"
  // whose text follows the pulses; /fim makes it "ok" (or refuses it with
  // sem_cota: the prompt is "recusado" and the answer apagada). Only the
  // asker may call /fila/<item>/... (403 for others); /vez {espera} holds up
  // to espera seconds and answers {vez: false, estado, posicao} when the
  // hold passes or the item left the line; /pulso and /midia need a running
  // turn (409); /fim answers ok again when retried. /midia {base64, sha256,
  // tipo, nome, sensivel} answers {fonte: "/zu/equipe/sala/<sala>/anexo?id=
  // <sha256>"} only when the hash is the bytes' own, else 400.
  struct ItemDaFila {
    std::string id;
    std::string sala;
    std::string pedidoId;   // the prompt's room message
    std::string respostaId; // the answer's room message, once granted
    std::string autor;      // user id
    std::string estado;     // "na_fila", "pausada", "rodando", "feito", "recusado"
    int pulsos = 0;
    nlohmann::json fim; // the /fim body, null before
  };
  std::vector<ItemDaFila> filaDaSala(const std::string& sala) const;
  const ItemDaFila* itemDaFila(const std::string& id) const;
  // While paused the item answers {estado: "pausada", posicao}.
  void pausar(const std::string& item, bool pausado);
  // While held, no turn is granted in the room (every asker waits).
  void segurarVez(const std::string& sala, bool segurar);
  // The media POSTed to /fila/<item>/midia that passed the SHA-256 check,
  // by content id ({bytes, tipo, nome, sala}), and how many were refused.
  struct MidiaRecebida {
    std::string bytes;
    std::string tipo;
    std::string nome;
    std::string sala;
  };
  const std::map<std::string, MidiaRecebida>& midiasRecebidas() const;
  int midiasRecusadas() const;
  // The orders POST /sala/<id>/vista received from the person, in order.
  std::vector<std::int64_t> vistas(const std::string& sala, const std::string& userId) const;

  // Long polls: /caixa and /sala/<id> with espera > 0 and /fila/<id>/vez are
  // held until something changes for them or the hold passes; `fator`
  // scales every hold (0.1: a 25 s hold lasts 2.5 s).
  void escalaDasEsperas(double fator);
  // Polls held right now on paths starting with `prefixo` ("/caixa", "/sala/<id>").
  int esperasRetidas(const std::string& prefixo) const;
  // Those of them whose client is still connected, as its socket says now,
  // before the server has seen a hang-up: the requests a client has out.
  int esperasComCliente(const std::string& prefixo) const;

  // Bytes served to any known key at "/zu/equipe/foto/<nome>" (image/png),
  // the form of the photos the inbox's notices show.
  void fotoPublica(const std::string& nome, std::string bytes);

  // ---- failures and the clock ----
  // The next `vezes` requests of `metodo` on `caminho` (the path as the app
  // hands it to EquipeApi::pedir, "/acesso"; empty: any) answer `status`
  // with `corpo` and change nothing.
  void falhar(const std::string& metodo, const std::string& caminho, unsigned status, const std::string& corpo,
              int vezes = 1);
  // The service's time in seconds since the epoch (0: the real clock), for
  // expiries, silences and the log.
  void relogio(std::int64_t segundos);
  std::int64_t agora() const;

  struct Estado;

private:
  ServicoDeConta& servico_;
  std::shared_ptr<Estado> e_;
};

} // namespace fakes
