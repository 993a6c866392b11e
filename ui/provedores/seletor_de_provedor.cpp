#include "ui/provedores/publico/seletor_de_provedor.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/presets/presets.hpp"
#include "llm/entorno/deteccao_local.hpp"
#include "textos/idioma.hpp"
#include "ui/menus/largura.hpp"
#include "ui/provedores/grupos_de_presets.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

namespace {

struct Seletor : std::enable_shared_from_this<Seletor> {
  bool detectando = false;
  std::set<std::string> achados;
  std::vector<ProvedorLocalEncontrado> encontrados;
  std::optional<std::string> mensagem;
  const Preset* resultado = nullptr;
  bool vivo = true;
  std::function<void()> fecharPainel;

  GtkWidget* botao = nullptr;
  GtkWidget* rotuloBotao = nullptr;
  GtkWidget* giro = nullptr;
  GtkWidget* rotuloMensagem = nullptr;
  GtkWidget* grupos = nullptr;

  void fechar(const Preset* escolhido) {
    if (!vivo) return;
    resultado = escolhido;
    vivo = false;
    if (auto f = fecharPainel) f();
  }
  void atualizar();
  void montarGrupos();
};

Seletor* seletorDe(gpointer d) { return static_cast<Seletor*>(d); }

void Seletor::atualizar() {
  gtk_label_set_text(GTK_LABEL(rotuloBotao), detectando ? t("Procurando…") : t("Encontrar servidor neste computador"));
  gtk_widget_set_visible(giro, detectando);
  if (detectando) {
    gtk_spinner_start(GTK_SPINNER(giro));
  } else {
    gtk_spinner_stop(GTK_SPINNER(giro));
  }
  gtk_widget_set_sensitive(botao, !detectando);
  gtk_widget_set_visible(rotuloMensagem, mensagem.has_value());
  gtk_label_set_text(GTK_LABEL(rotuloMensagem), mensagem ? mensagem->c_str() : "");
}

GtkWidget* linhaDoPreset(Seletor* s, const Preset& p, const char* iconeDoGrupo) {
  const std::string id(p.id);
  GtkWidget* b = gtk_button_new();
  gtk_widget_set_name(b, ("preset-" + id).c_str());
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  const bool achado = s->achados.count(id) > 0;
  GtkWidget* icone = gtk_image_new_from_icon_name(achado ? "emblem-ok-symbolic" : iconeDoGrupo, GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_name(icone, ((achado ? "preset-achado-" : "preset-icone-") + id).c_str());
  estiloLocal(icone, achado ? "color: #2e9d4f;" : "color: alpha(currentColor, 0.6);");
  gtk_box_pack_start(GTK_BOX(linha), icone, FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* titulo = gtk_label_new(std::string(p.nome).c_str());
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_box_pack_start(GTK_BOX(textos), titulo, FALSE, FALSE, 0);
  if (!p.dica.empty()) {
    GtkWidget* sub = gtk_label_new(t(std::string(p.dica)).c_str());
    gtk_widget_set_name(sub, ("preset-dica-" + id).c_str());
    gtk_label_set_xalign(GTK_LABEL(sub), 0);
    gtk_label_set_ellipsize(GTK_LABEL(sub), PANGO_ELLIPSIZE_END);
    gtk_label_set_single_line_mode(GTK_LABEL(sub), TRUE);
    gtk_style_context_add_class(gtk_widget_get_style_context(sub), "dim-label");
    gtk_box_pack_start(GTK_BOX(textos), sub, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(linha), gtk_image_new_from_icon_name("go-next-symbolic", GTK_ICON_SIZE_BUTTON), FALSE, FALSE,
                   0);
  gtk_container_add(GTK_CONTAINER(b), linha);
  g_object_set_data(G_OBJECT(b), "zerezi-preset", const_cast<Preset*>(&p));
  g_signal_connect(b, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer d) {
                     seletorDe(d)->fechar(static_cast<const Preset*>(g_object_get_data(G_OBJECT(b), "zerezi-preset")));
                   }),
                   s);
  return b;
}

void Seletor::montarGrupos() {
  gtk_container_foreach(
      GTK_CONTAINER(grupos), [](GtkWidget* w, gpointer) { gtk_widget_destroy(w); }, nullptr);
  for (const auto& g : gruposDePresets(presets::todos())) {
    gchar* alto = g_utf8_strup(t(g.titulo), -1);
    GtkWidget* cab = gtk_label_new(alto);
    g_free(alto);
    gtk_widget_set_name(cab, (std::string("grupo-") + g.titulo).c_str());
    gtk_label_set_xalign(GTK_LABEL(cab), 0);
    gtk_style_context_add_class(gtk_widget_get_style_context(cab), "dim-label");
    gtk_widget_set_margin_top(cab, 8);
    gtk_box_pack_start(GTK_BOX(grupos), cab, FALSE, FALSE, 0);
    GtkWidget* moldura = gtk_frame_new(nullptr);
    GtkWidget* lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    bool primeiro = true;
    for (const Preset* p : g.presets) {
      if (!primeiro) gtk_box_pack_start(GTK_BOX(lista), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
      primeiro = false;
      gtk_box_pack_start(GTK_BOX(lista), linhaDoPreset(this, *p, g.icone), FALSE, FALSE, 0);
    }
    gtk_container_add(GTK_CONTAINER(moldura), lista);
    gtk_box_pack_start(GTK_BOX(grupos), moldura, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(grupos);
}

base::Tarefa<void> detectar(std::shared_ptr<Seletor> s) {
  s->detectando = true;
  s->mensagem.reset();
  s->atualizar();
  auto busca = ProvedoresLocais::detectar();
  const auto encontrados = co_await std::move(busca);
  if (!s->vivo) co_return;
  s->encontrados = encontrados;
  const DesfechoDaBusca d = desfechoDaBusca(encontrados);
  if (d.escolhido) {
    s->fechar(d.escolhido);
    co_return;
  }
  s->detectando = false;
  s->achados = d.achados;
  if (d.mensagem) s->mensagem = t(*d.mensagem);
  s->montarGrupos();
  s->atualizar();
}

GtkWidget* construir(const std::shared_ptr<Seletor>& s) {
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(rolagem, "seletor_de_provedor");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 16);
  gtk_container_add(GTK_CONTAINER(rolagem), coluna);

  GtkWidget* titulo = gtk_label_new(t("Escolha o provedor"));
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "titulo");
  gtk_box_pack_start(GTK_BOX(coluna), titulo, FALSE, FALSE, 0);

  s->botao = gtk_button_new();
  gtk_widget_set_name(s->botao, "seletor-detectar");
  GtkWidget* dentro = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  s->giro = gtk_spinner_new();
  gtk_widget_set_no_show_all(s->giro, TRUE);
  gtk_box_pack_start(GTK_BOX(dentro), s->giro, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(dentro), gtk_image_new_from_icon_name("find-location-symbolic", GTK_ICON_SIZE_BUTTON),
                     FALSE, FALSE, 0);
  s->rotuloBotao = gtk_label_new("");
  gtk_box_pack_start(GTK_BOX(dentro), s->rotuloBotao, FALSE, FALSE, 0);
  gtk_widget_set_halign(dentro, GTK_ALIGN_CENTER);
  gtk_container_add(GTK_CONTAINER(s->botao), dentro);
  g_signal_connect(s->botao, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                     auto* s = seletorDe(d);
                     if (s->detectando) return;
                     base::disparar(detectar(s->shared_from_this()), "procurar servidores locais");
                   }),
                   s.get());
  gtk_box_pack_start(GTK_BOX(coluna), s->botao, FALSE, FALSE, 0);

  s->rotuloMensagem = gtk_label_new("");
  gtk_widget_set_name(s->rotuloMensagem, "seletor-mensagem");
  gtk_label_set_xalign(GTK_LABEL(s->rotuloMensagem), 0);
  gtk_label_set_line_wrap(GTK_LABEL(s->rotuloMensagem), TRUE);
  estiloLocal(s->rotuloMensagem, "font-size: smaller;");
  gtk_widget_set_no_show_all(s->rotuloMensagem, TRUE);
  gtk_box_pack_start(GTK_BOX(coluna), s->rotuloMensagem, FALSE, FALSE, 0);

  s->grupos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_box_pack_start(GTK_BOX(coluna), s->grupos, FALSE, FALSE, 0);
  s->montarGrupos();

  g_object_set_data_full(G_OBJECT(rolagem), "zerezi-seletor", new std::shared_ptr<Seletor>(s),
                         [](gpointer p) { delete static_cast<std::shared_ptr<Seletor>*>(p); });
  g_signal_connect(rolagem, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) { seletorDe(d)->vivo = false; }), s.get());
  s->atualizar();
  return rolagem;
}

} // namespace

void showProviderPicker(
    std::function<void(const Preset*, const ProvedorLocalEncontrado* servidor)> aoEscolher) {
  auto s = std::make_shared<Seletor>();
  largura::OpcoesDoPainel opcoes;
  opcoes.largura = 560;
  opcoes.altura = 680;
  opcoes.nome = "escolha_de_provedor";
  auto aoFechar = [s, f = std::move(aoEscolher)] {
    s->vivo = false;
    if (!f) return;
    const ProvedorLocalEncontrado* servidor = nullptr;
    for (const auto& e : s->encontrados)
      if (s->resultado && e.presetId == s->resultado->id) servidor = &e;
    f(s->resultado, servidor);
  };
  largura::abrirPainel(
      [s](std::function<void()> fechar) {
        s->fecharPainel = std::move(fechar);
        return construir(s);
      },
      opcoes, std::move(aoFechar));
}

} // namespace zerezi
