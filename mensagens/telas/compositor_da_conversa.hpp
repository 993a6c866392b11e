#pragma once
// The bottom of a conversation view: whether the user may write at all and
// in which form, the text with its kept draft, the quoted message, internal
// notes with mentions, files waiting to go, voice notes, the AI draft and
// the reply suggestions. It works through the view's shared context only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mensagens/estado/mensageiros.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct ContextoConversaMensagens;

// The channels' own limit for one attachment; exactly this much is accepted.
inline constexpr std::uint64_t limiteDoAnexo = 16ull * 1024 * 1024;
// A voice note whose file holds no more than this is dropped unsent.
inline constexpr std::uint64_t minimoDaGravacao = 800;

bool anexoDentroDoLimite(std::uint64_t bytes);

enum class FormaDoCompositor {
  soVer,         // the role only lets the user read
  seteDias,      // nobody may write: the 7-day window is closed too
  foraDaJanela,  // only an approved template may go
  compositor,
};

// What the bottom of the view offers now.
struct RegrasDoCompositor {
  FormaDoCompositor forma = FormaDoCompositor::compositor;
  bool notaInterna = false; // the closed-window panels offer "Nota interna"
  bool anexar = false;
  bool audio = false;
  bool sugerir = false;
  bool atendimento = false; // the service-desk panel
};

// `conta` is none while the controller is not current or the view loads;
// `agora` in Unix seconds.
RegrasDoCompositor regrasDoCompositor(const std::optional<ContaMensageiro>& conta, const Mensageiro& mensageiro,
                                      const std::optional<ConversaMsg>& conversa, bool modoNota, bool siteChatwoot,
                                      std::int64_t agora);

// "1:05" for 65 seconds.
std::string tempoDaGravacao(std::int64_t segundos);

// The ids, in the given order, whose mention text occurs in the note.
std::vector<std::string> mencoesDaNota(const std::vector<std::pair<std::string, std::string>>& mencoes,
                                       std::string_view texto);

// The composer of the context's conversation ("mensagens-compositor").
GtkWidget* CompositorDaConversa(std::shared_ptr<ContextoConversaMensagens> contexto);

// The view calls it after every read and rebuild: the composer follows the
// context (note mode, quoted message, conversation, session) and takes the
// stored draft while the editor still holds the text it last saved.
void atualizarCompositor(GtkWidget* compositor);

// The text field (a GtkTextView) that the conversation's desk panel reads
// and fills; null for a widget that is not a composer.
GtkWidget* campoDoCompositor(GtkWidget* compositor);
// The desk panel offers the note's mentions: the composer hides its own
// button and lists what the panel records.
void mencoesPeloPainel(GtkWidget* compositor);
void registrarMencaoNoCompositor(GtkWidget* compositor, const std::string& id, const std::string& mencao);
void limparMencoesDoCompositor(GtkWidget* compositor);

// The field takes the focus (a reply asked for by a bubble or a notice).
void focarCompositor(GtkWidget* compositor);

// The view calls it when it ends, before it lets its controller go: the
// draft is saved once more (a failure recorded through the controller) and
// a recording abandoned. Idempotent; the widget's end runs it too.
void encerrarCompositor(GtkWidget* compositor);

} // namespace zerezi
