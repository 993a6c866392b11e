#include "dazudirs/telas/mascote.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/recursos.hpp"
#include "base/sinal.hpp"
#include "base/tarefa.hpp"
#include "dazudirs/catalogo.hpp"
#include "dazudirs/humor.hpp"
#include "dazudirs/registros.hpp"
#include "dazudirs/telas/mascote_quadros.hpp"
#include "dazudirs/telas/pintor.hpp"

namespace zerezi {

// Unity builds put several files in one unit: these names stay apart.
namespace sala_do_mascote {
namespace {

using H = HumorDaDazudir;

constexpr gint64 kIntervaloDoOlhar = 66'000; // µs
constexpr gint64 kMovimentoDoOlhar = 120'000;
constexpr gint64 kTroca = 140'000;

// ---- decoded sheets, once per process ----

struct ImagemDaFolha {
  base::Sinal pronta;
  cairo_surface_t* superficie = nullptr; // none when the load failed
  int largura = 0, altura = 0;
};

struct Pixels {
  GdkPixbuf* p = nullptr;
  explicit Pixels(GdkPixbuf* pix) : p(pix) {}
  Pixels(Pixels&& o) noexcept : p(std::exchange(o.p, nullptr)) {}
  ~Pixels() {
    if (p) g_object_unref(p);
  }
};

base::Tarefa<void> decodificar(std::string caminho, std::shared_ptr<ImagemDaFolha> imagem) {
  try {
    // The first frame of the file; the decoder goes with the pixbuf loader.
    // Named first, the work and its awaiter: GCC 12 destroys a temporary
    // inside a co_await twice.
    auto ler = [caminho] {
      GError* erro = nullptr;
      GdkPixbuf* p = gdk_pixbuf_new_from_file(caminho.c_str(), &erro);
      if (erro) g_error_free(erro);
      return Pixels(p);
    };
    auto trabalho = base::emTrabalhador(std::move(ler));
    Pixels pixels = co_await std::move(trabalho);
    if (pixels.p) {
      imagem->largura = gdk_pixbuf_get_width(pixels.p);
      imagem->altura = gdk_pixbuf_get_height(pixels.p);
      imagem->superficie = gdk_cairo_surface_create_from_pixbuf(pixels.p, 1, nullptr);
    }
  } catch (...) {
    // Stays without a picture, for the rest of the process.
  }
  imagem->pronta.disparar();
}

// Failed loads stay too: a sheet that failed is not tried again.
std::shared_ptr<ImagemDaFolha> imagemDoRecurso(const std::string& relativo) {
  static auto* imagens = new std::map<std::string, std::shared_ptr<ImagemDaFolha>>();
  const std::string caminho = base::caminhoDoRecurso(relativo);
  auto& entrada = (*imagens)[caminho];
  if (!entrada) {
    entrada = std::make_shared<ImagemDaFolha>();
    base::disparar(decodificar(caminho, entrada), "folha do mascote");
  }
  return entrada;
}

// ---- the component's state ----

struct Folhas {
  std::shared_ptr<ImagemDaFolha> base;
  std::shared_ptr<ImagemDaFolha> expressoes; // none without an expression sheet
  CatalogoDasDazudirs::Objeto catalogo;
};

struct Estado {
  AparenciaDaDazudir aparencia;
  HumorDaDazudir humor = H::neutro;
  DirecaoDaDazudir direcao = DirecaoDaDazudir::S;
  double tamanho = 0;
  std::function<void()> aoTocar;

  PontoDaDazudir olharPedido;   // normalised, the newest
  PontoDaDazudir olharMostrado; // after the 66 ms limit
  gint64 ultimoOlhar = -1;
  guint timerDoOlhar = 0;

  // The drawn character's eyes move to the shown gaze.
  PontoDaDazudir olharDe, olharDesenhado;
  gint64 olharDesde = 0;

  std::shared_ptr<Folhas> folhas;
  std::unique_ptr<base::EscopoDeTarefas> carga;

