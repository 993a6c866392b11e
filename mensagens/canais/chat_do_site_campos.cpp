#include "mensagens/canais/chat_do_site_campos.hpp"

#include <gtk/gtk.h>

#include <algorithm>

#include "base/texto.hpp"
#include "textos/idioma.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi::chat_do_site {

namespace chat_do_site_campos_detalhe {

// One refresher, forgotten once its widget is finalized.
struct Refresco {
  GtkWidget* dono = nullptr;
  std::function<void()> f;
};

void nomear(GtkWidget* w, const std::string& chave, const std::string& rotulo) {
  if (!chave.empty()) gtk_widget_set_name(w, chave.c_str());
  if (!rotulo.empty()) atk_object_set_name(gtk_widget_get_accessible(w), rotulo.c_str());
}

} // namespace chat_do_site_campos_detalhe

GtkWidget* rotuloDoCampo(const std::string& texto) {
  GtkWidget* r = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  gtk_label_set_line_wrap(GTK_LABEL(r), TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(r), "dim-label");
  return r;
}

struct EditorDoChatSite::Refrescos {
  std::vector<std::shared_ptr<chat_do_site_campos_detalhe::Refresco>> lista;
  bool correndo = false;
};

EditorDoChatSite::EditorDoChatSite() : r_(std::make_shared<Refrescos>()) {
  silencioInicio = gtk_entry_buffer_new(nullptr, -1);
  silencioFim = gtk_entry_buffer_new(nullptr, -1);
  consentimento = gtk_text_buffer_new(nullptr);
  paginasPermitidas = gtk_text_buffer_new(nullptr);
  paginasBloqueadas = gtk_text_buffer_new(nullptr);
}

EditorDoChatSite::~EditorDoChatSite() {
  for (auto* b : {silencioInicio, silencioFim}) g_object_unref(b);
  for (auto* b : {consentimento, paginasPermitidas, paginasBloqueadas}) g_object_unref(b);
}

bool EditorDoChatSite::aberto() const { return raiz != nullptr; }

void EditorDoChatSite::atualizar() {
  // A refresher that changes a control can fire the control's own handler;
  // the second pass would only repeat the first.
  if (r_->correndo) return;
  r_->correndo = true;
  auto copia = r_->lista;
  for (const auto& r : copia)
    if (r->dono && r->f) r->f();
  std::erase_if(r_->lista, [](const auto& r) { return r->dono == nullptr; });
  r_->correndo = false;
  if (aoMudar) aoMudar();
}

void EditorDoChatSite::aoAtualizar(GtkWidget* dono, std::function<void()> f) {
  auto r = std::make_shared<chat_do_site_campos_detalhe::Refresco>();
  r->dono = dono;
  r->f = std::move(f);
  g_object_add_weak_pointer(G_OBJECT(dono), reinterpret_cast<gpointer*>(&r->dono));
  // The weak pointer lives in the record, which outlives the widget only
  // while the editor holds it; drop the pointer with the editor.
  auto* guardado = new std::shared_ptr<chat_do_site_campos_detalhe::Refresco>(r);
  g_object_set_data_full(G_OBJECT(dono), "chat-site-refresco", guardado, +[](gpointer p) {
    delete static_cast<std::shared_ptr<chat_do_site_campos_detalhe::Refresco>*>(p);
  });
  r_->lista.push_back(std::move(r));
}

GtkWidget* EditorDoChatSite::caixaViva(std::function<void(GtkWidget* caixa)> construir) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  auto f = std::make_shared<std::function<void(GtkWidget*)>>(std::move(construir));
  (*f)(caixa);
  aoAtualizar(caixa, [caixa, f] {
    gtk::esvaziar(caixa);
    (*f)(caixa);
    gtk_widget_show_all(caixa);
  });
  return caixa;
}

GtkWidget* secao(const std::string& traduzido) {
  GtkWidget* r = gtk_label_new(traduzido.c_str());
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  estiloLocal(r, "font-weight: 700;");
  g_object_set(r, "margin-top", 16, "margin-bottom", 6, nullptr);
  return r;
}

