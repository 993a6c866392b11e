#include "tests/ui/vista/widgets.hpp"

#include <cstdlib>
#include <map>
#include <set>
#include <span>
#include <string_view>

#include "tests/comum/laco.hpp"
#include "textos/idioma.hpp"
#include "textos/tabelas.hpp"
#include "ui/vista/texto_da_vista.hpp"

namespace teste {

namespace {
// A window lists its popovers among its children and a popover's content
// can lead back: each widget is visited once.
void juntar(GtkWidget* w, const std::function<bool(GtkWidget*)>& filtro, std::vector<GtkWidget*>& saida,
            std::set<GtkWidget*>& vistos) {
  if (!vistos.insert(w).second) return;
  if (filtro(w)) saida.push_back(w);
  if (!GTK_IS_CONTAINER(w)) return;
  struct Par {
    const std::function<bool(GtkWidget*)>* filtro;
    std::vector<GtkWidget*>* saida;
    std::set<GtkWidget*>* vistos;
  } par{&filtro, &saida, &vistos};
  gtk_container_forall(GTK_CONTAINER(w), +[](GtkWidget* f, gpointer d) {
    auto* p = static_cast<Par*>(d);
    juntar(f, *p->filtro, *p->saida, *p->vistos);
  }, &par);
}
} // namespace

std::vector<GtkWidget*> todos(GtkWidget* raiz, const std::function<bool(GtkWidget*)>& filtro) {
  std::vector<GtkWidget*> r;
  std::set<GtkWidget*> vistos;
  if (raiz) juntar(raiz, filtro, r, vistos);
  return r;
}

GtkWidget* achar(GtkWidget* raiz, const std::string& nome) {
  auto r = todos(raiz, [&](GtkWidget* w) { return nome == gtk_widget_get_name(w); });
  return r.empty() ? nullptr : r.front();
}

bool mostraAviso(GtkWidget* raiz, const std::string& texto) {
  return !todos(raiz, [&](GtkWidget* w) {
            return g_strcmp0(gtk_widget_get_name(w), "aviso_texto") == 0 && textoDe(w) == texto;
          }).empty();
}

std::string textoDe(GtkWidget* w) {
  if (!w) return "";
  if (GTK_IS_LABEL(w)) return gtk_label_get_text(GTK_LABEL(w));
  if (GTK_IS_BUTTON(w)) {
    const char* l = gtk_button_get_label(GTK_BUTTON(w));
    return l ? l : "";
  }
  if (GTK_IS_TEXT_VIEW(w)) return zerezi::gtk::textoDaVista(w);
  return "";
}

GtkWidget* janelaChamada(const std::string& nome) {
  GtkWidget* achada = nullptr;
  GList* janelas = gtk_window_list_toplevels();
  for (GList* l = janelas; l; l = l->next)
    if (nome == gtk_widget_get_name(GTK_WIDGET(l->data))) achada = GTK_WIDGET(l->data);
  g_list_free(janelas);
  return achada;
}

GtkWidget* acharNasJanelas(const std::string& nome) {
  // Only the dropdowns' subtrees: walking whole pages on every poll is slow.
  std::vector<GtkWidget*> populares;
  GList* janelas = gtk_window_list_toplevels();
  for (GList* l = janelas; l; l = l->next) {
    gtk_container_forall(GTK_CONTAINER(l->data), +[](GtkWidget* f, gpointer d) {
      if (GTK_IS_POPOVER(f)) static_cast<std::vector<GtkWidget*>*>(d)->push_back(f);
    }, &populares);
  }
  g_list_free(janelas);
  for (GtkWidget* p : populares) {
    GtkWidget* w = achar(p, nome);
    if (w && gtk_widget_get_mapped(w)) return w;
  }
  return nullptr;
}

GtkWidget* naTela(const std::string& nome) {
  GtkWidget* r = nullptr;
  GList* lista = gtk_window_list_toplevels();
  for (GList* l = lista; l && !r; l = l->next) {
    if (!gtk_widget_get_visible(GTK_WIDGET(l->data))) continue;
    for (GtkWidget* x : todos(GTK_WIDGET(l->data), [&](GtkWidget* y) { return nome == gtk_widget_get_name(y); }))
      if (gtk_widget_get_mapped(x)) {
        r = x;
        break;
      }
  }
  g_list_free(lista);
  return r;
}

GtkWidget* esperarNaTela(const std::string& nome) {
  GtkWidget* x = nullptr;
  esperarAte([&] { return (x = naTela(nome)) != nullptr; }, std::chrono::seconds(20));
  return x;
}

bool clicarNaTela(const std::string& nome) {
  GtkWidget* b = nullptr;
  if (!esperarAte([&] { return (b = naTela(nome)) != nullptr && gtk_widget_is_sensitive(b); },
                  std::chrono::seconds(20)))
    return false;
  if (GTK_IS_BUTTON(b))
    gtk_button_clicked(GTK_BUTTON(b));
  else
    gtk_widget_activate(b);
  return true;
}

void apertarNaJanela(GdkWindow* janela, double x, double y, guint botao) {
  GdkDevice* ponteiro = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
  for (GdkEventType tipo : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent* e = gdk_event_new(tipo);
    e->button.window = GDK_WINDOW(g_object_ref(janela));
    e->button.send_event = TRUE;
    e->button.time = guint32(g_get_monotonic_time() / 1000);
    e->button.x = x;
    e->button.y = y;
    e->button.button = botao;
    gdk_event_set_device(e, ponteiro);
    gtk_main_do_event(e);
    gdk_event_free(e);
  }
}

GtkWidget* menuAbertoPor(GtkWidget* ancora, const std::function<void()>& gesto, int limiteMs) {
  auto aberto = [ancora]() -> GtkWidget* {
    for (GList* l = gtk_menu_get_for_attach_widget(ancora); l; l = l->next)
      if (gtk_widget_get_mapped(GTK_WIDGET(l->data))) return GTK_WIDGET(l->data);
    return nullptr;
  };
  GtkWidget* menu = nullptr;
  esperarAte(
      [&] {
        gesto();
        return esperarAte([&] { return (menu = aberto()) != nullptr; }, std::chrono::milliseconds(3000));
      },
      std::chrono::milliseconds(limiteMs));
  return menu;
}

AplicativoDeTeste::AplicativoDeTeste() {
  janela_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(janela_), 1000, 700);
  bin_ = gtk_event_box_new();
  gtk_widget_set_name(bin_, "vista_do_motor");
  gtk_container_add(GTK_CONTAINER(janela_), bin_);
  gtk_widget_show_all(janela_);
}

