#pragma once
// The team inbox: every team conversation the signed-in member takes part
// in (channels, groups, direct, AI rooms) with its last message and unread
// count, kept current by a long poll of the team service, and the arrivals
// it reports as notices.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

// One team-inbox conversation, read from the JSON object it was made over.
class ConversaDaCaixa {
public:
  ConversaDaCaixa();
  explicit ConversaDaCaixa(const nlohmann::json& objeto);

  const nlohmann::json& json() const;

  // Read once: the lists look conversations up by id on every draw.
  const std::string& id() const { return id_; }
  std::string tipo() const; // "canal", "grupo", "direta" or "ia"
  std::string equipeId() const;
  std::string equipeNome() const;
  std::string nome() const;
  std::string descricao() const;
  std::string foto() const; // a direct conversation's contact photo
  bool pessoal() const;     // a member's own chat shared with the team
  std::int64_t naoLidas() const;
  // The last message ({id, autor, autor_id, texto, quando, minha}), or null.
  const nlohmann::json* ultima() const;
  // Objects of "pessoas" (entries that are no object skipped).
  std::vector<nlohmann::json> pessoas() const;
  // The contact of a direct conversation, or null.
  const nlohmann::json* contato() const;
  bool silenciada() const;
  std::string modo() const;
  // Unix seconds: "atividade", else "ultima"."quando", else "criada_em";
  // a number or an ISO 8601 time; 0 when none reads.
  std::int64_t atividade() const;
  std::int64_t quando() const;
  bool arquivada() const;
  bool fixada() const;
  // Only false stops an AI room's sharing.
  bool compartilhamentoAtivo() const;
  std::string origem() const;

private:
  std::shared_ptr<const nlohmann::json> dados_;
  std::string id_;
};

// One arrival in the inbox.
struct ChegadaNaCaixa {
  ConversaDaCaixa conversa;
  std::string autor;
  std::string foto; // the author's photo address
  std::string autorId;
  std::string texto; // plain text, no Markdown
  std::int64_t quando = 0; // seconds since the epoch
};

// The desktop notice of an arrival, as the inbox words it.
struct AvisoDaCaixa {
  std::string texto;
  std::string titulo;
  std::int64_t id = 0;
  std::string autor;
  std::string chaveDaFoto; // the author id, ":" and the photo address
  std::optional<std::string> foto; // the photo's bytes
  std::function<void()> aoTocar;
};

// The notice id of a conversation: 7000 to 8023, one per conversation.
std::int64_t idDoAvisoDaCaixa(std::string_view conversaId);
// The desktop notice of an arrival, without its tap.
AvisoDaCaixa avisoDaChegada(const ChegadaNaCaixa& chegada, std::optional<std::string> foto);
// The strip's title line: empty for a direct conversation, the name alone
// for a group or a member's shared chat, else the team's name and the name.
std::string linhaDoTituloDaFaixa(const ConversaDaCaixa& conversa);

class CaixaDaEquipe : public base::Ouvivel {
public:
  static CaixaDaEquipe& instance();

  // What the inbox needs of the application, which sits above this layer.
  struct Ganchos {
    // The signed-in account's id; none when signed out.
    std::function<std::optional<std::string>()> contaAtual;
    // Calls the function on every change of the application state; the
    // answer removes the listener.
    std::function<std::function<void()>(std::function<void()>)> ouvirApp;
    // Calls the function with true when the application comes to the
    // foreground and false when it leaves; the answer removes the listener.
    std::function<std::function<void()>(std::function<void(bool)>)> ouvirPrimeiroPlano;
    // Raises a desktop notice (Notificacoes with the sender's photo).
    std::function<base::Tarefa<void>(AvisoDaCaixa aviso)> avisarNoDesktop;
    // The application's own notice tap: the main window shown and focused.
    std::function<void()> tocarNoAviso;
    // The photo of a notice; empty: foto_do_aviso::fotoDaEquipeParaAviso.
    std::function<base::Tarefa<std::optional<std::string>>(std::string endereco)> fotoParaAviso;
  };
  void usar(Ganchos ganchos);

