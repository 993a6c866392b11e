#pragma once
// The team service's state behind fakes::EquipesNaConta, shared by the
// files that serve its routes.
#include <cstdint>
#include <functional>
#include <memory>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "tests/fakes/equipes_na_conta.hpp"

namespace fakes {

struct EquipesNaConta::Estado {
  using json = nlohmann::json;

  struct Pessoa {
    std::string nome, email, foto;
  };
  struct Equipe {
    json registro; // settings and "membros"
    json convites = json::array();
    json tarefas = json::array();
    json memoria = json::array();
    json log = json::array(); // newest first
    json salas = json::array();
    json uso = {{"por_pessoa", json::array()}, {"por_sala", json::array()}, {"por_dia", json::array()}};
    std::optional<std::string> logo;
    int versaoDaLogo = 0;
    std::map<std::string, std::int64_t> naoLidas;
    std::map<std::string, std::int64_t> silencio; // user -> end; -1 without end
    std::map<std::string, bool> podeEditar;
  };
  struct Falha {
    std::string metodo, caminho;
    unsigned status;
    std::string corpo;
    int vezes;
  };
  // One request as a route sees it: who asks, the path's segments under
  // /zu/equipe, the query and the decoded body (an object, or null when
  // the body was no JSON object).
  struct Pedido {
    const PedidoAoServico& bruto;
    std::string usuario;
    std::vector<std::string> partes;
    json corpo;
  };

  // The conversation of one room: its record, its messages and what its
  // members did in it (equipes_na_conta_salas.cpp).
  struct Sala {
    json registro; // id, tipo, nome, equipe_id, membros, todos, criada_por, dono_conversa, ...
    json mensagens = json::array();
    std::vector<std::string> carimbos;       // each message's text at its last stamp
    std::vector<std::int64_t> mudadaEm;      // the seq of each message's last change
    std::int64_t seq = 1;
    std::int64_t proximaOrdem = 1;
    std::map<std::string, std::int64_t> naoLidas;
    std::map<std::string, bool> silenciada;
    std::map<std::string, std::int64_t> lidas; // user -> highest order seen
    std::map<std::string, std::int64_t> lidasEm;    // user -> when she last reported it, seconds
    std::map<std::string, std::int64_t> entregues;  // user -> highest order her device fetched
    std::map<std::string, std::int64_t> entreguesEm;
    std::map<std::string, std::vector<std::int64_t>> vistas;
    struct Presenca {
      bool digitando = false;
      std::string estado;
      int por = 6;
      std::int64_t desdeMs = 0;
    };
    std::map<std::string, Presenca> presenca;
    std::map<std::string, std::pair<std::string, std::string>> anexos; // content id -> bytes, type
    std::vector<std::string> fila; // queue item ids, in order
    // Each person's own marks of the room: {fixada, arquivada, silenciar_horas, limpa_ate}.
    std::map<std::string, json> marcas;
    bool vezSegura = false;
  };
  // A request held until something changes for it or its time passes.
  struct Espera {
    std::shared_ptr<ServicoDeConta::RespostaPendente> pendente;
    std::string caminho; // "/caixa", "/sala/<id>", "/fila/<id>/vez"
    // Answers when the request is ready (or `fim`, its hold over); none while it waits.
    std::function<std::optional<RespostaDoServico>(bool fim)> pronta;
    guint fonte = 0;
    Estado* estado = nullptr;
  };

  std::map<std::string, std::string> chaves; // bearer key -> user id
  std::map<std::string, Pessoa> pessoas;
  std::map<std::string, std::string> fotos; // user id -> photo bytes
  bool visivel = true;
  std::map<std::string, Equipe> equipes;
  std::vector<std::string> ordem;
  std::map<std::string, std::vector<std::string>> bloqueios;
  std::vector<Falha> falhas;
  std::int64_t relogio = 0;
  std::mt19937_64 sorteio{20261231};
  std::map<std::string, Sala> conversas; // room id -> its conversation
  std::map<std::string, ItemDaFila> itens;
  std::map<std::string, MidiaRecebida> midias;
  int midiasRecusadas = 0;
  std::map<std::string, std::string> fotosPublicas; // name -> bytes under /foto/<name>
  std::int64_t versaoDaCaixa = 1;
  std::vector<std::unique_ptr<Espera>> esperas;
  double fatorDasEsperas = 1.0;
  bool acordando = false, deNovo = false;

  ~Estado();

