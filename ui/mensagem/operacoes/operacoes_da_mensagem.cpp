#include "ui/mensagem/operacoes/operacoes_da_mensagem.hpp"

#include <gtk/gtk.h>

#include <memory>

#include "app/estado/familias/operacoes_de_mensagem.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "base/tarefa.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/mensagem/operacoes/edicao_da_mensagem.hpp"

namespace zerezi {

namespace {

// A weak hold on the page's widget.
class Tela {
public:
  explicit Tela(GtkWidget* w) { g_weak_ref_init(&ref_, w); }
  ~Tela() { g_weak_ref_clear(&ref_); }
  Tela(const Tela&) = delete;
  Tela& operator=(const Tela&) = delete;

  // The widget, or null once it is gone; the caller unrefs it.
  GtkWidget* pegar() { return static_cast<GtkWidget*>(g_weak_ref_get(&ref_)); }

private:
  GWeakRef ref_;
};

base::Tarefa<void> apagar(AppState& estado, std::shared_ptr<Tela> tela, std::string id) {
  auto pedido = operacoesDeMensagem(estado).deleteMessage(id);
  const bool apagou = co_await std::move(pedido);
  if (apagou) co_return;
  if (GtkWidget* w = tela->pegar()) {
    AvisoNoTopo aviso;
    aviso.texto = t("Espere a resposta terminar para apagar esta mensagem.");
    avisarNoTopo(w, std::move(aviso));
    g_object_unref(w);
  }
}

} // namespace

bool ehOperacaoDaMensagem(const std::string& acao) {
  return acao == "regenerate" || acao == "edit" || acao == "delete";
}

void operarMensagem(AppState& estado, PaginaDaOperacao pagina, const Message& mensagem, const std::string& acao) {
  auto tela = std::make_shared<Tela>(pagina.tela);
  if (acao == "regenerate") {
    if (pagina.seguir) pagina.seguir();
    base::disparar(operacoesDeMensagem(estado).regenerate(false), "regenerar a resposta");
  } else if (acao == "delete") {
    base::disparar(apagar(estado, tela, mensagem.id()), "apagar a mensagem");
  } else if (acao == "edit") {
    // What the edit was opened for; the text is dropped when any of it changed.
    const std::string conversa = mensagem.conversationId;
    const std::int64_t conta = nucleo(estado).store.geracaoDaConta();
    const std::string dono = nucleo(estado).store.chaveDoDonoDasTarefas();
    AppState* e = &estado;
    pedirEdicaoDaMensagem(pagina.tela, mensagem.text(),
                          [e, tela, conversa, conta, dono, mensagem, seguir = pagina.seguir](std::string texto) {
                            GtkWidget* w = tela->pegar();
                            if (!w) return;
                            g_object_unref(w);
                            if (!nucleo(*e).current || nucleo(*e).current->id() != conversa ||
                                nucleo(*e).store.geracaoDaConta() != conta ||
                                nucleo(*e).store.chaveDoDonoDasTarefas() != dono)
                              return;
                            if (seguir) seguir();
                            base::disparar(operacoesDeMensagem(*e).editAndResend(mensagem, std::move(texto), false),
                                           "editar e reenviar");
                          });
  }
}

} // namespace zerezi
