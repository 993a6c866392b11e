#pragma once
// The maker's account service, faked for tests: a loopback HTTP server on the
// test's main loop. Each test scripts the answers per method and path and reads
// back every request it received.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

typedef struct _SoupServerMessage SoupServerMessage;
typedef struct _SoupServer SoupServer;
typedef struct _SoupSession SoupSession;
typedef struct _GTlsCertificate GTlsCertificate;
typedef struct _GSource GSource;

namespace fakes {

struct PedidoAoServico {
  std::string metodo;
  std::string caminho;  // percent-decoded once, as the HTTP server hands it over
  std::string consulta; // raw query text, empty when none
  std::vector<std::pair<std::string, std::string>> cabecalhos; // in arrival order
  std::string corpo;

  // The value of a header, by name without regard to case.
  std::optional<std::string> cabecalho(const std::string& nome) const;
};

// Method, path, query and headers of a request as the server received it
// (the body is the caller's to add once it has arrived). Shared by the fakes.
PedidoAoServico pedidoRecebido(SoupServerMessage* msg);

// The fields of a form-encoded query text.
std::map<std::string, std::string> camposDaConsulta(const std::string& consulta);

struct RespostaDoServico {
  unsigned status = 200;
  std::string corpo = "{}";
  std::vector<std::pair<std::string, std::string>> cabecalhos;
  std::chrono::milliseconds atraso{0}; // answered after this long, the loop kept free
};

class ServicoDeConta {
public:
  using Manipulador = std::function<RespostaDoServico(const PedidoAoServico&)>;

  // Listens on 127.0.0.1 at a free port; runs on the thread-default main context.
  ServicoDeConta();
  // The same over HTTPS, with a certificate for 127.0.0.1 made for this
  // service (and its own CA); throws when openssl cannot make one.
  struct ComTls {};
  explicit ServicoDeConta(ComTls);
  ~ServicoDeConta();
  ServicoDeConta(const ServicoDeConta&) = delete;
  ServicoDeConta& operator=(const ServicoDeConta&) = delete;

  // "http://127.0.0.1:<port>" ("https://" with ComTls), no trailing slash.
  const std::string& endereco() const;
  // With ComTls: the PEM files of the certificate (also the CA to trust) and
  // its key, and a new client session that trusts it (the caller's reference).
  const std::string& arquivoDoCertificado() const;
  const std::string& arquivoDaChave() const;
  SoupSession* sessaoQueConfia() const;

  // `caminho` is compared with the decoded request path exactly. A later registration for
  // the same method and path replaces the earlier one.
  void responder(const std::string& metodo, const std::string& caminho, RespostaDoServico resposta);
  void responder(const std::string& metodo, const std::string& caminho, Manipulador manipulador);
  // Every path that begins with `prefixo` and no exact registration matches;
  // the longest prefix wins. For routes that carry an id.
  void responderPorPrefixo(const std::string& metodo, const std::string& prefixo, Manipulador manipulador);
  // Answer for requests no registration matches; 404 with an error object by default.
  void responderOutros(Manipulador manipulador);

  // ---- answers given later (long polls) ----
  // A request its handler chose to hold: it stays paused until responder()
  // (once; later calls do nothing). aberta() turns false once it is answered
  // or the client hangs up. One dropped while still open answers 503.
  class RespostaPendente {
  public:
    explicit RespostaPendente(SoupServerMessage* msg);
    ~RespostaPendente();
    RespostaPendente(const RespostaPendente&) = delete;
    RespostaPendente& operator=(const RespostaPendente&) = delete;
    bool aberta() const { return msg_ != nullptr; }
    // Open and its client still connected, read from the socket now: a
    // client that hung up is gone before the watch on its socket has run.
    bool clienteEspera() const;
    void responder(const RespostaDoServico& resposta);
    // Pauses the request and watches its socket (the server's part).
    void reter();
    // Lets go of the request without answering it (the server is going away).
    void largar();

  private:
    SoupServerMessage* msg_ = nullptr;
    GSource* vigia_ = nullptr;
    bool retida_ = false;
  };
  // The handler answers at once, or returns none and keeps the pending
  // answer to give it later. Prefixes compete with responderPorPrefixo's:
  // the longest wins.
  using ManipuladorComEspera =
      std::function<std::optional<RespostaDoServico>(const PedidoAoServico&, std::shared_ptr<RespostaPendente>)>;
  void responderComEsperaPorPrefixo(const std::string& metodo, const std::string& prefixo,
                                    ManipuladorComEspera manipulador);

