#include "ui/mcp_relatorios/editor_de_relatorio.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <utility>

#include "base/texto.hpp"
#include "core/mcp/mcp.hpp"
#include "textos/idioma.hpp"
#include "ui/vista/resposta_do_dialogo.hpp"
#include "ui/vista/texto_da_vista.hpp"

namespace zerezi {

namespace {

constexpr int kLimiteDoNome = 120;
constexpr int kLimiteDoPedido = 8000;

GtkWindow* janelaDe(GtkWidget* origem) {
  GtkWidget* topo = origem ? gtk_widget_get_toplevel(origem) : nullptr;
  return topo && GTK_IS_WINDOW(topo) ? GTK_WINDOW(topo) : nullptr;
}

GtkWidget* dialogoModal(GtkWidget* origem, const char* nome, const std::string& titulo) {
  GtkWidget* d = gtk_dialog_new();
  gtk_widget_set_name(d, nome);
  gtk_window_set_title(GTK_WINDOW(d), titulo.c_str());
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(d), TRUE);
  if (GtkWindow* pai = janelaDe(origem)) gtk_window_set_transient_for(GTK_WINDOW(d), pai);
  return d;
}

// The editor's fields, read again at every change.
struct CamposDoEditor {
  std::optional<RelatorioProgramado> original;
  std::string quandoInicial;
  GtkWidget* nome = nullptr;
  GtkWidget* pedido = nullptr;
  GtkWidget* quando = nullptr;
  GtkWidget* agenda = nullptr;
  GtkWidget* fuso = nullptr;
  GtkWidget* salvar = nullptr;

  std::string textoDoPedido() const { return gtk::textoDaVista(pedido); }
  std::optional<AgendaDeRelatorio> agendaASalvar() const {
    const std::string texto = gtk_entry_get_text(GTK_ENTRY(quando));
    if (original && texto == quandoInicial) return original->agenda;
    return interpretarAgenda(texto);
  }
  void atualizar() const {
    const auto a = agendaASalvar();
    gtk_label_set_text(GTK_LABEL(agenda), a ? a->descrever(Idioma::atual()).c_str() : t("Agenda não reconhecida."));
    const bool pronto = a && !base::aparar(gtk_entry_get_text(GTK_ENTRY(nome))).empty() &&
                        !base::aparar(textoDoPedido()).empty() &&
                        !base::aparar(gtk_entry_get_text(GTK_ENTRY(fuso))).empty();
    gtk_widget_set_sensitive(salvar, pronto);
  }
};

// A label above its field, which the label names for screen readers.
GtkWidget* campoComRotulo(GtkWidget* grade, const char* rotulo, GtkWidget* campo) {
  GtkWidget* r = gtk_label_new(t(rotulo));
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  gtk_label_set_mnemonic_widget(GTK_LABEL(r), campo);
  atk_object_set_name(gtk_widget_get_accessible(campo), t(rotulo));
  gtk_box_pack_start(GTK_BOX(grade), r, FALSE, FALSE, 0);
  return r;
}

GtkWidget* entrada(const char* nome, const std::string& valor) {
  GtkWidget* e = gtk_entry_new();
  gtk_widget_set_name(e, nome);
  gtk_entry_set_text(GTK_ENTRY(e), valor.c_str());
  gtk_entry_set_activates_default(GTK_ENTRY(e), TRUE);
  return e;
}

void aoMudarCampo(GtkWidget*, gpointer d) { static_cast<CamposDoEditor*>(d)->atualizar(); }

// The request keeps at most its limit of characters, whatever was typed or pasted.
void limitarPedido(GtkTextBuffer* b, gpointer d) {
  if (gtk_text_buffer_get_char_count(b) > kLimiteDoPedido) {
    GtkTextIter corte, fim;
    gtk_text_buffer_get_iter_at_offset(b, &corte, kLimiteDoPedido);
    gtk_text_buffer_get_end_iter(b, &fim);
    gtk_text_buffer_delete(b, &corte, &fim);
  }
  static_cast<CamposDoEditor*>(d)->atualizar();
}

GtkWidget* campoDoPedido(const std::string& valor) {
  GtkWidget* v = gtk_text_view_new();
  gtk_widget_set_name(v, "mcp-eventos-pedido");
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(v), GTK_WRAP_WORD_CHAR);
  gtk_text_view_set_accepts_tab(GTK_TEXT_VIEW(v), FALSE);
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(v)), valor.c_str(), -1);
  return v;
}

