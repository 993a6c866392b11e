#include "ui/mensagem/operacoes/mensagens_fixadas.hpp"

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "app/chat/mensagem/menu_da_mensagem.hpp"
#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "base/texto.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "llm/ciclo/contexto_interno.hpp"
#include "textos/idioma.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace mensagens_fixadas_detalhe {

// A weak hold on a widget: null once it is gone.
class Fraca {
public:
  explicit Fraca(GtkWidget* w) { g_weak_ref_init(&ref_, w); }
  ~Fraca() { g_weak_ref_clear(&ref_); }
  Fraca(const Fraca&) = delete;
  Fraca& operator=(const Fraca&) = delete;
  bool viva() {
    GObject* o = static_cast<GObject*>(g_weak_ref_get(&ref_));
    if (o) g_object_unref(o);
    return o != nullptr;
  }

private:
  GWeakRef ref_;
};

// What the open dialog keeps: its last signature and its last read.
struct Dialogo {
  AppState* estado = nullptr;
  std::string conversa;
  GuardaDasFixadas guarda;
  GtkWidget* conteudo = nullptr;
  std::string assinatura;
  std::optional<std::vector<Message>> lidas;
  std::int64_t leitura = 0; // the read in flight, newest wins
  base::Ouvivel::Id doEstado = 0;
  base::Ouvivel::Id daRevisao = 0;
};

// What the pinned list depends on; the database is read again only when it
// changes, not on every change of the state while an answer streams.
std::string assinaturaDe(const Dialogo& d, const std::set<std::string>& ids) {
  const AppState& estado = *d.estado;
  const auto& conversas = listaDeConversas(estado).conversations;
  std::string s = std::to_string(reinterpret_cast<std::uintptr_t>(conversas.data())) + "/" +
                  std::to_string(conversas.size()) + "|";
  const Conversation* c = nullptr;
  if (nucleo(estado).current && nucleo(estado).current->id() == d.conversa) c = &*nucleo(estado).current;
  for (const auto& x : conversas)
    if (!c && x.id() == d.conversa) c = &x;
  if (c) s += std::to_string(c->updatedAt) + "/" + std::to_string(c->revision);
  s += "|" + std::to_string(revisaoDasMensagensFixadas().valor()) + "|";
  for (const auto& id : ids) s += id + ",";
  s += "|";
  for (const auto& m : nucleo(estado).messages) {
    if (m.conversationId != d.conversa || !ids.count(m.id())) continue;
    s += m.id() + "/" + std::to_string(m.updatedAt) + "/" + m.status + "/" +
         std::to_string(std::hash<std::string>{}(m.text())) + ";";
  }
  return s;
}

void centro(GtkWidget* caixa, GtkWidget* w) {
  gtk_widget_set_halign(w, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(w, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(caixa), w, TRUE, TRUE, 0);
}

GtkWidget* linhaDa(AppState& estado, const std::string& conversa, const Message& m) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(linha, ("fixada-" + m.id()).c_str());
  gtk_container_set_border_width(GTK_CONTAINER(linha), 8);
  // Blank lines left where a hidden block stood are not shown.
  GtkWidget* texto = gtk_label_new(base::aparar(textoPublicoDoModelo(m.text())).c_str());
  gtk_label_set_xalign(GTK_LABEL(texto), 0);
  gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(texto), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_selectable(GTK_LABEL(texto), TRUE);
  gtk_box_pack_start(GTK_BOX(linha), texto, TRUE, TRUE, 0);
  GtkWidget* desafixar = gtk_button_new_from_icon_name("view-pin-symbolic", GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_name(desafixar, ("desafixar-" + m.id()).c_str());
  gtk_widget_set_tooltip_text(desafixar, t("Desafixar mensagem"));
  atk_object_set_name(gtk_widget_get_accessible(desafixar), t("Desafixar mensagem"));
  gtk_button_set_relief(GTK_BUTTON(desafixar), GTK_RELIEF_NONE);
  gtk_widget_set_valign(desafixar, GTK_ALIGN_START);
  struct Alvo {
    AppState* estado;
    std::string conversa;
    std::string id;
  };
  g_signal_connect_data(desafixar, "clicked", G_CALLBACK(+[](GtkButton*, gpointer p) {
                          auto* a = static_cast<Alvo*>(p);
                          base::disparar(alternarMensagemFixada(*a->estado, a->conversa, a->id),
                                         "desafixar a mensagem");
                        }),
                        new Alvo{&estado, conversa, m.id()},
                        [](gpointer p, GClosure*) { delete static_cast<Alvo*>(p); }, GConnectFlags(0));
  gtk_box_pack_start(GTK_BOX(linha), desafixar, FALSE, FALSE, 0);
  return linha;
}

void desenhar(Dialogo& d) {
  if (!d.conteudo) return;
  gtk::esvaziar(d.conteudo);
  if (!d.guarda.vale()) return;
  if (!d.lidas) {
    GtkWidget* roda = gtk_spinner_new();
    gtk_widget_set_name(roda, "fixadas-carregando");
    gtk_spinner_start(GTK_SPINNER(roda));
    centro(d.conteudo, roda);
  } else {
    const auto ids = nucleo(*d.estado).store.mensagensFixadas(d.conversa);
    GtkWidget* lista = gtk_list_box_new();
    gtk_widget_set_name(lista, "lista-de-fixadas");
    gtk_list_box_set_selection_mode(GTK_LIST_BOX(lista), GTK_SELECTION_NONE);
    gtk_list_box_set_header_func(
        GTK_LIST_BOX(lista),
        [](GtkListBoxRow* linha, GtkListBoxRow* antes, gpointer) {
          if (antes && !gtk_list_box_row_get_header(linha))
            gtk_list_box_row_set_header(linha, gtk_separator_new(GTK_ORIENTATION_HORIZONTAL));
        },
        nullptr, nullptr);
    int n = 0;
    for (const auto& m : *d.lidas) {
      if (!ids.count(m.id())) continue;
      gtk_container_add(GTK_CONTAINER(lista), linhaDa(*d.estado, d.conversa, m));
      ++n;
    }
    if (n == 0) {
      gtk_widget_destroy(lista);
      GtkWidget* vazio = gtk_label_new(t("Nenhuma mensagem fixada."));
      gtk_widget_set_name(vazio, "fixadas-vazio");
      gtk_style_context_add_class(gtk_widget_get_style_context(vazio), "dim-label");
      centro(d.conteudo, vazio);
    } else {
      GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
      gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
      gtk_container_add(GTK_CONTAINER(rolagem), lista);
      gtk_box_pack_start(GTK_BOX(d.conteudo), rolagem, TRUE, TRUE, 0);
    }
  }
  gtk_widget_show_all(d.conteudo);
}

base::Tarefa<void> ler(std::weak_ptr<Dialogo> fraco, std::int64_t leitura) {
  auto d = fraco.lock();
  if (!d) co_return;
  auto listar = nucleo(*d->estado).db.listMessages(d->conversa);
  d.reset();
  auto mensagens = co_await std::move(listar);
  d = fraco.lock();
  // A newer read, or the account changed meanwhile: this one is not shown.
  if (!d || d->leitura != leitura || !d->guarda.vale()) co_return;
  d->lidas = std::move(mensagens);
  desenhar(*d);
}

void reconstruir(const std::shared_ptr<Dialogo>& d) {
  if (!d->conteudo) return;
  if (!d->guarda.vale()) {
    d->assinatura.clear();
    d->lidas.reset();
    if (d->conteudo) gtk::esvaziar(d->conteudo);
    return;
  }
  const auto ids = nucleo(*d->estado).store.mensagensFixadas(d->conversa);
  const std::string assinatura = assinaturaDe(*d, ids);
  if (assinatura != d->assinatura) {
    d->assinatura = assinatura;
    const std::int64_t leitura = ++d->leitura;
    base::disparar(ler(d, leitura), "ler as mensagens fixadas");
    if (d->leitura != leitura) return;
  }
  desenhar(*d);
}

} // namespace mensagens_fixadas_detalhe

