#pragma once
// The team inbox: every team conversation the signed-in member takes part
// in (channels, groups, direct, AI rooms) with its last message and unread
// count, kept current by a long poll of the team service, and the arrivals
// it reports as notices.
#include <algorithm>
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

  // At least one conversation or one invitation.
  bool temAlgo() const;
  // The AI rooms to list among the chats, in inbox order: not archived, not
  // made from one of `idsLocais` (`origem`) and with no local "sala_<id>"
  // conversation yet.
  std::vector<ConversaDaCaixa> compartilhadasParaChats(const std::vector<std::string>& idsLocais) const;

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
  // The running long poll; a restart ends the old one at once, or on the
  // next turn of the loop when it is the caller.
  std::unique_ptr<base::EscopoDeTarefas> laco_;
  // The generation whose loop is applying an answer right now, else 0.
  std::uint64_t geracaoAplicando_ = 0;
  std::unique_ptr<base::EscopoDeTarefas> avisos_ = std::make_unique<base::EscopoDeTarefas>();
};

// How the sidebar's rows are read by mesclarCompartilhadas.
template <typename Linha>
struct RegrasDaMescla {
  // A conversation row neither pinned nor in a project.
  std::function<bool(const Linha&)> solta;
  // A loose row's activity, ms since the epoch.
  std::function<std::int64_t(const Linha&)> atividadeDe;
  // The marker where the chats begin.
  std::function<bool(const Linha&)> inicioDosChats;
  std::function<Linha(const ConversaDaCaixa&)> linhaDaSala;
};

// The loose rows and the rooms as one block, latest activity first (a room
// at its `atividade` × 1000; on a tie loose rows first, each in its order),
// at the place of the first loose row, or after the chats' marker (the end
// without one) when no row is loose. Pinned, project and header rows keep
// their order; those that stood between loose rows follow the block. With
// no room and fewer than two loose rows the list comes back as given.
template <typename Linha>
std::vector<Linha> mesclarCompartilhadas(std::vector<Linha> linhas, const std::vector<ConversaDaCaixa>& salas,
                                         const RegrasDaMescla<Linha>& regras) {
  std::vector<std::size_t> soltas;
  for (std::size_t i = 0; i < linhas.size(); ++i)
    if (regras.solta(linhas[i])) soltas.push_back(i);
  if (salas.empty() && soltas.size() < 2) return linhas;
  struct Entrada {
    std::int64_t quando;
    std::size_t seq;
  };
  std::vector<Entrada> bloco;
  bloco.reserve(soltas.size() + salas.size());
  for (std::size_t k = 0; k < soltas.size(); ++k) bloco.push_back({regras.atividadeDe(linhas[soltas[k]]), k});
  for (std::size_t k = 0; k < salas.size(); ++k) bloco.push_back({salas[k].atividade() * 1000, soltas.size() + k});
  std::stable_sort(bloco.begin(), bloco.end(), [](const Entrada& a, const Entrada& b) { return a.quando > b.quando; });

  std::vector<std::size_t> fixas;
  std::size_t antes = 0; // fixed rows before the first loose one
  for (std::size_t i = 0; i < linhas.size(); ++i) {
    if (regras.solta(linhas[i])) continue;
    if (!soltas.empty() && i < soltas.front()) ++antes;
    fixas.push_back(i);
  }
  std::size_t ponto = fixas.size();
  if (!soltas.empty()) {
    ponto = antes;
  } else {
    for (std::size_t k = 0; k < fixas.size(); ++k)
      if (regras.inicioDosChats(linhas[fixas[k]])) {
        ponto = k + 1;
        break;
      }
  }
  std::vector<Linha> r;
  r.reserve(fixas.size() + bloco.size());
  for (std::size_t k = 0; k < ponto; ++k) r.push_back(std::move(linhas[fixas[k]]));
  for (const Entrada& e : bloco) {
    if (e.seq < soltas.size()) r.push_back(std::move(linhas[soltas[e.seq]]));
    else r.push_back(regras.linhaDaSala(salas[e.seq - soltas.size()]));
  }
  for (std::size_t k = ponto; k < fixas.size(); ++k) r.push_back(std::move(linhas[fixas[k]]));
  return r;
}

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
