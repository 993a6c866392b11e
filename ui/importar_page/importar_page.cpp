#include "ui/importar_page/importar_page.hpp"

#include <atk/atk.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/estado/familias/importacao.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/tarefa.hpp"
#include "base/texto.hpp"
#include "core/documentos/conversa_de_fora.hpp"
#include "core/documentos/importador.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/avisos_na_tela/esconder_avisos.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

constexpr int kLarguraDoMiolo = 860;
// Rows are made for the matching conversations as the list scrolls towards
// them: each row added costs more the longer the list, so a whole source of
// rows at once would hold the window for a long while.
constexpr std::size_t kPrimeirasLinhas = 15;
// Time a turn of the loop may spend adding rows while scrolling.
constexpr gint64 kFatiaUs = 6000;

void instalarEstilos() {
  static bool feito = false;
  if (feito) return;
  feito = gtk::instalarCss(
      ".importar-etiqueta { font-size: 11px; border-radius: 999px; padding: 0 7px;"
      " background-color: alpha(@theme_fg_color, 0.10); }"
      ".importar-secao { font-weight: bold; }"
      ".importar-titulo-da-pagina { font-size: 15px; font-weight: bold; }");
}

struct LinhaDaConversa {
  std::size_t indice = 0; // in `conversas`
  GtkWidget* linha = nullptr;
  GtkWidget* marca = nullptr;
  GtkWidget* etiqueta = nullptr;
};

struct Pagina {
  Pagina(AppState& a, bool emb) : app(a), embutida(emb) {}

  AppState& app;
  bool embutida;

  std::vector<FonteDeImportacao> fontes;
  std::optional<FonteDeImportacao> aberta;
  std::vector<ConversaDeFora> conversas;
  // Each conversation's title and messages, lower-cased, one per line.
  std::vector<std::string> textosDeBusca;
  std::set<std::string> selecao;
  std::set<std::string> importadas;
  bool carregando = true;
  bool importando = false;
  int feitas = 0;
  int total = 0;
  // Changes with every source opened or closed: a reading or an import of
  // another source does not touch the one on screen.
  std::uint64_t geracao = 0;
  // Gone once the page is closed; work that outlives it checks this.
  std::shared_ptr<int> vida = std::make_shared<int>(0);

  GtkWidget* raiz = nullptr;
  GtkWidget* procurarDeNovo = nullptr;
  GtkWidget* pilha = nullptr;
  // Sources view.
  GtkWidget* interruptor = nullptr;
  GtkWidget* nadaEncontrado = nullptr;
  GtkWidget* listaDeFontes = nullptr;
  // Conversations view.
  GtkWidget* iconeAberta = nullptr;
  GtkWidget* nomeAberta = nullptr;
  GtkWidget* busca = nullptr;
  GtkWidget* limpar = nullptr;
  GtkWidget* contagem = nullptr;
  GtkWidget* selecionarVisiveis = nullptr;
  GtkWidget* listaDeConversas = nullptr;
  GtkWidget* nenhuma = nullptr;
  GtkAdjustment* rolagem = nullptr;
  // The conversations matching the search, and the rows made for the first of them.
  std::vector<std::size_t> mostradas;
  std::string consultaMostrada;
  std::vector<LinhaDaConversa> linhas;
  guint enchimento = 0;
  bool mudandoMarcas = false;
  bool mudandoInterruptor = false;
  // Bottom bar.
  GtkWidget* barra = nullptr;
  GtkWidget* progresso = nullptr;
  GtkWidget* progressoTexto = nullptr;
  GtkWidget* importar = nullptr;

  bool fechada() const { return raiz == nullptr; }
};

using Vida = std::weak_ptr<int>;

// ---- drawing helpers ----

GtkWidget* rotulo(const char* nome, const std::string& texto, bool apagado = false) {
  return conta_extra::rotulo(nome, texto, apagado);
}

gboolean desenharForma(GtkWidget* w, cairo_t* cr, gpointer dado) {
  const bool diamante = GPOINTER_TO_INT(dado) != 0;
  GdkRGBA cor;
  gtk_style_context_get_color(gtk_widget_get_style_context(w), gtk_widget_get_state_flags(w), &cor);
  gdk_cairo_set_source_rgba(cr, &cor);
  const double l = gtk_widget_get_allocated_width(w);
  const double a = gtk_widget_get_allocated_height(w);
  const double cx = l / 2, cy = a / 2, r = std::min(l, a) / 2 - 1;
  if (diamante) {
    cairo_move_to(cr, cx, cy - r);
    cairo_line_to(cr, cx + r * 0.75, cy);
    cairo_line_to(cr, cx, cy + r);
    cairo_line_to(cr, cx - r * 0.75, cy);
    cairo_close_path(cr);
  } else {
    // A four-pointed star with curved sides.
    cairo_move_to(cr, cx, cy - r);
    cairo_curve_to(cr, cx + r * 0.12, cy - r * 0.12, cx + r * 0.12, cy - r * 0.12, cx + r, cy);
    cairo_curve_to(cr, cx + r * 0.12, cy + r * 0.12, cx + r * 0.12, cy + r * 0.12, cx, cy + r);
    cairo_curve_to(cr, cx - r * 0.12, cy + r * 0.12, cx - r * 0.12, cy + r * 0.12, cx - r, cy);
    cairo_curve_to(cr, cx - r * 0.12, cy - r * 0.12, cx - r * 0.12, cy - r * 0.12, cx, cy - r);
    cairo_close_path(cr);
  }
  cairo_fill(cr);
  return TRUE;
}