  // Answers of this route wait (the request is recorded, its answer made at
  // once) until soltarRespostas(), which also ends the holding.
  void reterRespostas(const std::string& metodo, const std::string& caminho);
  int respostasRetidas() const;
  void soltarRespostas();

  // Every request received, in order, including those the HTTP server itself
  // refused with 400 before any handler ran (a path that climbs with "..").
  const std::vector<PedidoAoServico>& pedidos() const;
  void esquecerPedidos();

  struct Estado;

  // ---- the hand-off of a reply to the agent of a notice conversation ----
  // The newer route of the conversation's server copy `identidade` answers
  // `nova` (a service without it answers 404), and the older route `antiga`.
  void atenderAvisos(const std::string& identidade, RespostaDoServico nova,
                     RespostaDoServico antiga = {404, R"({"error":{"message":"sem rota"}})"});

  // ---- the account's home cloud ----
  // GET /zu/nuvem gives the home cloud's executor address and its token; the
  // usage report that follows a connection is accepted.
  void atenderNuvemDaCasa(const std::string& baseUrl, const std::string& token);

private:
  void ouvir(GTlsCertificate* certificado);
  std::unique_ptr<Estado> e_;

public:
  // ---- the event stream ----
  // GET `caminho` answers 200 with a text/event-stream body that stays open
  // until fecharFluxoDeEventos(); such requests are recorded in pedidos() too.
  void abrirFluxoDeEventos(const std::string& caminho = "/zu/conversations/events");
  // Sent at once on every open stream: "event: <nome>" (when not empty), "data: <dados>", a blank line.
  void empurrarEvento(const std::string& nome, const std::string& dados);
  // Raw bytes on every open stream.
  void empurrarNoFluxo(const std::string& bytes);
  // Ends the body of every open stream.
  void fecharFluxoDeEventos();
  // Streams opened so far, and those neither ended here nor left by the client.
  int conexoesDoFluxo() const;
  int fluxosAbertos() const;

  struct FluxoDeEventos;

private:
  std::unique_ptr<FluxoDeEventos> fluxo_;

public:
  // ---- the cloud terminal's WebSocket (servico_de_conta_ws.cpp) ----
  // Accepts WebSockets at "/ssh-nuvem/ws" from now on.
  void abrirTerminalDaNuvem();
  // While set, every handshake is answered 503 and no socket opens.
  void recusarTerminalDaNuvem(bool recusar);
  // One text frame on every open socket.
  void enviarAoTerminalDaNuvem(const std::string& texto);
  // The server ends every open socket with a normal close.
  void derrubarTerminalDaNuvem();

  struct QuadroDoTerminal {
    int conexao = 0; // the socket's number, from 1 in the order they opened
    std::string texto;
  };
  // Every text frame the clients sent, in arrival order.
  const std::vector<QuadroDoTerminal>& quadrosDoTerminalDaNuvem() const;
  // Sockets opened so far, those still open, handshakes refused, and
  // sockets the client closed (with the code it gave, in order).
  int conexoesDoTerminalDaNuvem() const;
  int terminaisDaNuvemAbertos() const;
  int recusasDoTerminalDaNuvem() const;
  std::vector<int> fechadosPeloClienteDaNuvem() const;

  struct TerminalDaNuvem;

  // ---- the MCP store catalogue (servico_de_conta_loja.cpp) ----
  // GET /mcp/catalogo.json answers {"servidores": <servidores>} with 200;
  // `servidores` is a JSON text.
  void atenderCatalogoMcp(const std::string& servidores);
  // Any answer, for the failures (a status, a body that is no catalogue).
  void atenderCatalogoMcp(RespostaDoServico resposta);

