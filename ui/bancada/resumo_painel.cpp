#include "ui/bancada/resumo_painel.hpp"

#include <gtk/gtk.h>

#include <set>

#include "app/estado/familias/uso_do_contexto.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/abertura_de_urls.hpp"
#include "base/ouvivel.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/web_source.hpp"
#include "textos/idioma.hpp"
#include "ui/arquivos_da_midia/arquivos_da_midia_ui.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/mensagem/midias/image_viewer.hpp"
#include "ui/mensagem/midias/imagem_da_fonte.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace resumo_painel {

std::vector<WebSource> fontesDe(const std::vector<const Message*>& mensagens) {
  std::vector<WebSource> r;
  std::set<std::string> vistos;
  for (const Message* m : mensagens)
    for (const auto& f : m->sources)
      if (!f.link().empty() && vistos.insert(f.link()).second) r.push_back(f);
  return r;
}

std::vector<ContentPart> imagensDe(const std::vector<const Message*>& mensagens) {
  std::vector<ContentPart> r;
  for (const Message* m : mensagens)
    for (const auto& p : m->parts)
      if (p.type() == "image" && p.path() && !p.path()->empty()) r.push_back(p);
  return r;
}

} // namespace resumo_painel

namespace {

constexpr const char* kCssDoResumo = R"(
#resumo-painel label.titulo-do-bloco { font-size: 10px; font-weight: 800; letter-spacing: 1px; }
#resumo-painel label.resumo-texto, #resumo-painel label.resumo-convite { font-size: 12.5px; }
#resumo-painel label.resumo-dica { font-size: 11.5px; }
#resumo-painel .fonte-do-resumo label.fonte-titulo { font-size: 12px; font-weight: 600; }
#resumo-painel .fonte-do-resumo label.fonte-host { font-size: 10.5px; }
#resumo-painel .fonte-do-resumo image { color: @theme_selected_bg_color; }
#resumo-painel progressbar trough, #resumo-painel progressbar progress { min-height: 2px; }
#resumo-painel .miniatura-do-resumo { border-radius: 9px; padding: 0; }
)";

struct Resumo {
  AppState& estado;
  std::function<std::vector<const Message*>()> mensagens;
  std::string conversaIdDado;
  GtkWidget* raiz = nullptr;
  GtkWidget* conteudo = nullptr;
  base::Ouvivel::Id ouvinte = 0;
  std::string assinatura; // what is shown, so a change of the state redraws only when needed

  // The conversation given, else the one open.
  std::string conversaId() const {
    if (!conversaIdDado.empty()) return conversaIdDado;
    return nucleo(estado).current ? nucleo(estado).current->id() : std::string();
  }
  std::vector<const Message*> msgs() const {
    if (mensagens) return mensagens();
    std::vector<const Message*> r;
    for (const auto& m : nucleo(estado).messages) r.push_back(&m);
    return r;
  }
  void mostrar();
};

GtkWidget* titulo(const std::string& texto) {
  gchar* m = g_utf8_strup(texto.c_str(), -1);
  GtkWidget* l = gtk_label_new(m ? m : texto.c_str());
  g_free(m);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  auto* ctx = gtk_widget_get_style_context(l);
  gtk_style_context_add_class(ctx, "dim-label");
  gtk_style_context_add_class(ctx, "titulo-do-bloco");
  gtk_widget_set_margin_bottom(l, 7);
  return l;
}

GtkWidget* texto(const std::string& t, const char* nome, const char* classe) {
  GtkWidget* l = gtk_label_new(t.c_str());
  if (nome) gtk_widget_set_name(l, nome);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(l), classe);
  return l;
}

GtkWidget* dica(const std::string& t, const char* nome = nullptr) {
  GtkWidget* l = texto(t, nome, "resumo-dica");
  gtk_style_context_add_class(gtk_widget_get_style_context(l), "dim-label");
  return l;
}

GtkWidget* espaco(int altura) {
  GtkWidget* e = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_size_request(e, -1, altura);
  return e;
}

// Only web addresses leave for the browser; a refusal or failure is told on top.
base::Tarefa<void> abrirLink(GtkWidget* tela, std::string link) {
  GWeakRef fraca;
  g_weak_ref_init(&fraca, tela);
  std::optional<std::string> erro;
  try {
    co_await AberturaDeUrls::instance().abrir(std::move(link));
  } catch (const std::exception& e) {
    erro = e.what();
  }
  auto* ainda = static_cast<GtkWidget*>(g_weak_ref_get(&fraca));
  g_weak_ref_clear(&fraca);
  if (!ainda) co_return;
  if (erro && aindaNaTela(ainda)) avisarNoTopo(ainda, AvisoNoTopo{.texto = *erro});
  g_object_unref(ainda);
}

