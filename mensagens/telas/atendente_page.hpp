#pragma once
// The AI attendant's settings page: the agents, how the AI acts in each
// inbox, the learnings it proposes, and its messages report.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/registros/valor_json.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AtendenteEstado;
class ContaMensageiro;

// The page ("atendente-page"); it reads the process's attendant and inbox
// states and reloads the attendant settings when it opens.
GtkWidget* AtendentePage();
// Pushes the page on the root navigator.
void abrirAtendente();

namespace atendente_page {

// What a scope restricts, in a few words ("só contatos novos, etiquetas:
// vip"); empty when it is not an object or restricts nothing.
std::string resumoDoEscopo(const ValorJson& escopo);

// An agent card's line: its tone, its learnings, its tools, whether it knows
// anything to answer with.
std::string subtituloDoAgente(const ValorJson& agente);

struct CartaoDeModo {
  std::string modo;   // "padrao", "desligado", "sugerir" or "automatico"
  std::string icone;  // an icon name
  std::string subtitulo;
};

// A mode card for the settings (none: absent), its prefix ("" for none) and
// whether the inbox follows its default. The agent is named only when it is
// one of the user's own.
CartaoDeModo cartaoDeModo(const std::optional<ValorJson>& config, std::string_view prefixo, bool padraoDaCaixa,
                          const AtendenteEstado& atendente);

// An inbox card's title: its channel's name and its nickname.
std::string tituloDaCaixa(const ContaMensageiro& conta);

// Whether the person may turn a proposal into what the agent knows: it is
// one of her own agents', or she runs the proposal's inbox.
bool podeAprovar(const ValorJson& proposta, const std::vector<ValorJson>& agentes,
                 const std::vector<ContaMensageiro>& contas);

} // namespace atendente_page

} // namespace zerezi
