// The small views every analytics tab is made of.
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/numeros.hpp"
#include "base/texto.hpp"
#include "textos/idioma.hpp"
#include "ui/admin_ui/pecas_admin.hpp"
#include "ui/analytics/abas_analytics.hpp"
#include "ui/analytics/formatos/analytics_formatos.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi::analytics {

using nlohmann::json;

std::string textoDe(const json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return {};
  return v.dump();
}

std::string ContextoDaAba::quem(const json& linha, std::size_t i) const {
  if (nomes()) {
    const std::string nome =
        linha.is_object() && linha.contains("nome") ? base::aparar(textoDe(linha["nome"])) : std::string();
    return nome.empty() ? std::string(t("Conta sem nome")) : nome;
  }
  return std::string(t("Conta")) + " " + std::to_string(i + 1);
}
std::shared_ptr<EstadoDoGrafico> ContextoDaAba::grafico(const std::string& chave) {
  auto& e = graficos[chave];
  if (!e) e = std::make_shared<EstadoDoGrafico>();
  return e;
}
std::shared_ptr<EstadoDaTabela> ContextoDaAba::tabela(const std::string& chave) {
  auto& e = tabelas[chave];
  if (!e) e = std::make_shared<EstadoDaTabela>();
  return e;
}

void classeDoKit(GtkWidget* w, const char* classe) {
  // One sheet by class: a provider per widget makes GTK resolve every
  // label's style on its own, which a tab full of tables cannot afford.
  static bool instalado = false;
  if (!instalado)
    instalado = gtk::instalarCss(
        ".analytics-forte { font-weight: 700; }"
        ".analytics-pequeno { font-size: 0.85em; }"
        ".analytics-cabecalho { font-weight: bold; opacity: 0.75; }"
        ".analytics-painel { border: 1px solid alpha(@borders, 0.7); border-radius: 12px; padding: 12px;"
        " background-color: alpha(@theme_fg_color, 0.02); box-shadow: none; margin: 0; }"
        ".analytics-bloco-titulo { font-size: 13.5pt; font-weight: bold; }"
        ".analytics-bloco-subtitulo { font-size: 11pt; opacity: 0.65; }");
  gtk_style_context_add_class(gtk_widget_get_style_context(w), classe);
}

namespace kit_detalhe {

constexpr int kLarguraDeDuas = 760;

GtkWidget* rotulo(const std::string& s, const char* nome, const char* estilo) {
  GtkWidget* l = gtk_label_new(s.c_str());
  if (nome) gtk_widget_set_name(l, nome);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  if (estilo) classeDoKit(l, estilo);
  return l;
}

// Lays the grid's children two a row or one a row; true when it moved them.
bool disporDuas(GtkWidget* grade, bool ladoALado) {
  auto* atual = static_cast<int*>(g_object_get_data(G_OBJECT(grade), "duas-modo"));
  const int modo = ladoALado ? 2 : 1;
  if (*atual == modo) return false;
  auto* filhos = static_cast<std::vector<GtkWidget*>*>(g_object_get_data(G_OBJECT(grade), "duas-filhos"));
  // A grid torn down while the new layout waited keeps the old one.
  if (*atual != 0) {
    if (gtk_widget_in_destruction(grade) || !gtk_widget_get_parent(grade)) return false;
    for (GtkWidget* f : *filhos)
      if (gtk_widget_get_parent(f) != grade) return false;
  }
  *atual = modo;
  for (GtkWidget* f : *filhos) {
    g_object_ref(f);
    if (gtk_widget_get_parent(f) == grade) gtk_container_remove(GTK_CONTAINER(grade), f);
  }
  for (std::size_t i = 0; i < filhos->size(); ++i) {
    const int coluna = ladoALado ? static_cast<int>(i % 2) : 0;
    const int linha = ladoALado ? static_cast<int>(i / 2) : static_cast<int>(i);
    gtk_grid_attach(GTK_GRID(grade), (*filhos)[i], coluna, linha, 1, 1);
    g_object_unref((*filhos)[i]);
  }
  gtk_grid_set_column_spacing(GTK_GRID(grade), ladoALado ? 12 : 0);
  gtk_grid_set_column_homogeneous(GTK_GRID(grade), ladoALado);
  return true;
}

} // namespace kit_detalhe