// The sign of a source: terminal, sparkle, diamond, or a code sign.
GtkWidget* iconeDaFonte(const std::string& id) {
  GtkWidget* icone;
  if (id == "codex" || id == "gemini-cli") {
    icone = gtk_drawing_area_new();
    gtk_widget_set_size_request(icone, 18, 18);
    g_signal_connect(icone, "draw", G_CALLBACK(desenharForma), GINT_TO_POINTER(id == "gemini-cli" ? 1 : 0));
  } else {
    icone = gtk_image_new_from_icon_name(id == "claude-code" ? "utilities-terminal-symbolic" : "text-x-script-symbolic",
                                         GTK_ICON_SIZE_LARGE_TOOLBAR);
  }
  gtk_widget_set_name(icone, ("importar-icone-" + id).c_str());
  gtk_widget_set_valign(icone, GTK_ALIGN_CENTER);
  return icone;
}

void separadores(GtkListBoxRow* linha, GtkListBoxRow* antes, gpointer) {
  if (!antes || gtk_list_box_row_get_header(linha)) return;
  gtk_list_box_row_set_header(linha, gtk_separator_new(GTK_ORIENTATION_HORIZONTAL));
}

std::string data(std::int64_t ms) {
  GDateTime* d = g_date_time_new_from_unix_local(ms / 1000);
  if (!d) return "";
  gchar* s = g_date_time_format(d, "%d/%m/%Y");
  std::string r = s ? s : "";
  g_free(s);
  g_date_time_unref(d);
  return r;
}

void avisar(Pagina& p, const std::string& texto) {
  esconderAvisos(p.raiz);
  AvisoNoTopo aviso;
  aviso.texto = texto;
  avisarNoTopo(p.raiz, std::move(aviso));
}

std::string falhaParaTela(Pagina& p, const char* oque, std::exception_ptr erro) {
  std::string porque;
  try {
    std::rethrow_exception(erro);
  } catch (const std::exception& x) {
    porque = x.what();
  } catch (...) {
  }
  const std::string curto = nucleo(p.app).erroParaTela(porque);
  return curto.empty() ? std::string(t(oque)) : std::string(t(oque)) + ": " + curto;
}

// ---- state to screen ----

bool casa(const Pagina& p, std::size_t i, const std::string& q) {
  return q.empty() || p.textosDeBusca[i].find(q) != std::string::npos;
}

std::string consulta(const Pagina& p) {
  return p.busca ? base::minusculas(base::aparar(gtk_entry_get_text(GTK_ENTRY(p.busca)))) : std::string();
}

std::vector<std::size_t> filtradas(const Pagina& p) {
  const std::string q = consulta(p);
  std::vector<std::size_t> r;
  for (std::size_t i = 0; i < p.conversas.size(); ++i)
    if (casa(p, i, q)) r.push_back(i);
  return r;
}

void desenharBarra(Pagina& p) {
  const bool mostrar = p.aberta && !p.selecao.empty() && !p.carregando;
  gtk_widget_set_visible(p.barra, mostrar);
  gtk_widget_set_visible(p.progresso, p.importando);
  gtk_widget_set_visible(p.progressoTexto, p.importando);
  if (p.importando) {
    if (p.total > 0) {
      gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(p.progresso), static_cast<double>(p.feitas) / p.total);
    } else {
      gtk_progress_bar_pulse(GTK_PROGRESS_BAR(p.progresso));
    }
    gtk::definirTexto(p.progressoTexto,
                      std::string(t("Importando")) + " " + std::to_string(p.feitas) + "/" + std::to_string(p.total));
  }
  const std::string rotuloDoBotao = std::string(t("Importar")) + " " + std::to_string(p.selecao.size());
  gtk_button_set_label(GTK_BUTTON(p.importar), rotuloDoBotao.c_str());
  atk_object_set_name(gtk_widget_get_accessible(p.importar), rotuloDoBotao.c_str());
  gtk_widget_set_sensitive(p.importar, !p.importando);
}

// Check boxes, tags and what depends on the search, for the rows made so far.
void desenharConversas(Pagina& p) {
  if (!p.aberta) return;
  const std::size_t casam = p.mostradas.size();
  for (const LinhaDaConversa& l : p.linhas) {
    const std::string& chave = p.conversas[l.indice].arquivo;
    p.mudandoMarcas = true;
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(l.marca), p.selecao.count(chave) > 0);
    p.mudandoMarcas = false;
    gtk_widget_set_sensitive(l.marca, !p.importando);
    gtk_widget_set_visible(l.etiqueta, p.importadas.count(chave) > 0);
  }
  gtk::definirTexto(p.contagem, std::to_string(casam) + " " + t("conversas"));
  gtk_widget_set_sensitive(p.selecionarVisiveis, casam > 0);
  gtk_widget_set_visible(p.nenhuma, casam == 0);
  gtk_widget_set_visible(p.limpar, gtk_entry_get_text_length(GTK_ENTRY(p.busca)) > 0);
}

void desenharFontes(Pagina& p);

void desenhar(Pagina& p) {
  if (p.fechada()) return;
  gtk_widget_set_visible(p.procurarDeNovo, !p.aberta);
  gtk_widget_set_sensitive(p.procurarDeNovo, !p.carregando);
  const char* vista = p.carregando ? "carregando" : !p.aberta ? "fontes" : "conversas";
  gtk_stack_set_visible_child_name(GTK_STACK(p.pilha), vista);
  if (p.aberta) desenharConversas(p);
  desenharBarra(p);
}