  std::optional<QuadroDaDazudir> quadro, quadroAnterior;
  gint64 trocaDesde = 0;

  guint tique = 0;
  bool movimentoReduzido = false;
  GtkWidget* area = nullptr;
};

Estado* estadoDe(GtkWidget* w) {
  return w ? static_cast<Estado*>(g_object_get_data(G_OBJECT(w), "zerezi-mascote")) : nullptr;
}

bool semAnimacoes(GtkWidget* w) {
  gboolean animacoes = TRUE;
  g_object_get(gtk_widget_get_settings(w), "gtk-enable-animations", &animacoes, nullptr);
  return !animacoes;
}

double fracao(gint64 desde, gint64 duracao) {
  const gint64 agora = g_get_monotonic_time();
  return std::clamp(static_cast<double>(agora - desde) / duracao, 0.0, 1.0);
}

gboolean aoTique(GtkWidget* w, GdkFrameClock*, gpointer) {
  Estado* e = estadoDe(w);
  gtk_widget_queue_draw(w);
  const bool movendo = fracao(e->olharDesde, kMovimentoDoOlhar) < 1;
  const bool trocando = e->quadroAnterior && fracao(e->trocaDesde, kTroca) < 1;
  if (movendo || trocando) return G_SOURCE_CONTINUE;
  e->quadroAnterior.reset();
  e->tique = 0;
  return G_SOURCE_REMOVE;
}

void animar(Estado* e) {
  if (!e->tique) e->tique = gtk_widget_add_tick_callback(e->area, aoTique, nullptr, nullptr);
}

void escolherQuadroAtual(Estado* e) {
  std::optional<QuadroDaDazudir> novo;
  if (e->aparencia.tipo == "mascote" && e->folhas && e->folhas->base->superficie) {
    const bool comExpressoes = e->folhas->expressoes && e->folhas->expressoes->superficie;
    novo = escolherQuadro(*e->folhas->catalogo, comExpressoes, e->humor, e->direcao, e->olharMostrado);
  }
  const bool mudou = (novo ? novo->chave() : "") != (e->quadro ? e->quadro->chave() : "");
  if (mudou && e->quadro && novo && !e->movimentoReduzido) {
    e->quadroAnterior = e->quadro;
    e->trocaDesde = g_get_monotonic_time();
    animar(e);
  }
  e->quadro = std::move(novo);
  gtk_widget_queue_draw(e->area);
}

void mostrarOlhar(Estado* e, PontoDaDazudir olhar) {
  e->olharMostrado = olhar;
  e->ultimoOlhar = g_get_monotonic_time();
  e->olharDe = e->olharDesenhado;
  e->olharDesde = e->movimentoReduzido ? 0 : e->ultimoOlhar;
  if (!e->movimentoReduzido) animar(e);
  escolherQuadroAtual(e);
}

// The look's id comes from the account service and names an asset file.
bool idDeArquivo(const std::string& id) {
  if (id.empty() || id.size() > 64) return false;
  return std::all_of(id.begin(), id.end(), [](unsigned char c) { return g_ascii_isalnum(c) || c == '_' || c == '-'; });
}

base::Tarefa<void> carregarFolhas(Estado* e, AparenciaDaDazudir aparencia) {
  if (!idDeArquivo(aparencia.id)) co_return;
  CatalogoDasDazudirs::Objeto catalogo;
  try {
    catalogo = co_await CatalogoDasDazudirs::carregar();
  } catch (const std::exception&) {
    co_return; // the drawn character stays
  }
  auto folhas = std::make_shared<Folhas>();
  folhas->catalogo = catalogo;
  folhas->base = imagemDoRecurso("dazudirs/" + aparencia.id + ".webp");
  if (auto arquivo = arquivoDasExpressoes(*catalogo, aparencia.id))
    folhas->expressoes = imagemDoRecurso("dazudirs/" + *arquivo);
  co_await folhas->base->pronta.esperar();
  if (!folhas->base->superficie) co_return;
  if (folhas->expressoes) co_await folhas->expressoes->pronta.esperar();
  e->folhas = std::move(folhas);
  escolherQuadroAtual(e);
}

void preparar(Estado* e) {
  e->folhas.reset();
  e->quadro.reset();
  e->quadroAnterior.reset();
  e->carga = std::make_unique<base::EscopoDeTarefas>();
  if (e->aparencia.tipo == "mascote") e->carga->disparar(carregarFolhas(e, e->aparencia), "folhas do mascote");
  gtk_widget_queue_draw(e->area);
}

void pintarQuadro(cairo_t* cr, const ImagemDaFolha& imagem, const QuadroDaDazudir& q, double lado, double alfa) {
  const int coluna = q.indice % q.colunas, linha = q.indice / q.colunas;
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, lado, lado);
  cairo_clip(cr);
  cairo_scale(cr, lado / q.lado, lado / q.lado);
  cairo_set_source_surface(cr, imagem.superficie, -coluna * q.lado, -linha * q.lado);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint_with_alpha(cr, alfa);
  cairo_restore(cr);
}

const ImagemDaFolha* folhaDo(const Estado* e, const QuadroDaDazudir& q) {
  if (!e->folhas) return nullptr;
  return q.daExpressao ? e->folhas->expressoes.get() : e->folhas->base.get();
}

gboolean aoDesenhar(GtkWidget* w, cairo_t* cr, gpointer) {
  Estado* e = estadoDe(w);
  const double lado = std::min(gtk_widget_get_allocated_width(w), gtk_widget_get_allocated_height(w));
  const double dx = (gtk_widget_get_allocated_width(w) - lado) / 2;
  const double dy = (gtk_widget_get_allocated_height(w) - lado) / 2;
  cairo_translate(cr, dx, dy);
  if (e->quadro) {
    const double t = e->quadroAnterior ? fracao(e->trocaDesde, kTroca) : 1;
    if (e->quadroAnterior && t < 1)
      if (auto* f = folhaDo(e, *e->quadroAnterior)) pintarQuadro(cr, *f, *e->quadroAnterior, lado, 1 - t);
    if (auto* f = folhaDo(e, *e->quadro)) pintarQuadro(cr, *f, *e->quadro, lado, t);
    return FALSE;
  }
  const double t = e->olharDesde ? fracao(e->olharDesde, kMovimentoDoOlhar) : 1;
  e->olharDesenhado = {e->olharDe.x + (e->olharMostrado.x - e->olharDe.x) * t,
                       e->olharDe.y + (e->olharMostrado.y - e->olharDe.y) * t};
  PersonagemDaDazudir personagem{
      .forma = e->aparencia.tipo == "cor" ? "bolinha" : e->aparencia.id,
      .cor = corDaAparencia(e->aparencia),
      .humor = e->humor,
      .olhar = e->olharDesenhado,
  };
  personagem.pintar(cr, lado, lado);
  return FALSE;
}

gboolean aoSoltar(GtkWidget* w, GdkEventButton* ev, gpointer) {
  Estado* e = estadoDe(w);
  if (ev->button != 1 || !e->aoTocar) return FALSE;
  auto tocar = e->aoTocar; // it may replace this mascot
  tocar();
  return TRUE;
}

gboolean aoTeclar(GtkWidget* w, GdkEventKey* ev, gpointer) {
  Estado* e = estadoDe(w);
  if (!e->aoTocar) return FALSE;
  switch (ev->keyval) {
  case GDK_KEY_Return:
  case GDK_KEY_KP_Enter:
  case GDK_KEY_space:
  case GDK_KEY_KP_Space: {
    auto tocar = e->aoTocar;
    tocar();
    return TRUE;
  }
  default: return FALSE;
  }
}

void aoMudarAnimacoes(GObject*, GParamSpec*, gpointer dado) {
  auto* w = GTK_WIDGET(dado);
  estadoDe(w)->movimentoReduzido = semAnimacoes(w);
}

void aoTrocarTela(GtkWidget* w, GdkScreen*, gpointer) {
  estadoDe(w)->movimentoReduzido = semAnimacoes(w);
  g_signal_connect_object(gtk_widget_get_settings(w), "notify::gtk-enable-animations", G_CALLBACK(aoMudarAnimacoes), w,
                          GConnectFlags(0));
}

void soltarEstado(gpointer dado) {
  auto* e = static_cast<Estado*>(dado);
  if (e->timerDoOlhar) g_source_remove(e->timerDoOlhar);
  delete e;
}

PontoDaDazudir normalizar(PontoDaDazudir p) {
  auto eixo = [](double v) { return std::isfinite(v) ? std::clamp(v, -1.0, 1.0) : 0.0; };
  return {eixo(p.x), eixo(p.y)};
}

} // namespace
} // namespace sala_do_mascote
using namespace sala_do_mascote;

