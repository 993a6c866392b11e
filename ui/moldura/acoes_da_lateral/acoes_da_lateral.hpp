#pragma once
// The sidebar's menus and folder actions, installed into its hooks, and the
// screens of neighbours they open, which those neighbours install here.
#include <functional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class Conversation;
class Terminal;
struct Projeto;
struct Servidor;

// Fills GanchosDaLateral's conversation menu, folder menu, drop on a folder
// and archived page.
void instalarAcoesDaLateral(AppState& estado);

struct GanchosDasAcoes {
  // Screens of other parts of the application; an empty one leaves its
  // entry out of the menus.
  std::function<void(GtkWidget* origem, const std::string& pasta, const Projeto* projeto, int quantidade)>
      fichaDaPasta;
  std::function<void(GtkWidget* origem, const Projeto& projeto)> gerenciarArquivos;
  std::function<void(GtkWidget* origem, const std::string& caminho)> compartilharPasta;
  std::function<base::Tarefa<void>(GtkWidget* origem, Projeto projeto)> localizarPasta;
  // The SSH connection form, prefilled; answers whether it connected.
  std::function<base::Tarefa<bool>(GtkWidget* origem, Terminal& terminal, Servidor servidor)> conectarSsh;
  std::function<void(GtkWidget* origem, const Conversation& conversa)> adicionarPessoas;
  // Whether the account may share with one of its teams right now.
  std::function<bool()> podeCompartilharComEquipe;
  std::function<void(GtkWidget* origem, const Conversation& conversa)> compartilharComEquipe;
  std::function<void(GtkWidget* origem, const std::string& conversaId)> checkpoints;
  std::function<void(GtkWidget* origem, const std::string& conversaId)> mensagensFixadas;
  // Starts a program from its argument vector, detached; false when it
  // could not start.
  std::function<bool(const std::vector<std::string>& argumentos)> lancar;

  static GanchosDasAcoes& instance();
};

} // namespace zerezi
