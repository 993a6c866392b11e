#include "dazudirs/telas/personalizar.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>

#include <nlohmann/json.hpp>

#include "base/recursos.hpp"
#include "base/sinal.hpp"
#include "base/texto.hpp"
#include "dazudirs/catalogo.hpp"
#include "dazudirs/dazudirs_estado.hpp"
#include "dazudirs/humor.hpp"
#include "dazudirs/presenca.hpp"
#include "dazudirs/telas/mascote.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/menus/largura.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/widget_vivo.hpp"

namespace zerezi {

namespace personalizar {

std::size_t letrasDoNome(std::string_view nome) {
  if (nome.empty()) return 0;
  const glong n = g_utf8_strlen(nome.data(), static_cast<gssize>(nome.size()));
  std::vector<PangoLogAttr> attrs(static_cast<std::size_t>(n) + 1);
  pango_get_log_attrs(nome.data(), static_cast<int>(nome.size()), -1, pango_language_get_default(), attrs.data(),
                      static_cast<int>(attrs.size()));
  std::size_t letras = 0;
  for (glong i = 1; i <= n; ++i)
    if (attrs[static_cast<std::size_t>(i)].is_cursor_position) ++letras;
  return letras;
}

std::string abaInicial(const AparenciaDaDazudir& aparencia) {
  if (aparencia.tipo == "personagem") return "personagens";
  if (aparencia.tipo == "mascote") return "mascotes";
  return "cores";
}

std::function<base::Tarefa<void>()>& acaoDeSegundoPlano() {
  static std::function<base::Tarefa<void>()> acao;
  return acao;
}

} // namespace personalizar

namespace {

using JsonDoPersonalizar = nlohmann::json;

constexpr std::array<const char*, 12> kPaletaDoPersonalizar = {"6574CF", "A681CB", "DB8EAD", "E89C82", "DFB755", "A8BE79",
                                                 "79B995", "65B6B0", "6EAFD3", "96A7CF", "B89A87", "899BA9"};
constexpr std::array<const char*, 6> kPersonagensDoPersonalizar = {"gota", "nuvem", "estrela", "bolinha", "fantasminha", "bloco"};
constexpr int kIntervalosDoPersonalizar[] = {5, 15, 30, 60, 120};

std::string corEmMaiusculas(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

void instalarEstiloDoPersonalizar() {
  static bool feito = false;
  if (feito) return;
  feito = gtk::instalarCss(
      ".dazudir-opcao { border-radius: 14px; border: 2px solid transparent; padding: 6px;"
      " background-image: none; background-color: alpha(@theme_fg_color, 0.06); transition: all 160ms; }"
      ".dazudir-opcao.selecionada { background-color: alpha(@theme_selected_bg_color, 0.55);"
      " border-color: @theme_selected_bg_color; }"
      ".dazudir-cor { border-radius: 50%; padding: 0; min-width: 40px; min-height: 40px; }"
      ".dazudir-titulo { font-weight: bold; font-size: 1.2em; }"
      ".dazudir-nome-previa { font-weight: bold; font-size: 1.1em; }"
      ".dazudir-erro { color: @error_color; }");
}

struct DialogoDoPersonalizar {
  std::optional<Dazudir> dazudir;
  AparenciaDaDazudir aparencia;
  ConfiguracaoDePresenca presenca;
  bool presencaCarregada = true;
  bool salvando = false;
  bool estreito = false;
  std::string contaAberta;

  GtkWidget* janela = nullptr;
  std::unique_ptr<gtk::WidgetVivo> vivo;
  GtkWidget* nome = nullptr;
  GtkWidget* contador = nullptr;
  GtkWidget* erro = nullptr;
  GtkWidget* abas = nullptr;
  GtkWidget* cores = nullptr;
  GtkWidget* personagens = nullptr;
  GtkWidget* mascotes = nullptr;
  GtkWidget* previa = nullptr;
  GtkWidget* mascoteDaPrevia = nullptr;
  GtkWidget* nomeDaPrevia = nullptr;
  GtkWidget* personalidade = nullptr;
  GtkWidget* modo = nullptr;
  GtkWidget* notasDoSistema = nullptr;
  GtkWidget* baloes = nullptr;
  GtkWidget* frequencia = nullptr;
  GtkWidget* cancelar = nullptr;
  GtkWidget* salvar = nullptr;
  int tamanhoDaPrevia = 180;
  std::vector<std::pair<std::string, GtkWidget*>> tilesPersonagem, tilesMascote, amostras;
  base::Sinal fechou;

  bool aberto() const { return vivo && vivo->widget(); }
  void fechar() {
    if (aberto()) gtk_widget_destroy(janela);
  }
};

std::string nomeNoPersonalizar(const DialogoDoPersonalizar& d) { return base::aparar(gtk::textoDoCampo(d.nome)); }

GtkWidget* notaDoPersonalizar(const std::string& texto) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(l), "dim-label");
  return l;
}

void marcarOpcaoDoPersonalizar(GtkWidget* tile, bool selecionado) {
  GtkStyleContext* c = gtk_widget_get_style_context(tile);
  if (selecionado)
    gtk_style_context_add_class(c, "selecionada");
  else
    gtk_style_context_remove_class(c, "selecionada");
  atk_object_set_role(gtk_widget_get_accessible(tile), ATK_ROLE_TOGGLE_BUTTON);
  if (GTK_IS_TOGGLE_BUTTON(tile)) {
    g_object_set_data(G_OBJECT(tile), "dazudir-sincronizando", GINT_TO_POINTER(1));
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(tile), selecionado);
    g_object_set_data(G_OBJECT(tile), "dazudir-sincronizando", nullptr);
  }
}