  // ---- this device's automations on the account (servico_de_conta_automacoes.cpp) ----
  // POST /zu/automacoes/sync from now on behaves as the account would: it
  // takes the sending device's records unless the account holds a later
  // revision (a run-now mark never goes down), applies its deletions on the
  // same terms, keeps
  // the deletions, and answers every record of the account, other devices'
  // too, a deletion as {id, apagada: true, aparelho_id, revisao}.
  void atenderAutomacoes();
  // The account's records in the order they first came; a test changes them
  // as the web or another device would.
  std::vector<nlohmann::json>& automacoesNaConta();
  // The record of `id` on `aparelho`, or none.
  nlohmann::json* automacaoNaConta(const std::string& aparelho, const std::string& id);
  // Another device or the web asks `aparelho` to run `id` at once.
  void pedirParaRodarAgora(const std::string& aparelho, const std::string& id, std::int64_t marca);

  struct AutomacoesDaConta;

  // ---- the account's skills and connections (servico_de_conta_habilidades.cpp) ----
  // GET /zu/skills answers {"data": the catalogue}; POST /zu/skills {id, ligar}
  // sets that entry's "ligada" and answers the whole catalogue (an unknown id:
  // 404). The catalogue is the test's to change.
  void atenderHabilidades(nlohmann::json catalogo);
  nlohmann::json& habilidadesNaConta();

  // The connection routes: POST /zu/github/iniciar and /zu/google/iniciar
  // answer {url}; GET /zu/github and /zu/google answer {conectado} true from
  // the `consultasAteConectar`-th poll on; POST /zu/whatsapp/coexistencia/iniciar
  // answers {url, state}, GET .../status {status: "pending"} and then "done"
  // with {modo: "coexistencia"}; POST /zu/database, /zu/email, /zu/whatsapp
  // accept; the DELETEs of each and /zu/meta/conta/<id> accept. A connection
  // made marks its catalogue entries "conectado" (and a delete unmarks them).
  // Bodies stay in pedidos().
  struct ConexoesDaConta {
    int consultasAteConectar = 3;
    std::string urlDeAutorizacao = "https://autorizar.example/oauth";
    std::map<std::string, int> consultas; // "github", "google", "coexistencia": polls so far
  };
  void atenderConexoes();
  ConexoesDaConta& conexoesDaConta();

  // The inbox's Meta connection, under the messaging prefix /zu/mensagens, as
  // one attempt at a time: POST /meta/iniciar starts attempt "estado-meta-N"
  // and answers {state, url, codigo}. GET /meta/estado?state= counts the
  // attempt's polls (the next `falhas` polls answer 502 first, uncounted):
  // before the `consultasAteEscolher`-th one it answers "pending", or
  // "confirmar" from the `consultasAteConfirmar`-th on (0: never); from it on,
  // by `fim`: "escolher" gives {status, paginas}, "expirou" a 410 whose
  // message says the attempt expired, any other {status: fim, error: erro}.
  // `consultasAteEscolher` 0 keeps it pending. Another attempt's state: 404.
  // POST /meta/conectar {state, escolhas}, only once the attempt reached
  // "escolher" (else 409), answers one account per chosen channel in `contas`
  // (none while `conectaNada`), adds them to the inbox's accounts and to the
  // catalogue's "meta_paginas" entry; DELETE /meta/conta/<id> takes the
  // account out of both. GET / (the inbox's accounts) answers {contas: contasDaCaixa}.
  // JSON values are texts; the routes' state lives as long as the service.
  struct MetaDaConta {
    std::string urlDeAutorizacao = "https://autorizar.example/meta";
    std::string codigo = "482913";
    int consultasAteConfirmar = 0;
    int consultasAteEscolher = 2;
    std::string fim = "escolher";
    std::string erro;
    int falhas = 0;
    bool conectaNada = false;
    int tentativas = 0;
    int consultas = 0; // of the current attempt
    std::string paginas = "[]";
    std::string contasDaCaixa = "[]";
  };
  MetaDaConta& atenderMeta();

  struct HabilidadesDaConta;

  // ---- the inbox's bot channels (servico_de_conta_bots.cpp) ----
  // From now on, under /zu/mensagens: GET /bots answers {canais, contas};
  // POST /bots/<canal>/conectar {apelido, token, channel_id, channel_secret}
  // on a channel `canais` opens connects the bot when the token (and for
  // LINE the secret) is the accepted one, answering {ok: true, webhook} and
  // listing {id: "<canal>:<number>", apelido, canal} (the number: LINE's
  // channel_id, the digits before a Telegram token's ":"); otherwise {ok:
  // false}. DELETE /bots/conta/<id> takes that account out (404 when
  // unknown). `contas` is a JSON array text; every request stays in pedidos().
  struct BotsDaConta {
    std::map<std::string, bool> canais{{"line", true}, {"telegram", true}};
    std::string contas = "[]";
    std::string tokenAceito = "123456:ABCdefGHIjklMNOpqrSTUvwx";
    std::string segredoAceito = "segredo-do-canal-line";
    std::string webhook = "https://hooks.zerezi.example/line/8f2c";
  };
  BotsDaConta& atenderBots();