// Two to five lines of the request visible; beyond that it scrolls.
GtkWidget* rolagemDoPedido(GtkWidget* pedido) {
  GtkWidget* r = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(r), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(r), GTK_SHADOW_IN);
  PangoLayout* l = gtk_widget_create_pango_layout(pedido, "Ag");
  int linha = 0;
  pango_layout_get_pixel_size(l, nullptr, &linha);
  g_object_unref(l);
  gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(r), 2 * linha + 8);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(r), 5 * linha + 8);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(r), TRUE);
  gtk_container_add(GTK_CONTAINER(r), pedido);
  return r;
}

// Where the fields go when the dialog answers Save.
struct LeituraDoEditor {
  CamposDoEditor* campos;
  std::optional<RelatorioEditado>* destino;
};

void lerAoResponder(GtkDialog*, int resposta, gpointer p) {
  auto* l = static_cast<LeituraDoEditor*>(p);
  const CamposDoEditor& f = *l->campos;
  const auto agenda = f.agendaASalvar();
  if (resposta != GTK_RESPONSE_ACCEPT || !agenda || !gtk_widget_is_sensitive(f.salvar)) return;
  *l->destino = RelatorioEditado{*agenda, base::aparar(gtk_entry_get_text(GTK_ENTRY(f.nome))),
                                 base::aparar(f.textoDoPedido()), base::aparar(gtk_entry_get_text(GTK_ENTRY(f.fuso)))};
}

void soltarLeituraDoEditor(gpointer p, GClosure*) { delete static_cast<LeituraDoEditor*>(p); }

} // namespace

base::Tarefa<std::optional<RelatorioEditado>> editarRelatorioNoDialogo(GtkWidget* origem,
                                                                        std::optional<RelatorioProgramado> original,
                                                                        std::string fuso) {
  GtkWidget* d = dialogoModal(origem, "mcp-eventos-editor", t(original ? "Editar relatório" : "Novo relatório"));
  gtk_window_set_default_size(GTK_WINDOW(d), 480, -1);
  auto campos = std::make_shared<CamposDoEditor>();
  campos->original = original;
  if (original) campos->quandoInicial = original->agenda.descrever(Idioma::atual());

  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 12);
  campos->nome = entrada("mcp-eventos-nome", original ? original->nome : "");
  gtk_entry_set_max_length(GTK_ENTRY(campos->nome), kLimiteDoNome);
  campoComRotulo(coluna, "Nome", campos->nome);
  gtk_box_pack_start(GTK_BOX(coluna), campos->nome, FALSE, FALSE, 0);
  campos->pedido = campoDoPedido(original ? original->pedido : "");
  campoComRotulo(coluna, "O que pedir", campos->pedido);
  gtk_box_pack_start(GTK_BOX(coluna), rolagemDoPedido(campos->pedido), FALSE, FALSE, 0);
  campos->quando = entrada("mcp-eventos-quando", campos->quandoInicial);
  gtk_entry_set_placeholder_text(GTK_ENTRY(campos->quando), t("toda segunda 9h"));
  campoComRotulo(coluna, "Quando", campos->quando);
  gtk_box_pack_start(GTK_BOX(coluna), campos->quando, FALSE, FALSE, 0);
  campos->agenda = gtk_label_new("");
  gtk_widget_set_name(campos->agenda, "mcp-eventos-agenda");
  gtk_label_set_xalign(GTK_LABEL(campos->agenda), 0);
  gtk_label_set_line_wrap(GTK_LABEL(campos->agenda), TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(campos->agenda), "dim-label");
  gtk_box_pack_start(GTK_BOX(coluna), campos->agenda, FALSE, FALSE, 0);
  campos->fuso = entrada("mcp-eventos-fuso", fuso);
  campoComRotulo(coluna, "Fuso horário (IANA)", campos->fuso);
  gtk_box_pack_start(GTK_BOX(coluna), campos->fuso, FALSE, FALSE, 0);

  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagem), 560);
  gtk_container_add(GTK_CONTAINER(rolagem), coluna);
  gtk_container_set_focus_vadjustment(GTK_CONTAINER(coluna),
                                      gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(rolagem)));
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(d))), rolagem, TRUE, TRUE, 0);

  GtkWidget* cancelar = gtk_dialog_add_button(GTK_DIALOG(d), t("Cancelar"), GTK_RESPONSE_CANCEL);
  gtk_widget_set_name(cancelar, "mcp-eventos-cancelar");
  campos->salvar = gtk_dialog_add_button(GTK_DIALOG(d), t("Salvar"), GTK_RESPONSE_ACCEPT);
  gtk_widget_set_name(campos->salvar, "mcp-eventos-salvar");
  gtk_style_context_add_class(gtk_widget_get_style_context(campos->salvar), "suggested-action");
  gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_ACCEPT);

  CamposDoEditor* c = campos.get();
  g_signal_connect(campos->nome, "changed", G_CALLBACK(aoMudarCampo), c);
  g_signal_connect(campos->quando, "changed", G_CALLBACK(aoMudarCampo), c);
  g_signal_connect(campos->fuso, "changed", G_CALLBACK(aoMudarCampo), c);
  g_signal_connect(gtk_text_view_get_buffer(GTK_TEXT_VIEW(campos->pedido)), "changed", G_CALLBACK(limitarPedido), c);
  campos->atualizar();

  // The fields are read before the answer lets the dialog go: connected
  // ahead of the wait, whose own handler destroys it.
  // The fields are read before the answer lets the dialog go: connected
  // ahead of the wait, whose own handler destroys it.
  std::optional<RelatorioEditado> editado;
  g_signal_connect_data(d, "response", G_CALLBACK(lerAoResponder), new LeituraDoEditor{c, &editado},
                        soltarLeituraDoEditor, G_CONNECT_DEFAULT);
  gtk::RespostaDoDialogo resposta(d);
  gtk_widget_show_all(d);
  gtk_widget_grab_focus(campos->nome);
  const int r = co_await resposta;
  if (r != GTK_RESPONSE_ACCEPT) co_return std::nullopt;
  co_return std::move(editado);
}

