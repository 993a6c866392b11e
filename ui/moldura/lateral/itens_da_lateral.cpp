#include "ui/moldura/lateral/itens_da_lateral.hpp"

#include <gtk/gtk.h>

#include "textos/idioma.hpp"
#include "ui/pecas/selo.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

std::string b(bool v) { return v ? "1" : "0"; }

void classe(GtkWidget* w, const char* nome) { gtk_style_context_add_class(gtk_widget_get_style_context(w), nome); }

GtkWidget* icone(const char* nome, const char* widget, int px = 12) {
  GtkWidget* i = gtk_image_new_from_icon_name(nome, GTK_ICON_SIZE_MENU);
  gtk_image_set_pixel_size(GTK_IMAGE(i), px);
  gtk_widget_set_name(i, widget);
  return i;
}

GtkWidget* rotuloDaLateral(const std::string& texto, const char* nome, bool pequeno = false) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_widget_set_name(l, nome);
  if (pequeno) classe(l, "lateral-pequeno");
  return l;
}

void comDica(GtkWidget* w, const std::string& dica) {
  gtk_widget_set_tooltip_text(w, dica.c_str());
  atk_object_set_name(gtk_widget_get_accessible(w), dica.c_str());
}

GtkWidget* botaoPequeno(const char* iconeNome, const char* nome, const std::string& dica) {
  GtkWidget* bt = gtk_button_new_from_icon_name(iconeNome, GTK_ICON_SIZE_MENU);
  gtk_widget_set_name(bt, nome);
  gtk_button_set_relief(GTK_BUTTON(bt), GTK_RELIEF_NONE);
  gtk_widget_set_size_request(bt, 19, 19);
  gtk_widget_set_focus_on_click(bt, FALSE);
  comDica(bt, dica);
  return bt;
}

const char* iconeDoStatus(const std::string& s) {
  if (s == "concluido") return "emblem-ok-symbolic";
  if (s == "atencao") return "dialog-warning-symbolic";
  return "dialog-error-symbolic";
}

const char* rotuloDoStatus(const std::string& s) {
  if (s == "rodando") return "Trabalhando";
  if (s == "concluido") return "Terminou";
  if (s == "atencao") return "Precisa de você";
  if (s == "falhou") return "Falhou";
  return "";
}

// Running work spins; the other statuses are an icon that says its name to
// the pointer and to screen readers.
GtkWidget* marcaDeStatus(const std::string& status, const std::string& nome) {
  if (status == "rodando") {
    GtkWidget* giro = gtk_spinner_new();
    gtk_widget_set_name(giro, nome.c_str());
    gtk_widget_set_size_request(giro, 10, 10);
    gtk_widget_set_valign(giro, GTK_ALIGN_CENTER);
    gtk_spinner_start(GTK_SPINNER(giro));
    atk_object_set_name(gtk_widget_get_accessible(giro), t("Trabalhando"));
    return giro;
  }
  GtkWidget* i = icone(iconeDoStatus(status), nome.c_str(), 11);
  comDica(i, t(rotuloDoStatus(status)));
  return i;
}

const char* iconeDaMarca(const std::string& m) {
  if (m == "zu") return "starred-symbolic";
  if (m == "codigo") return "utilities-terminal-symbolic";
  if (m == "mcp") return "network-workgroup-symbolic";
  if (m == "remota") return "network-server-symbolic";
  if (m == "so-neste-aparelho") return "phone-symbolic";
  return "mail-unread-symbolic";
}

void guardarTexto(GtkWidget* w, const char* chave, const std::string& valor) {
  g_object_set_data_full(G_OBJECT(w), chave, g_strdup(valor.c_str()), g_free);
}
std::string textoGuardado(GtkWidget* w, const char* chave) {
  const char* v = static_cast<const char*>(g_object_get_data(G_OBJECT(w), chave));
  return v ? v : "";
}

AcoesDosItens* acoesDe(GtkWidget* w) { return static_cast<AcoesDosItens*>(g_object_get_data(G_OBJECT(w), "zerezi-acoes")); }

