#include "ui/avisos_na_tela/pilha_de_faixas.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <memory>

#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/faixa_do_topo.hpp"
#include "ui/equipe/foto_da_pessoa.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

constexpr guint kEntradaMs = 260;
constexpr int kArrastoParaCima = 24;

void instalarEstilo() {
  static bool feito = false;
  if (feito) return;
  feito = gtk::instalarCss(
      "#faixa-do-topo { background-color: @theme_base_color; border-radius: 16px; padding: 10px 12px;"
      " box-shadow: 0 3px 10px alpha(black, 0.18); }\n"
      "#faixa-do-topo.escuro { box-shadow: 0 3px 10px alpha(black, 0.5); }\n"
      "#faixa-do-topo-icone { border-radius: 16px; min-width: 32px; min-height: 32px; }\n"
      "#faixa-do-topo-icone.tom-info { color: @theme_selected_bg_color;"
      " background-color: alpha(@theme_selected_bg_color, 0.12); }\n"
      "#faixa-do-topo-icone.tom-sucesso { color: #16A34A; background-color: alpha(#16A34A, 0.12); }\n"
      "#faixa-do-topo-icone.tom-erro { color: @error_color; background-color: alpha(@error_color, 0.12); }\n"
      ".escuro #faixa-do-topo-icone.tom-info { background-color: alpha(@theme_selected_bg_color, 0.22); }\n"
      ".escuro #faixa-do-topo-icone.tom-sucesso { background-color: alpha(#16A34A, 0.22); }\n"
      ".escuro #faixa-do-topo-icone.tom-erro { background-color: alpha(@error_color, 0.22); }\n"
      "#aviso_texto { font-size: 13.5px; }\n"
      "#faixa-do-topo-acao { color: @theme_selected_bg_color; padding: 2px 8px; }\n"
      "#faixa-do-topo-fechar { padding: 2px; min-width: 24px; min-height: 24px; }\n"
      "#faixa-do-topo-titulo { font-weight: bold; font-size: 14px; }\n"
      "#faixa-do-topo-vezes { font-size: 11px; color: @theme_selected_bg_color; }\n"
      "#faixa-do-topo-hora { font-size: 11px; opacity: 0.7; }\n"
      "#faixa-do-topo-corpo { font-size: 13px; }\n");
}

struct Pilha;

struct Faixa {
  FaixaCompartilhada aviso;
  Pilha* pilha;
  GtkWidget* revelador;
  guint relogio = 0;

  void pararRelogio() {
    if (relogio) g_source_remove(relogio);
    relogio = 0;
  }
};

struct Pilha {
  FaixasDoTopo* dono;
  int geracao;
  GtkWidget* coluna;
  base::Ouvivel::Id ouvinte = 0;
  std::map<const FaixaDoAviso*, Faixa*> faixas;
};

const char* iconeDoTom(TomDoAviso tom) {
  switch (tom) {
  case TomDoAviso::sucesso: return "object-select-symbolic";
  case TomDoAviso::erro: return "dialog-error-symbolic";
  case TomDoAviso::info: break;
  }
  return "dialog-information-symbolic";
}

const char* classeDoTom(TomDoAviso tom) {
  switch (tom) {
  case TomDoAviso::sucesso: return "tom-sucesso";
  case TomDoAviso::erro: return "tom-erro";
  case TomDoAviso::info: break;
  }
  return "tom-info";
}

// Dismissed first: what the notice runs may show another one.
void dispensarERodar(Faixa* f, const std::function<void()>& depois) {
  auto acao = depois;
  f->pilha->dono->dispensar(f->aviso.get());
  if (acao) acao();
}

std::string horaDe(const FaixaDoAviso& a) {
  const std::time_t t = std::chrono::system_clock::to_time_t(a.quando.value_or(std::chrono::system_clock::now()));
  std::tm local{};
  localtime_r(&t, &local);
  char b[8];
  std::strftime(b, sizeof b, "%H:%M", &local);
  return b;
}

GtkWidget* rotulo(const std::string& texto, const char* nome, int linhas) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_widget_set_name(l, nome);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), linhas > 1);
  gtk_label_set_line_wrap_mode(GTK_LABEL(l), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_lines(GTK_LABEL(l), linhas);
  gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
  gtk_label_set_max_width_chars(GTK_LABEL(l), 46);
  return l;
}