// ---- searching for sources ----

base::Tarefa<void> procurar(Pagina* p, Vida vida) {
  p->carregando = true;
  desenhar(*p);
  std::vector<FonteDeImportacao> achadas;
  std::exception_ptr falha;
  try {
    auto busca = Importador::procurar();
    achadas = co_await std::move(busca);
  } catch (...) {
    falha = std::current_exception();
  }
  if (vida.expired() || p->fechada()) co_return;
  if (!falha) p->fontes = std::move(achadas);
  p->carregando = false;
  desenharFontes(*p);
  desenhar(*p);
  if (falha) avisar(*p, falhaParaTela(*p, "Não consegui procurar os históricos", falha));
}

void iniciarBusca(Pagina& p) {
  if (p.fechada()) return;
  base::disparar(procurar(&p, p.vida), "procurar históricos para importar");
}

// ---- the conversations of a source ----

void aoMarcar(GtkToggleButton* marca, gpointer dado) {
  auto* p = static_cast<Pagina*>(dado);
  if (p->mudandoMarcas || p->fechada()) return;
  const std::size_t i = GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(marca), "zerezi-indice"));
  if (i >= p->conversas.size()) return;
  const std::string& chave = p->conversas[i].arquivo;
  if (gtk_toggle_button_get_active(marca)) {
    p->selecao.insert(chave);
  } else {
    p->selecao.erase(chave);
  }
  desenhar(*p);
}

LinhaDaConversa linhaDaConversa(Pagina& p, std::size_t i) {
  const ConversaDeFora& c = p.conversas[i];
  const std::string sufixo = std::to_string(i);
  LinhaDaConversa l;
  l.indice = i;
  l.linha = gtk_list_box_row_new();
  gtk_widget_set_name(l.linha, ("importar-conversa-" + sufixo).c_str());
  gtk_list_box_row_set_activatable(GTK_LIST_BOX_ROW(l.linha), FALSE);
  gtk_list_box_row_set_selectable(GTK_LIST_BOX_ROW(l.linha), FALSE);
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_widget_set_margin_top(caixa, 6);
  gtk_widget_set_margin_bottom(caixa, 6);
  gtk_widget_set_margin_start(caixa, 4);
  gtk_widget_set_margin_end(caixa, 4);

  l.marca = gtk_check_button_new();
  gtk_widget_set_name(l.marca, ("importar-marcar-" + sufixo).c_str());
  gtk_widget_set_valign(l.marca, GTK_ALIGN_CENTER);
  atk_object_set_name(gtk_widget_get_accessible(l.marca), c.titulo.c_str());
  g_object_set_data(G_OBJECT(l.marca), "zerezi-indice", GSIZE_TO_POINTER(i));
  g_signal_connect(l.marca, "toggled", G_CALLBACK(aoMarcar), &p);
  gtk_box_pack_start(GTK_BOX(caixa), l.marca, FALSE, FALSE, 0);

  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* titulo = gtk_label_new(c.titulo.c_str());
  gtk_widget_set_name(titulo, ("importar-titulo-" + sufixo).c_str());
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_label_set_single_line_mode(GTK_LABEL(titulo), TRUE);
  gtk_label_set_ellipsize(GTK_LABEL(titulo), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(topo), titulo, FALSE, TRUE, 0);
  l.etiqueta = gtk_label_new(t("Já importada"));
  gtk_widget_set_name(l.etiqueta, ("importar-ja-importada-" + sufixo).c_str());
  gtk_style_context_add_class(gtk_widget_get_style_context(l.etiqueta), "importar-etiqueta");
  gtk_widget_set_no_show_all(l.etiqueta, TRUE);
  gtk_box_pack_start(GTK_BOX(topo), l.etiqueta, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(textos), topo, FALSE, FALSE, 0);
  const std::string resumo =
      std::to_string(c.mensagens.size()) + " " + t("mensagens") + " · " + data(c.quando);
  gtk_box_pack_start(GTK_BOX(textos), rotulo(("importar-resumo-" + sufixo).c_str(), resumo, true), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), textos, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(l.linha), caixa);
  return l;
}

void acrescentarLinha(Pagina& p) {
  LinhaDaConversa l = linhaDaConversa(p, p.mostradas[p.linhas.size()]);
  gtk_widget_show_all(l.linha);
  gtk_container_add(GTK_CONTAINER(p.listaDeConversas), l.linha);
  p.linhas.push_back(l);
}

bool pertoDoFim(const Pagina& p) {
  const double fim = gtk_adjustment_get_upper(p.rolagem);
  const double pagina = gtk_adjustment_get_page_size(p.rolagem);
  return gtk_adjustment_get_value(p.rolagem) + 2 * pagina >= fim;
}

gboolean encherUmPouco(gpointer dado) {
  auto* p = static_cast<Pagina*>(dado);
  const gint64 inicio = g_get_monotonic_time();
  while (p->linhas.size() < p->mostradas.size() && g_get_monotonic_time() - inicio < kFatiaUs) acrescentarLinha(*p);
  desenharConversas(*p);
  p->enchimento = 0;
  return G_SOURCE_REMOVE;
}

// The list moved or grew: more rows when its end comes near.
void talvezEncher(Pagina& p) {
  if (p.fechada() || p.enchimento || p.linhas.size() >= p.mostradas.size() || !pertoDoFim(p)) return;
  // Not inside the allocation that changed the adjustment.
  p.enchimento = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, encherUmPouco, &p, nullptr);
}