const char* nomeDaDirecao(DirecaoDaDazudir direcao) {
  static constexpr const char* kNomes[] = {"L", "SE", "S", "SO", "O", "NO", "N", "NE"};
  return kNomes[static_cast<int>(direcao)];
}

std::optional<DirecaoDaDazudir> direcaoDoOlhar(HumorDaDazudir humor, PontoDaDazudir olhar) {
  if (humor != H::neutro || std::hypot(olhar.x, olhar.y) < 0.18) return std::nullopt;
  int setor = static_cast<int>(std::floor((std::atan2(olhar.y, olhar.x) + M_PI / 8) / (M_PI / 4)));
  setor = ((setor % 8) + 8) % 8;
  return static_cast<DirecaoDaDazudir>(setor);
}

const char* quadroDaExpressao(HumorDaDazudir humor) {
  switch (humor) {
  case H::neutro: return "expressao_neutro";
  case H::feliz: return "expressao_feliz";
  case H::pensando: return "expressao_pensando_trabalhando";
  case H::concentrado: return "expressao_concentrado";
  case H::comemorando: return "expressao_comemorando";
  case H::triste: return "expressao_triste_erro";
  case H::dormindo: return "expressao_dormindo";
  case H::acenando: return "expressao_acenando";
  case H::confuso: return "expressao_confuso";
  case H::relogio: return "acao_segurando_relogio";
  case H::digitando: return "acao_digitando";
  case H::carregando: return "acao_carregando_caixinha";
  case H::descansando: return "extra_descansando";
  case H::rindo: return "expressao_rindo";
  case H::curioso: return "expressao_curioso";
  case H::preocupado: return "expressao_preocupado";
  case H::alerta: return "expressao_alerta";
  case H::surpreso: return "expressao_surpreso";
  case H::timido: return "expressao_timido";
  case H::bravo: return "expressao_bravo";
  case H::piscando: return "extra_piscando";
  case H::acolhedor: return "expressao_acolhedor";
  case H::bocejando: return "expressao_bocejo";
  }
  return "expressao_neutro";
}