  // ---- the phone bridge's relay (servico_de_conta_ponte.cpp) ----
  // Serves "/zu/ponte-local/..." from now on as the relay would, for the
  // accounts of `chaves` (the bearer key; any other key: 401 "unauthorized"):
  // POST /pc/esperar {pc, nome, equipes, espera} answers {itens} at once when
  // lines wait, else holds up to `espera` seconds (a newer poll of the same
  // computer answers the older one empty); a computer is online from its
  // first poll until /pc/sair or 30 s without polling. POST /pc/enviar
  // {pc, itens:[{c, d}]} queues lines for those phone channels. GET /pcs
  // answers {pcs:[{pc, nome, equipes, online}]} of the key's account.
  // POST /ap/enviar {pc, c, itens} opens channel `c` on its first batch and
  // queues the lines for the computer (409 "pc_offline" when it is not
  // online); POST /ap/esperar {c, espera} answers {itens, fechado} like the
  // computer's poll; POST /ap/fechar {c} ends the channel: the computer gets
  // {c, fim: true}. A computer leaving ends its channels ({fechado: true}).
  // Every request is kept in pedidos() with its body.
  void atenderPonte(std::vector<std::string> chaves = {"chave-da-conta"});
  // The next `vezes` relay requests whose path ends with `caminho` (any when
  // empty) answer `status` with {"error": {type, message}}; status 0 drops
  // the connection without an answer instead.
  void falharNaPonte(unsigned status, std::string tipo, int vezes = 1, std::string caminho = {});
  // The relay's view, for the tests' checks.
  bool pcNaPonte(const std::string& pc) const;           // online
  int esperasNaPonte(const std::string& caminho) const;  // polls held now ("/pc/esperar" or "/ap/esperar")

  struct PonteDaConta;

  // ---- the inbox's messaging endpoints (servico_de_conta_mensagens.cpp) ----
  // Serves "/zu/mensagens/" (the accounts) and "/zu/mensagens/conta/..." from
  // now on as the service would, for requests with one of `chaves` as bearer
  // key (any other: 401). Sends answer {ok, mensagem} with a new id ("wamid.N";
  // the conversation and fields echo the body); files are kept as media that
  // GET .../midia?id= gives back; templates are kept per account (without
  // "todos=1" only those whose "status" is "APPROVED"); reactions, read marks
  // and new conversations ({conversa: the digits of "numero"}) are accepted.
  // On a bridged site account a text with "bridge_chatwoot_v1" is an
  // operation: answered by `estadoDaPonte` ("confirmada", "recusada",
  // "incerta", "em_envio"), kept by its id and re-queried through
  // GET .../operacao/<id>. JSON values are texts. Every request stays in
  // pedidos() with its body. Other files of the fake serve the rest of the
  // prefix by registrations of their own.
  struct CaixaDeMensagens {
    std::string contas = "[]";    // GET /zu/mensagens/ answers {contas: this}; empty: {}
    std::string estadoDaPonte = "confirmada";
    std::string respostaDaPonte;  // when set, every bridged send and re-query answers this body as it is
    std::int64_t agora = 1767225600; // the "ts" of new messages
    bool agoraDoRelogio = false;     // the "ts" from the clock instead
    std::string marcaDosIds;         // goes before the number of new ids, so another run's never repeat
  };
  CaixaDeMensagens& atenderMensagens(std::vector<std::string> chaves = {"chave-da-conta"});
  // The account's templates, a JSON array text; `aviso` goes with them.
  void modelosNasMensagens(const std::string& conta, const std::string& modelos, const std::string& aviso = {});
  // What GET /zu/mensagens/conta/<conta>/janelas and .../atribuicoes answer
  // (JSON object texts); by default {"janelas":{},"humano":{}} and {"atribuicoes":{}}.
  void janelasNasMensagens(const std::string& conta, const std::string& resposta);
  void atribuicoesNasMensagens(const std::string& conta, const std::string& resposta);
  // A media item of the account, as GET .../midia?id= gives it.
  void midiaNasMensagens(const std::string& conta, const std::string& id, std::string bytes);
  // The media of an account, including uploaded files (by their new id).
  std::optional<std::string> midiaDasMensagens(const std::string& conta, const std::string& id) const;
  // The next `vezes` inbox requests whose path ends with `caminho` (any when
  // empty) answer `status` with `corpo`.
  void falharNasMensagens(unsigned status, std::string corpo, int vezes = 1, std::string caminho = {});
  // The bridge's view of an operation: its state now ("" when unknown), how
  // many sends carried its id, and the state a re-query answers from now on.
  std::string operacaoNaPonte(const std::string& id) const;
  int enviosDaOperacao(const std::string& id) const;
  void mudarOperacaoNaPonte(const std::string& id, const std::string& estado);
  // Called with each message the fake sent (a JSON object text), for the
  // inbox queue's half of the fake.
  void aoEnviarNasMensagens(std::function<void(const std::string&)> ouvinte);