// The personality line of the look, from the catalogue as far as loaded.
std::string personalidadeDaPrevia(const AparenciaDaDazudir& a) {
  if (a.tipo != "mascote") return {};
  const JsonDoPersonalizar* catalogo = CatalogoDasDazudirs::carregado();
  if (!catalogo || !catalogo->is_object()) return {};
  const auto it = catalogo->find("mascotes");
  if (it == catalogo->end() || !it->is_array()) return {};
  for (const auto& m : *it)
    if (m.is_object() && m.value("id", JsonDoPersonalizar()).is_string() && m["id"].get<std::string>() == a.id) {
      const auto p = m.find("personalidade");
      return p != m.end() && p->is_string() ? t(p->get<std::string>()) : std::string();
    }
  return {};
}

void atualizarPreviaDoPersonalizar(DialogoDoPersonalizar& d) {
  // The tabs are made before the preview, and a loaded catalogue fills its tab at once.
  if (d.previa && d.nome) {
    const std::string nome = nomeNoPersonalizar(d);
    gtk::definirTexto(d.nomeDaPrevia, nome.empty() ? t("Sua Dazudir") : nome);
    mascote::definirAparencia(d.mascoteDaPrevia, d.aparencia);
    if (d.personalidade) {
      const std::string texto = personalidadeDaPrevia(d.aparencia);
      gtk::definirTexto(d.personalidade, texto);
      gtk_widget_set_visible(d.personalidade, !texto.empty());
    }
    gtk_widget_queue_draw(d.previa);
  }
  for (auto& [id, w] : d.tilesPersonagem) {
    marcarOpcaoDoPersonalizar(w, d.aparencia.tipo == "personagem" && d.aparencia.id == id);
    if (GtkWidget* m = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(w), "dazudir-mascote"))) {
      AparenciaDaDazudir a{"personagem", id, d.aparencia.cor};
      mascote::definirAparencia(m, a);
    }
  }
  for (auto& [id, w] : d.tilesMascote) marcarOpcaoDoPersonalizar(w, d.aparencia.tipo == "mascote" && d.aparencia.id == id);
  for (auto& [cor, w] : d.amostras) {
    const bool sel = corEmMaiusculas(d.aparencia.cor) == "#" + std::string(cor);
    g_object_set_data(G_OBJECT(w), "dazudir-selecionada", GINT_TO_POINTER(sel ? 1 : 0));
    atk_object_set_role(gtk_widget_get_accessible(w), ATK_ROLE_TOGGLE_BUTTON);
    gtk_widget_set_state_flags(w, sel ? GTK_STATE_FLAG_CHECKED : GtkStateFlags(0), FALSE);
    if (!sel) gtk_widget_unset_state_flags(w, GTK_STATE_FLAG_CHECKED);
    gtk_widget_queue_draw(w);
  }
}

void atualizarControlesDoPersonalizar(DialogoDoPersonalizar& d) {
  // The button row is made after the tabs.
  if (d.salvar) gtk_widget_set_sensitive(d.salvar, !d.salvando && d.presencaCarregada);
  if (d.cancelar) gtk_widget_set_sensitive(d.cancelar, !d.salvando);
  gtk_widget_set_sensitive(d.modo, !d.salvando);
  gtk_widget_set_sensitive(d.frequencia, d.presenca.baloesDeAlerta);
  gtk_widget_set_visible(d.notasDoSistema, d.presenca.modo == ModoDePresenca::sistema);
}

void mostrarErroDoPersonalizar(DialogoDoPersonalizar& d, const std::string& texto) {
  gtk::definirTexto(d.erro, texto);
  gtk_widget_set_visible(d.erro, !texto.empty());
}

// A selectable tile: its picture with, when given, a one-line label below.
GtkWidget* _opcao(const std::string& nome, GtkWidget* figura, const std::string& rotulo, const std::string& acessivel,
                 std::function<void()> aoTocar) {
  GtkWidget* b = gtk_toggle_button_new();
  gtk_widget_set_name(b, nome.c_str());
  gtk_style_context_add_class(gtk_widget_get_style_context(b), "dazudir-opcao");
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  GtkWidget* col = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_halign(figura, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(col), figura, TRUE, TRUE, 0);
  if (!rotulo.empty()) {
    GtkWidget* l = gtk_label_new(rotulo.c_str());
    gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
    gtk_label_set_max_width_chars(GTK_LABEL(l), 10);
    gtk_box_pack_start(GTK_BOX(col), l, FALSE, FALSE, 0);
  }
  gtk_container_add(GTK_CONTAINER(b), col);
  atk_object_set_name(gtk_widget_get_accessible(b), acessivel.c_str());
  auto* f = new std::function<void()>(std::move(aoTocar));
  g_signal_connect_data(
      b, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer p) {
        if (g_object_get_data(G_OBJECT(b), "dazudir-sincronizando")) return;
        (*static_cast<std::function<void()>*>(p))();
      }),
      f, +[](gpointer p, GClosure*) { delete static_cast<std::function<void()>*>(p); }, GConnectFlags(0));
  return b;
}