// Right click and long press open the menu at the pointer.
void comMenu(GtkWidget* caixa, std::function<void(GanchosDaLateral::Ponto)> abrir) {
  auto* f = new std::function<void(GanchosDaLateral::Ponto)>(std::move(abrir));
  g_object_set_data_full(G_OBJECT(caixa), "zerezi-abrir-menu", f,
                         [](gpointer p) { delete static_cast<std::function<void(GanchosDaLateral::Ponto)>*>(p); });
  gtk_widget_add_events(caixa, GDK_BUTTON_PRESS_MASK);
  g_signal_connect(caixa, "button-press-event", G_CALLBACK(+[](GtkWidget* w, GdkEventButton* e, gpointer) -> gboolean {
                     g_object_set_data(G_OBJECT(w), "zerezi-toque-x", GINT_TO_POINTER(static_cast<int>(e->x_root)));
                     g_object_set_data(G_OBJECT(w), "zerezi-toque-y", GINT_TO_POINTER(static_cast<int>(e->y_root)));
                     if (e->type != GDK_BUTTON_PRESS || e->button != GDK_BUTTON_SECONDARY) return FALSE;
                     auto* f = static_cast<std::function<void(GanchosDaLateral::Ponto)>*>(
                         g_object_get_data(G_OBJECT(w), "zerezi-abrir-menu"));
                     (*f)({true, e->x_root, e->y_root});
                     return TRUE;
                   }),
                   nullptr);
  GtkGesture* longo = gtk_gesture_long_press_new(caixa);
  g_object_set_data_full(G_OBJECT(caixa), "zerezi-toque-longo", longo, g_object_unref);
  g_signal_connect(longo, "pressed", G_CALLBACK(+[](GtkGestureLongPress* g, double, double, gpointer) {
                     GtkWidget* w = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(g));
                     auto* f = static_cast<std::function<void(GanchosDaLateral::Ponto)>*>(
                         g_object_get_data(G_OBJECT(w), "zerezi-abrir-menu"));
                     const double x = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(w), "zerezi-toque-x"));
                     const double y = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(w), "zerezi-toque-y"));
                     (*f)({true, x, y});
                   }),
                   nullptr);
}

// While dragged, the row stays in place at 40 %.
void esmaecerAoArrastar(GtkWidget* fonte) {
  g_signal_connect(fonte, "drag-begin", G_CALLBACK(+[](GtkWidget* w, GdkDragContext*, gpointer) {
                     gtk_widget_set_opacity(w, 0.4);
                   }),
                   nullptr);
  g_signal_connect(fonte, "drag-end", G_CALLBACK(+[](GtkWidget* w, GdkDragContext*, gpointer) {
                     gtk_widget_set_opacity(w, 1.0);
                   }),
                   nullptr);
}

} // namespace

std::string DesenhoDaConversa::assinatura() const {
  return id + '\n' + titulo + '\n' + quando + '\n' + marca + '\n' + status + '\n' + origem + '\n' + b(fixada) +
         b(selecionada) + b(recuada) + b(remota) + b(compartilhada);
}

std::string DesenhoDaConversa::forma() const {
  return marca + '\n' + status + '\n' + origem + '\n' + b(fixada) + b(remota) + b(compartilhada);
}

std::string DesenhoDoCabecalho::assinatura() const {
  return chave + '\n' + titulo + '\n' + std::to_string(quantidade) + '\n' + forma();
}

std::string DesenhoDoCabecalho::forma() const {
  return subtitulo + '\n' + aparelho + '\n' + status + '\n' + (conectado ? b(*conectado) : "-") +
         std::to_string(rodando) + b(quantidade > 0) + b(fixadas) + b(ehPasta) + b(ssh) + b(naNuvem) +
         b(soEmOutroAparelho) + b(pastaAusente) + b(recolhido) + b(reconectando) + b(podeReconectar);
}

std::string DesenhoDoCabecalho::pasta() const { return ehPasta ? chave.substr(2) : ""; }

void instalarEstiloDosItens() {
  // One sheet for every row: a provider per widget costs too much in long lists.
  static bool feito = false;
  if (feito) return;
  feito = gtk::instalarCss(
      ".lateral-pequeno { font-size: 0.82em; }"
      ".lateral-negrito { font-weight: bold; font-size: 0.82em; }"
      ".lateral-escolhida { font-weight: 500; }"
      // Faded through the sheet, not gtk_widget_set_opacity: that works out
      // the widget's style at once, before the row is even in the list,
      // which was most of what making a folder header cost.
      ".lateral-esmaecido { opacity: 0.88; }"
      ".lateral-quando { opacity: 0.62; }"
      ".lateral-botao-oculto { opacity: 0; }"
      ".lateral-ambar { color: #D97706; }"
      ".lateral-verde { color: #16A34A; }"
      ".lateral-erro { color: @error_color; }"
      ".lateral-ponto { font-size: 0.6em; }"
      ".lateral-fundo-fixadas { background-color: alpha(@theme_selected_bg_color, 0.22); }"
      ".lateral-pilula { background-color: alpha(@theme_selected_bg_color, 0.3); border-radius: 8px; padding: 0 5px; }"
      ".marca-de-insercao { border-top: 2px solid @theme_selected_bg_color; }"
      ".alvo-de-conversa { background-color: alpha(#2563EB, 0.14); }"
      ".lateral-aba-escolhida { border-bottom: 2px solid @theme_selected_bg_color; color: @theme_selected_bg_color; font-weight: bold; }");
}

