#pragma once
// How every mission screen shows a mission: its state's colour, icon and
// label, its title, executor, duration and cost, the actions it offers and
// the copyable summary.
#include <chrono>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/missoes/missoes_longas.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

enum class FiltroDeMissoes { todas, execucao, pausadas, concluidas, falhas };
enum class AcaoDaMissao { abrirConversa, pausar, retomar, parar, copiarResumo };

struct VisualDaMissao {
  std::string cor;         // "#RRGGBB", for the light or the dark theme
  std::string icone;       // an icon name
  const char* rotulo = ""; // source text; callers translate it
};

VisualDaMissao visualDaMissao(EstadoMissaoLonga estado, bool temaEscuro);
std::string tituloDaMissao(const MissaoLonga& m);
std::string executorDaMissao(const MissaoLonga& m);
// The non-blank ones of the provider and the model, joined by " · ".
std::string modeloDaMissao(const MissaoLonga& m);
std::string duracaoCurtaDaMissao(std::chrono::milliseconds duracao);
std::string custoDaMissao(const MissaoLonga& m);
std::string resumoDaMissao(const MissaoLonga& m);
bool missaoNoFiltro(const MissaoLonga& m, FiltroDeMissoes filtro);
const char* rotuloDoFiltro(FiltroDeMissoes filtro); // source text
std::vector<MissaoLonga> filtrarMissoes(const std::vector<MissaoLonga>& missoes, const std::string& busca,
                                        FiltroDeMissoes filtro);
std::vector<AcaoDaMissao> acoesDaMissao(const MissaoLonga& m, bool controles);
const char* rotuloDaAcao(AcaoDaMissao acao);
const char* iconeDaAcao(AcaoDaMissao acao);
// The widget name of the action's buttons and menu entries ("missao-pausar").
const char* chaveDaAcao(AcaoDaMissao acao);
// Carries the action out; `contexto` is the widget it was asked from (for
// the window and notices).
base::Tarefa<void> agirNaMissao(GtkWidget* contexto, MissaoLonga m, AcaoDaMissao acao);
// The state's icon at that size (17 in list rows, 22 in the detail header).
GtkWidget* iconeDeEstadoDaMissao(const MissaoLonga& m, int tamanho);

} // namespace zerezi
