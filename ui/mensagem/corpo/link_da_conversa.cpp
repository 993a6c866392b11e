#include "ui/mensagem/corpo/link_da_conversa.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "app/chat/mensagem/links_da_conversa.hpp"
#include "app/chat/mensagem/previas_de_link_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/abertura_de_urls.hpp"
#include "base/tarefa.hpp"
#include "base/texto.hpp"
#include "core/markdown/links_da_conversa.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/mensagem/estilo_da_mensagem.hpp"
#include "ui/previa/previa_flutuante.hpp"

namespace zerezi {
namespace {

using namespace std::chrono_literals;

// A weak reference that tells whether a widget is still alive.
struct Vigia {
  GtkWidget* w = nullptr;
  explicit Vigia(GtkWidget* widget) : w(widget) {
    if (w) g_object_add_weak_pointer(G_OBJECT(w), reinterpret_cast<gpointer*>(&w));
  }
  ~Vigia() {
    if (w) g_object_remove_weak_pointer(G_OBJECT(w), reinterpret_cast<gpointer*>(&w));
  }
  Vigia(const Vigia&) = delete;
  Vigia& operator=(const Vigia&) = delete;
  bool naTela() const { return w && gtk_widget_get_mapped(w); }
};

void aviso(GtkWidget* origem, const std::string& texto) {
  if (origem) avisarNoTopo(origem, {.texto = texto});
  else avisarNoTopo({.texto = texto});
}

void copiar(GtkWidget* origem, const std::string& texto) {
  GdkDisplay* d = origem ? gtk_widget_get_display(origem) : gdk_display_get_default();
  if (!d) return;
  gtk_clipboard_set_text(gtk_clipboard_get_for_display(d, GDK_SELECTION_CLIPBOARD), texto.c_str(), -1);
}

base::Tarefa<void> abrirNoNavegador(std::shared_ptr<Vigia> origem, std::string uri) {
  bool ok = true;
  try {
    auto abrir = AberturaDeUrls::instance().abrir(uri);
    co_await std::move(abrir);
  } catch (...) {
    ok = false;
  }
  if (ok) co_return;
  copiar(origem->w, uri);
  aviso(origem->w, t("Não consegui abrir o navegador. Link copiado."));
}

base::Tarefa<void> abrirArquivoDoProjeto(std::shared_ptr<Vigia> origem, std::string caminho) {
  try {
    auto abrir = AberturaDeUrls::instance().abrirArquivo(caminho);
    co_await std::move(abrir);
  } catch (const std::invalid_argument& e) {
    aviso(origem->w, e.what());
  } catch (...) {
    aviso(origem->w, t("Não consegui abrir este link."));
  }
}

std::string tituloDoDialogo(const std::string& uri, const std::string& rotulo) {
  const std::string r = base::aparar(rotulo);
  return !r.empty() && r != uri ? r : hostDoLink(uri);
}

GtkWidget* rotuloComLimite(const std::string& texto, int linhas, const char* nome = nullptr) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  if (nome) gtk_widget_set_name(l, nome);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(l), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_lines(GTK_LABEL(l), linhas);
  gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
  gtk_label_set_max_width_chars(GTK_LABEL(l), 36);
  return l;
}

struct DadosDoDialogo {
  std::string uri;
  std::shared_ptr<Vigia> origem;
};

void aoResponder(GtkDialog* dlg, int r, gpointer) {
  const DadosDoDialogo dados = *static_cast<DadosDoDialogo*>(g_object_get_data(G_OBJECT(dlg), "link"));
  gtk_widget_destroy(GTK_WIDGET(dlg));
  if (r == 1) {
    copiar(dados.origem->w, dados.uri);
    aviso(dados.origem->w, t("Link copiado"));
  } else if (r == 2) {
    base::disparar(abrirNoNavegador(dados.origem, dados.uri), "abrir-link");
  }
}

} // namespace