GtkWidget* conteudoDaConversa(const DesenhoDaConversa& d, AcoesDosItens* acoes) {
  // The row has no window of its own, so presses reach the drag and the menu
  // through an event box; a left press still goes on to the list, which opens
  // the row.
  GtkWidget* alca = gtk_event_box_new();
  gtk_widget_set_name(alca, "alca-da-conversa");
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(alca), FALSE);
  g_object_set_data(G_OBJECT(alca), "zerezi-acoes", acoes);
  guardarTexto(alca, "zerezi-id", d.id);
  guardarTexto(alca, "zerezi-titulo", d.titulo);
  guardarTexto(alca, "zerezi-forma", d.forma());

  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_size_request(caixa, -1, 33);
  gtk_widget_set_margin_start(caixa, d.recuada ? 20 : 10);
  gtk_widget_set_margin_end(caixa, 4);
  if (d.marca == "status") {
    gtk_box_pack_start(GTK_BOX(caixa), marcaDeStatus(d.status, "marca-" + d.status), FALSE, FALSE, 0);
  } else {
    gtk_box_pack_start(GTK_BOX(caixa), icone(iconeDaMarca(d.marca), ("marca-" + d.marca).c_str(), 11), FALSE, FALSE, 0);
  }
  GtkWidget* titulo = gtk_label_new(d.titulo.c_str());
  gtk_widget_set_name(titulo, "titulo-da-conversa");
  gtk_widget_set_halign(titulo, GTK_ALIGN_START);
  gtk_label_set_ellipsize(GTK_LABEL(titulo), PANGO_ELLIPSIZE_END);
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  classe(titulo, d.selecionada ? "lateral-escolhida" : "lateral-esmaecido");
  gtk_box_pack_start(GTK_BOX(caixa), titulo, TRUE, TRUE, 0);
  g_object_set_data(G_OBJECT(alca), "zerezi-caixa", caixa);
  g_object_set_data(G_OBJECT(alca), "zerezi-rotulo-titulo", titulo);
  if (!d.origem.empty()) {
    GtkWidget* raio = icone("weather-storm-symbolic", "aberta-por", 11);
    classe(raio, "lateral-ambar");
    comDica(raio, std::string(t("Aberta por")) + ": " + d.origem);
    gtk_box_pack_start(GTK_BOX(caixa), raio, FALSE, FALSE, 0);
  }
  if (d.compartilhada) {
    GtkWidget* equipe = icone("emblem-shared-symbolic", "compartilhada", 11);
    comDica(equipe, t("Compartilhada com a equipe"));
    gtk_box_pack_start(GTK_BOX(caixa), equipe, FALSE, FALSE, 0);
  }
  if (d.fixada) {
    GtkWidget* pino = icone("view-pin-symbolic", "fixada", 11);
    comDica(pino, t("Fixada"));
    gtk_box_pack_start(GTK_BOX(caixa), pino, FALSE, FALSE, 0);
  }
  GtkWidget* quando = rotuloDaLateral(d.quando, "quando", true);
  classe(quando, "lateral-quando");
  gtk_box_pack_start(GTK_BOX(caixa), quando, FALSE, FALSE, 0);
  g_object_set_data(G_OBJECT(alca), "zerezi-rotulo-quando", quando);
  GtkWidget* mais = botaoPequeno("view-more-symbolic", "mais-da-conversa", t("Opções da conversa"));
  g_object_set_data(G_OBJECT(mais), "zerezi-alca", alca);
  g_signal_connect(mais, "clicked", G_CALLBACK(+[](GtkButton* bt, gpointer) {
                     auto* alca = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(bt), "zerezi-alca"));
                     AcoesDosItens* a = acoesDe(alca);
                     if (a && a->menuDaConversa) a->menuDaConversa(GTK_WIDGET(bt), textoGuardado(alca, "zerezi-id"), {});
                   }),
                   nullptr);
  gtk_box_pack_start(GTK_BOX(caixa), mais, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(alca), caixa);

  comMenu(alca, [alca](GanchosDaLateral::Ponto p) {
    AcoesDosItens* a = acoesDe(alca);
    if (a && a->menuDaConversa) a->menuDaConversa(alca, textoGuardado(alca, "zerezi-id"), p);
  });

  if (!d.remota) {
    gtk_drag_source_set(alca, GDK_BUTTON1_MASK, nullptr, 0, GDK_ACTION_COPY);
    gtk_drag_source_add_text_targets(alca);
    g_signal_connect(alca, "drag-data-get",
                     G_CALLBACK(+[](GtkWidget* w, GdkDragContext*, GtkSelectionData* dados, guint, guint, gpointer) {
                       const std::string id = textoGuardado(w, "zerezi-id");
                       gtk_selection_data_set_text(dados, id.c_str(), static_cast<int>(id.size()));
                     }),
                     nullptr);
    esmaecerAoArrastar(alca);
  }
  gtk_widget_show_all(alca);
  return alca;
}