GtkWidget* linhaDaFonte(const WebSource& f) {
  GtkWidget* botao = gtk_button_new();
  gtk_widget_set_name(botao, "resumo-fonte");
  gtk_button_set_relief(GTK_BUTTON(botao), GTK_RELIEF_NONE);
  gtk_style_context_add_class(gtk_widget_get_style_context(botao), "fonte-do-resumo");
  gtk_widget_set_tooltip_text(botao, f.link().c_str());
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* icone = gtk_image_new_from_icon_name("insert-link-symbolic", GTK_ICON_SIZE_MENU);
  gtk_image_set_pixel_size(GTK_IMAGE(icone), 15);
  gtk_widget_set_valign(icone, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(linha), icone, FALSE, FALSE, 0);
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 1);
  GtkWidget* t = gtk_label_new((f.title().empty() ? f.link() : f.title()).c_str());
  gtk_style_context_add_class(gtk_widget_get_style_context(t), "fonte-titulo");
  gtk_label_set_xalign(GTK_LABEL(t), 0);
  gtk_label_set_line_wrap(GTK_LABEL(t), TRUE);
  gtk_label_set_lines(GTK_LABEL(t), 2);
  gtk_label_set_ellipsize(GTK_LABEL(t), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(coluna), t, FALSE, FALSE, 0);
  GtkWidget* h = gtk_label_new(resumo_painel::hostDaFonte(f.link()).c_str());
  gtk_widget_set_name(h, "resumo-fonte-host");
  gtk_style_context_add_class(gtk_widget_get_style_context(h), "fonte-host");
  gtk_style_context_add_class(gtk_widget_get_style_context(h), "dim-label");
  gtk_label_set_xalign(GTK_LABEL(h), 0);
  gtk_label_set_ellipsize(GTK_LABEL(h), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(coluna), h, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), coluna, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(botao), linha);
  gtk::aoClicar(botao, [botao, link = f.link()] { base::disparar(abrirLink(botao, link), "link do resumo"); });
  return botao;
}

