#include "ui/chat/compositor/anexos_do_chat.hpp"

#include <gtk/gtk.h>

#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "ui/anexos/anexos.hpp"
#include "ui/chat/chat_page.hpp"
#include "ui/chat/compositor/compositor_da_conversa.hpp"
#include "ui/entrada_desktop/widget_vivo.hpp"

namespace zerezi {

namespace {

// The page behind `raiz` while it is still there.
PaginaDoChat* pagina(const WidgetVivo& raiz) {
  GtkWidget* w = raiz.get();
  return w ? PaginaDoChat::de(w) : nullptr;
}

AvisoDosAnexos avisoDa(const WidgetVivo& raiz) {
  return [raiz](const std::string& texto, bool erro) {
    if (PaginaDoChat* p = pagina(raiz)) p->_aviso(texto, erro);
  };
}

// What the page writes into: the account and the conversation shown.
std::string alvoDa(PaginaDoChat& p) {
  return std::to_string(nucleo(p.estado()).store.geracaoDaConta()) + "|" +
         (nucleo(p.estado()).current ? nucleo(p.estado()).current->id() : "");
}

void juntar(PaginaDoChat& p, std::vector<ContentPart> partes) {
  if (partes.empty()) return;
  p.anexos().insert(p.anexos().end(), partes.begin(), partes.end());
  if (p.compositor()) p.compositor()->atualizar();
}

base::Tarefa<void> anexarNaPagina(WidgetVivo raiz) {
  PaginaDoChat* p = pagina(raiz);
  if (!p) co_return;
  auto escolha = anexarArquivos(p->estado(), gtk_widget_get_toplevel(raiz.get()), avisoDa(raiz));
  std::vector<ContentPart> partes = co_await std::move(escolha);
  if (PaginaDoChat* viva = pagina(raiz)) juntar(*viva, std::move(partes));
}

base::Tarefa<void> fotografarNaPagina(WidgetVivo raiz) {
  PaginaDoChat* p = pagina(raiz);
  if (!p) co_return;
  auto tirar = anexarImagens(gtk_widget_get_toplevel(raiz.get()), avisoDa(raiz), true);
  std::vector<ContentPart> partes = co_await std::move(tirar);
  if (PaginaDoChat* viva = pagina(raiz)) juntar(*viva, std::move(partes));
}

} // namespace

void anexarArquivosNaPagina(PaginaDoChat& p) { base::disparar(anexarNaPagina(WidgetVivo(p.widget())), "anexar arquivos"); }

void tirarFotoNaPagina(PaginaDoChat& p) { base::disparar(fotografarNaPagina(WidgetVivo(p.widget())), "tirar uma foto"); }

base::Tarefa<void> receberArquivosNaPagina(PaginaDoChat& p, std::vector<ArquivoDeEntrada> arquivos) {
  const WidgetVivo raiz(p.widget());
  const std::string alvo = alvoDa(p);
  auto aindaValido = [raiz, alvo] {
    PaginaDoChat* viva = pagina(raiz);
    return viva && alvoDa(*viva) == alvo;
  };
  // A failure (an unreadable image) reaches the input, which shows its notice.
  auto guardar = separarEGuardar(p.estado(), std::move(arquivos), avisoDa(raiz), aindaValido);
  std::vector<ContentPart> partes = co_await std::move(guardar);
  if (!aindaValido()) co_return;
  juntar(*pagina(raiz), std::move(partes));
}

} // namespace zerezi