bool redesenharConversa(GtkWidget* conteudo, const DesenhoDaConversa& d) {
  if (!conteudo || textoGuardado(conteudo, "zerezi-forma") != d.forma()) return false;
  auto* caixa = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(conteudo), "zerezi-caixa"));
  auto* titulo = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(conteudo), "zerezi-rotulo-titulo"));
  auto* quando = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(conteudo), "zerezi-rotulo-quando"));
  if (!caixa || !titulo || !quando) return false;
  guardarTexto(conteudo, "zerezi-id", d.id);
  guardarTexto(conteudo, "zerezi-titulo", d.titulo);
  gtk_widget_set_margin_start(caixa, d.recuada ? 20 : 10);
  if (d.titulo != gtk_label_get_text(GTK_LABEL(titulo))) gtk_label_set_text(GTK_LABEL(titulo), d.titulo.c_str());
  auto* estilo = gtk_widget_get_style_context(titulo);
  gtk_style_context_remove_class(estilo, d.selecionada ? "lateral-esmaecido" : "lateral-escolhida");
  gtk_style_context_add_class(estilo, d.selecionada ? "lateral-escolhida" : "lateral-esmaecido");
  if (d.quando != gtk_label_get_text(GTK_LABEL(quando))) gtk_label_set_text(GTK_LABEL(quando), d.quando.c_str());
  return true;
}

namespace {

bool arrastoDePasta(GdkDragContext* ctx) {
  for (GList* l = gdk_drag_context_list_targets(ctx); l; l = l->next)
    if (gdk_atom_intern_static_string(kAlvoDaPasta) == GDK_POINTER_TO_ATOM(l->data)) return true;
  return false;
}

void receberNoCabecalho(GtkWidget* caixa) {
  GtkTargetEntry alvos[] = {{const_cast<char*>(kAlvoDaPasta), GTK_TARGET_SAME_APP, 1}};
  gtk_drag_dest_set(caixa, GTK_DEST_DEFAULT_ALL, alvos, 1, static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_MOVE));
  gtk_drag_dest_add_text_targets(caixa);
  g_signal_connect(caixa, "drag-motion", G_CALLBACK(+[](GtkWidget* w, GdkDragContext* ctx, int, int, guint, gpointer) -> gboolean {
                     auto* sc = gtk_widget_get_style_context(w);
                     gtk_style_context_add_class(sc, arrastoDePasta(ctx) ? "marca-de-insercao" : "alvo-de-conversa");
                     return FALSE;
                   }),
                   nullptr);
  g_signal_connect(caixa, "drag-leave", G_CALLBACK(+[](GtkWidget* w, GdkDragContext*, guint, gpointer) {
                     auto* sc = gtk_widget_get_style_context(w);
                     gtk_style_context_remove_class(sc, "marca-de-insercao");
                     gtk_style_context_remove_class(sc, "alvo-de-conversa");
                   }),
                   nullptr);
  g_signal_connect(caixa, "drag-data-received",
                   G_CALLBACK(+[](GtkWidget* w, GdkDragContext*, int, int, GtkSelectionData* dados, guint info, guint, gpointer) {
                     AcoesDosItens* a = acoesDe(w);
                     const std::string pasta = textoGuardado(w, "zerezi-pasta");
                     if (!a) return;
                     if (info == 1) {
                       const guchar* bruto = gtk_selection_data_get_data(dados);
                       const int n = gtk_selection_data_get_length(dados);
                       std::string outra = bruto && n > 0 ? std::string(reinterpret_cast<const char*>(bruto), n) : "";
                       if (!outra.empty() && outra != pasta && a->reordenarPastas) a->reordenarPastas(outra, pasta);
                       return;
                     }
                     gchar* texto = reinterpret_cast<gchar*>(gtk_selection_data_get_text(dados));
                     const std::string id = texto ? texto : "";
                     g_free(texto);
                     if (!id.empty() && a->soltarConversa) a->soltarConversa(id, pasta);
                   }),
                   nullptr);
}