  struct EstadoDasMensagens;

private:
  std::unique_ptr<EstadoDasMensagens, void (*)(EstadoDasMensagens*)> mensagens_{nullptr, nullptr};
  std::unique_ptr<PonteDaConta, void (*)(PonteDaConta*)> ponte_{nullptr, nullptr};

public:
  // ---- the inbox's device queue (servico_de_conta_mensagens_fila.cpp) ----
  // Serves from now on, for any bearer key: POST /zu/mensagens/aparelho
  // {aparelho, chave_publica} registers a device; GET /zu/mensagens/fila
  // ?aparelho&versao&espera answers {versao, eventos:[{id, envelope}],
  // presenca} at once when the device has pending events, else holds up to
  // `espera` seconds (until an event is pushed) and answers with none; an
  // unregistered device gets 404 {"error": {"type": "mensagens_aparelho"}}.
  // POST /zu/mensagens/fila/confirmar {aparelho, ids} removes those events;
  // unacknowledged ones come back in every later answer.
  void atenderFilaDeMensagens();
  // The "chave_publica" a device registered (base64url text), or empty.
  std::string chavePublicaNaFila(const std::string& aparelho) const;
  // The devices registered so far; called with each device once it has
  // registered (again), after its answer.
  std::vector<std::string> aparelhosNaFila() const;
  void aoRegistrarNaFila(std::function<void(const std::string&)> ouvinte);
  // Queues one entry for the device (an object's JSON text, sent as is; an
  // object without "id" gets the next one), wakes its held poll on the
  // next turn of the loop, and answers the queue's new version.
  std::int64_t empurrarNaFila(const std::string& aparelho, const std::string& entradaJson);
  // The "presenca" of every later answer (JSON text; empty for none).
  void presencaNaFila(const std::string& presencaJson);
  // The device must register again.
  void esquecerAparelhoNaFila(const std::string& aparelho);
  // The next `vezes` polls answer `status` with {"error": {type, message}}.
  void falharNaFila(unsigned status, std::string tipo, int vezes = 1);
  // Ids acknowledged so far, in order; polls held now.
  std::vector<std::int64_t> confirmadosNaFila() const;
  int esperasNaFila() const;
  // Answers every held poll now, with what its device has pending.
  void soltarEsperasNaFila();

  struct FilaDeMensagensDaConta;

  // ---- menu ----
  // The people of one inbox (servico_de_conta_mensagens_menu.cpp), from now
  // on: GET /zu/mensagens/conta/<conta>/pessoas answers {pessoas, candidatos,
  // meu_papel}; POST there {user_id, papel} gives a person that role (a
  // candidate joins with it); DELETE .../pessoas/<id> takes one out (back
  // among the candidates); PATCH /zu/mensagens/conta/<conta> is accepted.
  // `pessoas` and `candidatos` are JSON array texts of {id, nome, papel}.
  void pessoasNasMensagens(const std::string& conta, const std::string& pessoas, const std::string& candidatos,
                           const std::string& meuPapel);
  // The inbox's people now, a JSON array text.
  std::string pessoasDaCaixaNasMensagens(const std::string& conta) const;
  // What GET /zu/mensagens/relatorio answers from now on (a JSON object text).
  void relatorioNasMensagens(const std::string& resposta);
  struct EquipeDasMensagens;
  std::shared_ptr<EquipeDasMensagens> equipeDasMensagens_;