  // ---- shared pieces (equipes_na_conta.cpp) ----
  static RespostaDoServico erro(unsigned status, const std::string& tipo, const std::string& mensagem);
  static RespostaDoServico ok(const json& corpo) { return {200, corpo.dump()}; }
  static RespostaDoServico soAdmin();
  static RespostaDoServico soDono();
  static RespostaDoServico invalido(const std::string& mensagem);
  static RespostaDoServico naoEncontrado(const std::string& tipo, const std::string& mensagem);
  static RespostaDoServico conflito(const std::string& mensagem);
  static std::string aparado(std::string_view texto);
  // Takes out of a JSON list every object whose `chave` is `valor`.
  static void tirar(json& lista, const char* chave, const std::string& valor);

  std::int64_t agora() const;
  std::string novoId();
  std::string novoToken();
  std::string nomeDe(const std::string& usuario) const;
  Equipe* achar(const std::string& id);
  const Equipe* achar(const std::string& id) const;
  json* membroDe(Equipe& e, const std::string& usuario);
  const json* membroDe(const Equipe& e, const std::string& usuario) const;
  std::string papelDe(const Equipe& e, const std::string& usuario) const; // "" outside the team
  bool admin(const Equipe& e, const std::string& usuario) const;
  bool pode(const Equipe& e, const std::string& usuario, const std::string& acao) const;
  void registrar(Equipe& e, const std::string& acao, const std::string& usuario, const std::string& alvo = {},
                 const std::string& detalhe = {});
  json detalhe(const Equipe& e, const std::string& usuario) const;
  // A logo upload {base64, tipo "image/png"}: its PNG bytes, or none.
  static std::optional<std::string> logoDe(const json& foto);
  void trocarLogo(Equipe& e, std::optional<std::string> bytes);
  std::string criar(const std::string& dono, const std::string& nome, const json& campos);
  void apagar(const std::string& id);

  // None: the request is held and answered through `pendente` later.
  std::optional<RespostaDoServico> atender(const PedidoAoServico& p,
                                           const std::shared_ptr<ServicoDeConta::RespostaPendente>& pendente);
  RespostaDoServico daEquipe(Pedido& p, Equipe& e);
  RespostaDoServico acesso(const Pedido& p) const;
  RespostaDoServico criarPeloApp(const Pedido& p);
  RespostaDoServico ajustar(const Pedido& p, Equipe& e);
  RespostaDoServico sair(const Pedido& p, Equipe& e);
  RespostaDoServico mudarPapel(const Pedido& p, Equipe& e, const std::string& alvo);
  RespostaDoServico remover(const Pedido& p, Equipe& e, const std::string& alvo);
  RespostaDoServico transferir(const Pedido& p, Equipe& e);
  RespostaDoServico bloquear(const Pedido& p);

  // ---- invitations (equipes_na_conta_convites.cpp) ----
  json novoConvite(Equipe& e, const std::string& por, const std::string& tipo, const std::string& email,
                   const std::string& papel, int horas, int maxUsos);
  // The invitation of a token in any team, with its team; none when unknown.
  std::pair<Equipe*, json*> conviteDoToken(const std::string& token);
  RespostaDoServico convitesDaEquipe(const Pedido& p, Equipe& e);
  RespostaDoServico conviteDaEquipe(const Pedido& p, Equipe& e, const std::string& id);
  RespostaDoServico conviteAberto(const Pedido& p);
  RespostaDoServico aceitar(const Pedido& p);
  RespostaDoServico recusar(const Pedido& p);

  // ---- tasks, memory and rooms (equipes_na_conta_trabalho.cpp) ----
  RespostaDoServico tarefasDaEquipe(const Pedido& p, Equipe& e);
  RespostaDoServico mudarTarefa(const Pedido& p, const std::string& id);
  bool podeEditarMemoria(const Equipe& e, const std::string& usuario) const;
  RespostaDoServico memoriaDaEquipe(const Pedido& p, Equipe& e);
  RespostaDoServico apagarMemoria(const Pedido& p, const std::string& id);
  RespostaDoServico salasDaEquipe(const Pedido& p, Equipe& e);

