#pragma once
// The project panel's pickers: the run configurations, quick open over the
// project index and the menu of installed code editors.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/area_trabalho/configuracoes_execucao.hpp"
#include "core/ide_externa/ide_externa.hpp"
#include "core/inteligencia/mapa_do_projeto.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// The "Executar e depurar" list; `rodar(configuracao, depurar)` runs when a
// row's play or debug button is pressed.
GtkWidget* listaDeExecucoes(const std::vector<ConfiguracaoExecucaoProjeto>& configuracoes,
                            std::function<void(const ConfiguracaoExecucaoProjeto&, bool depurar)> rodar);

// Asks before a command runs ("dialogo-rodar-configuracao"), showing it as
// selectable text; true only for the confirming button.
base::Tarefa<bool> confirmarComando(GtkWidget* origem, std::string titulo, std::string comando, std::string confirmar);

// The modal "Abrir rapidamente" dialog ("busca-rapida"): the indexed file
// whose row was clicked, or none when it was closed any other way.
base::Tarefa<std::optional<ArquivoIndexado>> escolherNaBuscaRapida(GtkWidget* origem,
                                                                   std::shared_ptr<const MapaDoProjeto> mapa);

// The "Abrir projeto em" menu under `ancora`: "pasta-sistema" or an editor's
// id; none when dismissed or when the anchor has no size yet.
base::Tarefa<std::optional<std::string>> escolherIdeDoProjeto(GtkWidget* ancora, std::vector<IdeExterna> editores);

} // namespace zerezi
