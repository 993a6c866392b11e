#include "ui/mensagem/midias/image_viewer.hpp"

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <stdexcept>

#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/abertura_de_urls.hpp"
#include "app/midias/arquivos_da_midia.hpp"
#include "app/midias/fonte_da_midia.hpp"
#include "base/objeto_g.hpp"
#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "textos/idioma.hpp"
#include "ui/arquivos_da_midia/arquivos_da_midia_ui.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/mensagem/estilo_da_mensagem.hpp"
#include "ui/mensagem/midias/estilo_das_midias.hpp"
#include "ui/mensagem/midias/imagem_da_fonte.hpp"

namespace zerezi {
namespace {

constexpr double kEscalaMinima = 1.0, kEscalaMaxima = 5.0;
constexpr int kMargemLados = 36, kMargemTopo = 56, kMargemBase = 100;
// A protected page is decoded this small and drawn large: the detail is
// never in memory, so nothing sharp can show through the veil.
constexpr int kLarguraDesfocada = 20;


struct Pagina {
  GtkWidget* raiz = nullptr; // overlay: the scroller, and the veil when protected
  GtkWidget* rolagem = nullptr;
  GtkWidget* veu = nullptr;
  int carregadaEm = -1; // the decoded width asked for, -1 when none
  bool desfocada = false;
  int pedido = 0; // the latest decode; an older one that ends later is dropped
};

struct Visualizador {
  explicit Visualizador(AppState& e) : estado(e) {}
  AppState& estado;
  PedidoDaImagem p;
  std::string sessao;
  bool encerrado = false;
  int atual = 0;
  double escala = 1.0;
  std::set<int> reveladas;
  int largura = 1000, altura = 700;
  std::function<void()> aoFechar;
  base::Ouvivel::Id ouvinte = 0;

  GtkWidget* janela = nullptr;
  GtkWidget* sobreposicao = nullptr;
  GtkWidget* pilha = nullptr;
  GtkWidget* contador = nullptr;
  GtkWidget* baixar = nullptr;
  GtkWidget* anterior = nullptr;
  GtkWidget* proxima = nullptr;
  GtkWidget* legenda = nullptr;
  GtkWidget* copiar = nullptr;
  GtkWidget* abrirArquivo = nullptr;
  GtkWidget* origem = nullptr;
  std::vector<GtkWidget*> controles; // everything but the close button
  std::vector<Pagina> paginas;
  base::EscopoDeTarefas tarefas;