GtkWidget* botaoCompacto(GtkWidget* b, const char* nome) {
  gtk_widget_set_name(b, nome);
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  gtk_widget_set_valign(b, GTK_ALIGN_CENTER);
  return b;
}

void cartaoDoApp(Faixa* f, GtkWidget* cartao) {
  const FaixaDoAviso& a = *f->aviso;
  GtkWidget* icone = gtk_image_new_from_icon_name(a.icone.empty() ? iconeDoTom(*a.tom) : a.icone.c_str(),
                                                  GTK_ICON_SIZE_BUTTON);
  gtk_image_set_pixel_size(GTK_IMAGE(icone), 18);
  gtk_widget_set_name(icone, "faixa-do-topo-icone");
  gtk_style_context_add_class(gtk_widget_get_style_context(icone), classeDoTom(*a.tom));
  gtk_widget_set_valign(icone, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(cartao), icone, FALSE, FALSE, 0);

  GtkWidget* corpo = a.conteudo() ? a.conteudo() : rotulo(a.texto, "aviso_texto", 3);
  if (GtkWidget* pai = gtk_widget_get_parent(corpo)) gtk_container_remove(GTK_CONTAINER(pai), corpo);
  gtk_widget_set_valign(corpo, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(cartao), corpo, TRUE, TRUE, 0);

  if (a.rotuloDaAcao) {
    GtkWidget* acao = botaoCompacto(gtk_button_new_with_label(a.rotuloDaAcao->c_str()), "faixa-do-topo-acao");
    gtk::aoClicar(acao, [f] { dispensarERodar(f, f->aviso->aoAgir); });
    gtk_box_pack_start(GTK_BOX(cartao), acao, FALSE, FALSE, 0);
  }
  GtkWidget* fechar =
      botaoCompacto(gtk::botaoDeIcone("window-close-symbolic", "faixa-do-topo-fechar", t("Fechar")), "faixa-do-topo-fechar");
  gtk::aoClicar(fechar, [f] { f->pilha->dono->dispensar(f->aviso.get()); });
  gtk_box_pack_start(GTK_BOX(cartao), fechar, FALSE, FALSE, 0);
}

void cartaoDaPessoa(Faixa* f, GtkWidget* cartao) {
  const FaixaDoAviso& a = *f->aviso;
  GtkWidget* foto = nullptr;
  if (!a.icone.empty()) {
    foto = gtk_image_new_from_icon_name(a.icone.c_str(), GTK_ICON_SIZE_DIALOG);
    gtk_image_set_pixel_size(GTK_IMAGE(foto), 40);
  } else {
    foto = FotoDaPessoa(a.autor, a.foto, a.autorId.empty() ? a.autor : a.autorId, 40);
  }
  gtk_widget_set_name(foto, "faixa-do-topo-foto");
  gtk_widget_set_valign(foto, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(cartao), foto, FALSE, FALSE, 0);

  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  GtkWidget* titulo = rotulo(a.grupo.empty() ? a.autor : a.grupo, "faixa-do-topo-titulo", 1);
  gtk_box_pack_start(GTK_BOX(linha), titulo, TRUE, TRUE, 0);
  if (a.vezes > 1) {
    const std::string vezes = std::to_string(a.vezes) + " " + t("novas");
    gtk_box_pack_start(GTK_BOX(linha), rotulo(vezes, "faixa-do-topo-vezes", 1), FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(linha), rotulo(horaDe(a), "faixa-do-topo-hora", 1), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), linha, FALSE, FALSE, 0);
  const std::string corpo = a.grupo.empty() ? a.texto : a.autor + ": " + a.texto;
  gtk_box_pack_start(GTK_BOX(coluna), rotulo(corpo, "aviso_texto", 2), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(cartao), coluna, TRUE, TRUE, 0);
}

void armarRelogio(Faixa* f) {
  f->pararRelogio();
  const auto& expira = f->aviso->expiraEm;
  if (!expira) return;
  const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(*expira - f->pilha->dono->agora());
  f->relogio = g_timeout_add(static_cast<guint>(std::max<long long>(0, resta.count())), +[](gpointer d) -> gboolean {
    auto* f = static_cast<Faixa*>(d);
    f->relogio = 0;
    f->pilha->dono->dispensar(f->aviso.get());
    return G_SOURCE_REMOVE;
  }, f);
}