base::Tarefa<std::optional<ServidorMcp>> escolherConexaoDoRelatorio(GtkWidget* origem,
                                                                     std::vector<ServidorMcp> servidores) {
  GtkWidget* d = dialogoModal(origem, "relatorios-mcp-escolher", t("Escolher conexão"));
  gtk_window_set_default_size(GTK_WINDOW(d), 360, -1);
  GtkWidget* lista = gtk_list_box_new();
  gtk_widget_set_name(lista, "relatorios-mcp-lista");
  gtk_list_box_set_selection_mode(GTK_LIST_BOX(lista), GTK_SELECTION_NONE);
  gtk_list_box_set_activate_on_single_click(GTK_LIST_BOX(lista), TRUE);
  atk_object_set_name(gtk_widget_get_accessible(lista), t("Escolher conexão"));
  for (const auto& s : servidores) {
    GtkWidget* linha = gtk_list_box_row_new();
    gtk_widget_set_name(linha, ("relatorios-mcp-" + s.slug()).c_str());
    GtkWidget* rotulo = gtk_label_new(s.nome.c_str());
    gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
    gtk_widget_set_margin_start(rotulo, 12);
    gtk_widget_set_margin_end(rotulo, 12);
    gtk_widget_set_margin_top(rotulo, 8);
    gtk_widget_set_margin_bottom(rotulo, 8);
    gtk_container_add(GTK_CONTAINER(linha), rotulo);
    atk_object_set_name(gtk_widget_get_accessible(linha), s.nome.c_str());
    gtk_container_add(GTK_CONTAINER(lista), linha);
  }
  // A row answers with its index, so the dialog's answer picks the server.
  g_signal_connect(lista, "row-activated", G_CALLBACK(+[](GtkListBox*, GtkListBoxRow* linha, gpointer d) {
                     gtk_dialog_response(GTK_DIALOG(d), gtk_list_box_row_get_index(linha));
                   }),
                   d);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(d))), lista, TRUE, TRUE, 0);
  GtkWidget* cancelar = gtk_dialog_add_button(GTK_DIALOG(d), t("Cancelar"), GTK_RESPONSE_CANCEL);
  gtk_widget_set_name(cancelar, "relatorios-mcp-cancelar");

  gtk::RespostaDoDialogo resposta(d);
  gtk_widget_show_all(d);
  const int r = co_await resposta;
  if (r < 0 || r >= static_cast<int>(servidores.size())) co_return std::nullopt;
  co_return servidores[static_cast<std::size_t>(r)];
}

} // namespace zerezi