  int total() const { return static_cast<int>(p.fontes.size()); }
  template <typename T>
  T em(const std::optional<std::vector<T>>& lista, T padrao) const {
    if (lista && atual >= 0 && atual < static_cast<int>(lista->size())) return (*lista)[atual];
    return padrao;
  }
  std::string fonteDoArquivo() const { return em(p.arquivos, p.fontes.empty() ? std::string() : p.fontes[atual]); }
  std::string mimeAtual() const { return em(p.mimes, p.mime); }
  bool marcada(int i) const { return p.sensiveis && i < static_cast<int>(p.sensiveis->size()) && (*p.sensiveis)[i]; }
  bool protegida(int i) const { return marcada(i) && !reveladas.contains(i); }
};

Visualizador* de(GtkWidget* janela) {
  return janela ? static_cast<Visualizador*>(g_object_get_data(G_OBJECT(janela), "visualizador")) : nullptr;
}

GtkWidget* botaoDeIcone(const char* icone, const char* dica, const char* nome) {
  GtkWidget* b = gtk_button_new_from_icon_name(icone, GTK_ICON_SIZE_LARGE_TOOLBAR);
  gtk_widget_set_tooltip_text(b, t(dica));
  gtk_widget_set_name(b, nome);
  atk_object_set_name(gtk_widget_get_accessible(b), t(dica));
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  return b;
}

bool enderecoWeb(const std::string& s) { return !s.empty() && midias::fonteRemota(s); }

void carregarPagina(Visualizador* v, int i);
void atualizarControles(Visualizador* v);

void trocarFilhoDaRolagem(GtkWidget* rolagem, GtkWidget* novo) {
  if (GtkWidget* velho = gtk_bin_get_child(GTK_BIN(rolagem))) gtk_widget_destroy(velho);
  gtk_container_add(GTK_CONTAINER(rolagem), novo);
  gtk_widget_show_all(novo);
}

GtkWidget* iconeCentrado(const char* nome, int px) {
  GtkWidget* img = gtk_image_new_from_icon_name(nome, GTK_ICON_SIZE_DIALOG);
  gtk_image_set_pixel_size(GTK_IMAGE(img), px);
  gtk_widget_set_halign(img, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(img, GTK_ALIGN_CENTER);
  adicionarClasse(img, "lightbox-texto");
  return img;
}

base::Tarefa<void> decodificarPagina(Visualizador* v, int i, int pedido, int largura, int altura, double escala,
                                     bool desfocada) {
  auto carregar = carregarImagemDaFonte(&v->estado, v->p.fontes[i], desfocada ? kLarguraDesfocada : largura,
                                        desfocada ? kLarguraDesfocada : altura);
  base::ObjetoG<GdkPixbuf> pix = co_await std::move(carregar);
  if (v->encerrado || i >= static_cast<int>(v->paginas.size()) || v->paginas[i].pedido != pedido) co_return;
  Pagina& pg = v->paginas[i];
  if (!pix) {
    trocarFilhoDaRolagem(pg.rolagem, iconeCentrado("image-missing-symbolic", 48));
    co_return;
  }
  GdkPixbuf* mostrado = nullptr;
  if (desfocada) {
    // Drawn at the size a sharp one would take, from the tiny decode.
    const int w = gdk_pixbuf_get_width(pix.get()), h = gdk_pixbuf_get_height(pix.get());
    const double e = std::min(double(largura) / w, double(altura) / h);
    mostrado = gdk_pixbuf_scale_simple(pix.get(), std::max(1, int(w * e)), std::max(1, int(h * e)), GDK_INTERP_BILINEAR);
  } else {
    // The decode stops at the picture's own size; a zoom past it enlarges
    // what was decoded, or a small picture would never grow.
    const int w = gdk_pixbuf_get_width(pix.get()), h = gdk_pixbuf_get_height(pix.get());
    const double e = std::min({escala, double(largura) / w, double(altura) / h});
    mostrado = e > 1.0 ? gdk_pixbuf_scale_simple(pix.get(), int(w * e), int(h * e), GDK_INTERP_BILINEAR)
                       : GDK_PIXBUF(g_object_ref(pix.get()));
  }
  GtkWidget* img = gtk_image_new_from_pixbuf(mostrado);
  g_object_unref(mostrado);
  gtk_widget_set_name(img, desfocada ? (std::string("midia-desfocada-lightbox-") + std::to_string(i)).c_str()
                                     : (std::string("imagem-lightbox-") + std::to_string(i)).c_str());
  gtk_widget_set_halign(img, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(img, GTK_ALIGN_CENTER);
  trocarFilhoDaRolagem(pg.rolagem, img);
  if (!desfocada) {
    // A zoom anchors at the top-left corner; any pan is dropped.
    gtk_adjustment_set_value(gtk_scrolled_window_get_hadjustment(GTK_SCROLLED_WINDOW(pg.rolagem)), 0);
    gtk_adjustment_set_value(gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(pg.rolagem)), 0);
  }
}

// Decodes page i at the size it is shown now; pages never shown stay undecoded.
void carregarPagina(Visualizador* v, int i) {
  if (v->encerrado || i < 0 || i >= v->total()) return;
  Pagina& pg = v->paginas[i];
  if (v->p.fontes[i].empty()) {
    if (pg.carregadaEm < 0) trocarFilhoDaRolagem(pg.rolagem, iconeCentrado("text-x-generic-symbolic", 80));
    pg.carregadaEm = 0;
    return;
  }
  const double escala = i == v->atual ? v->escala : 1.0;
  const int largura = std::max(1, int((v->largura - 2 * kMargemLados) * escala));
  const int altura = std::max(1, int((v->altura - kMargemTopo - kMargemBase) * escala));
  const bool desfocada = v->protegida(i);
  if (pg.carregadaEm == largura && pg.desfocada == desfocada) return;
  pg.carregadaEm = largura;
  pg.desfocada = desfocada;
  if (pg.veu) gtk_widget_set_visible(pg.veu, desfocada);
  v->tarefas.disparar(decodificarPagina(v, i, ++pg.pedido, largura, altura, escala, desfocada),
                      "decodificar uma imagem do visualizador");
}

void atualizarControles(Visualizador* v) {
  if (v->encerrado) return;
  const int n = v->total();
  if (v->contador) {
    gtk_widget_set_visible(v->contador, n > 1);
    const std::string texto = std::to_string(v->atual + 1) + " " + t("de") + " " + std::to_string(n);
    gtk_label_set_text(GTK_LABEL(v->contador), texto.c_str());
  }
  const bool marcada = v->marcada(v->atual);
  gtk_widget_set_visible(v->baixar, !marcada);
  gtk_widget_set_visible(v->copiar, !marcada);
  gtk_widget_set_visible(v->abrirArquivo, v->p.arquivos.has_value() && !v->mimeAtual().starts_with("image/"));
  gtk_widget_set_visible(v->origem, enderecoWeb(v->em(v->p.origens, std::string())));
  if (v->legenda) gtk_label_set_text(GTK_LABEL(v->legenda), v->em(v->p.legendas, std::string()).c_str());
  if (v->anterior) {
    gtk_widget_set_sensitive(v->anterior, v->atual >= 1);
    gtk_widget_set_sensitive(v->proxima, v->atual < n - 1);
  }
}

void irPara(Visualizador* v, int alvo) {
  if (v->encerrado || v->total() == 0) return;
  alvo = std::clamp(alvo, 0, v->total() - 1);
  v->escala = 1.0;
  if (alvo != v->atual) {
    const int anterior = v->atual;
    v->atual = alvo;
    carregarPagina(v, anterior); // back to its plain size
    gtk_stack_set_visible_child(GTK_STACK(v->pilha), v->paginas[alvo].raiz);
  }
  carregarPagina(v, alvo);
  carregarPagina(v, alvo + 1);
  atualizarControles(v);
}

void ampliar(Visualizador* v, double fator) {
  if (v->encerrado) return;
  v->escala = std::clamp(v->escala * fator, kEscalaMinima, kEscalaMaxima);
  carregarPagina(v, v->atual);
}

void encerrar(Visualizador* v) {
  if (v->encerrado) return;
  v->encerrado = true;
  // Only the close button stays once the account changed under the viewer.
  for (GtkWidget* w : v->controles) gtk_widget_destroy(w);
  v->controles.clear();
  v->paginas.clear();
  v->pilha = v->contador = v->baixar = v->anterior = v->proxima = nullptr;
  v->legenda = v->copiar = v->abrirArquivo = v->origem = nullptr;
}

base::Tarefa<void> copiarAtual(Visualizador* v) {
  GtkWidget* janela = v->janela;
  const std::string sessao = midias::sessaoDaMidia(v->estado);
  const std::string fonte = v->fonteDoArquivo();
  const std::string mime = v->mimeAtual();
  try {
    if (mime.starts_with("image/")) {
      auto obter = midias::arquivoDaFonte(v->estado, fonte, mime);
      midias::ArquivoDaMidia arquivo = co_await std::move(obter);
      auto ler = [c = arquivo.caminho()] { return midias::lerBytesDoArquivo(c); };
      std::vector<std::uint8_t> bytes = co_await base::emTrabalhador(std::move(ler));
      if (v->encerrado || midias::sessaoDaMidia(v->estado) != sessao) co_return;
      // The host refuses more than 25 MiB; that counts as a failure here.
      auto copiar = copiarImagemPeloHost(std::move(bytes));
      co_await std::move(copiar);
    } else {
      gtk_clipboard_set_text(gtk_widget_get_clipboard(janela, GDK_SELECTION_CLIPBOARD), fonte.c_str(),
                             static_cast<int>(fonte.size()));
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_debug("[visualizador] nao copiei: %s", e.what());
    if (!v->encerrado && midias::sessaoDaMidia(v->estado) == sessao)
      avisarNoTopo(v->sobreposicao, AvisoNoTopo{t("Não consegui copiar a imagem")});
  }
}

base::Tarefa<void> abrirImagemFora(Visualizador* v, std::string alvo, bool web) {
  try {
    if (web) {
      auto a = AberturaDeUrls::instance().abrir(alvo);
      co_await std::move(a);
    } else {
      auto a = AberturaDeUrls::instance().abrirArquivo(alvo);
      co_await std::move(a);
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::invalid_argument& e) {
    // A program or script is never handed to the desktop; say why.
    if (!v->encerrado) avisarNoTopo(v->sobreposicao, AvisoNoTopo{e.what()});
  } catch (const std::exception& e) {
    g_debug("[visualizador] nao abri fora: %s", e.what());
  }
}

void abrirArquivoAtual(Visualizador* v) {
  const std::string alvo = v->em(v->p.arquivos, std::string());
  if (alvo.empty()) return;
  if (midias::fonteRemota(alvo)) {
    v->tarefas.disparar(abrirImagemFora(v, alvo, true), "abrir o endereco do arquivo");
    return;
  }
  // Only a file on this computer has a path a desktop program can open.
  if (midias::tipoDaFonte(alvo) != midias::TipoDaFonte::local) return;
  const std::string caminho = midias::caminhoDaFonteLocal(alvo);
  if (!caminho.empty()) v->tarefas.disparar(abrirImagemFora(v, caminho, false), "abrir o arquivo do visualizador");
}

gboolean aoTeclar(GtkWidget* janela, GdkEventKey* ev, gpointer) {
  Visualizador* v = de(janela);
  if (!v) return FALSE;
  switch (ev->keyval) {
  case GDK_KEY_Escape:
    gtk_widget_destroy(janela);
    return TRUE;
  case GDK_KEY_Left:
    irPara(v, v->atual - 1);
    return TRUE;
  case GDK_KEY_Right:
    irPara(v, v->atual + 1);
    return TRUE;
  case GDK_KEY_plus:
  case GDK_KEY_equal:
  case GDK_KEY_KP_Add:
    ampliar(v, 1.25);
    return TRUE;
  case GDK_KEY_minus:
  case GDK_KEY_KP_Subtract:
    ampliar(v, 0.8);
    return TRUE;
  case GDK_KEY_0:
  case GDK_KEY_KP_0:
    ampliar(v, 0.0); // clamps to the plain size
    return TRUE;
  default:
    return FALSE;
  }
}

template <typename F>
void aoClicar(GtkWidget* botao, Visualizador* v, F) {
  static_assert(std::is_empty_v<F>, "a plain action of the viewer");
  g_signal_connect(botao, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) { F{}(static_cast<Visualizador*>(d)); }),
                   v);
}

GtkWidget* montarPagina(Visualizador* v, int i) {
  Pagina pg;
  pg.raiz = gtk_overlay_new();
  pg.rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(pg.rolagem), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_widget_set_margin_start(pg.rolagem, kMargemLados);
  gtk_widget_set_margin_end(pg.rolagem, kMargemLados);
  gtk_widget_set_margin_top(pg.rolagem, kMargemTopo);
  gtk_widget_set_margin_bottom(pg.rolagem, kMargemBase);
  gtk_container_add(GTK_CONTAINER(pg.raiz), pg.rolagem);
  GtkWidget* espera = gtk_spinner_new();
  gtk_spinner_start(GTK_SPINNER(espera));
  gtk_container_add(GTK_CONTAINER(pg.rolagem), espera);
  if (v->marcada(i)) {
    pg.veu = gtk_event_box_new();
    adicionarClasse(pg.veu, "lightbox-veu");
    GtkWidget* revelar = gtk_button_new_with_label(t("Ver conteúdo sensível"));
    gtk_button_set_image(GTK_BUTTON(revelar), gtk_image_new_from_icon_name("view-reveal-symbolic", GTK_ICON_SIZE_BUTTON));
    gtk_button_set_always_show_image(GTK_BUTTON(revelar), TRUE);
    gtk_widget_set_name(revelar, ("revelar-lightbox-" + std::to_string(i)).c_str());
    gtk_widget_set_halign(revelar, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(revelar, GTK_ALIGN_CENTER);
    g_object_set_data(G_OBJECT(revelar), "posicao", GINT_TO_POINTER(i));
    g_signal_connect(revelar, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer d) {
                       auto* v = static_cast<Visualizador*>(d);
                       const int i = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(b), "posicao"));
                       v->reveladas.insert(i);
                       carregarPagina(v, i);
                       atualizarControles(v);
                     }),
                     v);
    gtk_container_add(GTK_CONTAINER(pg.veu), revelar);
    gtk_overlay_add_overlay(GTK_OVERLAY(pg.raiz), pg.veu);
    gtk_widget_set_no_show_all(pg.veu, TRUE);
    gtk_widget_show_all(revelar);
    gtk_widget_set_visible(pg.veu, v->protegida(i));
  }
  v->paginas.push_back(pg);
  return pg.raiz;
}