  // ---- cabeca ----
  // The service desk of the inbox's conversations
  // (servico_de_conta_mensagens_cabeca.cpp), kept per conversation so that a
  // second read shows what an action changed. From now on:
  // POST /zu/mensagens/atendente/conta/<caixa>/conversa/<c>/assumir and
  // /devolver; PUT .../modo {modo} answers {aviso: avisoDoModo}; PUT
  // .../etiquetas {etiquetas} answers them; GET /zu/mensagens/atendente
  // answers {agentes: [], conversas: {<caixa>: {<c>: {modo, etiquetas}}}}.
  // GET /zu/mensagens/site/<site>/conversa/<c> answers {conversa: {t:
  // "estado", conta, conversa, estado, spam, etiquetas, departamento}}, and
  // POST there {acao} changes it first: "assumir" makes it "pessoa",
  // "devolver_ia" "ia", "concluir" "concluida", "reabrir" "aberta", "spam"
  // marks it spam, "transferir" keeps the target ({departamento|pessoa|
  // agente: id}), "etiquetas" takes {etiquetas}; an unknown acao is 400.
  // GET /zu/mensagens/site/<site>/transferencias answers `transferencias`.
  // POST /zu/mensagens/ia/resumir answers {resumo}.
  struct ConversaNoAtendimento {
    std::string estado = "aberta";
    bool spam = false;
    std::string modo = "padrao";
    bool assumida = false; // a person took it over from the AI
    std::vector<std::string> etiquetas;
    std::string departamento;
    std::string transferidaPara; // the kind and id of the last transfer, "pessoa:7"
    std::string atribuidaA;      // a user id; empty for nobody
  };
  struct AtendimentoNasMensagens {
    std::string transferencias = R"({"departamentos":[],"pessoas":[],"agentes":[]})";
    std::string avisoDoModo;
    std::string resumo = "Resumo.";
    std::map<std::string, std::string> nomes; // user id -> name, for the assignment's answer
  };
  AtendimentoNasMensagens& atenderAtendimentoNasMensagens();
  // One conversation's desk state (made on first use); also serves
  // POST /zu/mensagens/conta/<caixa>/conversa/<c>/atribuir {user_id}, which
  // answers {para: {id, nome}} ({para: null} for nobody) and keeps
  // GET .../atribuicoes in step.
  ConversaNoAtendimento& conversaNoAtendimento(const std::string& caixa, const std::string& conversa);
  struct DeskDasMensagens;
  std::shared_ptr<DeskDasMensagens> deskDasMensagens_;

  // ---- WhatsApp templates (servico_de_conta_modelos.cpp) ----
  // The templates of `conta` (a JSON array text of {nome, idioma, categoria,
  // texto, estado, motivo, ...}; "estado" as Meta gives it: PENDING, APPROVED,
  // REJECTED, PAUSED, DISABLED) on exact routes, which win over the inbox's
  // prefix: GET /zu/mensagens/conta/<conta>/modelos answers {modelos} (with
  // todos=1 all of them, else the approved ones); POST there keeps the body
  // as a new PENDING template in place of one of the same nome and idioma and
  // answers {id, estado}; DELETE .../modelos/<nome> takes that name out in
  // every language (404 when there is none). A request without a key: 401.
  void modelosDoWhatsapp(const std::string& conta, const std::string& modelos);
  std::string modelosDoWhatsappAgora(const std::string& conta) const; // a JSON array text
  // The next `vezes` template requests of `metodo` answer `status` with `corpo`.
  void falharNosModelos(const std::string& metodo, unsigned status, const std::string& corpo, int vezes = 1);
  struct ModelosDoWhatsapp;
  std::shared_ptr<ModelosDoWhatsapp> modelosDoWhatsapp_;

