#pragma once
// The row of service actions of a customer conversation: take over, hand
// back, assign, transfer, conclude, reopen, labels and spam. Which of them
// show is a display-free rule of the role, the channel and the
// conversation's state; each runs through the controller.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct ContextoConversaMensagens;
struct PessoaDaConversa;
class ControleConversaMensagens;

// What the choice of actions depends on.
struct SituacaoDasAcoes {
  bool contaConhecida = false; // the inbox is in the inbox state
  std::string papel = "ver";
  bool site = false; // the inbox id begins "site:"
  std::string estado; // the conversation's
  bool precisa = false; // the AI asked for a person or someone took over
  std::string modoEscolhido = "padrao";
};

// A person handles the conversation rather than the AI.
bool atendidaPorPessoa(const SituacaoDasAcoes& s);
// The ids of the offered actions in their order: "reabrir", "assumir",
// "devolver", "transferir", "concluir", "etiquetas", "bloquear"; empty: no bar.
std::vector<std::string> acoesVisiveis(const SituacaoDasAcoes& s);

// The bar ("mensagens-acoes"), an empty placeholder when nothing is offered.
GtkWidget* barraAcoesConversa(std::shared_ptr<ContextoConversaMensagens> contexto);

// The actions, shared with the header's menu and the notices.
void assumirConversa(std::shared_ptr<ContextoConversaMensagens> contexto);
void devolverConversa(std::shared_ptr<ContextoConversaMensagens> contexto);
void atribuirConversa(std::shared_ptr<ContextoConversaMensagens> contexto);
void transferirConversaSite(std::shared_ptr<ContextoConversaMensagens> contexto);
void concluirConversaSite(std::shared_ptr<ContextoConversaMensagens> contexto);
void bloquearConversaSite(std::shared_ptr<ContextoConversaMensagens> contexto);
void reabrirConversaSite(std::shared_ptr<ContextoConversaMensagens> contexto);

// The assignment picker: the chosen token, "" for nobody, none when
// dismissed, refused by `guarda` or the list failed (shown as a notice).
base::Tarefa<std::optional<std::string>>
escolherPessoaParaAtribuir(GtkWidget* contexto, std::function<bool()> guarda,
                           std::function<base::Tarefa<std::vector<PessoaDaConversa>>()> carregar,
                           ControleConversaMensagens& controle);

} // namespace zerezi
