#pragma once
// What the automations panel and its dialog share, and the rules a test
// calls without a screen.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/tarefa.hpp"
#include "core/automacoes/automacoes.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class ProviderProfile;
struct PerfilAgente;

namespace automacoes_painel {

enum class FiltroAutomacao { todas, ativas, pausadas };

// A recommended starting point; texts are the Portuguese sources.
struct ModeloAutomacao {
  const char* icone;
  const char* titulo;
  const char* descricao;
  const char* instrucao;
  FrequenciaAutomacao frequencia;
};

std::span<const ModeloAutomacao> modelosRecomendados();

// The Portuguese label; every `aCadaHora` reads "A cada hora", whatever its
// interval.
const char* rotuloDaFrequencia(FrequenciaAutomacao f);
// Local time, "dd/mm hh:mm".
std::string dataCurta(std::int64_t ms);

// The cards of the panel, in order: those of the view, matching the search
// (title and instruction, any case) and the filter, earliest next run first.
std::vector<Automacao> automacoesListadas(const std::vector<Automacao>& lista,
                                          const std::optional<std::string>& conversa, bool todasAsConversas,
                                          const std::string& busca, FiltroAutomacao filtro);

// How the "Última" label is coloured.
enum class TomDoEstado { neutro, rodando, terminou, falhou };
TomDoEstado tomDoUltimoEstado(const Automacao& a);
// Title and "Nova" side by side from this width on, else the button below.
bool cabecalhoLadoALado(int largura);

// ---- the new-automation dialog ----

// What the dialog answers; trimming and defaults are the store's.
struct NovaAutomacaoPedido {
  std::string titulo;
  std::string instrucao;
  FrequenciaAutomacao frequencia = FrequenciaAutomacao::umaVez;
  std::int64_t proximaExecucao = 0;
  std::string perfil;
  std::string provedorId;
  std::string modelo;
};

struct OpcaoDoMotor {
  std::string rotulo; // translated
  std::string valor;
};

// "Como esta conversa" first, then each provider's models (its default
// first, each once) as "<provider id>|<model>", then the agent profiles as
// "perfil:<id>".
std::vector<OpcaoDoMotor> opcoesDoMotor(const std::vector<ProviderProfile>& provedores,
                                        const std::vector<PerfilAgente>& perfis);
// Provider and model of an engine value, split at its first "|".
std::pair<std::string, std::string> dividirMotor(const std::string& motor);

// Creating from nothing, a quick request or a recommended entry, or editing
// `automacao`. None when closed without "Agendar"/"Salvar".
base::Tarefa<std::optional<NovaAutomacaoPedido>> DialogoNovaAutomacao(GtkWidget* origem, AppState& estado,
                                                                      const ModeloAutomacao* modelo,
                                                                      std::string instrucaoInicial,
                                                                      std::optional<Automacao> automacao);

} // namespace automacoes_painel
} // namespace zerezi