void pararDeEncher(Pagina& p) {
  if (p.enchimento) g_source_remove(p.enchimento);
  p.enchimento = 0;
}

GtkWidget* novaListaDeConversas() {
  GtkWidget* lista = gtk_list_box_new();
  gtk_widget_set_name(lista, "importar-conversas");
  gtk_list_box_set_selection_mode(GTK_LIST_BOX(lista), GTK_SELECTION_NONE);
  gtk_list_box_set_header_func(GTK_LIST_BOX(lista), separadores, nullptr, nullptr);
  return lista;
}

// Destroys a list taken off the screen a few rows per turn of the loop:
// hundreds of rows at once would hold the window. Owns a reference.
gboolean descartarUmPouco(gpointer dado) {
  auto* lista = static_cast<GtkWidget*>(dado);
  const gint64 inicio = g_get_monotonic_time();
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(lista));
  for (GList* l = g_list_last(filhos); l && g_get_monotonic_time() - inicio < kFatiaUs; l = l->prev)
    gtk_widget_destroy(GTK_WIDGET(l->data));
  g_list_free(filhos);
  filhos = gtk_container_get_children(GTK_CONTAINER(lista));
  const bool vazia = filhos == nullptr;
  g_list_free(filhos);
  if (!vazia) return G_SOURCE_CONTINUE;
  gtk_widget_destroy(lista);
  g_object_unref(lista);
  return G_SOURCE_REMOVE;
}

void esvaziarConversas(Pagina& p) {
  pararDeEncher(p);
  p.linhas.clear();
  p.mostradas.clear();
  if (!p.listaDeConversas) return;
  // A new list in place of the old one, which is hidden and goes in the
  // background: taking hundreds of rows off the screen at once (each check
  // box with a window of its own) holds the window for a long while.
  GtkWidget* velha = p.listaDeConversas;
  GtkWidget* caixa = gtk_widget_get_parent(velha);
  p.listaDeConversas = novaListaDeConversas();
  gtk_box_pack_start(GTK_BOX(caixa), p.listaDeConversas, FALSE, FALSE, 0);
  int lugar = 0;
  gtk_container_child_get(GTK_CONTAINER(caixa), velha, "position", &lugar, nullptr);
  gtk_box_reorder_child(GTK_BOX(caixa), p.listaDeConversas, lugar);
  gtk_widget_show(p.listaDeConversas);
  gtk_widget_set_name(velha, "importar-conversas-descartadas");
  gtk_widget_hide(velha);
  g_object_ref(velha);
  g_idle_add_full(G_PRIORITY_LOW, descartarUmPouco, velha, nullptr);
}

// The rows of the conversations matching the search, from the top.
void remontarLinhas(Pagina& p) {
  esvaziarConversas(p);
  p.consultaMostrada = consulta(p);
  p.mostradas = filtradas(p);
  const gint64 inicio = g_get_monotonic_time();
  while (p.linhas.size() < std::min(p.mostradas.size(), kPrimeirasLinhas) &&
         g_get_monotonic_time() - inicio < kFatiaUs / 2)
    acrescentarLinha(p);
  gtk_adjustment_set_value(p.rolagem, 0);
  if (p.linhas.size() < p.mostradas.size() && !p.enchimento)
    p.enchimento = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, encherUmPouco, &p, nullptr);
}

void mostrarConversas(Pagina& p) {
  gtk_container_remove(GTK_CONTAINER(gtk_widget_get_parent(p.iconeAberta)), p.iconeAberta);
  GtkWidget* cabeca = gtk_widget_get_parent(p.nomeAberta);
  p.iconeAberta = iconeDaFonte(p.aberta->id);
  gtk_box_pack_start(GTK_BOX(cabeca), p.iconeAberta, FALSE, FALSE, 0);
  gtk_box_reorder_child(GTK_BOX(cabeca), p.iconeAberta, 1);
  gtk_widget_show(p.iconeAberta);
  gtk::definirTexto(p.nomeAberta, p.aberta->nome);
  remontarLinhas(p);
}

base::Tarefa<void> abrir(Pagina* p, Vida vida, FonteDeImportacao fonte) {
  const std::uint64_t geracao = ++p->geracao;
  p->carregando = true;
  p->aberta = fonte;
  p->conversas.clear();
  p->textosDeBusca.clear();
  p->selecao.clear();
  p->importadas.clear();
  esvaziarConversas(*p);
  gtk_entry_set_text(GTK_ENTRY(p->busca), "");
  desenhar(*p);

  std::vector<ConversaDeFora> lidas;
  std::vector<std::string> textos;
  std::set<std::string> importadas;
  std::exception_ptr falha;
  try {
    auto leitura = Importador::ler(fonte.id);
    lidas = co_await std::move(leitura);
    auto preparo = base::emTrabalhador([cs = std::move(lidas)]() mutable {
      std::vector<std::string> ts;
      ts.reserve(cs.size());
      for (const auto& c : cs) {
        std::string s = c.titulo;
        for (const auto& [papel, texto] : c.mensagens) {
          s += '\n';
          s += texto;
        }
        ts.push_back(base::minusculas(s));
      }
      return std::make_pair(std::move(cs), std::move(ts));
    });
    auto preparadas = co_await std::move(preparo);
    lidas = std::move(preparadas.first);
    textos = std::move(preparadas.second);
    for (const auto& c : lidas) {
      if (vida.expired() || p->geracao != geracao) co_return;
      auto ja = importacaoDaBiblioteca(p->app).conversaJaImportada(c);
      if (co_await std::move(ja)) importadas.insert(c.arquivo);
    }
  } catch (...) {
    falha = std::current_exception();
  }
  if (vida.expired() || p->fechada() || p->geracao != geracao) co_return;
  p->carregando = false;
  if (falha) {
    // Back to the sources, with the reason on top.
    p->aberta.reset();
    ++p->geracao;
    desenhar(*p);
    avisar(*p, falhaParaTela(*p, "Não consegui ler as conversas desta origem", falha));
    co_return;
  }
  p->conversas = std::move(lidas);
  p->textosDeBusca = std::move(textos);
  p->importadas = std::move(importadas);
  p->selecao.clear();
  mostrarConversas(*p);
  desenhar(*p);
}

