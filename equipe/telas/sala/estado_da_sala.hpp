#pragma once
// The state of one team room's page: the room and its messages as the team
// service sends them, the long poll that keeps them current, what the person
// has seen, sending and typing, and the room's actions. The page widget owns
// one EstadoDaSala and repaints from it; whatever needs a window goes through
// its hooks, and time through its clock, so all of it runs without a screen.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "equipe/equipe_api.hpp"
#include "equipe/midias_da_conversa.hpp"
#include "equipe/telas/perfil_da_conversa.hpp"
#include "ui/conversa_entre_pessoas/tique.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class GravadorDeVoz;

// One room message exactly as the service sent it; never edited in place (a
// change makes a new one over a modified copy of the map).
class MensagemDaSala {
public:
  MensagemDaSala();
  explicit MensagemDaSala(nlohmann::json dados);

  const nlohmann::json& dados() const { return *dados_; }

  std::int64_t ordem() const;
  std::string texto() const;
  std::string cid() const;
  std::int64_t criadaEm() const; // seconds since the epoch
  bool local() const;            // only a boolean true counts
  std::string respondeA() const;
  std::string autorNome() const;
  std::string autorFoto() const;
  // The map entries of "anexos"; other entries skipped.
  std::vector<nlohmann::json> anexos() const;
  // Emoji -> user ids.
  std::map<std::string, std::vector<std::string>> reacoes() const;

  // Other keys the room screens read; empty text or false when absent.
  std::string id() const;
  std::string tipo() const;
  std::string estado() const;
  std::string autorId() const;
  bool apagada() const;

private:
  std::shared_ptr<const nlohmann::json> dados_;
};

// A value notifier holding a room id or nothing.
class PedidoDeDadosDaSala : public base::Ouvivel {
public:
  const std::optional<std::string>& valor() const { return valor_; }
  // Notifies only on a change of value.
  void definir(std::optional<std::string> valor);

private:
  std::optional<std::string> valor_;
};

// The process-wide side of the room page.
class SalaPage {
public:
  // Asks the page of `salaId` to show the room's details: a page showing it
  // answers at once, one opened within 8 seconds once the room is loaded.
  static void pedirDados(const std::string& salaId);
  static PedidoDeDadosDaSala& pedidoDeDados();
  // Milliseconds since the epoch of the last request (0 at start).
  static std::int64_t& _pedidoEm();
  static bool _pedidoRecente();
  // The clock of the requests; empty: the real clock (tests set their own).
  static void usarRelogio(std::function<std::int64_t()> agoraMs);
  static std::int64_t agoraMs();
};

// One row of the read-and-delivered panel.
using LeituraDaSala = LeitorDaMensagem;

// The panels the page shows when the screen gives none of its own: the rooms
// to forward to (the chosen id), and the reasons of a report (the chosen
// reason, as shown).
base::Tarefa<std::optional<std::string>> escolherSalaParaEncaminhar(std::vector<nlohmann::json> salas);
base::Tarefa<std::optional<std::string>> escolherMotivoDaDenuncia(std::string titulo, std::vector<std::string> motivos);

class EstadoDaSala : public base::Ouvivel {
public:
  // What needs the screen; the page fills these. Empty ones do their default
  // (notices and dialogs over `contexto`), or nothing when there is no window.
  struct Ganchos {
    // The widget notices and dialogs hang from; null when none.
    std::function<GtkWidget*()> contexto;
    // Runs the function after the current frame.
    std::function<void(std::function<void()>)> depoisDoQuadro;
    std::function<void(const std::string&)> avisar;
    // The window's width, for the side panel when the page is not measured.
    std::function<double()> larguraDaJanela;
    // Pops the page's route when the navigator can (a page of its own).
    std::function<void()> sairDaRota;
    // The room profile over the page; "saiu" when the person left from it.
    std::function<base::Tarefa<std::optional<std::string>>(MidiasDaConversa, RecarregarSala, nlohmann::json sala)>
        mostrarPerfil;
    std::function<void(std::string salaId)> abrirChatCompartilhado;
    // The panel of who read and received a message; ends when it closes.
    std::function<base::Tarefa<void>(std::vector<LeituraDaSala>, std::string texto)> mostrarLidoPor;
    // The reason chooser: the title and the translated reasons; the one chosen.
    std::function<base::Tarefa<std::optional<std::string>>(std::string titulo, std::vector<std::string> motivos)>
        escolherMotivo;
    // The forward panel over the candidate rooms: the chosen room's id.
    std::function<base::Tarefa<std::optional<std::string>>(std::vector<nlohmann::json> salas)> escolherSala;
    // The compose field: its text is cleared by a send; focus is the screen's.
    std::function<void()> limparTexto;
    // The signed-in person {id, nome} and the store's account generation;
    // empty: the shared-chat service's.
    std::function<std::pair<std::string, std::string>()> pessoa;
    std::function<std::int64_t()> geracao;
  };

  // Time and waits; tests drive a clock of their own.
  struct Relogio {
    std::function<std::int64_t()> agoraMs;
    std::function<base::Tarefa<void>(std::chrono::milliseconds)> esperar;
  };

  // One timer of the page: a start replaces the one running.
  struct Temporizador {
    std::uint64_t geracao = 0;
    bool ativo = false;
  };

  EstadoDaSala(std::string salaId, std::string equipeId, bool embutida, std::function<void()> aoFechar,
               Ganchos ganchos = {}, Relogio relogio = {});
  ~EstadoDaSala() override;
  EstadoDaSala(const EstadoDaSala&) = delete;
  EstadoDaSala& operator=(const EstadoDaSala&) = delete;