std::string quadroDaBase(HumorDaDazudir humor, DirecaoDaDazudir direcao) {
  switch (humor) {
  case H::neutro: return std::string("parado_") + nomeDaDirecao(direcao);
  case H::rindo:
  case H::timido:
  case H::acolhedor: return "expressao_feliz";
  case H::curioso: return "expressao_pensando_trabalhando";
  case H::preocupado:
  case H::bravo: return "expressao_triste_erro";
  case H::alerta: return "expressao_surpreso";
  case H::bocejando: return "expressao_dormindo";
  default: return quadroDaExpressao(humor);
  }
}

GtkWidget* mascoteDaDazudir(const AparenciaDaDazudir& aparencia, HumorDaDazudir humor, DirecaoDaDazudir direcao,
                            double tamanho, PontoDaDazudir olhar, std::function<void()> aoTocar) {
  GtkWidget* area = gtk_drawing_area_new();
  auto* e = new Estado();
  e->aparencia = aparencia;
  e->humor = humor;
  e->direcao = direcao;
  e->tamanho = tamanho;
  e->aoTocar = std::move(aoTocar);
  e->area = area;
  e->olharPedido = e->olharMostrado = e->olharDe = e->olharDesenhado = normalizar(olhar);
  g_object_set_data_full(G_OBJECT(area), "zerezi-mascote", e, soltarEstado);

  const int lado = std::max(1, static_cast<int>(std::lround(tamanho)));
  gtk_widget_set_size_request(area, lado, lado);
  gtk_widget_set_halign(area, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(area, GTK_ALIGN_CENTER);
  gtk_widget_add_events(area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_KEY_PRESS_MASK);
  g_signal_connect(area, "draw", G_CALLBACK(aoDesenhar), nullptr);
  g_signal_connect(area, "button-release-event", G_CALLBACK(aoSoltar), nullptr);
  g_signal_connect(area, "key-press-event", G_CALLBACK(aoTeclar), nullptr);
  g_signal_connect(area, "screen-changed", G_CALLBACK(aoTrocarTela), nullptr);
  g_signal_connect(area, "destroy", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                     Estado* e = estadoDe(w);
                     if (e->timerDoOlhar) g_source_remove(std::exchange(e->timerDoOlhar, 0));
                     e->carga.reset();
                   }),
                   nullptr);
  aoTrocarTela(area, nullptr, nullptr);
  if (e->aoTocar) {
    gtk_widget_set_can_focus(area, TRUE);
    atk_object_set_role(gtk_widget_get_accessible(area), ATK_ROLE_PUSH_BUTTON);
  } else {
    atk_object_set_role(gtk_widget_get_accessible(area), ATK_ROLE_IMAGE);
  }
  preparar(e);
  return area;
}