GtkWidget* gradeDoPersonalizar(int larguraDaCelula) {
  GtkWidget* g = gtk_flow_box_new();
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(g), GTK_SELECTION_NONE);
  gtk_flow_box_set_homogeneous(GTK_FLOW_BOX(g), TRUE);
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(g), 12);
  gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(g), 8);
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(g), 8);
  // Cells are at most this wide: a wide window gets more of them per line.
  gtk_flow_box_set_min_children_per_line(GTK_FLOW_BOX(g), 1);
  g_object_set_data(G_OBJECT(g), "largura-da-celula", GINT_TO_POINTER(larguraDaCelula));
  gtk_widget_set_valign(g, GTK_ALIGN_START);
  gtk_container_set_border_width(GTK_CONTAINER(g), 12);
  return g;
}

void juntarNaGradeDoPersonalizar(GtkWidget* g, GtkWidget* filho) {
  gtk_container_add(GTK_CONTAINER(g), filho);
  if (GtkWidget* celula = gtk_widget_get_parent(filho)) gtk_widget_set_can_focus(celula, FALSE);
}

GtkWidget* rolavelDoPersonalizar(GtkWidget* filho) {
  GtkWidget* r = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(r), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_widget_set_vexpand(r, TRUE);
  gtk_container_add(GTK_CONTAINER(r), filho);
  return r;
}