void mostrarAcoesDoLink(GtkWidget* origem, const std::string& uri, const std::string& rotulo) {
  GtkWidget* topo = origem ? gtk_widget_get_toplevel(origem) : nullptr;
  GtkWidget* d = gtk_dialog_new();
  gtk_widget_set_name(d, "link-acoes");
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(d), TRUE);
  if (GTK_IS_WINDOW(topo)) gtk_window_set_transient_for(GTK_WINDOW(d), GTK_WINDOW(topo));
  gtk_window_set_title(GTK_WINDOW(d), tituloDoDialogo(uri, rotulo).c_str());

  GtkWidget* corpo = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_container_set_border_width(GTK_CONTAINER(corpo), 16);
  gtk_box_set_spacing(GTK_BOX(corpo), 8);
  gtk_widget_set_size_request(corpo, 260, -1);
  GtkWidget* cabeca = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(cabeca), gtk_image_new_from_icon_name("insert-link-symbolic", GTK_ICON_SIZE_BUTTON),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(cabeca), rotuloComLimite(tituloDoDialogo(uri, rotulo), 2, "link-acoes-titulo"), TRUE,
                     TRUE, 0);
  gtk_box_pack_start(GTK_BOX(corpo), cabeca, FALSE, FALSE, 0);
  GtkWidget* host = gtk_label_new(nullptr);
  char* m = g_markup_printf_escaped("<b>%s</b>", hostDoLink(uri).c_str());
  gtk_label_set_markup(GTK_LABEL(host), m);
  g_free(m);
  gtk_label_set_xalign(GTK_LABEL(host), 0);
  gtk_box_pack_start(GTK_BOX(corpo), host, FALSE, FALSE, 0);
  GtkWidget* moldura = gtk_frame_new(nullptr);
  gtk_widget_set_name(moldura, "link-acoes-url");
  GtkWidget* endereco = gtk_label_new(uri.c_str());
  gtk_label_set_selectable(GTK_LABEL(endereco), TRUE);
  gtk_label_set_line_wrap(GTK_LABEL(endereco), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(endereco), PANGO_WRAP_CHAR);
  gtk_label_set_max_width_chars(GTK_LABEL(endereco), 48);
  gtk_label_set_xalign(GTK_LABEL(endereco), 0);
  adicionarClasse(endereco, "monospace");
  gtk_widget_set_margin_start(endereco, 8);
  gtk_widget_set_margin_end(endereco, 8);
  gtk_widget_set_margin_top(endereco, 6);
  gtk_widget_set_margin_bottom(endereco, 6);
  gtk_container_add(GTK_CONTAINER(moldura), endereco);
  gtk_box_pack_start(GTK_BOX(corpo), moldura, FALSE, FALSE, 0);
  GtkWidget* nota = gtk_label_new(t("Confira o endereço antes de abrir."));
  gtk_label_set_xalign(GTK_LABEL(nota), 0);
  adicionarClasse(nota, "dim-label");
  gtk_box_pack_start(GTK_BOX(corpo), nota, FALSE, FALSE, 0);

  gtk_dialog_add_button(GTK_DIALOG(d), t("Fechar"), GTK_RESPONSE_CLOSE);
  GtkWidget* copiarB = gtk_dialog_add_button(GTK_DIALOG(d), t("Copiar link"), 1);
  gtk_widget_set_name(copiarB, "link-acoes-copiar");
  gtk_button_set_image(GTK_BUTTON(copiarB), gtk_image_new_from_icon_name("edit-copy-symbolic", GTK_ICON_SIZE_BUTTON));
  GtkWidget* abrirB = gtk_dialog_add_button(GTK_DIALOG(d), t("Abrir no navegador"), 2);
  gtk_widget_set_name(abrirB, "link-acoes-abrir");
  gtk_button_set_image(GTK_BUTTON(abrirB),
                       gtk_image_new_from_icon_name("document-open-symbolic", GTK_ICON_SIZE_BUTTON));
  adicionarClasse(abrirB, "suggested-action");
  gtk_dialog_set_default_response(GTK_DIALOG(d), 2);

  g_object_set_data_full(G_OBJECT(d), "link", new DadosDoDialogo{uri, std::make_shared<Vigia>(origem)},
                         [](gpointer p) { delete static_cast<DadosDoDialogo*>(p); });
  g_signal_connect(d, "response", G_CALLBACK(aoResponder), nullptr);
  gtk_widget_show_all(d);
  gtk_widget_grab_focus(abrirB);
}