GtkWidget* expansao(EditorDoChatSite& e, const std::string& titulo, GtkWidget* filhos, const char* icone,
                    std::string chave, std::function<std::string()> resumo) {
  using namespace chat_do_site_campos_detalhe;
  GtkWidget* exp = gtk_expander_new(nullptr);
  const std::string titTraduzido = t(titulo);
  nomear(exp, chave.empty() ? "chat-site-v2-" + titulo : chave, titTraduzido);
  GtkWidget* cabeca = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  GtkWidget* img = gtk_image_new_from_icon_name(icone ? icone : "emblem-system-symbolic", GTK_ICON_SIZE_MENU);
  estiloLocal(img, "background-color: alpha(@theme_selected_bg_color, 0.14); color: @theme_selected_bg_color;"
                   "border-radius: 999px; padding: 6px;");
  gtk_box_pack_start(GTK_BOX(cabeca), img, FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* tit = gtk_label_new(titTraduzido.c_str());
  gtk_label_set_xalign(GTK_LABEL(tit), 0);
  gtk_box_pack_start(GTK_BOX(textos), tit, FALSE, FALSE, 0);
  if (resumo) {
    GtkWidget* sub = gtk_label_new(nullptr);
    gtk_widget_set_name(sub, "chat-site-resumo");
    gtk_label_set_xalign(GTK_LABEL(sub), 0);
    gtk_label_set_ellipsize(GTK_LABEL(sub), PANGO_ELLIPSIZE_END);
    gtk_style_context_add_class(gtk_widget_get_style_context(sub), "dim-label");
    gtk_box_pack_start(GTK_BOX(textos), sub, FALSE, FALSE, 0);
    auto pintar = [sub, resumo] {
      const std::string r = resumo();
      gtk::definirTexto(sub, r);
      gtk_widget_set_visible(sub, !r.empty());
    };
    pintar();
    gtk_widget_set_no_show_all(sub, TRUE);
    e.aoAtualizar(sub, pintar);
  }
  gtk_box_pack_start(GTK_BOX(cabeca), textos, TRUE, TRUE, 0);
  gtk_expander_set_label_widget(GTK_EXPANDER(exp), cabeca);
  g_object_set(filhos, "margin-start", 12, "margin-top", 8, "margin-bottom", 8, nullptr);
  gtk_container_add(GTK_CONTAINER(exp), filhos);
  return exp;
}

GtkWidget* interruptor(EditorDoChatSite& e, const std::string& titulo, const nlohmann::json::json_pointer& onde,
                       const std::string& chave) {
  EditorDoChatSite* pe = &e;
  return interruptor(
      e, titulo,
      [pe, onde] {
        return pe->avancado.contains(onde) && pe->avancado.at(onde).is_boolean() && pe->avancado.at(onde).get<bool>();
      },
      [pe, onde](bool v) { pe->avancado[onde] = v; }, chave);
}

GtkWidget* interruptor(EditorDoChatSite& e, const std::string& titulo, std::function<bool()> ler,
                       std::function<void(bool)> escrever, const std::string& chave) {
  using namespace chat_do_site_campos_detalhe;
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  const std::string traduzido = t(titulo);
  GtkWidget* rot = gtk_label_new(traduzido.c_str());
  gtk_label_set_xalign(GTK_LABEL(rot), 0);
  gtk_label_set_line_wrap(GTK_LABEL(rot), TRUE);
  gtk_box_pack_start(GTK_BOX(linha), rot, TRUE, TRUE, 0);
  GtkWidget* sw = gtk_switch_new();
  nomear(sw, chave, traduzido);
  gtk_widget_set_valign(sw, GTK_ALIGN_CENTER);
  gtk_box_pack_end(GTK_BOX(linha), sw, FALSE, FALSE, 0);
  gtk_switch_set_active(GTK_SWITCH(sw), ler());
  struct Dados {
    EditorDoChatSite* e;
    std::function<bool()> ler;
    std::function<void(bool)> escrever;
    bool pintando = false;
  };
  auto* d = new Dados{&e, std::move(ler), std::move(escrever)};
  g_object_set_data_full(G_OBJECT(sw), "chat-site-interruptor", d, +[](gpointer p) { delete static_cast<Dados*>(p); });
  g_signal_connect(sw, "notify::active", G_CALLBACK(+[](GObject* o, GParamSpec*, gpointer p) {
                     auto* d = static_cast<Dados*>(p);
                     if (d->pintando) return;
                     d->escrever(static_cast<bool>(gtk_switch_get_active(GTK_SWITCH(o))));
                     d->e->atualizar();
                   }),
                   d);
  e.aoAtualizar(sw, [sw, d] {
    const gboolean agora = d->ler();
    if (gtk_switch_get_active(GTK_SWITCH(sw)) == agora) return;
    d->pintando = true;
    gtk_switch_set_active(GTK_SWITCH(sw), agora);
    d->pintando = false;
  });
  return linha;
}

GtkWidget* opcoes(EditorDoChatSite& e, const std::string& rotulo, std::function<std::string()> atual,
                  std::vector<std::pair<std::string, std::string>> valoresERotulos,
                  std::function<void(const std::string&)> aoMudar, const std::string& chave) {
  for (auto& par : valoresERotulos) par.second = t(par.second);
  return opcoesProntas(e, t(rotulo), std::move(atual), std::move(valoresERotulos), std::move(aoMudar), chave);
}

GtkWidget* opcoesProntas(EditorDoChatSite& e, const std::string& traduzido, std::function<std::string()> atual,
                         std::vector<std::pair<std::string, std::string>> valoresERotulos,
                         std::function<void(const std::string&)> aoMudar, const std::string& chave) {
  using namespace chat_do_site_campos_detalhe;
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_box_pack_start(GTK_BOX(caixa), rotuloDoCampo(traduzido), FALSE, FALSE, 0);
  GtkWidget* combo = gtk_combo_box_text_new();
  nomear(combo, chave, traduzido);
  for (const auto& [valor, nome] : valoresERotulos)
    gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(combo), valor.c_str(), nome.c_str());
  gtk_box_pack_start(GTK_BOX(caixa), combo, FALSE, FALSE, 0);
  struct Dados {
    EditorDoChatSite* e;
    std::function<std::string()> atual;
    std::vector<std::string> valores;
    std::function<void(const std::string&)> aoMudar;
    bool pintando = false;
  };
  auto* d = new Dados{&e, std::move(atual), {}, std::move(aoMudar)};
  for (const auto& par : valoresERotulos) d->valores.push_back(par.first);
  g_object_set_data_full(G_OBJECT(combo), "chat-site-opcoes", d, +[](gpointer p) { delete static_cast<Dados*>(p); });
  auto pintar = [combo, d] {
    const std::string v = d->atual ? d->atual() : std::string();
    const bool conhecido = std::find(d->valores.begin(), d->valores.end(), v) != d->valores.end();
    d->pintando = true;
    if (conhecido) gtk_combo_box_set_active_id(GTK_COMBO_BOX(combo), v.c_str());
    else if (!d->valores.empty()) gtk_combo_box_set_active(GTK_COMBO_BOX(combo), 0);
    d->pintando = false;
  };
  pintar();
  g_signal_connect(combo, "changed", G_CALLBACK(+[](GtkComboBox* c, gpointer p) {
                     auto* d = static_cast<Dados*>(p);
                     if (d->pintando) return;
                     const gchar* id = gtk_combo_box_get_active_id(c);
                     if (!id || !*id) return;
                     if (d->aoMudar) d->aoMudar(id);
                     d->e->atualizar();
                   }),
                   d);
  e.aoAtualizar(combo, pintar);
  return caixa;
}