  // ---- the rooms' conversation and the AI queue (equipes_na_conta_salas.cpp) ----
  Sala& novaSala(json registro);
  // Rooms a test put straight into a team's list become conversations too.
  void adotarSalasDasEquipes();
  // The room a test names (std::out_of_range when there is none).
  Sala& salaDoTeste(const std::string& id);
  Sala* salaDaConversa(const std::string& id);
  const Sala* salaDaConversa(const std::string& id) const;
  const Equipe* equipeDaSala(const Sala& s) const;
  // The room's people (user ids): everyone of the team when it is open to all.
  std::vector<std::string> pessoasDaSala(const Sala& s) const;
  bool naSala(const Sala& s, const std::string& usuario) const;
  std::string donoDaConversa(const Sala& s) const;
  json autorDe(const std::string& usuario) const;
  json pessoasComFoto(const Sala& s) const;
  // The room map as `usuario` sees it.
  json salaPara(const Sala& s, const std::string& usuario) const;
  json adicionar(Sala& s, json mensagem);
  // Stamps the messages changed since the last stamp, raises the seq and
  // answers the holds that were waiting for it.
  void mudou(Sala& s);
  // Marks what the person's device just fetched as delivered to her.
  void entregar(Sala& s, const std::string& usuario);
  std::int64_t naoLidasDe(const Sala& s, const std::string& usuario) const;
  json filaPara(const Sala& s) const;
  json presencaPara(const Sala& s, const std::string& usuario) const;
  int posicaoNaFila(const ItemDaFila& item) const;
  bool ehAVez(const ItemDaFila& item) const;
  json respostaDaSala(const Sala& s, const std::string& usuario, std::int64_t desde, std::int64_t limite) const;
  std::optional<RespostaDoServico> daSala(Pedido& p, const std::shared_ptr<ServicoDeConta::RespostaPendente>& pendente);
  std::optional<RespostaDoServico> daFila(Pedido& p, const std::shared_ptr<ServicoDeConta::RespostaPendente>& pendente);
  RespostaDoServico postarPeloApp(const Pedido& p, Sala& s);
  RespostaDoServico vezConcedida(ItemDaFila& item);
  RespostaDoServico fimDaVez(const Pedido& p, ItemDaFila& item);
  RespostaDoServico midiaDaVez(const Pedido& p, ItemDaFila& item);
  RespostaDoServico mudarSala(const Pedido& p, Sala& s);
  RespostaDoServico pessoasDaConversa(const Pedido& p, Sala& s);
  std::string guardarAnexo(Sala& s, std::string bytes, std::string tipo);

  // Each answers none when the request is not one of its routes.
  // /mensagem/<id>/{reacao,fixar,encaminhar,denunciar}, DELETE /mensagem/<id>
  // and DELETE /fila/<id> (equipes_na_conta_mensagens.cpp).
  std::optional<RespostaDoServico> daMensagem(Pedido& p);
  // A room's own settings and marks: /sala/<id>/{prefs,arquivar,levar,
  // sair}, DELETE /sala/<id> (equipes_na_conta_conversas.cpp).
  std::optional<RespostaDoServico> daSalaGerida(Pedido& p, Sala& s);
  // Lays the person's own marks (fixada, arquivada, silenciada) over a room map.
  void marcasSobre(json& mapa, const Sala& s, const std::string& usuario) const;
  // GET /sala/<id>/pessoas (equipes_na_conta_pessoas.cpp).
  std::optional<RespostaDoServico> dasPessoas(Pedido& p, Sala& s);
  // GET /conhecidos, POST /compartilhar (equipes_na_conta_compartilhar.cpp).
  std::optional<RespostaDoServico> doCompartilhar(Pedido& p);
  // A shared conversation's history ([{papel, texto, cid}]) as the room's
  // first messages, the person's own under her name; false when malformed.
  static bool historicoValido(const json& historico);
  void historicoNaSala(Sala& s, const std::string& usuario, const json& historico);

  // ---- holds ----
  // Holds `pendente` for up to `segundos` (scaled) unless `pronta` answers now.
  std::optional<RespostaDoServico> esperar(const std::string& caminho, double segundos,
                                           const std::shared_ptr<ServicoDeConta::RespostaPendente>& pendente,
                                           std::function<std::optional<RespostaDoServico>(bool)> pronta);
  // Asks every held request whether it is ready now.
  void acordar();
  void soltar(Espera* espera);

  // ---- the inbox (equipes_na_conta_caixa.cpp) ----
  json convitesPara(const std::string& usuario) const;
  json conversaDaCaixa(const Sala& s, const std::string& usuario) const;
  json caixaPara(const std::string& usuario) const;
  std::optional<RespostaDoServico> caixa(const Pedido& p,
                                         const std::shared_ptr<ServicoDeConta::RespostaPendente>& pendente);
};

} // namespace fakes