// The folder header's own buttons, context menu and drag and drop.
void ligarCabecalhoDaPasta(GtkWidget* caixaDeEventos, GtkWidget* caixa) {
  GtkWidget* nova = botaoPequeno("list-add-symbolic", "nova-conversa-na-pasta", t("Nova conversa nesta pasta"));
  g_signal_connect(nova, "clicked", G_CALLBACK(+[](GtkButton*, gpointer c) {
                     auto* w = static_cast<GtkWidget*>(c);
                     AcoesDosItens* a = acoesDe(w);
                     if (a && a->novaNaPasta) a->novaNaPasta(textoGuardado(w, "zerezi-pasta"));
                   }),
                   caixaDeEventos);
  GtkWidget* menu = botaoPequeno("view-more-symbolic", "menu-da-pasta", t("Opções da pasta"));
  g_signal_connect(menu, "clicked", G_CALLBACK(+[](GtkButton* bt, gpointer c) {
                     auto* w = static_cast<GtkWidget*>(c);
                     AcoesDosItens* a = acoesDe(w);
                     if (a && a->menuDaPasta) a->menuDaPasta(GTK_WIDGET(bt), textoGuardado(w, "zerezi-pasta"), {});
                   }),
                   caixaDeEventos);
  gtk_box_pack_start(GTK_BOX(caixa), nova, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), menu, FALSE, FALSE, 0);
  g_object_set_data(G_OBJECT(caixaDeEventos), "zerezi-botao-nova", nova);
  g_object_set_data(G_OBJECT(caixaDeEventos), "zerezi-botao-menu", menu);

  comMenu(caixaDeEventos, [caixaDeEventos](GanchosDaLateral::Ponto p) {
    AcoesDosItens* a = acoesDe(caixaDeEventos);
    if (a && a->menuDaPasta) a->menuDaPasta(caixaDeEventos, textoGuardado(caixaDeEventos, "zerezi-pasta"), p);
  });
  gtk_widget_add_events(caixaDeEventos, GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK);
  g_signal_connect(caixaDeEventos, "enter-notify-event", G_CALLBACK(+[](GtkWidget* w, GdkEventCrossing*, gpointer) -> gboolean {
                     mostrarBotoesDoCabecalho(w, true);
                     return FALSE;
                   }),
                   nullptr);
  g_signal_connect(caixaDeEventos, "leave-notify-event", G_CALLBACK(+[](GtkWidget* w, GdkEventCrossing* e, gpointer) -> gboolean {
                     // Moving onto a button inside is not leaving.
                     if (e->detail != GDK_NOTIFY_INFERIOR) mostrarBotoesDoCabecalho(w, false);
                     return FALSE;
                   }),
                   nullptr);

  // A folder header takes dropped conversations and folders, and is itself
  // dragged to reorder the folders.
  receberNoCabecalho(caixaDeEventos);
  GtkTargetEntry alvos[] = {{const_cast<char*>(kAlvoDaPasta), GTK_TARGET_SAME_APP, 1}};
  gtk_drag_source_set(caixaDeEventos, GDK_BUTTON1_MASK, alvos, 1, GDK_ACTION_MOVE);
  g_signal_connect(caixaDeEventos, "drag-data-get",
                   G_CALLBACK(+[](GtkWidget* w, GdkDragContext*, GtkSelectionData* dados, guint, guint, gpointer) {
                     const std::string nome = textoGuardado(w, "zerezi-pasta");
                     gtk_selection_data_set(dados, gdk_atom_intern_static_string(kAlvoDaPasta), 8,
                                            reinterpret_cast<const guchar*>(nome.data()), static_cast<int>(nome.size()));
                   }),
                   nullptr);
  esmaecerAoArrastar(caixaDeEventos);
}