AplicativoDeTeste::~AplicativoDeTeste() { gtk_widget_destroy(janela_); }

void AplicativoDeTeste::aposOProximoQuadro(std::function<void()> f) {
  auto* fn = new std::function<void()>(std::move(f));
  g_idle_add_full(G_PRIORITY_LOW, +[](gpointer d) -> gboolean {
    (*static_cast<std::function<void()>*>(d))();
    return G_SOURCE_REMOVE;
  }, fn, [](gpointer d) { delete static_cast<std::function<void()>*>(d); });
}

namespace {

// What each language's column of the translation tables holds, and the texts
// that belong to another language: a row's text in another column that
// differs from the row's own text in this language.
struct TextosDosIdiomasDaCaminhada {
  std::set<std::string> doIdioma, deOutros;
};

const char* colunaDaCaminhada(const zerezi::textos::Traducao& l, std::string_view idioma) {
  if (idioma == "en") return l.en;
  if (idioma == "es") return l.es;
  if (idioma == "ja") return l.ja;
  return l.pt;
}

TextosDosIdiomasDaCaminhada textosDaCaminhada(std::string_view idioma) {
  namespace tx = zerezi::textos;
  std::vector<std::span<const tx::Traducao>> tabelas = {tx::tabelaPrincipal(), tx::tabelaSuplementar()};
  for (const auto& t : tx::tabelasDasPastas()) tabelas.push_back(t.linhas);
  TextosDosIdiomasDaCaminhada r;
  for (const auto& linhas : tabelas)
    for (const auto& l : linhas) {
      // A row without this language shows its Portuguese text.
      const char* proprio = colunaDaCaminhada(l, idioma) ? colunaDaCaminhada(l, idioma) : l.pt;
      r.doIdioma.insert(proprio);
      for (const char* outro : {l.pt, l.en, l.es, l.ja})
        if (outro && std::string_view(outro) != proprio) r.deOutros.insert(outro);
    }
  for (const auto& s : r.doIdioma) r.deOutros.erase(s);
  return r;
}

bool ehControleDaCaminhada(GtkWidget* w) {
  return GTK_IS_BUTTON(w) || GTK_IS_SWITCH(w) || GTK_IS_ENTRY(w) || GTK_IS_COMBO_BOX(w) || GTK_IS_SCALE(w) ||
         (GTK_IS_TEXT_VIEW(w) && gtk_text_view_get_editable(GTK_TEXT_VIEW(w)));
}

// What a screen reader says for the control: its accessible name, else the
// text of the labels it is labelled by.
std::string nomeLidoNaCaminhada(GtkWidget* w) {
  AtkObject* a = gtk_widget_get_accessible(w);
  // A combo box's computed name is its current choice, not what it sets.
  const char* nome = GTK_IS_COMBO_BOX(w) ? a->name : atk_object_get_name(a);
  if (nome && *nome) return nome;
  std::string rotulos;
  AtkRelationSet* relacoes = atk_object_ref_relation_set(a);
  if (AtkRelation* r = atk_relation_set_get_relation_by_type(relacoes, ATK_RELATION_LABELLED_BY)) {
    GPtrArray* alvos = atk_relation_get_target(r);
    for (guint i = 0; i < alvos->len; ++i) {
      const char* n = atk_object_get_name(ATK_OBJECT(g_ptr_array_index(alvos, i)));
      if (n && *n) rotulos += (rotulos.empty() ? "" : " ") + std::string(n);
    }
  }
  g_object_unref(relacoes);
  return rotulos;
}

std::string ondeEstaNaCaminhada(GtkWidget* w) {
  std::string r = gtk_widget_get_name(w);
  if (r != G_OBJECT_TYPE_NAME(w)) return r;
  for (GtkWidget* p = gtk_widget_get_parent(w); p; p = gtk_widget_get_parent(p))
    if (std::string n = gtk_widget_get_name(p); n != G_OBJECT_TYPE_NAME(p)) return r + " in " + n;
  return r;
}

struct CaminhadaDosNomes {
  const TextosDosIdiomasDaCaminhada& textos;
  std::string idioma;
  // Portuguese: filled with what each control reads; another language: a
  // control reading the same as in Portuguese was never translated.
  std::map<std::string, std::set<std::string>>* emPortugues;
  std::vector<std::string> achados;
  std::set<GtkWidget*> vistos;