GtkWidget* _cores(std::shared_ptr<DialogoDoPersonalizar> d) {
  GtkWidget* g = gradeDoPersonalizar(64);
  for (const char* cor : kPaletaDoPersonalizar) {
    GtkWidget* b = gtk_button_new();
    gtk_widget_set_name(b, (std::string("dazudir-cor-") + cor).c_str());
    gtk_style_context_add_class(gtk_widget_get_style_context(b), "dazudir-cor");
    gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
    gtk_widget_set_tooltip_text(b, t("Escolher cor"));
    atk_object_set_name(gtk_widget_get_accessible(b), (std::string(t("Escolher cor")) + " #" + cor).c_str());
    GtkWidget* area = gtk_drawing_area_new();
    gtk_widget_set_size_request(area, 40, 40);
    g_object_set_data(G_OBJECT(area), "cor", const_cast<char*>(cor));
    g_signal_connect(area, "draw", G_CALLBACK(+[](GtkWidget* w, cairo_t* cr, gpointer botao) -> gboolean {
                       const char* cor = static_cast<const char*>(g_object_get_data(G_OBJECT(w), "cor"));
                       const unsigned v = static_cast<unsigned>(std::stoul(cor, nullptr, 16));
                       const double l = gtk_widget_get_allocated_width(w);
                          const double a = gtk_widget_get_allocated_height(w);
                       const double r = std::min(l, a) / 2 - 2;
                       const bool sel = g_object_get_data(G_OBJECT(botao), "dazudir-selecionada");
                       cairo_arc(cr, l / 2, a / 2, r, 0, 2 * G_PI);
                       cairo_set_source_rgb(cr, ((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0,
                                            (v & 0xFF) / 255.0);
                       cairo_fill_preserve(cr);
                       if (sel) {
                         GdkRGBA fg;
                         gtk_style_context_get_color(gtk_widget_get_style_context(w), GTK_STATE_FLAG_NORMAL, &fg);
                         gdk_cairo_set_source_rgba(cr, &fg);
                         cairo_set_line_width(cr, 3);
                         cairo_stroke(cr);
                         cairo_set_source_rgb(cr, 1, 1, 1);
                         cairo_set_line_width(cr, 3);
                         cairo_move_to(cr, l / 2 - r * 0.4, a / 2);
                         cairo_line_to(cr, l / 2 - r * 0.1, a / 2 + r * 0.3);
                         cairo_line_to(cr, l / 2 + r * 0.45, a / 2 - r * 0.35);
                         cairo_stroke(cr);
                       } else {
                         cairo_new_path(cr);
                       }
                       return FALSE;
                     }),
                     b);
    gtk_container_add(GTK_CONTAINER(b), area);
    std::weak_ptr<DialogoDoPersonalizar> fraco = d;
    const std::string hex = cor;
    gtk::aoClicar(b, [fraco, hex] {
      auto d = fraco.lock();
      if (!d) return;
      d->aparencia.cor = "#" + hex;
      atualizarPreviaDoPersonalizar(*d);
    });
    d->amostras.emplace_back(cor, b);
    juntarNaGradeDoPersonalizar(g, b);
  }
  return rolavelDoPersonalizar(g);
}

GtkWidget* _personagens(std::shared_ptr<DialogoDoPersonalizar> d) {
  GtkWidget* g = gradeDoPersonalizar(110);
  for (const char* id : kPersonagensDoPersonalizar) {
    AparenciaDaDazudir a{"personagem", id, d->aparencia.cor};
    GtkWidget* m = mascoteDaDazudir(a, HumorDaDazudir::feliz, DirecaoDaDazudir::S, 64);
    gtk_widget_set_size_request(m, 64, 64);
    std::weak_ptr<DialogoDoPersonalizar> fraco = d;
    const std::string ident = id;
    GtkWidget* tile = _opcao(std::string("dazudir-personagem-") + id, m, "", ident, [fraco, ident] {
      auto d = fraco.lock();
      if (!d) return;
      d->aparencia = AparenciaDaDazudir{"personagem", ident, d->aparencia.cor};
      atualizarPreviaDoPersonalizar(*d);
    });
    g_object_set_data(G_OBJECT(tile), "dazudir-mascote", m);
    d->tilesPersonagem.emplace_back(id, tile);
    juntarNaGradeDoPersonalizar(g, tile);
  }
  return rolavelDoPersonalizar(g);
}

GtkWidget* retratoDoMascote(const std::string& id, const AparenciaDaDazudir& a) {
  GError* erro = nullptr;
  const std::string caminho = base::caminhoDoRecurso("dazudirs/" + id + "-retratoDoMascote.webp");
  GdkPixbuf* px = gdk_pixbuf_new_from_file_at_scale(caminho.c_str(), 80, 80, TRUE, &erro);
  if (!px) {
    g_clear_error(&erro);
    GtkWidget* m = mascoteDaDazudir(a, HumorDaDazudir::feliz, DirecaoDaDazudir::S, 80);
    gtk_widget_set_size_request(m, 80, 80);
    return m;
  }
  GtkWidget* img = gtk_image_new_from_pixbuf(px);
  g_object_unref(px);
  return img;
}

void encherMascotesDoPersonalizar(std::shared_ptr<DialogoDoPersonalizar> d, const JsonDoPersonalizar* catalogo) {
  gtk::esvaziar(d->mascotes);
  d->tilesMascote.clear();
  GtkWidget* g = gradeDoPersonalizar(116);
  if (catalogo && catalogo->is_object())
    if (const auto it = catalogo->find("mascotes"); it != catalogo->end() && it->is_array())
      for (const auto& m : *it) {
        if (!m.is_object() || !m.value("id", JsonDoPersonalizar()).is_string()) continue;
        const std::string id = m["id"].get<std::string>();
        const std::string nome = m.value("nome", JsonDoPersonalizar()).is_string() ? t(m["nome"].get<std::string>()) : id;
        std::optional<std::string> cor;
        if (const auto p = m.find("paleta"); p != m.end() && p->is_array() && !p->empty() && (*p)[0].is_string())
          cor = corEmMaiusculas((*p)[0].get<std::string>());
        std::weak_ptr<DialogoDoPersonalizar> fraco = d;
        GtkWidget* tile =
            _opcao("dazudir-mascote-" + id, retratoDoMascote(id, AparenciaDaDazudir{"mascote", id, cor.value_or("#6574CF")}),
                  nome, nome, [fraco, id, cor] {
                    auto d = fraco.lock();
                    if (!d) return;
                    d->aparencia = AparenciaDaDazudir{"mascote", id, cor.value_or(d->aparencia.cor)};
                    atualizarPreviaDoPersonalizar(*d);
                  });
        gtk_widget_set_size_request(tile, 116, 135);
        d->tilesMascote.emplace_back(id, tile);
        juntarNaGradeDoPersonalizar(g, tile);
      }
  gtk_box_pack_start(GTK_BOX(d->mascotes), rolavelDoPersonalizar(g), TRUE, TRUE, 0);
  gtk_widget_show_all(d->mascotes);
  atualizarPreviaDoPersonalizar(*d);
}

base::Tarefa<void> carregarMascotesDoPersonalizar(std::shared_ptr<DialogoDoPersonalizar> d) {
  const JsonDoPersonalizar* catalogo = nullptr;
  CatalogoDasDazudirs::Objeto objeto;
  try {
    auto carga = CatalogoDasDazudirs::carregar();
    objeto = co_await std::move(carga);
    catalogo = objeto.get();
  } catch (const std::exception& e) {
    g_debug("[dazudirs] catálogo: %s", e.what());
  }
  if (!d->aberto()) co_return;
  encherMascotesDoPersonalizar(d, catalogo);
}

GtkWidget* _mascotes(std::shared_ptr<DialogoDoPersonalizar> d) {
  d->mascotes = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(d->mascotes, "dazudir-mascotes");
  if (const JsonDoPersonalizar* c = CatalogoDasDazudirs::carregado()) {
    encherMascotesDoPersonalizar(d, c);
  } else {
    GtkWidget* giro = gtk_spinner_new();
    gtk_spinner_start(GTK_SPINNER(giro));
    gtk_widget_set_valign(giro, GTK_ALIGN_CENTER);
    gtk_box_pack_start(GTK_BOX(d->mascotes), giro, TRUE, TRUE, 0);
    base::disparar(carregarMascotesDoPersonalizar(d), "catálogo das Dazudirs");
  }
  return d->mascotes;
}

GtkWidget* comboDoPersonalizar(const char* nome, const std::string& rotulo) {
  GtkWidget* c = gtk_combo_box_text_new();
  gtk_widget_set_name(c, nome);
  atk_object_set_name(gtk_widget_get_accessible(c), rotulo.c_str());
  return c;
}

GtkWidget* linhaRotuladaDoPersonalizar(const std::string& rotulo, GtkWidget* controle) {
  GtkWidget* fila = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  GtkWidget* l = gtk_label_new(rotulo.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  gtk_label_set_mnemonic_widget(GTK_LABEL(l), controle);
  gtk_box_pack_start(GTK_BOX(fila), l, TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(fila), controle, FALSE, FALSE, 0);
  return fila;
}

void mostrarPresencaDoPersonalizar(DialogoDoPersonalizar& d) {
  gtk_combo_box_set_active_id(GTK_COMBO_BOX(d.modo), nomeDoModo(d.presenca.modo));
  gtk_switch_set_active(GTK_SWITCH(d.baloes), d.presenca.baloesDeAlerta);
  gtk_combo_box_set_active_id(GTK_COMBO_BOX(d.frequencia), std::to_string(d.presenca.intervaloAlertasMinutos).c_str());
  atualizarControlesDoPersonalizar(d);
}

GtkWidget* _configurarPresenca(std::shared_ptr<DialogoDoPersonalizar> d) {
  GtkWidget* col = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_container_set_border_width(GTK_CONTAINER(col), 12);
  d->modo = comboDoPersonalizar("dazudir-presenca", t("Onde ela aparece"));
  gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(d->modo), "conversa", t("Só na conversa dela"));
  gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(d->modo), "app", t("Em todo o Zerezi"));
  gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(d->modo), "sistema", t("Em todo o sistema"));
  gtk_box_pack_start(GTK_BOX(col), linhaRotuladaDoPersonalizar(t("Onde ela aparece"), d->modo), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(col), notaDoPersonalizar(t("O mascote fica no lugar dele. Só o olhar acompanha você.")), FALSE,
                     FALSE, 0);
  d->notasDoSistema = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(d->notasDoSistema, "dazudir-notas-do-sistema");
  gtk_box_pack_start(GTK_BOX(d->notasDoSistema),
                     notaDoPersonalizar(t("A Dazudir usa uma janela transparente sobre as outras janelas.")), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(d->notasDoSistema),
                     notaDoPersonalizar(t("A presença no sistema não libera análise nem envio de dados. A análise local "
                                  "mantém o escopo e a prévia que você autoriza.")),
                     FALSE, FALSE, 0);
  gtk_widget_show_all(d->notasDoSistema);
  gtk_widget_set_no_show_all(d->notasDoSistema, TRUE);
  gtk_box_pack_start(GTK_BOX(col), d->notasDoSistema, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(col), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
  d->baloes = gtk_switch_new();
  gtk_widget_set_name(d->baloes, "dazudir-baloes");
  gtk_widget_set_valign(d->baloes, GTK_ALIGN_CENTER);
  atk_object_set_name(gtk_widget_get_accessible(d->baloes), t("Balões de alerta"));
  gtk_box_pack_start(GTK_BOX(col), linhaRotuladaDoPersonalizar(t("Balões de alerta"), d->baloes), FALSE, FALSE, 0);
  d->frequencia = comboDoPersonalizar("dazudir-frequencia-alertas", t("Intervalo mínimo entre alertas"));
  for (int n : kIntervalosDoPersonalizar) {
    std::string rotulo = t("{n} minutos");
    rotulo.replace(rotulo.find("{n}"), 3, std::to_string(n));
    gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(d->frequencia), std::to_string(n).c_str(), rotulo.c_str());
  }
  gtk_box_pack_start(GTK_BOX(col), linhaRotuladaDoPersonalizar(t("Intervalo mínimo entre alertas"), d->frequencia), FALSE, FALSE, 0);
  mostrarPresencaDoPersonalizar(*d);

  std::weak_ptr<DialogoDoPersonalizar> fraco = d;
  auto* f = new std::weak_ptr<DialogoDoPersonalizar>(fraco);
  auto solta = +[](gpointer p, GClosure*) { delete static_cast<std::weak_ptr<DialogoDoPersonalizar>*>(p); };
  g_signal_connect_data(d->modo, "changed", G_CALLBACK(+[](GtkComboBox* c, gpointer p) {
                          auto d = static_cast<std::weak_ptr<DialogoDoPersonalizar>*>(p)->lock();
                          if (!d) return;
                          if (const char* id = gtk_combo_box_get_active_id(c))
                            if (auto m = modoPorNome(id)) d->presenca.modo = *m;
                          atualizarControlesDoPersonalizar(*d);
                        }),
                        f, solta, GConnectFlags(0));
  g_signal_connect_data(d->baloes, "notify::active", G_CALLBACK(+[](GObject* s, GParamSpec*, gpointer p) {
                          auto d = static_cast<std::weak_ptr<DialogoDoPersonalizar>*>(p)->lock();
                          if (!d) return;
                          d->presenca.baloesDeAlerta = gtk_switch_get_active(GTK_SWITCH(s));
                          atualizarControlesDoPersonalizar(*d);
                        }),
                        new std::weak_ptr<DialogoDoPersonalizar>(fraco), solta, GConnectFlags(0));
  g_signal_connect_data(d->frequencia, "changed", G_CALLBACK(+[](GtkComboBox* c, gpointer p) {
                          auto d = static_cast<std::weak_ptr<DialogoDoPersonalizar>*>(p)->lock();
                          if (!d) return;
                          if (const char* id = gtk_combo_box_get_active_id(c))
                            d->presenca.intervaloAlertasMinutos = std::atoi(id);
                        }),
                        new std::weak_ptr<DialogoDoPersonalizar>(fraco), solta, GConnectFlags(0));
  return rolavelDoPersonalizar(col);
}