// The chevron and the markers before the title: pin, status, work under way, folder kind and link.
void iconesDoCabecalho(GtkWidget* caixa, const DesenhoDoCabecalho& d) {
  gtk_box_pack_start(GTK_BOX(caixa), icone(d.recolhido ? "pan-end-symbolic" : "pan-down-symbolic", "chevron"), FALSE, FALSE, 0);
  if (d.fixadas) gtk_box_pack_start(GTK_BOX(caixa), icone("view-pin-symbolic", "pino-das-fixadas", 11), FALSE, FALSE, 0);
  if (!d.status.empty())
    gtk_box_pack_start(GTK_BOX(caixa), marcaDeStatus(d.status, "status-da-pasta-" + d.status), FALSE, FALSE, 0);
  const std::string nRodando = std::to_string(d.rodando);
  const std::string rodandoTexto = preencher(t("{n} rodando"), {{"n", nRodando}});
  if (d.rodando > 0 && d.status != "rodando") {
    GtkWidget* giro = gtk_spinner_new();
    gtk_widget_set_name(giro, "girando-na-pasta");
    gtk_spinner_start(GTK_SPINNER(giro));
    atk_object_set_name(gtk_widget_get_accessible(giro), rodandoTexto.c_str());
    gtk_box_pack_start(GTK_BOX(caixa), giro, FALSE, FALSE, 0);
  }
  if (d.rodando > 0) {
    GtkWidget* pilula = rotuloDaLateral(nRodando, ("executando-na-pasta-" + d.titulo).c_str(), true);
    gtk_widget_set_tooltip_text(pilula, rodandoTexto.c_str());
    atk_object_set_name(gtk_widget_get_accessible(pilula), (std::string(t("Trabalhando")) + ": " + nRodando).c_str());
    classe(pilula, "lateral-pilula");
    gtk_box_pack_start(GTK_BOX(caixa), pilula, FALSE, FALSE, 0);
  }
  if (d.pastaAusente) {
    GtkWidget* sem = icone("folder-visiting-symbolic", "pasta-ausente", 12);
    classe(sem, "lateral-erro");
    comDica(sem, t("Pasta não encontrada"));
    gtk_box_pack_start(GTK_BOX(caixa), sem, FALSE, FALSE, 0);
  }
  if (d.ehPasta) {
    const char* tipo = d.ssh ? (d.naNuvem ? "weather-overcast-symbolic" : "computer-symbolic") : "folder-symbolic";
    gtk_box_pack_start(GTK_BOX(caixa), icone(tipo, "tipo-da-pasta", 12), FALSE, FALSE, 0);
    GtkWidget* ponto = gtk_label_new(d.conectado ? "●" : "○");
    gtk_widget_set_name(ponto, d.conectado ? (*d.conectado ? "ponto-conectado" : "ponto-desconectado") : "ponto-sem-estado");
    classe(ponto, "lateral-ponto");
    classe(ponto, d.conectado ? (*d.conectado ? "lateral-verde" : "lateral-erro") : "dim-label");
    const char* dica = d.conectado ? (*d.conectado ? "Conectado" : "Desconectado")
                                   : (d.naNuvem ? "não consegui perguntar agora" : "só o computador que hospeda sabe");
    comDica(ponto, t(dica));
    gtk_box_pack_start(GTK_BOX(caixa), ponto, FALSE, FALSE, 0);
  }
}

} // namespace

std::string DesenhoDaSalaCompartilhada::assinatura() const { return "sala\n" + id + '\n' + nome + '\n' + equipe + '\n' + quando; }