GtkWidget* texto(const std::string& s, const char* nome) {
  GtkWidget* l = gtk_label_new(s.c_str());
  if (nome) gtk_widget_set_name(l, nome);
  gtk_label_set_selectable(GTK_LABEL(l), FALSE);
  gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  return l;
}

GtkWidget* secao(const std::string& titulo, Elementos elementos, const std::string& subtitulo) {
  GtkWidget* b = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(b, "analytics-secao");
  gtk_widget_set_margin_top(b, 20);
  gtk_box_pack_start(GTK_BOX(b), AdminSectionTitle(titulo, subtitulo), FALSE, FALSE, 0);
  for (GtkWidget* e : elementos) {
    gtk_widget_set_hexpand(e, TRUE);
    gtk_box_pack_start(GTK_BOX(b), e, FALSE, FALSE, 0);
  }
  return b;
}

GtkWidget* painel(GtkWidget* conteudo) {
  GtkWidget* p = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(p, "analytics-painel");
  classeDoKit(p, "analytics-painel");
  gtk_box_pack_start(GTK_BOX(p), conteudo, TRUE, TRUE, 0);
  return p;
}

GtkWidget* bloco(const std::string& titulo, GtkWidget* conteudo, const std::string& subtitulo) {
  GtkWidget* b = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* t1 = kit_detalhe::rotulo(titulo, "analytics-bloco-titulo", "analytics-bloco-titulo");
  gtk_box_pack_start(GTK_BOX(b), t1, FALSE, FALSE, 0);
  if (!subtitulo.empty()) {
    GtkWidget* t2 = kit_detalhe::rotulo(subtitulo, "analytics-bloco-subtitulo", "analytics-bloco-subtitulo");
    gtk_widget_set_margin_top(t2, 2);
    gtk_box_pack_start(GTK_BOX(b), t2, FALSE, FALSE, 0);
  }
  gtk_widget_set_margin_top(conteudo, 10);
  gtk_box_pack_start(GTK_BOX(b), conteudo, TRUE, TRUE, 0);
  GtkWidget* p = painel(b);
  gtk_widget_set_name(p, "analytics-bloco");
  return p;
}

GtkWidget* duas(Elementos elementos) {
  GtkWidget* grade = gtk_grid_new();
  gtk_widget_set_name(grade, "analytics-duas");
  gtk_grid_set_row_spacing(GTK_GRID(grade), 12);
  gtk_widget_set_margin_bottom(grade, 12);
  gtk_widget_set_hexpand(grade, TRUE);
  g_object_set_data_full(G_OBJECT(grade), "duas-modo", new int(0), [](gpointer d) { delete static_cast<int*>(d); });
  // Held so that a layout that waits never touches a child already gone.
  for (GtkWidget* e : elementos) g_object_ref_sink(e);
  g_object_set_data_full(G_OBJECT(grade), "duas-filhos", new std::vector<GtkWidget*>(elementos), [](gpointer d) {
    auto* filhos = static_cast<std::vector<GtkWidget*>*>(d);
    for (GtkWidget* f : *filhos) g_object_unref(f);
    delete filhos;
  });
  for (GtkWidget* e : elementos) {
    gtk_widget_set_hexpand(e, TRUE);
    gtk_widget_set_valign(e, GTK_ALIGN_START);
  }
  kit_detalhe::disporDuas(grade, false);
  // The width is known only once allocated; moving children inside the
  // allocation would re-enter it, so the new layout waits for the next turn.
  g_signal_connect(grade, "size-allocate", G_CALLBACK(+[](GtkWidget* w, GdkRectangle* a, gpointer) {
                     const bool ladoALado = a->width >= kit_detalhe::kLarguraDeDuas;
                     const int modo = *static_cast<int*>(g_object_get_data(G_OBJECT(w), "duas-modo"));
                     if (modo == (ladoALado ? 2 : 1)) return;
                     g_object_set_data(G_OBJECT(w), "duas-pedido", GINT_TO_POINTER(ladoALado ? 2 : 1));
                     if (g_object_get_data(G_OBJECT(w), "duas-espera")) return;
                     g_object_set_data(G_OBJECT(w), "duas-espera", GINT_TO_POINTER(1));
                     g_idle_add_full(
                         G_PRIORITY_HIGH_IDLE + 5,
                         +[](gpointer d) -> gboolean {
                           auto* grade = static_cast<GtkWidget*>(d);
                           g_object_set_data(G_OBJECT(grade), "duas-espera", nullptr);
                           const int pedido = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(grade), "duas-pedido"));
                           if (kit_detalhe::disporDuas(grade, pedido == 2)) gtk_widget_queue_resize(grade);
                           return G_SOURCE_REMOVE;
                         },
                         g_object_ref(w), g_object_unref);
                   }),
                   nullptr);
  return grade;
}