GtkWidget* _previa(std::shared_ptr<DialogoDoPersonalizar> d) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(caixa, "dazudir-previa");
  gtk_container_set_border_width(GTK_CONTAINER(caixa), 16);
  d->previa = caixa;
  std::weak_ptr<DialogoDoPersonalizar> fraco = d;
  g_signal_connect_data(
      caixa, "draw", G_CALLBACK(+[](GtkWidget* w, cairo_t* cr, gpointer p) -> gboolean {
        auto d = static_cast<std::weak_ptr<DialogoDoPersonalizar>*>(p)->lock();
        if (!d) return FALSE;
        const std::uint32_t argb = corDaAparencia(d->aparencia);
        const double r = ((argb >> 16) & 0xFF) / 255.0;
                          const double g = ((argb >> 8) & 0xFF) / 255.0;
                          const double b = (argb & 0xFF) / 255.0;
        const double l = gtk_widget_get_allocated_width(w);
                          const double a = gtk_widget_get_allocated_height(w);
        cairo_pattern_t* grad = cairo_pattern_create_linear(0, 0, 0, a);
        cairo_pattern_add_color_stop_rgba(grad, 0, r, g, b, 0.30);
        cairo_pattern_add_color_stop_rgba(grad, 1, r, g, b, 0.06);
        gtk::retanguloArredondado(cr, 0, 0, l, a, 18);
        cairo_set_source(cr, grad);
        cairo_fill(cr);
        cairo_pattern_destroy(grad);
        return FALSE;
      }),
      new std::weak_ptr<DialogoDoPersonalizar>(fraco), +[](gpointer p, GClosure*) { delete static_cast<std::weak_ptr<DialogoDoPersonalizar>*>(p); },
      GConnectFlags(0));
  d->mascoteDaPrevia =
      mascoteDaDazudir(d->aparencia, HumorDaDazudir::acenando, DirecaoDaDazudir::S, d->tamanhoDaPrevia);
  gtk_widget_set_size_request(d->mascoteDaPrevia, d->tamanhoDaPrevia, d->tamanhoDaPrevia);
  gtk_widget_set_halign(d->mascoteDaPrevia, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(caixa), d->mascoteDaPrevia, FALSE, FALSE, 0);
  d->nomeDaPrevia = gtk_label_new("");
  gtk_widget_set_name(d->nomeDaPrevia, "dazudir-previa-nome");
  gtk_label_set_ellipsize(GTK_LABEL(d->nomeDaPrevia), PANGO_ELLIPSIZE_END);
  gtk_style_context_add_class(gtk_widget_get_style_context(d->nomeDaPrevia), "dazudir-nome-previa");
  gtk_box_pack_start(GTK_BOX(caixa), d->nomeDaPrevia, FALSE, FALSE, 0);
  if (!d->estreito) {
    d->personalidade = notaDoPersonalizar("");
    gtk_widget_set_name(d->personalidade, "dazudir-personalidade");
    gtk_label_set_justify(GTK_LABEL(d->personalidade), GTK_JUSTIFY_CENTER);
    gtk_label_set_xalign(GTK_LABEL(d->personalidade), 0.5);
    gtk_box_pack_start(GTK_BOX(caixa), d->personalidade, FALSE, FALSE, 0);
    gtk_widget_set_no_show_all(d->personalidade, TRUE);
  }
  return caixa;
}