GtkWidget* conteudoDaSalaCompartilhada(const DesenhoDaSalaCompartilhada& d, AcoesDosItens* acoes) {
  GtkWidget* alca = gtk_event_box_new();
  gtk_widget_set_name(alca, "lateral-sala-compartilhada");
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(alca), FALSE);
  g_object_set_data(G_OBJECT(alca), "zerezi-acoes", acoes);
  guardarTexto(alca, "zerezi-id", d.id);
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_size_request(caixa, -1, 33);
  gtk_widget_set_margin_start(caixa, 10);
  gtk_widget_set_margin_end(caixa, 4);
  GtkWidget* marca = icone("system-users-symbolic", "marca-sala-compartilhada", 11);
  comDica(marca, d.equipe.empty() ? std::string(t("Compartilhada com a equipe")) : d.equipe);
  gtk_box_pack_start(GTK_BOX(caixa), marca, FALSE, FALSE, 0);
  GtkWidget* titulo = gtk_label_new(d.nome.c_str());
  gtk_widget_set_name(titulo, "titulo-da-conversa");
  gtk_widget_set_halign(titulo, GTK_ALIGN_START);
  gtk_label_set_ellipsize(GTK_LABEL(titulo), PANGO_ELLIPSIZE_END);
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  classe(titulo, "lateral-esmaecido");
  gtk_box_pack_start(GTK_BOX(caixa), titulo, TRUE, TRUE, 0);
  GtkWidget* quando = rotuloDaLateral(d.quando, "quando", true);
  classe(quando, "lateral-quando");
  gtk_box_pack_start(GTK_BOX(caixa), quando, FALSE, FALSE, 0);
  GtkWidget* mais = botaoPequeno("view-more-symbolic", "mais-da-sala-compartilhada", t("Opções da conversa"));
  g_object_set_data(G_OBJECT(mais), "zerezi-alca", alca);
  g_signal_connect(mais, "clicked", G_CALLBACK(+[](GtkButton* bt, gpointer) {
                     auto* alca = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(bt), "zerezi-alca"));
                     AcoesDosItens* a = acoesDe(alca);
                     if (a && a->menuDaSala) a->menuDaSala(GTK_WIDGET(bt), textoGuardado(alca, "zerezi-id"), {});
                   }),
                   nullptr);
  gtk_box_pack_start(GTK_BOX(caixa), mais, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(alca), caixa);
  comMenu(alca, [alca](GanchosDaLateral::Ponto p) {
    AcoesDosItens* a = acoesDe(alca);
    if (a && a->menuDaSala) a->menuDaSala(alca, textoGuardado(alca, "zerezi-id"), p);
  });
  if (AtkObject* acc = gtk_widget_get_accessible(alca)) atk_object_set_name(acc, d.nome.c_str());
  return alca;
}

