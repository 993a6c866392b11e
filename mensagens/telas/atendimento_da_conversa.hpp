#pragma once
// The service desk of one conversation in its compose area: its summary,
// saved replies and macros, priority, team, labels, postponing, resolving,
// ratings, campaign consent and, while a note is written, mentions. It works
// only through the conversation's desk port, so it is the same in the main
// window and in the messages window.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/registros/valor_json.hpp"
#include "mensagens/atendente/porta_atendimento_conversa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct EntradasAtendimentoDaConversa {
  std::string conta;    // the inbox id
  std::string conversa; // the conversation id
  PortaAtendimentoConversa* porta = nullptr;
  GtkWidget* composer = nullptr; // the compose box's text view
  bool emNota = false;
  bool podeResponder = false;
  std::function<void(std::string id, std::string mencao)> registrarMencao;
  std::function<void()> limparMencoes;
  // Keeps the port's owner alive while the panel listens to it.
  std::shared_ptr<void> guarda;
};

namespace atendimento_da_conversa {

inline constexpr unsigned intervaloDeRecargaS = 60;

// What the panel shows for a snapshot; everything off shows nothing.
struct Controles {
  bool resumo = false;
  bool mencionar = false;
  bool respostas = false;
  bool macros = false;
  bool consentimento = false;
  bool prioridade = false;
  bool equipe = false;
  bool etiquetas = false;
  bool reabrir = false;
  bool avaliacao = false;
  bool adiar = false;
  bool reativar = false;
  bool resolver = false;
  bool atalhos = false;
  bool operator==(const Controles&) const = default;
};
Controles controles(const std::optional<RetratoAtendimento>& retrato, std::string_view conta,
                    std::string_view conversa, bool emNota, bool podeResponder, bool ocupado);

// The conversation's labels with `id` removed when there, appended when not.
std::vector<std::string> alternarEtiqueta(const ValorJson& registro, const std::string& id);

// One line of a macro's confirmation: the action's label and, when its
// target is found with a name, " · " and that name.
std::string linhaDaAcao(const ValorJson& acao, const RetratoAtendimento& retrato,
                        const std::vector<PessoaAtendimentoConversa>& pessoas, std::string_view idioma);

enum class Adiamento { mensagem, hora, amanha };
std::int64_t adiarAte(Adiamento item, std::int64_t agora);

// A date and time of the local clock as Unix seconds; none when that moment
// is not after `agora`.
std::optional<std::int64_t> momentoFuturo(int ano, int mes, int dia, int hora, int minuto, std::int64_t agora);

// "/" + shortcut + " · " + name.
std::string rotuloDaResposta(const ValorJson& resposta);

// The record's `id` as text: text as it is, a number in its JSON form.
std::string idComoTexto(const ValorJson& registro);

} // namespace atendimento_da_conversa

// The panel ("atendimento-<inbox>-<conversation>"). Throws the argument error
// "porta_de_outra_conversa" when the port serves another conversation.
GtkWidget* AtendimentoDaConversa(EntradasAtendimentoDaConversa entradas);

// New inputs for the panel: a new port or conversation starts it over.
void atualizarAtendimentoDaConversa(GtkWidget* painel, EntradasAtendimentoDaConversa entradas);

// The port the panel works on now, or null.
PortaAtendimentoConversa* portaDoAtendimento(GtkWidget* painel);

// The list of saved replies offered for a "/" shortcut
// ("atendimento-atalhos"); hidden when empty.
GtkWidget* AtalhosAtendimento(const std::vector<ValorJson>& respostas, std::function<void(const ValorJson&)> escolher,
                              std::string_view idioma);

} // namespace zerezi