void abrirLinkDaConversa(GtkWidget* origem, const std::string& destino, const std::string& conversaId,
                         const std::string& rotulo) {
  auto vigia = std::make_shared<Vigia>(origem);
  if (!vigia->naTela()) return;
  // Without a conversation there is no project to look into.
  if (auto caminho =
          conversaId.empty() ? std::nullopt : caminhoLocalDoLink(NucleoDoEstado::instance(), destino, conversaId)) {
    base::disparar(abrirArquivoDoProjeto(vigia, *caminho), "abrir-arquivo-do-link");
    return;
  }
  if (auto web = uriWebSeguraDaConversa(destino)) {
    mostrarAcoesDoLink(origem, *web, rotulo);
    return;
  }
  aviso(origem, t("Não consegui abrir este link."));
}

namespace {

struct DadosDoChip {
  std::string destino, rotulo, conversaId;
};

} // namespace

GtkWidget* ChipArquivoDaConversa(const std::string& destino, const std::string& rotulo, const std::string& conversaId) {
  const std::string caminho = caminhoDaReferencia(destino).value_or(destino);
  const auto linha = linhaDaReferenciaDaConversa(destino, rotulo);
  std::vector<std::string> partes;
  std::size_t i = 0;
  while (i <= caminho.size()) {
    std::size_t f = caminho.find_first_of("/\\", i);
    if (f == std::string::npos) f = caminho.size();
    if (f > i) partes.push_back(caminho.substr(i, f - i));
    i = f + 1;
  }
  const std::string sufixo = linha ? ":" + std::to_string(*linha) : "";
  const std::string titulo = (partes.empty() ? caminho : partes.back()) + sufixo;
  const std::string subtitulo = partes.size() > 1 ? partes[partes.size() - 2] : ".";
  GtkWidget* b = gtk_button_new();
  gtk_widget_set_name(b, "chat-file-compact");
  adicionarClasse(b, "chip-arquivo-da-conversa");
  GtkWidget* linhaW = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(linhaW), gtk_image_new_from_icon_name("text-x-generic-symbolic", GTK_ICON_SIZE_MENU),
                     FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* t1 = gtk_label_new(nullptr);
  char* m = g_markup_printf_escaped("<b>%s</b>", titulo.c_str());
  gtk_label_set_markup(GTK_LABEL(t1), m);
  g_free(m);
  gtk_widget_set_name(t1, "chat-file-titulo");
  GtkWidget* t2 = gtk_label_new(subtitulo.c_str());
  gtk_widget_set_name(t2, "chat-file-subtitulo");
  adicionarClasse(t2, "dim-label");
  for (GtkWidget* l : {t1, t2}) {
    gtk_label_set_xalign(GTK_LABEL(l), 0);
    gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
    gtk_label_set_max_width_chars(GTK_LABEL(l), 32);
    gtk_box_pack_start(GTK_BOX(textos), l, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(linhaW), textos, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(b), linhaW);
  gtk_widget_set_tooltip_text(b, (caminho + sufixo).c_str());
  g_object_set_data_full(G_OBJECT(b), "chip", new DadosDoChip{destino, rotulo, conversaId},
                         [](gpointer p) { delete static_cast<DadosDoChip*>(p); });
  g_signal_connect(b, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer) {
                     auto* d = static_cast<DadosDoChip*>(g_object_get_data(G_OBJECT(b), "chip"));
                     abrirLinkDaConversa(GTK_WIDGET(b), d->destino, d->conversaId, d->rotulo);
                   }),
                   nullptr);
  gtk_widget_show_all(b);
  return b;
}

