#pragma once
// The six tabs of the team page, each made for the active team's summary;
// the page keys them by team, so another team gets fresh tabs.
#include <functional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct ResumoEquipe;

GtkWidget* AbaTarefasDaEquipe(const ResumoEquipe& equipe);
GtkWidget* AbaMemoriaDaEquipe(const ResumoEquipe& equipe);
// `conversaDireta` opens a direct conversation with a member (the page's).
using ConversaDireta = std::function<void(GtkWidget* contexto, std::string userId)>;
GtkWidget* AbaMembrosDaEquipe(const ResumoEquipe& equipe, ConversaDireta conversaDireta);
GtkWidget* AbaUsoDaEquipe(const ResumoEquipe& equipe);
GtkWidget* AbaRegistroDaEquipe(const ResumoEquipe& equipe);
GtkWidget* AbaAjustesDaEquipe(const ResumoEquipe& equipe);

} // namespace zerezi