gboolean aoEntrar(GtkWidget*, GdkEventCrossing* e, gpointer d) {
  auto* f = static_cast<Faixa*>(d);
  if (e->detail != GDK_NOTIFY_INFERIOR) f->pilha->dono->segurar(f->aviso.get());
  return FALSE;
}

gboolean aoSair(GtkWidget*, GdkEventCrossing* e, gpointer d) {
  auto* f = static_cast<Faixa*>(d);
  if (e->detail != GDK_NOTIFY_INFERIOR) f->pilha->dono->soltar(f->aviso.get());
  return FALSE;
}

void prender(GtkWidget* dono, GtkGesture* gesto) {
  g_object_set_data_full(G_OBJECT(dono), g_type_name(G_OBJECT_TYPE(gesto)), gesto, g_object_unref);
}

GtkWidget* novaFaixa(Pilha* p, const FaixaCompartilhada& aviso) {
  auto* f = new Faixa{aviso, p, gtk_revealer_new()};
  GtkWidget* r = f->revelador;
  gtk_widget_set_name(r, "aviso_no_topo");
  gtk_revealer_set_transition_type(GTK_REVEALER(r), GTK_REVEALER_TRANSITION_TYPE_SLIDE_DOWN);
  // Shown before (the stack moved to another overlay): no second entrance.
  gtk_revealer_set_transition_duration(GTK_REVEALER(r), aviso->jaEntrou ? 0 : kEntradaMs);
  g_object_set_data_full(G_OBJECT(r), "zerezi-faixa", f, [](gpointer d) {
    auto* f = static_cast<Faixa*>(d);
    f->pararRelogio();
    delete f;
  });
  // A custom content outlives its strip: the notice may be drawn again on
  // another overlay.
  g_signal_connect(r, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     GtkWidget* c = static_cast<Faixa*>(d)->aviso->conteudo();
                     if (GtkWidget* pai = c ? gtk_widget_get_parent(c) : nullptr)
                       gtk_container_remove(GTK_CONTAINER(pai), c);
                   }),
                   f);
  g_signal_connect(r, "notify::child-revealed", G_CALLBACK(+[](GObject* o, GParamSpec*, gpointer d) {
                     if (gtk_revealer_get_child_revealed(GTK_REVEALER(o))) static_cast<Faixa*>(d)->aviso->jaEntrou = true;
                   }),
                   f);

  GtkWidget* toque = gtk_event_box_new();
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(toque), FALSE);
  gtk_widget_add_events(toque, GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK | GDK_BUTTON_PRESS_MASK |
                                   GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK);
  gtk_widget_set_margin_bottom(toque, 6);
  GtkWidget* cartao = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_widget_set_name(cartao, "faixa-do-topo");
  if (gtk::temaEscuro()) gtk_style_context_add_class(gtk_widget_get_style_context(cartao), "escuro");
  AtkObject* acessivel = gtk_widget_get_accessible(cartao);
  atk_object_set_role(acessivel, ATK_ROLE_NOTIFICATION);
  if (aviso->ehDoApp()) {
    cartaoDoApp(f, cartao);
    atk_object_set_name(acessivel, aviso->texto.c_str());
    g_signal_connect(toque, "enter-notify-event", G_CALLBACK(aoEntrar), f);
    g_signal_connect(toque, "leave-notify-event", G_CALLBACK(aoSair), f);
  } else {
    cartaoDaPessoa(f, cartao);
    atk_object_set_name(acessivel, (aviso->autor + ": " + aviso->texto).c_str());
    GtkGesture* tocar = gtk_gesture_multi_press_new(toque);
    g_signal_connect(tocar, "released", G_CALLBACK(+[](GtkGestureMultiPress*, gint, gdouble, gdouble, gpointer d) {
                       auto* f = static_cast<Faixa*>(d);
                       dispensarERodar(f, f->aviso->aoTocar);
                     }),
                     f);
    prender(toque, tocar);
  }
  // A swipe upwards dismisses any strip.
  GtkGesture* arrastar = gtk_gesture_drag_new(toque);
  g_signal_connect(arrastar, "drag-end", G_CALLBACK(+[](GtkGestureDrag*, gdouble, gdouble y, gpointer d) {
                     auto* f = static_cast<Faixa*>(d);
                     if (y < -kArrastoParaCima) f->pilha->dono->dispensar(f->aviso.get());
                   }),
                   f);
  prender(toque, arrastar);

  gtk_container_add(GTK_CONTAINER(toque), cartao);
  gtk_container_add(GTK_CONTAINER(r), toque);
  gtk_widget_show_all(r);
  return r;
}