GtkWidget* seloClasse(const std::string& classe) {
  AdminTone tom = AdminTone::warning;
  if (classe == "real")
    tom = AdminTone::success;
  else if (classe == "equipe")
    tom = AdminTone::brand;
  else if (classe == "cortesia")
    tom = AdminTone::neutral;
  GtkWidget* selo = AdminStatusTag(analytics_formatos::rotuloClasse(classe), tom);
  return selo;
}

GtkWidget* linhaClasse(const std::string& classe, const std::string& s) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_widget_set_name(linha, "analytics-linha-classe");
  gtk_widget_set_margin_top(linha, 4);
  gtk_widget_set_margin_bottom(linha, 4);
  gtk_box_pack_start(GTK_BOX(linha), seloClasse(classe), FALSE, FALSE, 0);
  GtkWidget* l = texto(s, "analytics-linha-classe-texto");
  gtk_box_pack_start(GTK_BOX(linha), l, TRUE, TRUE, 0);
  return linha;
}

double opacidadeDaRetencao(double v) {
  if (!std::isfinite(v)) v = 0;
  return std::clamp(v, 0.0, 100.0) / 100.0 * 0.55 + 0.08;
}

GtkWidget* celulaRetencao(std::optional<double> v) {
  if (!v || !std::isfinite(*v)) return texto("—", "analytics-retencao-vazia");
  char valor[32];
  std::snprintf(valor, sizeof valor, "%.0f%%", std::round(*v));
  GtkWidget* l = gtk_label_new(valor);
  gtk_widget_set_name(l, "analytics-retencao");
  gtk_widget_set_halign(l, GTK_ALIGN_END);
  const GdkRGBA cor = corDaSerie(l, 0);
  char css[96];
  std::snprintf(css, sizeof css, "background-color: rgba(%d, %d, %d, ", static_cast<int>(std::lround(cor.red * 255)),
                static_cast<int>(std::lround(cor.green * 255)), static_cast<int>(std::lround(cor.blue * 255)));
  // The style sheet reads a point whatever the locale.
  estiloLocal(l, css + base::decimalFixo(opacidadeDaRetencao(*v), 3) + "); border-radius: 4px; padding: 2px 6px;");
  g_object_set_data_full(G_OBJECT(l), "opacidade", new double(opacidadeDaRetencao(*v)),
                         [](gpointer d) { delete static_cast<double*>(d); });
  return l;
}

std::vector<Coluna> porDia(const std::vector<json>& linhas, const std::vector<std::string>& chaves) {
  std::vector<Coluna> r;
  r.reserve(linhas.size());
  for (const json& l : linhas) {
    Coluna c;
    c.rotulo = analytics_formatos::diaCurto(l.is_object() && l.contains("dia") ? textoDe(l["dia"]) : std::string());
    for (const auto& k : chaves) c.valores.push_back(l.is_object() && l.contains(k) ? analytics_formatos::numero(l[k]) : 0.0);
    r.push_back(std::move(c));
  }
  return r;
}

} // namespace zerezi::analytics