namespace mfd = mensagens_fixadas_detalhe;

base::Tarefa<void> abrirMensagensFixadas(GtkWidget* contexto, AppState& estado, std::string conversa) {
  auto origem = std::make_shared<mfd::Fraca>(contexto);
  const auto guarda = GuardaDasFixadas::de(nucleo(estado).store);
  auto leitura = nucleo(estado).db.getConversation(conversa);
  const auto lida = co_await std::move(leitura);
  if (!lida || conversaAlheia(estado, *lida) || !origem->viva() || !guarda.vale()) co_return;

  GtkWidget* topo = gtk_widget_get_toplevel(contexto);
  GtkWidget* dialogo = gtk_dialog_new();
  gtk_widget_set_name(dialogo, "dialogo-mensagens-fixadas");
  gtk_window_set_title(GTK_WINDOW(dialogo), t("Mensagens fixadas"));
  gtk_window_set_modal(GTK_WINDOW(dialogo), TRUE);
  if (GTK_IS_WINDOW(topo)) {
    gtk_window_set_transient_for(GTK_WINDOW(dialogo), GTK_WINDOW(topo));
    gtk_window_set_destroy_with_parent(GTK_WINDOW(dialogo), TRUE);
  }
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(dialogo));
  gtk_container_set_border_width(GTK_CONTAINER(area), 12);
  GtkWidget* conteudo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(conteudo, "conteudo-das-fixadas");
  gtk_widget_set_size_request(conteudo, 560, 420);
  gtk_box_pack_start(GTK_BOX(area), conteudo, TRUE, TRUE, 0);
  GtkWidget* fechar = gtk_dialog_add_button(GTK_DIALOG(dialogo), t("Fechar"), GTK_RESPONSE_CLOSE);
  gtk_widget_set_name(fechar, "fixadas-fechar");

  auto d = std::make_shared<mfd::Dialogo>();
  d->estado = &estado;
  d->conversa = conversa;
  d->guarda = guarda;
  d->conteudo = conteudo;
  std::weak_ptr<mfd::Dialogo> fraco = d;
  auto aoMudar = [fraco] {
    if (auto d = fraco.lock()) mfd::reconstruir(d);
  };
  d->doEstado = nucleo(estado).adicionarOuvinte(aoMudar);
  d->daRevisao = revisaoDasMensagensFixadas().adicionarOuvinte(aoMudar);
  // Closed with its window: the content goes before the answer arrives.
  g_signal_connect_data(conteudo, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer p) {
                          if (auto d = static_cast<std::weak_ptr<mfd::Dialogo>*>(p)->lock()) d->conteudo = nullptr;
                        }),
                        new std::weak_ptr<mfd::Dialogo>(fraco),
                        [](gpointer p, GClosure*) { delete static_cast<std::weak_ptr<mfd::Dialogo>*>(p); },
                        GConnectFlags(0));
  gtk_widget_show_all(area);
  mfd::reconstruir(d);

  dialogos::AguardaResposta resposta(dialogo, std::nullopt);
  co_await resposta;
  nucleo(estado).removerOuvinte(d->doEstado);
  revisaoDasMensagensFixadas().removerOuvinte(d->daRevisao);
  d->conteudo = nullptr;
}

} // namespace zerezi