GtkWidget* conteudoDoCabecalho(const DesenhoDoCabecalho& d, AcoesDosItens* acoes) {
  GtkWidget* caixaDeEventos = gtk_event_box_new();
  gtk_widget_set_name(caixaDeEventos, "cabecalho-do-grupo");
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(caixaDeEventos), FALSE);
  g_object_set_data(G_OBJECT(caixaDeEventos), "zerezi-acoes", acoes);
  guardarTexto(caixaDeEventos, "zerezi-pasta", d.pasta());
  guardarTexto(caixaDeEventos, "zerezi-forma", d.forma());
  if (d.fixadas) classe(caixaDeEventos, "lateral-fundo-fixadas");

  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_widget_set_margin_start(caixa, 6);
  gtk_widget_set_margin_end(caixa, 4);
  gtk_widget_set_margin_top(caixa, 6);
  gtk_widget_set_margin_bottom(caixa, 2);
  iconesDoCabecalho(caixa, d);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_valign(textos, GTK_ALIGN_CENTER);
  GtkWidget* titulo = gtk_label_new(d.titulo.c_str());
  gtk_widget_set_name(titulo, "titulo-do-grupo");
  gtk_label_set_ellipsize(GTK_LABEL(titulo), PANGO_ELLIPSIZE_END);
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), d.fixadas ? "accent" : "dim-label");
  g_object_set_data(G_OBJECT(caixaDeEventos), "zerezi-rotulo-titulo", titulo);
  gtk_box_pack_start(GTK_BOX(textos), titulo, FALSE, FALSE, 0);
  if (!d.subtitulo.empty()) {
    GtkWidget* sub = rotuloDaLateral(d.subtitulo, "subtitulo-do-grupo", true);
    gtk_label_set_xalign(GTK_LABEL(sub), 0);
    gtk_style_context_add_class(gtk_widget_get_style_context(sub), "dim-label");
    gtk_box_pack_start(GTK_BOX(textos), sub, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(caixa), textos, TRUE, TRUE, 0);
  // Neutral, primary and error tones of the badges.
  constexpr std::uint32_t kNeutro = 0x7A808A, kPrimario = 0x1A73E8, kErro = 0xD93025;
  if (d.soEmOutroAparelho && !d.aparelho.empty()) {
    GtkWidget* selo = SeloZerezi({.texto = t("só em"), .cor = kNeutro, .icone = "computer-symbolic",
                                  .dica = std::string(t("só em")) + " " + d.aparelho});
    gtk_widget_set_name(selo, "selo-so-em");
    gtk_box_pack_start(GTK_BOX(caixa), selo, FALSE, FALSE, 0);
  }
  if (d.ssh && !d.aparelho.empty()) {
    const std::uint32_t cor = d.conectado && !*d.conectado ? kErro : d.naNuvem ? kPrimario : kNeutro;
    GtkWidget* selo = SeloZerezi({.texto = "SSH", .cor = cor,
                                  .icone = d.naNuvem ? "weather-overcast-symbolic" : "network-server-symbolic",
                                  .dica = "SSH · " + d.aparelho});
    gtk_widget_set_name(selo, "selo-ssh");
    gtk_box_pack_start(GTK_BOX(caixa), selo, FALSE, FALSE, 0);
  }
  if (d.reconectando) {
    GtkWidget* giro = gtk_spinner_new();
    gtk_widget_set_name(giro, "reconectando-pasta");
    gtk_spinner_start(GTK_SPINNER(giro));
    gtk_box_pack_start(GTK_BOX(caixa), giro, FALSE, FALSE, 0);
  } else if (d.podeReconectar) {
    GtkWidget* re = botaoPequeno("view-refresh-symbolic", "reconectar-pasta", t("Reconectar"));
    g_signal_connect(re, "clicked", G_CALLBACK(+[](GtkButton* bt, gpointer c) {
                       auto* w = static_cast<GtkWidget*>(c);
                       AcoesDosItens* a = acoesDe(w);
                       if (a && a->reconectar) a->reconectar(textoGuardado(w, "zerezi-pasta"));
                       (void)bt;
                     }),
                     caixaDeEventos);
    gtk_box_pack_start(GTK_BOX(caixa), re, FALSE, FALSE, 0);
  }
  if (d.quantidade > 0) {
    GtkWidget* n = rotuloDaLateral(std::to_string(d.quantidade), "quantidade-do-grupo", true);
    gtk_style_context_add_class(gtk_widget_get_style_context(n), "dim-label");
    classe(n, "lateral-negrito");
    g_object_set_data(G_OBJECT(caixaDeEventos), "zerezi-rotulo-quantidade", n);
    gtk_box_pack_start(GTK_BOX(caixa), n, FALSE, FALSE, 0);
  }
  if (d.ehPasta) {
    ligarCabecalhoDaPasta(caixaDeEventos, caixa);
  }
  gtk_container_add(GTK_CONTAINER(caixaDeEventos), caixa);
  gtk_widget_show_all(caixaDeEventos);
  if (d.ehPasta) mostrarBotoesDoCabecalho(caixaDeEventos, false);
  return caixaDeEventos;
}

bool redesenharCabecalho(GtkWidget* conteudo, const DesenhoDoCabecalho& d) {
  // Work under way names a widget after the folder: made again.
  if (!conteudo || d.rodando > 0 || textoGuardado(conteudo, "zerezi-forma") != d.forma()) return false;
  auto* titulo = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(conteudo), "zerezi-rotulo-titulo"));
  auto* quantidade = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(conteudo), "zerezi-rotulo-quantidade"));
  if (!titulo || (d.quantidade > 0 && !quantidade)) return false;
  // What its buttons, menu and drops act on.
  guardarTexto(conteudo, "zerezi-pasta", d.pasta());
  if (d.titulo != gtk_label_get_text(GTK_LABEL(titulo))) gtk_label_set_text(GTK_LABEL(titulo), d.titulo.c_str());
  if (quantidade) {
    const std::string n = std::to_string(d.quantidade);
    if (n != gtk_label_get_text(GTK_LABEL(quantidade))) gtk_label_set_text(GTK_LABEL(quantidade), n.c_str());
  }
  return true;
}

void mostrarBotoesDoCabecalho(GtkWidget* conteudo, bool emCima) {
  for (const char* chave : {"zerezi-botao-nova", "zerezi-botao-menu"}) {
    auto* bt = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(conteudo), chave));
    if (!bt) continue;
    auto* estilo = gtk_widget_get_style_context(bt);
    if (emCima) gtk_style_context_remove_class(estilo, "lateral-botao-oculto");
    else gtk_style_context_add_class(estilo, "lateral-botao-oculto");
    gtk_widget_set_sensitive(bt, emCima);
  }
}

} // namespace zerezi