GtkWidget* campoDeTexto(GtkEntryBuffer* buffer, const std::string& rotulo, const std::string& dica,
                        const std::string& chave) {
  using namespace chat_do_site_campos_detalhe;
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  const std::string traduzido = t(rotulo);
  gtk_box_pack_start(GTK_BOX(caixa), rotuloDoCampo(traduzido), FALSE, FALSE, 0);
  GtkWidget* campo = gtk_entry_new_with_buffer(buffer);
  nomear(campo, chave, traduzido);
  if (!dica.empty()) gtk_entry_set_placeholder_text(GTK_ENTRY(campo), t(dica).c_str());
  gtk_box_pack_start(GTK_BOX(caixa), campo, FALSE, FALSE, 0);
  return caixa;
}

GtkWidget* caixaDeTexto(GtkTextBuffer* buffer, const std::string& rotulo, int minimo, int maximo,
                        const std::string& chave) {
  using namespace chat_do_site_campos_detalhe;
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  const std::string traduzido = t(rotulo);
  gtk_box_pack_start(GTK_BOX(caixa), rotuloDoCampo(traduzido), FALSE, FALSE, 0);
  GtkWidget* vista = gtk_text_view_new_with_buffer(buffer);
  nomear(vista, chave, traduzido);
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(vista), GTK_WRAP_WORD_CHAR);
  gtk_text_view_set_accepts_tab(GTK_TEXT_VIEW(vista), FALSE);
  g_object_set(vista, "left-margin", 6, "right-margin", 6, "top-margin", 4, "bottom-margin", 4, nullptr);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(rolagem), GTK_SHADOW_IN);
  // Lines of the interface's font, roughly: the box grows with its text up to `maximo`.
  const int linha = 20;
  gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(rolagem), std::max(1, minimo) * linha + 8);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagem), std::max(minimo, maximo) * linha + 8);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  gtk_container_add(GTK_CONTAINER(rolagem), vista);
  gtk_box_pack_start(GTK_BOX(caixa), rolagem, FALSE, FALSE, 0);
  return caixa;
}

std::string textoDe(GtkEntryBuffer* buffer) { return gtk_entry_buffer_get_text(buffer); }

std::string textoDe(GtkTextBuffer* buffer) {
  GtkTextIter a, b;
  gtk_text_buffer_get_bounds(buffer, &a, &b);
  gchar* s = gtk_text_buffer_get_text(buffer, &a, &b, FALSE);
  std::string r(s ? s : "");
  g_free(s);
  return r;
}

void definirTexto(GtkTextBuffer* buffer, const std::string& texto) {
  gtk_text_buffer_set_text(buffer, texto.c_str(), static_cast<int>(texto.size()));
}

std::vector<std::string> linhas(std::string_view texto) {
  std::vector<std::string> r;
  std::size_t inicio = 0;
  while (inicio <= texto.size()) {
    const std::size_t fim = std::min(texto.find('\n', inicio), texto.size());
    std::string l = base::aparar(std::string(texto.substr(inicio, fim - inicio)));
    if (!l.empty()) r.push_back(std::move(l));
    inicio = fim + 1;
  }
  return r;
}

std::string ligado(bool valor) { return t(valor ? "Ligado" : "Desligado"); }

} // namespace zerezi::chat_do_site