void fechar(Pagina& p) {
  ++p.geracao;
  p.aberta.reset();
  p.conversas.clear();
  p.textosDeBusca.clear();
  p.selecao.clear();
  p.importadas.clear();
  esvaziarConversas(p);
  desenharFontes(p);
  desenhar(p);
}

void selecionarVisiveis(Pagina& p) {
  const std::vector<std::size_t> visiveis = filtradas(p);
  const bool tirar = std::all_of(visiveis.begin(), visiveis.end(),
                                 [&](std::size_t i) { return p.selecao.count(p.conversas[i].arquivo) > 0; });
  for (std::size_t i : visiveis) {
    if (tirar) {
      p.selecao.erase(p.conversas[i].arquivo);
    } else {
      p.selecao.insert(p.conversas[i].arquivo);
    }
  }
  desenhar(p);
}

// ---- importing ----

base::Tarefa<void> importar(Pagina* p, Vida vida) {
  std::vector<ConversaDeFora> lista;
  for (const auto& c : p->conversas)
    if (p->selecao.count(c.arquivo)) lista.push_back(c);
  if (lista.empty() || p->importando) co_return;
  const std::uint64_t geracao = p->geracao;
  p->importando = true;
  p->feitas = 0;
  p->total = static_cast<int>(lista.size());
  desenhar(*p);

  OpcoesDeImportacao opcoes;
  opcoes.progresso = [p, vida](int feitas, int total) {
    if (vida.expired() || p->fechada()) return;
    p->feitas = feitas;
    p->total = total;
    desenharBarra(*p);
  };
  std::vector<std::string> caminhos;
  for (const auto& c : lista) caminhos.push_back(c.arquivo);
  int novas = 0;
  std::exception_ptr falha;
  try {
    auto importacao = importacaoDaBiblioteca(p->app).importarVarias(std::move(lista), std::move(opcoes));
    novas = co_await std::move(importacao);
  } catch (...) {
    falha = std::current_exception();
  }
  if (vida.expired() || p->fechada()) co_return;
  if (falha) {
    // Those written before the failure are tagged; the selection stays, so
    // that the same import can be tried again.
    const std::set<std::string> tentadas(caminhos.begin(), caminhos.end());
    std::vector<ConversaDeFora> daFonte;
    if (p->geracao == geracao)
      for (const auto& c : p->conversas)
        if (tentadas.count(c.arquivo)) daFonte.push_back(c);
    for (const auto& c : daFonte) {
      auto ja = importacaoDaBiblioteca(p->app).conversaJaImportada(c);
      const bool feita = co_await std::move(ja);
      if (vida.expired() || p->fechada()) co_return;
      if (feita && p->geracao == geracao) p->importadas.insert(c.arquivo);
    }
    p->importando = false;
    desenhar(*p);
    avisar(*p, falhaParaTela(*p, "Não consegui importar as conversas", falha));
    co_return;
  }
  p->importando = false;
  if (p->geracao == geracao) {
    p->importadas.insert(caminhos.begin(), caminhos.end());
    p->selecao.clear();
  }
  desenhar(*p);
  avisar(*p, novas > 0 ? std::to_string(novas) + " " + t("conversas novas ou atualizadas")
                       : std::string(t("Nada duplicado: este histórico já estava no Zerezi.")));
}

// ---- the sources view ----