  // ---- a website chat's notifications and report (servico_de_conta_site_relatorio.cpp) ----
  // For the chat `site`, from now on: GET /zu/mensagens/site/<site>/notificacoes
  // answers `notificacoes`; PATCH there keeps its body as the new
  // `notificacoes` and answers {ok: true} (a body that is no object: 400).
  // GET /zu/mensagens/site/<site>/analytics answers the `porDias` entry of
  // the query's "dias", else `relatorio`, after that "dias"'s `atrasoPorDias`;
  // with csv=1 it answers {csv: `csv`} ({} while `semCsv`). JSON values are
  // texts the test changes at will; called again, it puts the routes back.
  struct SiteNoRelatorio {
    std::string notificacoes = "{}";
    std::string relatorio = "{}";
    std::map<std::string, std::string> porDias;
    std::map<std::string, std::chrono::milliseconds> atrasoPorDias;
    std::string csv;
    bool semCsv = false;
  };
  SiteNoRelatorio& atenderSiteNoRelatorio(const std::string& site);
  struct SitesNoRelatorio;
  std::shared_ptr<SitesNoRelatorio> sitesNoRelatorio_;

  // ---- a website chat's keys (servico_de_conta_site_credenciais.cpp) ----
  // For the chat `site`, from now on: POST /zu/mensagens/site/<site>/credenciais
  // {tipo} answers {segredo} with a new random key each time (no `segredo`
  // while `semSegredo`); every key and kind is kept, in order, for the tests
  // to look for.
  struct CredenciaisDoSite {
    bool semSegredo = false;
    std::vector<std::string> segredos;
    std::vector<std::string> tipos;
  };
  CredenciaisDoSite& atenderCredenciaisDoSite(const std::string& site);
  struct CredenciaisDosSites;
  std::shared_ptr<CredenciaisDosSites> credenciaisDosSites_;

  // ---- the account's website chats (servico_de_conta_site.cpp) ----
  // From now on GET /zu/mensagens/site answers {chats: `chats`} (a JSON array
  // text) and POST there makes a chat of the body: id "w" and 16 lower-case
  // hex digits, an embed `codigo` (<script …>), an https `previa_url`,
  // answering {id}. Prefix routes under /zu/mensagens/site/: PATCH <id> lays
  // the body over the record, DELETE <id> removes it, POST <id>/logo {dados}
  // keeps the Base64-decoded bytes (logo true, logo_url set), DELETE <id>/logo
  // drops them; keys only the service writes never change, unknown keys are
  // kept and listed back; another id or sub-path is 404. Exact routes of a
  // chat (notificacoes, analytics, credenciais) win over these.
  void atenderChatsDoSite(const std::string& chats = "[]");
  // The records as the next list answers them; tests may change them.
  nlohmann::json& chatsDoSiteNaConta();
  // Every later save answers this `aviso_ia` too (empty: none).
  void avisoDaIaNosChatsDoSite(const std::string& aviso);
  // The logo bytes a chat received, and how python3-pil reads them.
  std::optional<std::string> logoDoChatDoSite(const std::string& id) const;
  struct ImagemLida {
    std::string formato; // "PNG", "JPEG"…
    int largura = 0;
    int altura = 0;
  };
  std::optional<ImagemLida> lerLogoDoChatDoSite(const std::string& id) const;
  // How python3-pil reads picture bytes (none when it cannot); shared by the fakes.
  static std::optional<ImagemLida> lerImagem(const std::string& bytes);
  struct ChatsDoSiteDaConta;

private:
  ChatsDoSiteDaConta& chatsDoSite();
  std::shared_ptr<ChatsDoSiteDaConta> chatsDoSite_;

private:
  std::unique_ptr<FilaDeMensagensDaConta, void (*)(FilaDeMensagensDaConta*)> filaDeMensagens_{nullptr, nullptr};

  std::unique_ptr<AutomacoesDaConta, void (*)(AutomacoesDaConta*)> automacoes_{nullptr, nullptr};
  AutomacoesDaConta& contaDeAutomacoes();
  std::unique_ptr<HabilidadesDaConta, void (*)(HabilidadesDaConta*)> habilidades_{nullptr, nullptr};
  HabilidadesDaConta& contaDeHabilidades();
  SoupServer* servidorSoup() const;
  void guardarPedido(PedidoAoServico pedido); // for handlers of their own
  std::unique_ptr<TerminalDaNuvem, void (*)(TerminalDaNuvem*)> terminal_{nullptr, nullptr};
};

} // namespace fakes
