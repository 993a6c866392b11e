#pragma once
// The dialog that asks which account to write from and the customer's
// number; the caller starts the conversation.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "mensagens/estado/mensageiros.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct EscolhaNovaConversa {
  ContaMensageiro conta;
  std::string numero; // exactly as typed
};

// The dialog's content: the account drop-down ("mensagens-nova-conta", only
// with more than one account), the number field ("mensagens-novo-numero"),
// the template note ("mensagens-nova-nota-modelo") for the kinds that need
// one, "Cancelar" ("mensagens-nova-cancelar") and "Abrir"
// ("mensagens-nova-abrir"). `contas` is not empty.
GtkWidget* ConteudoNovaConversa(std::vector<ContaMensageiro> contas, std::function<void(EscolhaNovaConversa)> abrir,
                                std::function<void()> cancelar);

// A modal window ("mensagens-nova-conversa-dialogo") with that content;
// nothing when cancelled or dismissed.
base::Tarefa<std::optional<EscolhaNovaConversa>> dialogoNovaConversa(std::vector<ContaMensageiro> contas);

} // namespace zerezi