GtkWidget* linhaDaFonte(const FonteDeImportacao& f, bool sincronizada) {
  GtkWidget* linha = gtk_list_box_row_new();
  gtk_widget_set_name(linha, ("importar-fonte-" + f.id).c_str());
  const std::string contagem = std::to_string(f.quantidade) + " " + t("conversas encontradas");
  atk_object_set_name(gtk_widget_get_accessible(linha), (f.nome + ", " + contagem).c_str());
  g_object_set_data_full(G_OBJECT(linha), "zerezi-fonte", new FonteDeImportacao(f),
                         [](gpointer d) { delete static_cast<FonteDeImportacao*>(d); });
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_widget_set_margin_top(caixa, 10);
  gtk_widget_set_margin_bottom(caixa, 10);
  gtk_widget_set_margin_start(caixa, 8);
  gtk_widget_set_margin_end(caixa, 8);
  gtk_box_pack_start(GTK_BOX(caixa), iconeDaFonte(f.id), FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* nome = gtk_label_new(f.nome.c_str());
  gtk_widget_set_name(nome, ("importar-fonte-nome-" + f.id).c_str());
  gtk_label_set_xalign(GTK_LABEL(nome), 0);
  gtk_box_pack_start(GTK_BOX(textos), nome, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(textos), rotulo(("importar-fonte-quantidade-" + f.id).c_str(), contagem, true), FALSE,
                     FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), textos, TRUE, TRUE, 0);
  if (sincronizada) {
    GtkWidget* marca = gtk_image_new_from_icon_name("emblem-synchronizing-symbolic", GTK_ICON_SIZE_MENU);
    gtk_widget_set_name(marca, ("importar-fonte-sincronizada-" + f.id).c_str());
    gtk_widget_set_tooltip_text(marca, t("Sincronizada"));
    atk_object_set_name(gtk_widget_get_accessible(marca), t("Sincronizada"));
    gtk_box_pack_start(GTK_BOX(caixa), marca, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(caixa), gtk_image_new_from_icon_name("go-next-symbolic", GTK_ICON_SIZE_MENU), FALSE,
                     FALSE, 0);
  gtk_container_add(GTK_CONTAINER(linha), caixa);
  return linha;
}

void desenharFontes(Pagina& p) {
  if (p.fechada()) return;
  const Store& store = nucleo(p.app).store;
  const bool ligado = store.sincronizarImportacoes();
  p.mudandoInterruptor = true;
  gtk_switch_set_active(GTK_SWITCH(p.interruptor), ligado);
  p.mudandoInterruptor = false;
  const std::set<std::string> sincronizadas = ligado ? store.fontesDeImportacaoSincronizadas() : std::set<std::string>{};
  gtk::esvaziar(p.listaDeFontes);
  for (const auto& f : p.fontes) {
    GtkWidget* linha = linhaDaFonte(f, sincronizadas.count(f.id) > 0);
    gtk_widget_show_all(linha);
    gtk_container_add(GTK_CONTAINER(p.listaDeFontes), linha);
  }
  gtk_widget_set_visible(p.listaDeFontes, !p.fontes.empty());
  gtk_widget_set_visible(p.nadaEncontrado, p.fontes.empty());
}

base::Tarefa<void> guardarSincronia(Pagina* p, Vida vida, bool valor) {
  std::exception_ptr falha;
  try {
    auto gravar = nucleo(p->app).store.setSincronizarImportacoes(valor);
    co_await std::move(gravar);
  } catch (...) {
    falha = std::current_exception();
  }
  if (vida.expired() || p->fechada()) co_return;
  desenharFontes(*p);
  if (falha) avisar(*p, falhaParaTela(*p, "Não consegui guardar a preferência", falha));
}

GtkWidget* secao(const char* nome, const char* titulo) {
  GtkWidget* r = gtk_label_new(t(titulo));
  gtk_widget_set_name(r, nome);
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(r), "importar-secao");
  return r;
}

GtkWidget* vistaDasFontes(Pagina& p) {
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_margin_top(coluna, 12);
  gtk_widget_set_margin_bottom(coluna, 16);
  GtkWidget* chamada = rotulo("importar-chamada", t("Traga seus chats de outros aplicativos de IA para o Zerezi."));
  gtk_style_context_add_class(gtk_widget_get_style_context(chamada), "importar-titulo-da-pagina");
  gtk_box_pack_start(GTK_BOX(coluna), chamada, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna),
                     rotulo("importar-explicacao",
                            t("A busca é local e somente leitura. Ferramentas, tokens, comandos e raciocínio privado "
                              "não são copiados."),
                            true),
                     FALSE, FALSE, 0);

  gtk_box_pack_start(GTK_BOX(coluna), secao("importar-secao-sincronia", "Sincronização automática"), FALSE, FALSE, 6);
  GtkWidget* linhaDoInterruptor = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_box_pack_start(GTK_BOX(textos), rotulo("importar-sincronizar-titulo", t("Manter importações sincronizadas")),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(
      GTK_BOX(textos),
      rotulo("importar-sincronizar-resumo",
             t("Depois de importar uma origem, traz chats novos e atualizações ao abrir o Zerezi."), true),
      FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linhaDoInterruptor), textos, TRUE, TRUE, 0);
  p.interruptor = gtk_switch_new();
  gtk_widget_set_name(p.interruptor, "importar-sincronizar");
  gtk_widget_set_valign(p.interruptor, GTK_ALIGN_CENTER);
  atk_object_set_name(gtk_widget_get_accessible(p.interruptor), t("Manter importações sincronizadas"));
  g_signal_connect(p.interruptor, "notify::active", G_CALLBACK(+[](GObject* s, GParamSpec*, gpointer d) {
                     auto* p = static_cast<Pagina*>(d);
                     if (p->mudandoInterruptor || p->fechada()) return;
                     base::disparar(guardarSincronia(p, p->vida, gtk_switch_get_active(GTK_SWITCH(s))),
                                    "guardar a sincronia das importações");
                   }),
                   &p);
  gtk_box_pack_start(GTK_BOX(linhaDoInterruptor), p.interruptor, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), linhaDoInterruptor, FALSE, FALSE, 0);

  GtkWidget* cabecaDasFontes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_margin_top(cabecaDasFontes, 6);
  gtk_box_pack_start(GTK_BOX(cabecaDasFontes), secao("importar-secao-encontrado", "Encontrado neste computador"), TRUE,
                     TRUE, 0);
  GtkWidget* buscaAutomatica = gtk_button_new_with_label(t("Busca automática"));
  gtk_widget_set_name(buscaAutomatica, "importar-busca-automatica");
  Pagina* pp = &p;
  gtk::aoClicar(buscaAutomatica, [pp] { iniciarBusca(*pp); });
  gtk_box_pack_end(GTK_BOX(cabecaDasFontes), buscaAutomatica, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), cabecaDasFontes, FALSE, FALSE, 0);

  p.nadaEncontrado = gtk_label_new(t("Não achei históricos compatíveis. Procuro Claude Code, OpenAI Codex e Gemini CLI."));
  gtk_widget_set_name(p.nadaEncontrado, "importar-nada-encontrado");
  gtk_label_set_line_wrap(GTK_LABEL(p.nadaEncontrado), TRUE);
  gtk_label_set_justify(GTK_LABEL(p.nadaEncontrado), GTK_JUSTIFY_CENTER);
  gtk_widget_set_margin_top(p.nadaEncontrado, 24);
  gtk_widget_set_no_show_all(p.nadaEncontrado, TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(p.nadaEncontrado), "dim-label");
  gtk_box_pack_start(GTK_BOX(coluna), p.nadaEncontrado, FALSE, FALSE, 0);

  p.listaDeFontes = gtk_list_box_new();
  gtk_widget_set_name(p.listaDeFontes, "importar-fontes");
  gtk_list_box_set_selection_mode(GTK_LIST_BOX(p.listaDeFontes), GTK_SELECTION_NONE);
  gtk_list_box_set_header_func(GTK_LIST_BOX(p.listaDeFontes), separadores, nullptr, nullptr);
  gtk_widget_set_no_show_all(p.listaDeFontes, TRUE);
  g_signal_connect(p.listaDeFontes, "row-activated", G_CALLBACK(+[](GtkListBox*, GtkListBoxRow* linha, gpointer d) {
                     auto* p = static_cast<Pagina*>(d);
                     auto* f = static_cast<FonteDeImportacao*>(g_object_get_data(G_OBJECT(linha), "zerezi-fonte"));
                     if (!f || p->fechada() || p->carregando) return;
                     base::disparar(abrir(p, p->vida, *f), "ler as conversas para importar");
                   }),
                   &p);
  gtk_box_pack_start(GTK_BOX(coluna), p.listaDeFontes, FALSE, FALSE, 0);

  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_container_add(GTK_CONTAINER(rolagem), Miolo(coluna, kLarguraDoMiolo));
  return rolagem;
}