namespace {

struct CartaoDoLink {
  GtkWidget* raiz;
  GtkWidget* imagem;
  GtkWidget* icone;
  GtkWidget* host;
  GtkWidget* giro;
  GtkWidget* titulo;
  GtkWidget* descricao;
  std::string uri, rotulo;
};

GdkPixbuf* pixbufDe(const std::vector<unsigned char>& bytes, int largura, int altura) {
  GdkPixbufLoader* l = gdk_pixbuf_loader_new();
  gdk_pixbuf_loader_set_size(l, largura, altura);
  GdkPixbuf* p = nullptr;
  if (gdk_pixbuf_loader_write(l, bytes.data(), bytes.size(), nullptr) && gdk_pixbuf_loader_close(l, nullptr)) {
    p = gdk_pixbuf_loader_get_pixbuf(l);
    if (p) g_object_ref(p);
  } else {
    gdk_pixbuf_loader_close(l, nullptr);
  }
  g_object_unref(l);
  return p;
}

void preencherCartaoDoLink(CartaoDoLink& c, const std::optional<PreviaDeLink>& p, bool carregando) {
  gtk_widget_set_name(c.raiz, carregando ? "link-previa-carregando"
                                         : (p && p->rica() ? "link-previa-rica" : "link-previa-simples"));
  std::string host = p && !p->host.empty() ? p->host : hostDoLink(c.uri);
  if (p && !p->site.empty()) host = p->site + " · " + host;
  char* m = g_markup_printf_escaped("<b>%s</b>", host.c_str());
  gtk_label_set_markup(GTK_LABEL(c.host), m);
  g_free(m);
  std::string titulo = p && !p->titulo.empty() ? p->titulo : base::aparar(c.rotulo);
  if (titulo == c.uri) titulo.clear();
  gtk_label_set_text(GTK_LABEL(c.titulo), titulo.c_str());
  gtk_widget_set_visible(c.titulo, !titulo.empty());
  const std::string descricao = p ? p->descricao : "";
  gtk_label_set_text(GTK_LABEL(c.descricao), descricao.c_str());
  gtk_widget_set_visible(c.descricao, !descricao.empty());
  gtk_widget_set_visible(c.giro, carregando);
  if (carregando) gtk_spinner_start(GTK_SPINNER(c.giro));
  else gtk_spinner_stop(GTK_SPINNER(c.giro));
  if (p && p->imagem) {
    if (GdkPixbuf* px = pixbufDe(*p->imagem, 300, 128)) {
      gtk_image_set_from_pixbuf(GTK_IMAGE(c.imagem), px);
      g_object_unref(px);
      gtk_widget_show(c.imagem);
    }
  }
  if (p && p->icone) {
    if (GdkPixbuf* px = pixbufDe(*p->icone, 16, 16)) {
      gtk_image_set_from_pixbuf(GTK_IMAGE(c.icone), px);
      g_object_unref(px);
    }
  }
}

} // namespace