void atualizarContadorDoPersonalizar(DialogoDoPersonalizar& d) {
  const std::size_t n = personalizar::letrasDoNome(gtk::textoDoCampo(d.nome));
  gtk::definirTexto(d.contador, std::to_string(n) + "/" + std::to_string(personalizar::kMaximoDoNome));
}

GtkWidget* _nomeEAbas(std::shared_ptr<DialogoDoPersonalizar> d) {
  GtkWidget* col = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  GtkWidget* rotulo = gtk_label_new(t("Nome"));
  gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
  gtk_box_pack_start(GTK_BOX(col), rotulo, FALSE, FALSE, 0);
  d->nome = gtk_entry_new();
  gtk_widget_set_name(d->nome, "dazudir-nome");
  gtk_entry_set_placeholder_text(GTK_ENTRY(d->nome), t("Como ela vai se chamar?"));
  gtk_entry_set_activates_default(GTK_ENTRY(d->nome), TRUE);
  gtk_label_set_mnemonic_widget(GTK_LABEL(rotulo), d->nome);
  atk_object_set_name(gtk_widget_get_accessible(d->nome), t("Nome"));
  if (d->dazudir) gtk_entry_set_text(GTK_ENTRY(d->nome), d->dazudir->nome.c_str());
  gtk_box_pack_start(GTK_BOX(col), d->nome, FALSE, FALSE, 0);
  GtkWidget* sob = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  d->erro = gtk_label_new("");
  gtk_widget_set_name(d->erro, "dazudir-erro");
  gtk_label_set_line_wrap(GTK_LABEL(d->erro), TRUE);
  gtk_label_set_xalign(GTK_LABEL(d->erro), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(d->erro), "dazudir-erro");
  gtk_widget_set_no_show_all(d->erro, TRUE);
  gtk_box_pack_start(GTK_BOX(sob), d->erro, TRUE, TRUE, 0);
  d->contador = gtk_label_new("");
  gtk_widget_set_name(d->contador, "dazudir-nome-contador");
  gtk_style_context_add_class(gtk_widget_get_style_context(d->contador), "dim-label");
  gtk_box_pack_end(GTK_BOX(sob), d->contador, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(col), sob, FALSE, FALSE, 0);
  atualizarContadorDoPersonalizar(*d);
  std::weak_ptr<DialogoDoPersonalizar> fraco = d;
  g_signal_connect_data(
      d->nome, "changed", G_CALLBACK(+[](GtkEditable*, gpointer p) {
        auto d = static_cast<std::weak_ptr<DialogoDoPersonalizar>*>(p)->lock();
        if (!d) return;
        atualizarContadorDoPersonalizar(*d);
        atualizarPreviaDoPersonalizar(*d);
      }),
      new std::weak_ptr<DialogoDoPersonalizar>(fraco), +[](gpointer p, GClosure*) { delete static_cast<std::weak_ptr<DialogoDoPersonalizar>*>(p); },
      GConnectFlags(0));
  gtk_box_pack_start(GTK_BOX(col),
                     notaDoPersonalizar(t("Nome, mascote e cores ficam na sua conta e aparecem em todos os seus aparelhos.")),
                     FALSE, FALSE, 0);

  d->abas = gtk_notebook_new();
  gtk_widget_set_name(d->abas, "dazudir-abas");
  gtk_notebook_set_scrollable(GTK_NOTEBOOK(d->abas), d->estreito);
  struct Aba {
    const char* id;
    const char* titulo;
    GtkWidget* (*fazer)(std::shared_ptr<DialogoDoPersonalizar>);
  };
  const Aba abas[] = {{"cores", "Cores", _cores},
                      {"personagens", "Personagens", _personagens},
                      {"mascotes", "Mascotes", _mascotes},
                      {"presenca", "Presença", _configurarPresenca}};
  int primeira = 0, i = 0;
  const std::string inicial = personalizar::abaInicial(d->aparencia);
  for (const auto& a : abas) {
    GtkWidget* pagina = a.fazer(d);
    gtk_widget_set_name(pagina, (std::string("dazudir-aba-") + a.id).c_str());
    GtkWidget* rot = gtk_label_new(t(a.titulo));
    gtk_notebook_append_page(GTK_NOTEBOOK(d->abas), pagina, rot);
    gtk_container_child_set(GTK_CONTAINER(d->abas), pagina, "tab-expand", !d->estreito, nullptr);
    if (inicial == a.id) primeira = i;
    ++i;
  }
  gtk_widget_show_all(d->abas);
  gtk_notebook_set_current_page(GTK_NOTEBOOK(d->abas), primeira);
  gtk_widget_set_vexpand(d->abas, TRUE);
  gtk_box_pack_start(GTK_BOX(col), d->abas, TRUE, TRUE, 0);
  return col;
}