void montar(Visualizador* v) {
  GtkWidget* fechar = botaoDeIcone("window-close-symbolic", "Fechar", "fechar-lightbox");
  g_signal_connect_swapped(fechar, "clicked", G_CALLBACK(gtk_widget_destroy), v->janela);

  v->pilha = gtk_stack_new();
  gtk_stack_set_transition_type(GTK_STACK(v->pilha), GTK_STACK_TRANSITION_TYPE_SLIDE_LEFT_RIGHT);
  gtk_stack_set_transition_duration(GTK_STACK(v->pilha), 160);
  for (int i = 0; i < v->total(); ++i) gtk_container_add(GTK_CONTAINER(v->pilha), montarPagina(v, i));
  gtk_container_add(GTK_CONTAINER(v->sobreposicao), v->pilha);
  v->controles.push_back(v->pilha);

  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_valign(topo, GTK_ALIGN_START);
  gtk_widget_set_margin_start(topo, 8);
  gtk_widget_set_margin_end(topo, 8);
  gtk_widget_set_margin_top(topo, 8);
  gtk_box_pack_start(GTK_BOX(topo), fechar, FALSE, FALSE, 0);
  gtk_overlay_add_overlay(GTK_OVERLAY(v->sobreposicao), topo);

  v->contador = gtk_label_new("");
  gtk_widget_set_name(v->contador, "contador-lightbox");
  adicionarClasse(v->contador, "lightbox-texto");
  gtk_box_pack_start(GTK_BOX(topo), v->contador, FALSE, FALSE, 0);
  v->baixar = botaoDeIcone("document-save-symbolic", "Baixar imagem", "baixar-imagem-lightbox");
  aoClicar(v->baixar, v, [](Visualizador* v) {
    v->tarefas.disparar(baixarArquivo(v->estado, v->sobreposicao, v->fonteDoArquivo(), v->mimeAtual()),
                        "baixar a imagem do visualizador");
  });
  gtk_box_pack_end(GTK_BOX(topo), v->baixar, FALSE, FALSE, 0);
  v->controles.push_back(v->contador);
  v->controles.push_back(v->baixar);

  if (v->total() > 1) {
    v->anterior = botaoDeIcone("go-previous-symbolic", "Anterior", "imagem-anterior");
    v->proxima = botaoDeIcone("go-next-symbolic", "Próxima", "imagem-proxima");
    gtk_widget_set_halign(v->anterior, GTK_ALIGN_START);
    gtk_widget_set_halign(v->proxima, GTK_ALIGN_END);
    for (GtkWidget* b : {v->anterior, v->proxima}) {
      gtk_widget_set_valign(b, GTK_ALIGN_CENTER);
      gtk_widget_set_margin_start(b, 4);
      gtk_widget_set_margin_end(b, 4);
      gtk_overlay_add_overlay(GTK_OVERLAY(v->sobreposicao), b);
      v->controles.push_back(b);
    }
    aoClicar(v->anterior, v, [](Visualizador* v) { irPara(v, v->atual - 1); });
    aoClicar(v->proxima, v, [](Visualizador* v) { irPara(v, v->atual + 1); });
  }

  GtkWidget* base = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  adicionarClasse(base, "lightbox-barra-baixo");
  gtk_widget_set_valign(base, GTK_ALIGN_END);
  if (v->p.legendas) {
    v->legenda = gtk_label_new("");
    gtk_widget_set_name(v->legenda, "legenda-lightbox");
    adicionarClasse(v->legenda, "lightbox-legenda");
    gtk_label_set_line_wrap(GTK_LABEL(v->legenda), TRUE);
    gtk_label_set_justify(GTK_LABEL(v->legenda), GTK_JUSTIFY_CENTER);
    for (auto m : {&gtk_widget_set_margin_start, &gtk_widget_set_margin_end, &gtk_widget_set_margin_top,
                   &gtk_widget_set_margin_bottom})
      m(v->legenda, 8);
    gtk_box_pack_start(GTK_BOX(base), v->legenda, FALSE, FALSE, 0);
  }
  // A row, not a flow box: buttons shown later would keep the flow box's
  // old layout, one button per line.
  GtkWidget* botoes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_halign(botoes, GTK_ALIGN_CENTER);
  GtkWidget* menos = botaoDeIcone("zoom-out-symbolic", "Diminuir zoom", "diminuir-zoom");
  GtkWidget* mais = botaoDeIcone("zoom-in-symbolic", "Aumentar zoom", "aumentar-zoom");
  aoClicar(menos, v, [](Visualizador* v) { ampliar(v, 0.8); });
  aoClicar(mais, v, [](Visualizador* v) { ampliar(v, 1.25); });
  v->copiar = botaoDeIcone("edit-copy-symbolic", "Copiar", "copiar-imagem-lightbox");
  aoClicar(v->copiar, v, [](Visualizador* v) { v->tarefas.disparar(copiarAtual(v), "copiar a imagem do visualizador"); });
  v->abrirArquivo = botaoDeIcone("media-playback-start-symbolic", "Abrir arquivo", "abrir-arquivo-lightbox");
  aoClicar(v->abrirArquivo, v, [](Visualizador* v) { abrirArquivoAtual(v); });
  v->origem = botaoDeIcone("document-open-symbolic", "Abrir origem", "origem-imagem-lightbox");
  aoClicar(v->origem, v, [](Visualizador* v) {
    v->tarefas.disparar(abrirImagemFora(v, v->em(v->p.origens, std::string()), true), "abrir a origem da imagem");
  });
  for (GtkWidget* b : {menos, mais, v->copiar, v->abrirArquivo, v->origem}) {
    gtk_widget_set_no_show_all(b, b == v->copiar || b == v->abrirArquivo || b == v->origem);
    gtk_container_add(GTK_CONTAINER(botoes), b);
  }
  gtk_box_pack_start(GTK_BOX(base), botoes, FALSE, FALSE, 0);
  gtk_overlay_add_overlay(GTK_OVERLAY(v->sobreposicao), base);
  v->controles.push_back(base);
  gtk_widget_set_no_show_all(v->baixar, TRUE);
  gtk_widget_set_no_show_all(v->contador, TRUE);
}

} // namespace