  const std::string salaId;
  const std::string equipeId;
  const bool embutida;
  const std::function<void()> aoFechar;

  Ganchos& ganchos() { return ganchos_; }

  // The opening steps (the inbox told, the details request heard, the poll,
  // members and credential started); once.
  void abrir();
  // The closing steps; the destructor runs them when not done before.
  void fechar();
  bool montada() const;
  // A state change: every listener repaints.
  void mudar();

  // ---- state (the screen reads all of it) ----
  std::map<std::string, MensagemDaSala> _mensagens; // by message id
  std::map<std::string, MensagemDaSala> _pendentes; // by cid
  nlohmann::json _sala = nlohmann::json::object();
  std::map<std::string, nlohmann::json> _leituras;
  std::map<std::string, std::int64_t> _vistas;
  std::vector<nlohmann::json> _presenca;
  std::set<std::string> _recursosMensagens;
  std::vector<nlohmann::json> _membros;
  std::int64_t _seq = 0;
  bool _ativo = true;
  bool _carregada = false;
  std::optional<std::string> _erro;
  bool _semAcesso = false;
  bool _redirecionada = false;
  std::int64_t _naoLidas = 0;
  std::optional<std::string> _primeiraNaoLida;
  std::int64_t _ordemVista = 0;
  Temporizador _timerPresenca;
  std::optional<EquipeApi::Credencial> _credencial;
  bool _painelAberto = false;
  double _largura = 0;
  bool _abrirDadosAoCarregar = false;
  // The compose text as the field last reported it (_digitando).
  std::string _texto;
  std::set<std::string> _mencoes;
  std::vector<nlohmann::json> _anexos; // {nome, tipo, base64}
  std::optional<std::string> _respondeA;
  bool _avisouDigitando = false;
  std::int64_t _ultimoAvisoDigitando = 0; // ms since the epoch
  Temporizador _timerDigitando;
  // Voice notes.
  std::unique_ptr<GravadorDeVoz> _gravador;
  bool _gravando = false;
  bool _ocupadoComAudio = false;
  std::optional<std::string> _caminhoDoAudio;
  Temporizador _timerPresencaAudio;
  Temporizador _timerLimiteAudio;

  // Messages in room order: the service's and the pending ones after them.
  std::vector<const MensagemDaSala*> emOrdem() const;

  // ---- sync ----
  base::Tarefa<void> _laco();
  base::Tarefa<std::optional<nlohmann::json>> _recarregarSala();
  void _aplicar(const nlohmann::json& resposta);
  void _marcarVista();
  void _mostrarDados();
  void _fechar();
  bool _cabePainel() const;
  MidiasDaConversa _midias() const;
  base::Tarefa<void> _carregarMembros();
  // The details request of the notifier, when it names this room.
  void _pedidoDeDados();

  // ---- sending ----
  base::Tarefa<void> _enviar();
  base::Tarefa<void> _mandar(std::string cid, nlohmann::json corpo);
  static std::string _novoCid(std::int64_t agoraUs);
  std::string _novoCid() const;
  base::Tarefa<void> _reenviar(MensagemDaSala mensagem);
  void _avisarDigitando(bool digitando);
  void _digitando(const std::string& texto);
  // Failures reach the caller (the message menu shows them).
  base::Tarefa<void> _encaminhar(MensagemDaSala mensagem);

  // ---- attachments and voice notes (anexos_da_sala.cpp, audio_da_sala.cpp) ----
  // `aindaValido` may veto the addition at each step (false: stop quietly).
  base::Tarefa<void> _adicionarArquivo(std::string caminho, std::function<bool()> aindaValido = {});
  base::Tarefa<void> _audio(bool cancelar = false);
  void _descartarAudio();

  // ---- room actions ----
  void _abrirPerfil();
  base::Tarefa<void> _configurar(nlohmann::json corpo);
  base::Tarefa<void> _informacoes(MensagemDaSala mensagem);
  // The rows _informacoes shows, from the last merged answer.
  std::vector<LeituraDaSala> _linhasDeLeitura(const MensagemDaSala& mensagem) const;
  base::Tarefa<std::optional<std::string>> _pedirMotivo();

  // ---- what every step after a wait checks ----
  struct Guarda {
    std::shared_ptr<bool> viva;
    std::string conta;
    std::int64_t geracao = 0;
  };
  Guarda guarda() const;
  // The page still mounted and the same account signed in.
  bool valida(const Guarda& g) const;
  std::pair<std::string, std::string> pessoa() const;
  std::int64_t geracaoDaConta() const;

  // ---- time ----
  std::int64_t agoraMs() const;
  std::int64_t agoraUs() const;
  base::Tarefa<void> esperar(std::chrono::milliseconds quanto) const;
  void iniciarTemporizador(Temporizador& t, std::chrono::milliseconds quanto, std::function<void()> aoDisparar);
  void cancelarTemporizador(Temporizador& t);
  // Starts a task tied to the page: it goes with the page.
  void disparar(base::Tarefa<void> tarefa, std::string oque);
  void avisar(const std::string& texto);
  void depoisDoQuadro(std::function<void()> fn);

private:
  Ganchos ganchos_;
  Relogio relogio_;
  std::shared_ptr<bool> viva_;
  bool aberta_ = false;
  bool fechada_ = false;
  std::optional<base::Ouvivel::Id> ouvinteDoPedido_;
  std::uint64_t proximoTemporizador_ = 0;
  std::unique_ptr<base::EscopoDeTarefas> escopo_;
};

} // namespace zerezi