void sincronizar(Pilha* p) {
  const auto& lista = p->dono->avisos();
  for (auto it = p->faixas.begin(); it != p->faixas.end();) {
    const bool listado =
        std::any_of(lista.begin(), lista.end(), [&](const FaixaCompartilhada& a) { return a.get() == it->first; });
    if (listado) {
      ++it;
      continue;
    }
    GtkWidget* r = it->second->revelador;
    it = p->faixas.erase(it);
    gtk_widget_destroy(r);
  }
  int i = 0;
  for (const auto& a : lista) {
    Faixa*& f = p->faixas[a.get()];
    if (!f) {
      GtkWidget* r = novaFaixa(p, a);
      f = static_cast<Faixa*>(g_object_get_data(G_OBJECT(r), "zerezi-faixa"));
      // A strip its caller destroys is a dismissal.
      g_signal_connect(r, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                         auto* f = static_cast<Faixa*>(d);
                         auto it = f->pilha->faixas.find(f->aviso.get());
                         if (it == f->pilha->faixas.end() || it->second != f) return;
                         f->pilha->faixas.erase(it);
                         f->pararRelogio();
                         f->pilha->dono->dispensar(f->aviso.get());
                       }),
                       f);
      gtk_box_pack_start(GTK_BOX(p->coluna), r, FALSE, FALSE, 0);
      gtk_revealer_set_reveal_child(GTK_REVEALER(r), TRUE);
    }
    gtk_box_reorder_child(GTK_BOX(p->coluna), f->revelador, i++);
    armarRelogio(f);
  }
  GtkWidget* topo = gtk_widget_get_toplevel(p->coluna);
  const int largura = gtk_widget_is_toplevel(topo) ? gtk_widget_get_allocated_width(topo) : 0;
  gtk_widget_set_margin_top(p->coluna, topoDaPilha(largura));
}

} // namespace

int topoDaPilha(int larguraDaJanela) { return (larguraDaJanela >= 900 ? 44 : 52) + 6; }

GtkWidget* PilhaDeFaixas(FaixasDoTopo& dono, int geracao) {
  instalarEstilo();
  auto* p = new Pilha{&dono, geracao, gtk_box_new(GTK_ORIENTATION_VERTICAL, 0)};
  GtkWidget* coluna = p->coluna;
  gtk_widget_set_name(coluna, "faixas_do_topo");
  gtk_widget_set_halign(coluna, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(coluna, GTK_ALIGN_START);
  gtk_widget_set_margin_start(coluna, 10);
  gtk_widget_set_margin_end(coluna, 10);
  g_object_set_data_full(G_OBJECT(coluna), "zerezi-pilha", p, [](gpointer d) { delete static_cast<Pilha*>(d); });
  p->ouvinte = dono.mudancas().adicionarOuvinte([p] { sincronizar(p); });
  g_signal_connect(coluna, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* p = static_cast<Pilha*>(d);
                     if (!p->ouvinte) return;
                     p->dono->mudancas().removerOuvinte(p->ouvinte);
                     p->ouvinte = 0;
                     for (auto& [_, f] : p->faixas) f->pararRelogio();
                     p->faixas.clear();
                     p->dono->_pilhaDesmontada(p->geracao);
                   }),
                   p);
  sincronizar(p);
  return coluna;
}

GtkWidget* faixaNaPilha(GtkWidget* pilha, const FaixaDoAviso* aviso) {
  auto* p = pilha ? static_cast<Pilha*>(g_object_get_data(G_OBJECT(pilha), "zerezi-pilha")) : nullptr;
  if (!p) return nullptr;
  const auto it = p->faixas.find(aviso);
  return it == p->faixas.end() ? nullptr : it->second->revelador;
}

} // namespace zerezi