GtkWidget* abrirImagem(AppState& estado, GtkWidget* contexto, PedidoDaImagem pedido, std::function<void()> aoFechar) {
  instalarCssDasMidias();
  auto* v = new Visualizador(estado);
  v->p = std::move(pedido);
  v->sessao = midias::sessaoDaMidia(estado);
  v->atual = v->p.fontes.empty() ? 0 : std::clamp(v->p.indice, 0, v->total() - 1);
  v->reveladas = v->p.reveladas;
  v->aoFechar = std::move(aoFechar);

  GtkWidget* pai = contexto ? gtk_widget_get_toplevel(contexto) : nullptr;
  if (GTK_IS_WINDOW(pai)) {
    const int w = gtk_widget_get_allocated_width(pai), h = gtk_widget_get_allocated_height(pai);
    if (w > 200 && h > 200) v->largura = w, v->altura = h;
  }
  v->janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(v->janela, "lightbox-imagem");
  gtk_window_set_decorated(GTK_WINDOW(v->janela), FALSE);
  gtk_window_set_default_size(GTK_WINDOW(v->janela), v->largura, v->altura);
  if (GTK_IS_WINDOW(pai)) {
    gtk_window_set_transient_for(GTK_WINDOW(v->janela), GTK_WINDOW(pai));
    gtk_window_set_modal(GTK_WINDOW(v->janela), TRUE);
  }
  if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(v->janela)))
    gtk_widget_set_visual(v->janela, rgba);
  g_object_set_data(G_OBJECT(v->janela), "visualizador", v);
  v->sobreposicao = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(v->janela), v->sobreposicao);
  montar(v);
  g_signal_connect(v->janela, "key-press-event", G_CALLBACK(aoTeclar), nullptr);
  g_signal_connect(v->janela, "destroy", G_CALLBACK(+[](GtkWidget* janela, gpointer) {
                     Visualizador* v = de(janela);
                     if (!v) return;
                     g_object_set_data(G_OBJECT(janela), "visualizador", nullptr);
                     nucleo(v->estado).removerOuvinte(v->ouvinte);
                     v->encerrado = true;
                     auto aoFechar = std::move(v->aoFechar);
                     delete v;
                     if (aoFechar) aoFechar();
                   }),
                   nullptr);
  v->ouvinte = nucleo(estado).adicionarOuvinte([v] {
    if (!v->encerrado && midias::sessaoDaMidia(v->estado) != v->sessao) encerrar(v);
  });
  gtk_widget_show_all(v->janela);
  if (v->total() > 0) {
    gtk_stack_set_visible_child(GTK_STACK(v->pilha), v->paginas[v->atual].raiz);
    irPara(v, v->atual);
  }
  atualizarControles(v);
  gtk_window_present(GTK_WINDOW(v->janela));
  gtk_widget_grab_focus(v->janela);
  return v->janela;
}

int posicaoDoVisualizador(GtkWidget* janela) {
  Visualizador* v = de(janela);
  return v ? v->atual : -1;
}

double escalaDoVisualizador(GtkWidget* janela) {
  Visualizador* v = de(janela);
  return v ? v->escala : 0.0;
}

bool visualizadorEncerrado(GtkWidget* janela) {
  Visualizador* v = de(janela);
  return !v || v->encerrado;
}

} // namespace zerezi
