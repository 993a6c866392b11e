#pragma once
// The members tab's state, shared by the tab and its invitations.
#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "equipe/telas/abas_da_equipe.hpp"
#include "equipe/telas/pecas_da_equipe.hpp"

namespace zerezi::aba_membros {

struct Estado : std::enable_shared_from_this<Estado> {
  ~Estado();

  std::string equipeId;
  ConversaDireta conversaDireta;
  std::shared_ptr<DetalheDaEquipe> detalhe;
  std::vector<nlohmann::json> convites;
  std::string busca;

  // Children of the tab; valid only while vivo().
  GtkWidget* raiz = nullptr;   // a stack: the spinner, then the frame
  GtkWidget* espera = nullptr; // the spinner
  GtkWidget* corpo = nullptr;  // the frame's one column
  GtkWidget* numeros = nullptr;
  GtkWidget* cartaoMembros = nullptr;
  GtkWidget* lista = nullptr; // the member rows, in blocks
  GtkWidget* bloco = nullptr; // the block being filled
  GtkWidget* cartaoConvites = nullptr;
  // Kept across redraws so typing never loses the field.
  GtkWidget* campoDeBusca = nullptr;
  bool estreita = false; // the window is under 600 wide
  bool carregouUmaVez = false;
  // Rows still to add after the first screenful, filled while idle.
  std::vector<nlohmann::json> pendentes;
  std::size_t proximo = 0;
  guint preenchimento = 0;

  bool vivo() const { return detalhe && detalhe->aba(); }
  bool admin() const { return detalhe && detalhe->admin(); }
  bool dono() const { return detalhe && detalhe->dono(); }
};

// The full reload: the detail, then the invitations for admins.
base::Tarefa<void> carregar(std::shared_ptr<Estado> e);
// `fazer`, and the full reload when it went through.
base::Tarefa<void> fazerERecarregar(std::shared_ptr<Estado> e, std::string metodo, std::string caminho,
                                    nlohmann::json corpo, std::string ok);
// The figure tiles, the members card and the invitations card anew.
void redesenhar(Estado& e);

// Puts `texto` on the clipboard of `contexto`'s display.
void copiar(GtkWidget* contexto, const std::string& texto);
// Children side by side, wrapping, `espaco` apart.
GtkWidget* fileira(const std::vector<GtkWidget*>& filhos, int espaco);
// Small muted text: on one line cut with an ellipsis (1), at most `linhas`
// lines, or wrapping freely (0).
GtkWidget* rotuloMudo(const std::string& texto, int linhas);
// A thin line between rows, indented like the rows' text.
GtkWidget* divisoria();

// "Convidar por e-mail" and "Link de convite", for the top of the members card.
GtkWidget* BotoesDeConvite(std::shared_ptr<Estado> e);
// "Convites pendentes" with one row per invitation.
GtkWidget* CartaoDeConvites(std::shared_ptr<Estado> e);
base::Tarefa<void> criarLink(std::shared_ptr<Estado> e);
base::Tarefa<void> convidarEmail(std::shared_ptr<Estado> e);
base::Tarefa<void> fazerAcao(std::shared_ptr<Estado> e, nlohmann::json convite, std::string acao);

} // namespace zerezi::aba_membros