GtkWidget* CartaoPreviaDeLink(const std::string& uri, const std::string& rotulo) {
  auto* c = new CartaoDoLink{};
  c->uri = uri;
  c->rotulo = rotulo;
  c->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_size_request(c->raiz, 300, -1);
  adicionarClasse(c->raiz, "previa-de-link");
  c->imagem = gtk_image_new();
  gtk_widget_set_no_show_all(c->imagem, TRUE);
  gtk_box_pack_start(GTK_BOX(c->raiz), c->imagem, FALSE, FALSE, 0);
  GtkWidget* cabeca = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  c->icone = gtk_image_new_from_icon_name("web-browser-symbolic", GTK_ICON_SIZE_MENU);
  c->host = gtk_label_new(nullptr);
  gtk_label_set_ellipsize(GTK_LABEL(c->host), PANGO_ELLIPSIZE_END);
  gtk_label_set_xalign(GTK_LABEL(c->host), 0);
  c->giro = gtk_spinner_new();
  gtk_widget_set_no_show_all(c->giro, TRUE);
  gtk_box_pack_start(GTK_BOX(cabeca), c->icone, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(cabeca), c->host, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(cabeca), c->giro, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(c->raiz), cabeca, FALSE, FALSE, 0);
  c->titulo = rotuloComLimite("", 2, "link-previa-titulo");
  gtk_widget_set_no_show_all(c->titulo, TRUE);
  c->descricao = rotuloComLimite("", 3, "link-previa-descricao");
  gtk_widget_set_no_show_all(c->descricao, TRUE);
  adicionarClasse(c->descricao, "dim-label");
  GtkWidget* endereco = rotuloComLimite(uri, 2, "link-previa-endereco");
  adicionarClasse(endereco, "link");
  for (GtkWidget* w : {c->titulo, c->descricao, endereco}) gtk_box_pack_start(GTK_BOX(c->raiz), w, FALSE, FALSE, 0);
  g_object_set_data_full(G_OBJECT(c->raiz), "cartao", c, [](gpointer p) { delete static_cast<CartaoDoLink*>(p); });

  auto& cache = previasDeLinkDaConta();
  if (const PreviaDeLink* pronta = cache.pronta(uri)) {
    preencherCartaoDoLink(*c, *pronta, false);
  } else if (!enderecoPodeIrAoServicoDePrevia(uri)) {
    preencherCartaoDoLink(*c, std::nullopt, false);
  } else {
    preencherCartaoDoLink(*c, std::nullopt, true);
    auto vigia = std::make_shared<Vigia>(c->raiz);
    cache.buscar(uri, [vigia](const PreviasDeLink::Resultado& r) {
      if (!vigia->w) return;
      if (auto* c = static_cast<CartaoDoLink*>(g_object_get_data(G_OBJECT(vigia->w), "cartao")))
        preencherCartaoDoLink(*c, r, false);
    });
  }
  gtk_widget_show_all(c->raiz);
  return c->raiz;
}

namespace {

struct PreviaFlutuante {
  GtkWidget* ancora = nullptr;
  GtkWidget* janela = nullptr;
  guint mostrar = 0, esconder = 0;
  GdkRectangle area{};
  std::string uri, rotulo;

  void cancelar() {
    if (mostrar) g_source_remove(mostrar);
    if (esconder) g_source_remove(esconder);
    mostrar = esconder = 0;
  }
  void fechar() {
    cancelar();
    if (janela) gtk_widget_destroy(janela);
    janela = nullptr;
  }
  ~PreviaFlutuante() { fechar(); }
};

PreviaFlutuante* previaDe(GtkWidget* ancora, bool criar) {
  auto* p = static_cast<PreviaFlutuante*>(g_object_get_data(G_OBJECT(ancora), "previa-do-link"));
  if (!p && criar) {
    p = new PreviaFlutuante;
    p->ancora = ancora;
    g_object_set_data_full(G_OBJECT(ancora), "previa-do-link", p,
                           [](gpointer d) { delete static_cast<PreviaFlutuante*>(d); });
    g_signal_connect(ancora, "unmap", G_CALLBACK(+[](GtkWidget* w, gpointer) { esconderPreviaDoLink(w); }), nullptr);
    // Scrolling the text away hides it too.
    for (GtkWidget* w = gtk_widget_get_parent(ancora); w; w = gtk_widget_get_parent(w)) {
      if (!GTK_IS_SCROLLED_WINDOW(w)) continue;
      for (GtkAdjustment* a : {gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(w)),
                               gtk_scrolled_window_get_hadjustment(GTK_SCROLLED_WINDOW(w))})
        g_signal_connect_object(a, "value-changed", G_CALLBACK(+[](GtkAdjustment*, gpointer d) {
                                  esconderPreviaDoLink(static_cast<GtkWidget*>(d));
                                }),
                                ancora, GConnectFlags(0));
      break;
    }
  }
  return p;
}