// ---- the conversations view ----

GtkWidget* vistaDasConversas(Pagina& p) {
  Pagina* pp = &p;
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_widget_set_margin_top(coluna, 8);

  GtkWidget* cabeca = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* voltar = gtk::botaoDeIcone("go-previous-symbolic", "importar-voltar", t("Voltar"));
  gtk::aoClicar(voltar, [pp] { fechar(*pp); });
  gtk_box_pack_start(GTK_BOX(cabeca), voltar, FALSE, FALSE, 0);
  p.iconeAberta = iconeDaFonte("");
  gtk_box_pack_start(GTK_BOX(cabeca), p.iconeAberta, FALSE, FALSE, 0);
  p.nomeAberta = gtk_label_new("");
  gtk_widget_set_name(p.nomeAberta, "importar-fonte-aberta");
  gtk_label_set_xalign(GTK_LABEL(p.nomeAberta), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(p.nomeAberta), "importar-titulo-da-pagina");
  gtk_box_pack_start(GTK_BOX(cabeca), p.nomeAberta, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), cabeca, FALSE, FALSE, 0);

  GtkWidget* linhaDaBusca = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  p.busca = gtk_entry_new();
  gtk_widget_set_name(p.busca, "importar-busca");
  gtk_entry_set_placeholder_text(GTK_ENTRY(p.busca), t("Buscar conversa"));
  gtk_entry_set_icon_from_icon_name(GTK_ENTRY(p.busca), GTK_ENTRY_ICON_PRIMARY, "edit-find-symbolic");
  atk_object_set_name(gtk_widget_get_accessible(p.busca), t("Buscar conversa"));
  g_signal_connect_swapped(p.busca, "changed", G_CALLBACK(+[](gpointer d) {
                             auto* p = static_cast<Pagina*>(d);
                             if (p->fechada()) return;
                             if (p->aberta && !p->carregando && consulta(*p) != p->consultaMostrada)
                               remontarLinhas(*p);
                             desenhar(*p);
                           }),
                           &p);
  gtk_box_pack_start(GTK_BOX(linhaDaBusca), p.busca, TRUE, TRUE, 0);
  p.limpar = gtk::botaoDeIcone("edit-clear-symbolic", "importar-limpar-busca", t("Limpar"));
  gtk_widget_set_no_show_all(p.limpar, TRUE);
  gtk::aoClicar(p.limpar, [pp] {
    gtk_entry_set_text(GTK_ENTRY(pp->busca), "");
    gtk_widget_grab_focus(pp->busca);
  });
  gtk_box_pack_start(GTK_BOX(linhaDaBusca), p.limpar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), linhaDaBusca, FALSE, FALSE, 0);

  GtkWidget* linhaDaContagem = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  p.contagem = rotulo("importar-contagem", "", true);
  gtk_box_pack_start(GTK_BOX(linhaDaContagem), p.contagem, TRUE, TRUE, 0);
  p.selecionarVisiveis = gtk_button_new_with_label(t("Selecionar visíveis"));
  gtk_widget_set_name(p.selecionarVisiveis, "importar-selecionar-visiveis");
  gtk_button_set_relief(GTK_BUTTON(p.selecionarVisiveis), GTK_RELIEF_NONE);
  gtk::aoClicar(p.selecionarVisiveis, [pp] { selecionarVisiveis(*pp); });
  gtk_box_pack_end(GTK_BOX(linhaDaContagem), p.selecionarVisiveis, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), linhaDaContagem, FALSE, FALSE, 0);

  GtkWidget* conteudo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  p.nenhuma = gtk_label_new(t("Nenhuma conversa encontrada."));
  gtk_widget_set_name(p.nenhuma, "importar-nenhuma");
  gtk_widget_set_margin_top(p.nenhuma, 24);
  gtk_widget_set_no_show_all(p.nenhuma, TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(p.nenhuma), "dim-label");
  gtk_box_pack_start(GTK_BOX(conteudo), p.nenhuma, FALSE, FALSE, 0);
  p.listaDeConversas = novaListaDeConversas();
  gtk_box_pack_start(GTK_BOX(conteudo), p.listaDeConversas, FALSE, FALSE, 0);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(rolagem, "importar-rolagem-conversas");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_widget_set_vexpand(rolagem, TRUE);
  gtk_container_add(GTK_CONTAINER(rolagem), conteudo);
  p.rolagem = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(rolagem));
  for (const char* sinal : {"value-changed", "changed"})
    g_signal_connect_swapped(p.rolagem, sinal, G_CALLBACK(+[](gpointer d) { talvezEncher(*static_cast<Pagina*>(d)); }),
                             &p);
  gtk_box_pack_start(GTK_BOX(coluna), rolagem, TRUE, TRUE, 0);
  return Miolo(coluna, kLarguraDoMiolo);
}