base::Tarefa<void> _salvar(std::shared_ptr<DialogoDoPersonalizar> d) {
  const std::string nome = nomeNoPersonalizar(*d);
  const std::size_t letras = personalizar::letrasDoNome(nome);
  if (letras == 0 || letras > personalizar::kMaximoDoNome) {
    mostrarErroDoPersonalizar(*d, t("Escolha um nome de 1 a 24 letras."));
    co_return;
  }
  d->salvando = true;
  mostrarErroDoPersonalizar(*d, "");
  atualizarControlesDoPersonalizar(*d);
  auto& motor = DazudirsEstado::instance();
  const std::string conta = motor.contaDoApp();
  try {
    std::string id;
    const bool nova = !d->dazudir;
    if (nova) {
      const bool primeira = motor.dazudirs.empty();
      auto criar = motor.criar(nome, d->aparencia, primeira);
      const Dazudir criada = co_await std::move(criar);
      id = criada.id;
      if (primeira && d->aberto() && personalizar::acaoDeSegundoPlano()) {
        bool ok = true;
        try {
          auto acao = personalizar::acaoDeSegundoPlano()();
          co_await std::move(acao);
        } catch (const std::exception& e) {
          g_debug("[dazudirs] segundo plano: %s", e.what());
          ok = false;
        }
        AvisoNoTopo aviso;
        aviso.texto = ok ? t("Sua Dazudir continua em segundo plano e inicia com o sistema. Você pode desligar em "
                             "Ajustes.")
                         : t("Não foi possível configurar o início automático. Confira Ajustes › Dazudirs.");
        avisarNoTopo(std::move(aviso));
      }
    } else {
      id = d->dazudir->id;
      nlohmann::ordered_json mudanca = nlohmann::ordered_json::object();
      if (nome != d->dazudir->nome) mudanca["nome"] = nome;
      const auto& antes = d->dazudir->aparencia;
      // Colours compare in upper case: the dialog writes them so.
      if (d->aparencia.tipo != antes.tipo || d->aparencia.id != antes.id ||
          d->aparencia.cor != corEmMaiusculas(antes.cor))
        mudanca["aparencia"] = d->aparencia.toJson();
      if (!mudanca.empty()) {
        auto editar = motor.editar(id, std::move(mudanca));
        co_await std::move(editar);
      }
    }
    if (motor.contaDoApp() == conta) {
      auto& presenca = PresencaDasDazudirs::instance();
      const ModoDePresenca guardado = presenca.ler(conta, id).modo;
      ConfiguracaoDePresenca editada = d->presenca;
      const ModoDePresenca escolhido = editada.modo;
      editada.modo = guardado;
      auto definir = presenca.definir(conta, id, editada);
      co_await std::move(definir);
      if (nova || escolhido != guardado) {
        auto escolher = presenca.escolherModo(conta, id, escolhido);
        co_await std::move(escolher);
      }
    }
    d->fechar();
  } catch (...) {
    if (!d->aberto()) co_return;
    d->salvando = false;
    mostrarErroDoPersonalizar(*d, mensagemDeErroDaDazudir(std::current_exception()));
    atualizarControlesDoPersonalizar(*d);
  }
}

base::Tarefa<void> carregarPresencaDoPersonalizar(std::shared_ptr<DialogoDoPersonalizar> d) {
  const std::string conta = d->contaAberta;
  const std::string id = d->dazudir->id;
  auto& presenca = PresencaDasDazudirs::instance();
  try {
    auto carga = presenca.carregar(conta, id);
    co_await std::move(carga);
  } catch (const std::exception& e) {
    g_debug("[dazudirs] presença: %s", e.what());
    co_return;
  }
  if (!d->aberto() || DazudirsEstado::instance().contaDoApp() != conta) co_return;
  d->presenca = presenca.ler(conta, id);
  d->presencaCarregada = true;
  mostrarPresencaDoPersonalizar(*d);
}