// Whether the pointer is over `w`'s allocation, in its toplevel's window.
bool linkPonteiroSobre(GtkWidget* w) {
  if (!gtk_widget_get_mapped(w)) return false;
  GtkWidget* topo = gtk_widget_get_toplevel(w);
  GdkWindow* janela = gtk_widget_get_window(topo);
  GdkSeat* assento = gdk_display_get_default_seat(gtk_widget_get_display(w));
  if (!janela || !assento) return false;
  int px = 0, py = 0, wx = 0, wy = 0;
  gdk_window_get_device_position(janela, gdk_seat_get_pointer(assento), &px, &py, nullptr);
  if (!gtk_widget_translate_coordinates(w, topo, 0, 0, &wx, &wy)) return false;
  return px >= wx && py >= wy && px < wx + gtk_widget_get_allocated_width(w) &&
         py < wy + gtk_widget_get_allocated_height(w);
}

gboolean aoMostrar(gpointer d) {
  auto* p = static_cast<PreviaFlutuante*>(d);
  p->mostrar = 0;
  if (!gtk_widget_get_mapped(p->ancora)) return G_SOURCE_REMOVE;
  // A dialog over the window: the text is not what the person looks at.
  GtkWidget* topo = gtk_widget_get_toplevel(p->ancora);
  GList* janelas = gtk_window_list_toplevels();
  bool coberta = false;
  for (GList* l = janelas; l; l = l->next)
    if (l->data != topo && GTK_IS_WINDOW(l->data) && gtk_window_get_modal(GTK_WINDOW(l->data)) &&
        gtk_widget_get_visible(GTK_WIDGET(l->data)))
      coberta = true;
  g_list_free(janelas);
  if (coberta) return G_SOURCE_REMOVE;
  p->janela = gtk_popover_new(p->ancora);
  gtk_widget_set_name(p->janela, "previa-flutuante-do-link");
  gtk_popover_set_modal(GTK_POPOVER(p->janela), FALSE);
  gtk_popover_set_position(GTK_POPOVER(p->janela), GTK_POS_TOP);
  gtk_popover_set_pointing_to(GTK_POPOVER(p->janela), &p->area);
  GtkWidget* cartao = CartaoPreviaDeLink(p->uri, p->rotulo);
  previa_page::vestirPreviaFlutuante(p->janela);
  gtk_container_add(GTK_CONTAINER(p->janela), cartao);
  gtk_widget_show(p->janela);
  // The 8 s only end a card nothing points at (a touch leaves no leave
  // event); a pointer resting on the link or the card keeps it.
  p->esconder = g_timeout_add(8000, +[](gpointer d) -> gboolean {
    auto* p = static_cast<PreviaFlutuante*>(d);
    if (linkPonteiroSobre(p->ancora) || (p->janela && linkPonteiroSobre(p->janela))) return G_SOURCE_CONTINUE;
    p->esconder = 0;
    p->fechar();
    return G_SOURCE_REMOVE;
  }, p);
  return G_SOURCE_REMOVE;
}

} // namespace

void agendarPreviaDoLink(GtkWidget* ancora, int x, int y, int largura, int altura, const std::string& uri,
                         const std::string& rotulo) {
  if (!ancora) return;
  PreviaFlutuante* p = previaDe(ancora, true);
  p->fechar();
  p->area = {x, y, std::max(1, largura), std::max(1, altura)};
  p->uri = uri;
  p->rotulo = rotulo;
  p->mostrar = g_timeout_add(350, aoMostrar, p);
}

void esconderPreviaDoLink(GtkWidget* ancora) {
  if (PreviaFlutuante* p = ancora ? previaDe(ancora, false) : nullptr) p->fechar();
}

} // namespace zerezi
