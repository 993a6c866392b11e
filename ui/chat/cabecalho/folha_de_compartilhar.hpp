#pragma once
// The sheet of a conversation shared as a read-only link: the link, who may
// open it, and the buttons to stop sharing or copy the link.
#include <functional>
#include <memory>
#include <string>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

enum class FimDoCompartilhamento;

namespace compartilhar {
// The notice after stopping to share: only a removed link says it was removed.
std::string avisoDoFim(FimDoCompartilhamento fim);
// The failure of a share request as the person reads it.
std::string textoDaFalha(std::string mensagem);
} // namespace compartilhar

struct CamposDaFolhaDeCompartilhar {
  std::string url;
  bool exigeConta = false;
  std::function<base::Tarefa<FimDoCompartilhamento>()> parar;
  // The notice channel of the screen that asked; used after the sheet closed.
  std::function<void(const std::string&)> avisar;
  // Where the sheet's work runs; it ends with its owner. Once `dono` has
  // expired the buttons only close the sheet.
  base::EscopoDeTarefas* escopo = nullptr;
  std::weak_ptr<void> dono;
};

// Opens the sheet as a panel 520 × 400; answers its window.
GtkWidget* abrirFolhaDeCompartilhar(CamposDaFolhaDeCompartilhar campos);

} // namespace zerezi