GtkWidget* _botoes(std::shared_ptr<DialogoDoPersonalizar> d) {
  GtkWidget* fila = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_halign(fila, GTK_ALIGN_END);
  d->cancelar = gtk_button_new_with_label(t("Cancelar"));
  gtk_widget_set_name(d->cancelar, "dazudir-cancelar");
  d->salvar = gtk_button_new_with_label(t("Salvar"));
  gtk_widget_set_name(d->salvar, "dazudir-salvar");
  gtk_style_context_add_class(gtk_widget_get_style_context(d->salvar), "suggested-action");
  gtk_widget_set_can_default(d->salvar, TRUE);
  std::weak_ptr<DialogoDoPersonalizar> fraco = d;
  gtk::aoClicar(d->cancelar, [fraco] {
    if (auto d = fraco.lock()) d->fechar();
  });
  gtk::aoClicar(d->salvar, [fraco] {
    auto d = fraco.lock();
    if (!d || d->salvando) return;
    base::disparar(_salvar(d), "salvar a Dazudir");
  });
  gtk_box_pack_start(GTK_BOX(fila), d->cancelar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(fila), d->salvar, FALSE, FALSE, 0);
  return fila;
}

GtkWidget* montarPersonalizar(std::shared_ptr<DialogoDoPersonalizar> d, std::function<void()> fechar) {
  GtkWidget* raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(raiz), d->estreito ? 12 : 20);
  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* titulo = gtk_label_new(t("Personalize sua Dazudir"));
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "dazudir-titulo");
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_box_pack_start(GTK_BOX(topo), titulo, TRUE, TRUE, 0);
  GtkWidget* x = gtk::botaoDeIcone("window-close-symbolic", "dazudir-fechar", t("Fechar"));
  gtk::aoClicar(x, fechar);
  gtk_box_pack_end(GTK_BOX(topo), x, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(raiz), topo, FALSE, FALSE, 0);

  if (d->estreito) {
    gtk_box_pack_start(GTK_BOX(raiz), _previa(d), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(raiz), _nomeEAbas(d), TRUE, TRUE, 0);
  } else {
    GtkWidget* corpo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 20);
    gtk_box_pack_start(GTK_BOX(corpo), _nomeEAbas(d), TRUE, TRUE, 0);
    GtkWidget* lado = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_size_request(lado, 270, -1);
    gtk_box_pack_start(GTK_BOX(lado), _previa(d), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(corpo), lado, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(raiz), corpo, TRUE, TRUE, 0);
  }
  gtk_box_pack_start(GTK_BOX(raiz), _botoes(d), FALSE, FALSE, 0);
  atualizarPreviaDoPersonalizar(*d);
  atualizarControlesDoPersonalizar(*d);
  return raiz;
}

} // namespace

base::Tarefa<void> personalizarDazudir(GtkWidget* contexto, std::optional<Dazudir> dazudir) {
  instalarEstiloDoPersonalizar();
  auto d = std::make_shared<DialogoDoPersonalizar>();
  d->dazudir = std::move(dazudir);
  if (d->dazudir) d->aparencia = d->dazudir->aparencia;
  d->aparencia.cor = corEmMaiusculas(d->aparencia.cor);
  int larguraDaJanela = 0, alturaDaJanela = 0;
  if (GtkWidget* topo = contexto ? gtk_widget_get_toplevel(contexto) : nullptr; topo && GTK_IS_WINDOW(topo))
    gtk_window_get_size(GTK_WINDOW(topo), &larguraDaJanela, &alturaDaJanela);
  d->estreito = larguraDaJanela > 0 && larguraDaJanela < personalizar::kLarguraEstreita;
  d->tamanhoDaPrevia = d->estreito ? 104 : 180;
  d->contaAberta = DazudirsEstado::instance().contaDoApp();
  d->presencaCarregada = !d->dazudir;

  largura::OpcoesDoPainel opcoes;
  opcoes.nome = "dazudir-personalizar";
  if (d->estreito) {
    opcoes.largura = larguraDaJanela;
    opcoes.altura = alturaDaJanela;
  } else {
    opcoes.largura = 900;
    opcoes.altura = 620;
  }
  auto fim = std::make_shared<base::Sinal>();
  d->janela = largura::abrirPainel([d](std::function<void()> fechar) { return montarPersonalizar(d, std::move(fechar)); }, opcoes,
                                   [fim] { fim->disparar(); });
  d->vivo = std::make_unique<gtk::WidgetVivo>(d->janela);
  if (d->estreito) {
    // A narrow window is filled: the panel's usual margins would leave no room.
    GtkWindow* topo = GTK_WINDOW(gtk_widget_get_toplevel(contexto));
    int x = 0, y = 0;
    gtk_window_get_position(topo, &x, &y);
    gtk_window_set_default_size(GTK_WINDOW(d->janela), larguraDaJanela, alturaDaJanela);
    gtk_window_resize(GTK_WINDOW(d->janela), larguraDaJanela, alturaDaJanela);
    gtk_window_move(GTK_WINDOW(d->janela), x, y);
  }
  atk_object_set_name(gtk_widget_get_accessible(d->janela), t("Personalize sua Dazudir"));
  gtk_window_set_title(GTK_WINDOW(d->janela), t("Personalize sua Dazudir"));
  gtk_window_set_default(GTK_WINDOW(d->janela), d->salvar);
  gtk_widget_grab_focus(d->nome);
  if (d->dazudir) base::disparar(carregarPresencaDoPersonalizar(d), "presença da Dazudir");
  co_await fim->esperar();
}

} // namespace zerezi