namespace mascote {

void definirAparencia(GtkWidget* w, const AparenciaDaDazudir& aparencia) {
  Estado* e = estadoDe(w);
  if (!e) return;
  const bool recarregar = aparencia.id != e->aparencia.id || aparencia.tipo != e->aparencia.tipo;
  e->aparencia = aparencia;
  if (recarregar)
    preparar(e);
  else
    gtk_widget_queue_draw(w);
}

void definirHumor(GtkWidget* w, HumorDaDazudir humor) {
  Estado* e = estadoDe(w);
  if (!e || e->humor == humor) return;
  e->humor = humor;
  escolherQuadroAtual(e);
}

void definirOlhar(GtkWidget* w, PontoDaDazudir olhar) {
  Estado* e = estadoDe(w);
  if (!e) return;
  e->olharPedido = normalizar(olhar);
  const gint64 agora = g_get_monotonic_time();
  if (e->ultimoOlhar < 0 || agora - e->ultimoOlhar >= kIntervaloDoOlhar) {
    if (e->timerDoOlhar) g_source_remove(std::exchange(e->timerDoOlhar, 0));
    mostrarOlhar(e, e->olharPedido);
    return;
  }
  if (e->timerDoOlhar) return;
  const guint resta = static_cast<guint>((kIntervaloDoOlhar - (agora - e->ultimoOlhar) + 999) / 1000);
  e->timerDoOlhar = g_timeout_add(
      resta,
      [](gpointer dado) -> gboolean {
        auto* e = static_cast<Estado*>(dado);
        e->timerDoOlhar = 0;
        mostrarOlhar(e, e->olharPedido);
        return G_SOURCE_REMOVE;
      },
      e);
}

std::string quadroMostrado(GtkWidget* w) {
  Estado* e = estadoDe(w);
  return e && e->quadro ? e->quadro->nome : std::string();
}

PontoDaDazudir olharMostrado(GtkWidget* w) {
  Estado* e = estadoDe(w);
  return e ? e->olharMostrado : PontoDaDazudir{};
}

} // namespace mascote

} // namespace zerezi
