#pragma once
// "Dados do visitante": the identity a website visitor's site reported, shown
// to the person answering while the conversation view still holds the
// conversation that opened it. It grants nothing and says so.
#include <functional>
#include <memory>

#include "base/tarefa.hpp"
#include "mensagens/estado/perfil_visitante_site.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class ControleConversaMensagens;

// Whether the view still holds the conversation the panel was opened for.
using GuardaDoPerfilVisitante = std::function<bool()>;

// The panel's content: built again on every change the controller reports,
// empty while the guard fails. It keeps the controller alive while shown.
GtkWidget* PainelPerfilVisitante(PerfilVisitanteSite perfil, std::shared_ptr<ControleConversaMensagens> controle,
                                 GuardaDoPerfilVisitante guarda);

namespace perfil_visitante_painel {

// Shows the panel in the application's dialog panel and completes when it
// closes; completes at once when the guard fails.
base::Tarefa<void> abrirPerfilVisitanteComCustodia(PerfilVisitanteSite perfil,
                                                   std::shared_ptr<ControleConversaMensagens> controle,
                                                   GuardaDoPerfilVisitante guarda);

} // namespace perfil_visitante_painel

} // namespace zerezi