  // Time and waits of the poll; tests drive a clock of their own.
  struct Relogio {
    std::function<base::Tarefa<void>(std::chrono::milliseconds)> esperar;
  };
  void usarRelogio(Relogio relogio);

  void ligar();
  bool ligada() const { return ligada_; }
  // Back to the start values, the loop ended (tests; the end of the state).
  void parar();

  const std::vector<ConversaDaCaixa>& conversas() const { return conversas_; }
  const std::vector<nlohmann::json>& convites() const;
  std::int64_t naoLidas() const { return naoLidas_; }
  bool carregada() const { return carregada_; }
  std::int64_t cursor() const { return cursor_; }
  const std::optional<std::string>& contaDaCaixa() const { return contaDaCaixa_; }
  std::uint64_t geracao() const { return geracao_; }
  bool emPrimeiroPlano() const { return emPrimeiroPlano_; }

  std::optional<ConversaDaCaixa> porId(std::string_view id) const;
  // The AI room a local conversation is shared as ("sala_<id>" or its origem).
  std::optional<ConversaDaCaixa> compartilhadaDe(std::string_view conversaLocalId) const;

  // The room open on screen: no arrival is reported for it.
  std::optional<std::string> salaAberta;

  // Arrival while in the foreground (the in-window strip) and the opening of
  // a conversation from a desktop notice.
  std::function<void(const ChegadaNaCaixa&)> aoChegar;
  std::function<void(const ChegadaNaCaixa&)> aoAbrir;

  // Replaces the list and notifies the listeners (tests and least callers).
  void definirConversas(std::vector<ConversaDaCaixa> conversas);

  // A change was just made: the long poll starts over under a new
  // generation, so the change shows without waiting for the running poll.
  void reiniciar();
  std::uint64_t geracaoDaEspera() const { return geracao_; }

  // Applies one answer of GET /caixa.
  void aplicar(const nlohmann::json& resposta);
  void didChangeAppLifecycleState(bool emPrimeiroPlano);

private:
  void _contaMudou();
  base::Tarefa<void> _laco(std::uint64_t geracao);
  base::Tarefa<void> _avisarDesktop(ChegadaNaCaixa chegada);
  std::string _fotoDe(const ConversaDaCaixa& conversa, const std::string& autorId) const;
  void _esvaziar();

  std::vector<ConversaDaCaixa> conversas_;
  std::vector<nlohmann::json> convites_;
  std::int64_t naoLidas_ = 0;
  bool carregada_ = false;
  std::int64_t cursor_ = 0;
  std::map<std::string, std::string> ultimaPorConversa_;
  std::optional<std::string> contaDaCaixa_;
  std::uint64_t geracao_ = 0;
  bool ligada_ = false;
  bool emPrimeiroPlano_ = true;
  Ganchos ganchos_;
  Relogio relogio_;
  std::function<void()> deixarDeOuvirApp_;
  std::function<void()> deixarDeOuvirPlano_;
  // The running long poll; a restart lets the old one go on the next turn
  // of the loop, as it may be the caller.
  std::unique_ptr<base::EscopoDeTarefas> laco_;
  std::unique_ptr<base::EscopoDeTarefas> avisos_ = std::make_unique<base::EscopoDeTarefas>();
};

namespace caixa_equipe {
// Plain preview text from Markdown: links to their text, emphasis marks and
// heading marks gone, white space folded.
std::string textoSemMarcacao(std::string_view texto);
} // namespace caixa_equipe

namespace foto_do_aviso {
// The photo of a notice, from a "/zu/equipe/foto/<name>" address of the team
// service, fetched with the account key; none unless every check passes.
base::Tarefa<std::optional<std::string>> fotoDaEquipeParaAviso(std::string endereco);
} // namespace foto_do_aviso

} // namespace zerezi