  void olhar(GtkWidget* w) {
    if (!ehControleDaCaminhada(w)) return;
    // GTK's own words for icons and bare symbols, which no table holds.
    static const std::set<std::string> kPalavrasDoGtk = {"Close", "Copy", "Bottom", "Top",  "Stop",   "Up", "Down",
                                                         "Add",   "Remove", "Open", "Save", "Menu", "Search"};
    static const std::set<std::string> kSimbolos = {"●", "○"};
    const std::string lido = nomeLidoNaCaminhada(w);
    const std::string onde = ondeEstaNaCaminhada(w);
    bool alheio = !textos.doIdioma.count(lido) && (textos.deOutros.count(lido) || kPalavrasDoGtk.count(lido));
    if (emPortugues && idioma == "pt") (*emPortugues)[onde].insert(lido);
    else if (emPortugues && !lido.empty() && !textos.doIdioma.count(lido))
      if (auto it = emPortugues->find(onde); it != emPortugues->end() && it->second.count(lido)) alheio = true;
    if (lido.empty() || kSimbolos.count(lido) || alheio)
      achados.push_back(onde + " reads " + lido + (alheio ? ", not in " + idioma : ""));
  }

  void andar(GtkWidget* w) {
    if (!vistos.insert(w).second) return;
    olhar(w);
    // A combo box is read as one control: its arrow button and cell view are
    // not in the accessible tree.
    if (!GTK_IS_CONTAINER(w) || GTK_IS_COMBO_BOX(w)) return;
    std::set<GtkWidget*> proprios;
    gtk_container_foreach(GTK_CONTAINER(w), +[](GtkWidget* f, gpointer d) {
      static_cast<std::set<GtkWidget*>*>(d)->insert(f);
    }, &proprios);
    std::vector<GtkWidget*> filhos;
    gtk_container_forall(GTK_CONTAINER(w), +[](GtkWidget* f, gpointer d) {
      static_cast<std::vector<GtkWidget*>*>(d)->push_back(f);
    }, &filhos);
    for (GtkWidget* f : filhos) {
      // GTK's internal children that stay hidden (an info bar's close
      // button) are never reached by a person.
      if (!proprios.count(f) && !gtk_widget_get_visible(f)) continue;
      andar(f);
    }
  }
};

std::vector<std::string> caminharPelosNomes(GtkWidget* raiz,
                                            std::map<std::string, std::set<std::string>>* emPortugues) {
  static std::map<std::string, TextosDosIdiomasDaCaminhada> porIdioma;
  const std::string idioma = zerezi::Idioma::atual();
  auto it = porIdioma.find(idioma);
  if (it == porIdioma.end()) it = porIdioma.emplace(idioma, textosDaCaminhada(idioma)).first;
  CaminhadaDosNomes c{it->second, idioma, emPortugues, {}, {}};
  if (raiz) c.andar(raiz);
  return c.achados;
}

} // namespace