GtkWidget* barraDeBaixo(Pagina& p) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_margin_top(caixa, 8);
  gtk_widget_set_margin_bottom(caixa, 12);
  p.progresso = gtk_progress_bar_new();
  gtk_widget_set_name(p.progresso, "importar-progresso");
  gtk_widget_set_no_show_all(p.progresso, TRUE);
  gtk_box_pack_start(GTK_BOX(caixa), p.progresso, FALSE, FALSE, 0);
  p.progressoTexto = rotulo("importar-progresso-texto", "", true);
  gtk_widget_set_no_show_all(p.progressoTexto, TRUE);
  gtk_box_pack_start(GTK_BOX(caixa), p.progressoTexto, FALSE, FALSE, 0);
  p.importar = gtk_button_new_with_label("");
  gtk_widget_set_name(p.importar, "importar-importar");
  gtk_style_context_add_class(gtk_widget_get_style_context(p.importar), "suggested-action");
  Pagina* pp = &p;
  gtk::aoClicar(p.importar, [pp] {
    if (!pp->fechada()) base::disparar(importar(pp, pp->vida), "importar conversas");
  });
  gtk_box_pack_start(GTK_BOX(caixa), p.importar, FALSE, FALSE, 0);
  p.barra = Miolo(caixa, kLarguraDoMiolo);
  gtk_widget_set_name(p.barra, "importar-barra");
  gtk_widget_set_no_show_all(p.barra, TRUE);
  gtk_widget_show_all(caixa);
  return p.barra;
}

GtkWidget* espera() {
  GtkWidget* s = gtk_spinner_new();
  gtk_widget_set_name(s, "importar-carregando");
  gtk_spinner_start(GTK_SPINNER(s));
  gtk_widget_set_size_request(s, 32, 32);
  gtk_widget_set_halign(s, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(s, GTK_ALIGN_CENTER);
  atk_object_set_name(gtk_widget_get_accessible(s), t("Carregando"));
  return s;
}

} // namespace

GtkWidget* ImportarPage(AppState& estado, bool embutida) {
  instalarEstilos();
  auto* p = new Pagina(estado, embutida);
  GtkWidget* raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(raiz, "pagina-importar");
  p->raiz = raiz;

  GtkWidget* cabecalho = conta_extra::cabecalho(t("Importar histórico"), embutida);
  p->procurarDeNovo = gtk::botaoDeIcone("view-refresh-symbolic", "importar-procurar-novamente", t("Procurar novamente"));
  gtk::aoClicar(p->procurarDeNovo, [p] { iniciarBusca(*p); });
  gtk_widget_set_no_show_all(p->procurarDeNovo, TRUE);
  gtk_box_pack_end(GTK_BOX(cabecalho), p->procurarDeNovo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(raiz), cabecalho, FALSE, FALSE, 0);

  p->pilha = gtk_stack_new();
  gtk_widget_set_name(p->pilha, "importar-vistas");
  gtk_widget_set_vexpand(p->pilha, TRUE);
  gtk_stack_add_named(GTK_STACK(p->pilha), espera(), "carregando");
  gtk_stack_add_named(GTK_STACK(p->pilha), vistaDasFontes(*p), "fontes");
  gtk_stack_add_named(GTK_STACK(p->pilha), vistaDasConversas(*p), "conversas");
  gtk_box_pack_start(GTK_BOX(raiz), p->pilha, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(raiz), barraDeBaixo(*p), FALSE, FALSE, 0);

  g_object_set_data_full(G_OBJECT(raiz), "zerezi-pagina-importar", p,
                         [](gpointer d) { delete static_cast<Pagina*>(d); });
  g_signal_connect(raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* p = static_cast<Pagina*>(d);
                     pararDeEncher(*p);
                     p->vida.reset();
                     p->raiz = nullptr;
                   }),
                   p);

  gtk_widget_show_all(raiz);
  desenharFontes(*p);
  desenhar(*p);
  iniciarBusca(*p);
  return raiz;
}

void instalarPaginaDeImportar() {
  PaginasDosAjustes::registrar("importar",
                               [](AppState& estado, bool embutida) { return ImportarPage(estado, embutida); });
}

} // namespace zerezi