void Resumo::mostrar() {
  if (!raiz) return;
  const auto lista = msgs();
  const std::string id = conversaId();
  const auto fontes = resumo_painel::fontesDe(lista);
  const auto imagens = resumo_painel::imagensDe(lista);
  const bool emCurso = !id.empty() && usoDoContexto(estado).resumoEmCurso(id);
  const std::string resumo = id.empty() ? std::string() : usoDoContexto(estado).resumoDaConversa(id);
  std::string nova = std::to_string(lista.size()) + "|" + (emCurso ? "1" : "0") + "|" + resumo;
  for (const auto& f : fontes) nova += "|f" + f.link() + "\n" + f.title();
  for (const auto& p : imagens) nova += "|i" + *p.path();
  if (nova == assinatura) return;
  assinatura = std::move(nova);

  gtk::esvaziar(conteudo);
  auto por = [&](GtkWidget* w) { gtk_box_pack_start(GTK_BOX(conteudo), w, FALSE, FALSE, 0); };
  if (lista.empty()) {
    GtkWidget* l = texto(t("Comece a conversar e o resumo aparece aqui."), "resumo-convite", "resumo-convite");
    gtk_style_context_add_class(gtk_widget_get_style_context(l), "dim-label");
    gtk_label_set_justify(GTK_LABEL(l), GTK_JUSTIFY_CENTER);
    gtk_label_set_xalign(GTK_LABEL(l), 0.5);
    gtk_widget_set_valign(l, GTK_ALIGN_CENTER);
    gtk_box_pack_start(GTK_BOX(conteudo), l, TRUE, TRUE, 0);
    gtk_widget_show_all(conteudo);
    return;
  }
  por(titulo(t("Pontos da conversa")));
  if (emCurso) {
    GtkWidget* barra = gtk_progress_bar_new();
    gtk_widget_set_name(barra, "resumo-em-curso");
    gtk_widget_set_margin_top(barra, 10);
    gtk_widget_set_margin_bottom(barra, 10);
    gtk_progress_bar_pulse(GTK_PROGRESS_BAR(barra));
    g_timeout_add_full(G_PRIORITY_DEFAULT, 120, +[](gpointer b) -> gboolean {
                         gtk_progress_bar_pulse(GTK_PROGRESS_BAR(b));
                         return G_SOURCE_CONTINUE;
                       },
                       g_object_ref(barra), g_object_unref);
    g_signal_connect(barra, "destroy", G_CALLBACK(+[](GtkWidget* b, gpointer) {
                       g_source_remove_by_user_data(b);
                     }),
                     nullptr);
    por(barra);
  } else if (!resumo.empty()) {
    GtkWidget* l = texto(resumo, "resumo-da-conversa", "resumo-texto");
    gchar* mk = g_markup_printf_escaped("<span line_height=\"1.45\">%s</span>", resumo.c_str());
    gtk_label_set_markup(GTK_LABEL(l), mk);
    g_free(mk);
    gtk_label_set_selectable(GTK_LABEL(l), TRUE);
    por(l);
  } else {
    por(dica(t("O resumo será criado automaticamente ao concluir a resposta."), "resumo-dica"));
  }
  por(espaco(20));
  GtkWidget* tf = titulo(std::string(t("Fontes da internet")) + " (" + std::to_string(fontes.size()) + ")");
  gtk_widget_set_name(tf, "resumo-titulo-fontes");
  por(tf);
  if (fontes.empty()) por(dica(t("Nenhuma. Ligue a busca na internet para a IA trazer links.")));
  for (const auto& f : fontes) por(linhaDaFonte(f));
  por(espaco(20));
  GtkWidget* ti = titulo(std::string(t("Arquivos e imagens")) + " (" + std::to_string(imagens.size()) + ")");
  gtk_widget_set_name(ti, "resumo-titulo-imagens");
  por(ti);
  if (imagens.empty()) {
    por(dica(t("Nada enviado nesta conversa.")));
  } else {
    GtkWidget* grade = gtk_flow_box_new();
    gtk_widget_set_name(grade, "resumo-imagens");
    gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(grade), GTK_SELECTION_NONE);
    gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(grade), 7);
    gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(grade), 7);
    gtk_flow_box_set_homogeneous(GTK_FLOW_BOX(grade), TRUE);
    gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(grade), 64);
    std::vector<std::string> caminhos;
    for (const auto& p : imagens) caminhos.push_back(*p.path());
    for (std::size_t i = 0; i < caminhos.size(); ++i) {
      GtkWidget* botao = gtk_button_new();
      gtk_widget_set_name(botao, "resumo-imagem");
      gtk_button_set_relief(GTK_BUTTON(botao), GTK_RELIEF_NONE);
      gtk_style_context_add_class(gtk_widget_get_style_context(botao), "miniatura-do-resumo");
      gtk_container_add(GTK_CONTAINER(botao), ImagemDeArquivo(&estado, caminhos[i], true, 62, 62));
      gtk::aoClicar(botao, [this, botao, caminhos, i] {
        abrirImagem(estado, botao, PedidoDaImagem{.fontes = caminhos, .indice = int(i)});
      });
      gtk_widget_set_halign(botao, GTK_ALIGN_START);
      gtk_flow_box_insert(GTK_FLOW_BOX(grade), botao, -1);
    }
    por(grade);
  }
  gtk_widget_show_all(conteudo);
}

} // namespace

namespace resumo_painel {

std::string hostDaFonte(const std::string& link) {
  GUri* u = g_uri_parse(link.c_str(), G_URI_FLAGS_NONE, nullptr);
  std::string host = u && g_uri_get_host(u) ? g_uri_get_host(u) : "";
  if (u) g_uri_unref(u);
  return host.empty() ? link : host;
}

} // namespace resumo_painel

GtkWidget* ResumoPainel(AppState& estado, std::function<std::vector<const Message*>()> mensagens,
                        std::string conversaId) {
  static bool estilo = false;
  if (!estilo) estilo = gtk::instalarCss(kCssDoResumo);
  auto* r = new Resumo{estado, std::move(mensagens), std::move(conversaId)};
  r->raiz = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(r->raiz, "resumo-painel");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(r->raiz), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  r->conteudo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_container_set_border_width(GTK_CONTAINER(r->conteudo), 12);
  gtk_container_add(GTK_CONTAINER(r->raiz), r->conteudo);
  g_object_set_data_full(G_OBJECT(r->raiz), "zerezi-resumo-painel", r, [](gpointer d) {
    auto* r = static_cast<Resumo*>(d);
    if (r->ouvinte) nucleo(r->estado).removerOuvinte(r->ouvinte);
    delete r;
  });
  g_signal_connect(r->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* r = static_cast<Resumo*>(d);
                     if (r->ouvinte) nucleo(r->estado).removerOuvinte(r->ouvinte);
                     r->ouvinte = 0;
                     r->raiz = nullptr;
                   }),
                   r);
  r->ouvinte = nucleo(estado).adicionarOuvinte([r] { r->mostrar(); });
  r->mostrar();
  gtk_widget_show_all(r->raiz);
  // Makes the summary when there is none yet; nobody waits for it.
  if (const std::string id = r->conversaId(); !id.empty())
    base::disparar(usoDoContexto(estado).atualizarResumoAutomatico(id), "resumo da conversa");
  return r->raiz;
}

} // namespace zerezi