std::vector<std::string> controlesMalNomeados(GtkWidget* raiz) { return caminharPelosNomes(raiz, nullptr); }

std::vector<std::string> NomesNosIdiomas::malNomeados(GtkWidget* raiz) {
  return caminharPelosNomes(raiz, &emPortugues_);
}

NoIdioma::NoIdioma(const char* codigo) { zerezi::Idioma::aplicar(codigo); }
NoIdioma::~NoIdioma() { zerezi::Idioma::aplicar("pt"); }

bool arrastarPara(GtkWidget* alca, GtkWidget* destino) {
  static const GtkTargetEntry alvo{const_cast<gchar*>("application/x-zerezi-item-da-fila"), 0, 0};
  GtkClipboard* selecao = gtk_clipboard_get(gdk_atom_intern_static_string("ZEREZI_TESTE_ARRASTO"));
  if (!gtk_clipboard_set_with_data(
          selecao, &alvo, 1,
          +[](GtkClipboard*, GtkSelectionData* dados, guint info, gpointer alca) {
            g_signal_emit_by_name(alca, "drag-data-get", nullptr, dados, info, guint(GDK_CURRENT_TIME));
          },
          nullptr, alca))
    return false;
  GtkSelectionData* dados = gtk_clipboard_wait_for_contents(selecao, gdk_atom_intern_static_string(alvo.target));
  gtk_clipboard_clear(selecao);
  if (!dados) return false;
  const bool deu = gtk_selection_data_get_length(dados) > 0;
  if (deu) g_signal_emit_by_name(destino, "drag-data-received", nullptr, 0, 0, dados, 0u, guint(GDK_CURRENT_TIME));
  gtk_selection_data_free(dados);
  return deu;
}

void fotografar(GtkWidget* janela, const char* variavel, const std::string& arquivo) {
  const char* pasta = std::getenv(variavel);
  if (!pasta || !*pasta || !janela) return;
  girar(std::chrono::milliseconds(300));
  GdkWindow* gw = gtk_widget_get_window(janela);
  if (!gw) return;
  GdkPixbuf* foto = gdk_pixbuf_get_from_window(gw, 0, 0, gtk_widget_get_allocated_width(janela),
                                               gtk_widget_get_allocated_height(janela));
  if (!foto) return;
  gdk_pixbuf_save(foto, (std::string(pasta) + "/" + arquivo).c_str(), "png", nullptr, nullptr);
  g_object_unref(foto);
}

std::string pngDeUmaCor(int largura, int altura, guint32 cor, bool alfa) {
  GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, alfa, 8, largura, altura);
  gdk_pixbuf_fill(p, cor);
  gchar* dados = nullptr;
  gsize n = 0;
  const bool salvou = gdk_pixbuf_save_to_buffer(p, &dados, &n, "png", nullptr, nullptr);
  std::string r = salvou ? std::string(dados, n) : std::string();
  g_free(dados);
  g_object_unref(p);
  return r;
}

bool soltarArquivosEm(GtkWidget* zona, const std::vector<std::string>& caminhos) {
  GtkClipboard* selecao = gtk_clipboard_get(gdk_atom_intern_static_string("TESTE_SOLTAR_ARQUIVOS"));
  GtkTargetEntry alvo{const_cast<gchar*>("text/uri-list"), 0, 0};
  auto* uris = new std::vector<std::string>;
  for (const auto& c : caminhos) uris->push_back("file://" + c);
  if (!gtk_clipboard_set_with_data(
          selecao, &alvo, 1,
          +[](GtkClipboard*, GtkSelectionData* dados, guint, gpointer d) {
            auto* lista = static_cast<std::vector<std::string>*>(d);
            std::vector<gchar*> v;
            for (auto& u : *lista) v.push_back(u.data());
            v.push_back(nullptr);
            gtk_selection_data_set_uris(dados, v.data());
          },
          +[](GtkClipboard*, gpointer d) { delete static_cast<std::vector<std::string>*>(d); }, uris)) {
    delete uris;
    return false;
  }
  GtkSelectionData* dados = gtk_clipboard_wait_for_contents(selecao, gdk_atom_intern_static_string(alvo.target));
  gtk_clipboard_clear(selecao);
  if (!dados) return false;
  g_signal_emit_by_name(zona, "drag-data-received", nullptr, 0, 0, dados, 0u, guint(GDK_CURRENT_TIME));
  gtk_selection_data_free(dados);
  return true;
}

} // namespace teste
