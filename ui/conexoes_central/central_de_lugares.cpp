#include "ui/conexoes_central/central_de_lugares.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/tarefa.hpp"
#include "textos/idioma.hpp"
#include "ui/conexoes_central/regras_da_central.hpp"
#include "ui/menus/largura.hpp"
#include "ui/menus/menu_com_secoes.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/widget_vivo.hpp"

namespace zerezi {

namespace {

using namespace central_de_lugares;

constexpr AbaDeLugares kAbas[] = {AbaDeLugares::projetos, AbaDeLugares::pastas, AbaDeLugares::ssh,
                                  AbaDeLugares::compartilhadas, AbaDeLugares::todas};
constexpr EstadoDoLugar kEstados[] = {EstadoDoLugar::conectado, EstadoDoLugar::conectando, EstadoDoLugar::desconectado,
                                      EstadoDoLugar::erro, EstadoDoLugar::desconhecido};
constexpr TipoDeLugar kTipos[] = {TipoDeLugar::projeto, TipoDeLugar::pasta, TipoDeLugar::ssh, TipoDeLugar::compartilhada};

const char* iconeDoTipo(TipoDeLugar tipo) {
  switch (tipo) {
  case TipoDeLugar::projeto: return "folder-documents-symbolic";
  case TipoDeLugar::pasta: return "folder-symbolic";
  case TipoDeLugar::ssh: return "network-server-symbolic";
  case TipoDeLugar::compartilhada: return "network-workgroup-symbolic";
  }
  return "folder-symbolic";
}

const char* iconeDaAba(AbaDeLugares aba) {
  switch (aba) {
  case AbaDeLugares::projetos: return "folder-documents-symbolic";
  case AbaDeLugares::pastas: return "folder-symbolic";
  case AbaDeLugares::compartilhadas: return "network-workgroup-symbolic";
  case AbaDeLugares::ssh:
  case AbaDeLugares::todas: return "network-server-symbolic";
  }
  return "network-server-symbolic";
}

// About a tall screen of rows; the rest follow in batches of the same size.
constexpr int kLinhasPorLote = 40;

std::int64_t agoraMsDaCentral() { return g_get_real_time() / 1000; }

void instalarCssDaCentral() {
  static bool feito = false;
  if (feito) return;
  feito = gtk::instalarCss(
      "button.central-filtro-ativo { color: @theme_selected_bg_color; }\n"
      "label.central-titulo { font-weight: bold; }\n"
      "label.central-secundario { opacity: 0.7; }\n"
      "label.central-vazio-titulo { font-weight: bold; font-size: 1.2em; }\n");
}

std::uint32_t argbDe(const GdkRGBA& c) {
  auto canal = [](double v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); };
  return canal(c.alpha) << 24 | canal(c.red) << 16 | canal(c.green) << 8 | canal(c.blue);
}

double escalaDoTextoDaTela() {
  gint dpi = 0;
  if (GtkSettings* s = gtk_settings_get_default()) g_object_get(s, "gtk-xft-dpi", &dpi, nullptr);
  return dpi > 0 ? dpi / 1024.0 / 96.0 : 1.0;
}

class Central;

// One row: the place, the hover state and the widgets that swap with it.
struct LinhaDeLugar {
  Central* central = nullptr;
  LugarDeTrabalho lugar;
  bool largo = false;
  bool sobre = false;
  GtkWidget* linha = nullptr;
  GtkWidget* info = nullptr;
  GtkWidget* acoes = nullptr;
};

class Central {
public:
  explicit Central(EntradasDaCentral e) : e_(std::move(e)) {}
  ~Central() {
    if (redesenho_) g_source_remove(redesenho_);
    if (lote_) g_source_remove(lote_);
    if (detalhe_) g_object_unref(detalhe_);
  }

  GtkWidget* construir();
  void atualizar(std::vector<LugarDeTrabalho> lugares, bool carregando) {
    e_.lugares = std::move(lugares);
    e_.carregando = carregando;
    redesenhar();
  }
  void agir(LinhaDeLugar* l, AcaoDoLugar acao, GtkWidget* contexto) {
    if (e_.aoAgir) e_.aoAgir(l->lugar, acao, contexto);
  }
  void abrirMenu(LinhaDeLugar* l, std::optional<largura::Ponto> ponto, GtkWidget* botao);
  void tocar(const LugarDeTrabalho& lugar) {
    selecionado_ = lugar.id;
    detalheAberto_ = true;
    if (e_.aoAbrir) e_.aoAbrir(lugar);
    // Not under the list's own signal: the list is rebuilt.
    agendarRedesenho();
  }

private:
  GtkWidget* cabecalho();
  GtkWidget* barraDeAbas();
  GtkWidget* barraDeBusca();
  void redesenhar();
  void agendarRedesenho() {
    if (!redesenho_ && !destruida_)
      redesenho_ = g_idle_add(
          +[](gpointer p) -> gboolean {
            auto* c = static_cast<Central*>(p);
            c->redesenho_ = 0;
            c->redesenhar();
            return G_SOURCE_REMOVE;
          },
          this);
  }
  bool filtrado() const { return !busca_.empty() || estado_ || tipo_; }
  GtkWidget* painelVazio();
  GtkWidget* lista(const std::vector<LugarDeTrabalho>& lugares, const LugarDeTrabalho* mostrado);
  GtkWidget* linha(const LugarDeTrabalho& lugar);
  GtkWidget* detalheDe(const LugarDeTrabalho& lugar);
  void escolherFiltro(GtkWidget* botao, bool deEstado);
  void pararLote() {
    if (lote_) g_source_remove(lote_);
    lote_ = 0;
    listaEmObra_ = nullptr;
    pendentes_.clear();
    proximo_ = 0;
  }
  bool acrescentarLote() {
    for (int i = 0; i < kLinhasPorLote && proximo_ < pendentes_.size(); ++i, ++proximo_) {
      GtkWidget* w = linha(pendentes_[proximo_]);
      gtk_container_add(GTK_CONTAINER(listaEmObra_), w);
      gtk_widget_show_all(w);
    }
    return proximo_ < pendentes_.size();
  }

  EntradasDaCentral e_;
  AbaDeLugares aba_ = AbaDeLugares::todas;
  std::optional<EstadoDoLugar> estado_;
  std::optional<TipoDeLugar> tipo_;
  bool recentes_ = true;
  std::string busca_;
  std::optional<std::string> selecionado_;
  bool detalheAberto_ = false;
  bool largo_ = false;
  int largura_ = 0;

  GtkWidget* raiz_ = nullptr;
  GtkWidget* atualizar_ = nullptr;
  GtkWidget* girando_ = nullptr;
  GtkWidget* adicionar_ = nullptr;
  std::vector<std::pair<AbaDeLugares, GtkWidget*>> abas_;
  GtkWidget* entrada_ = nullptr;
  GtkWidget* filtroEstado_ = nullptr;
  GtkWidget* filtroTipo_ = nullptr;
  GtkWidget* ordenar_ = nullptr;
  GtkWidget* contagem_ = nullptr;
  GtkWidget* limpar_ = nullptr;
  GtkWidget* conteudo_ = nullptr;
  // The detail on screen and whose it is; kept across rebuilds of the same place.
  GtkWidget* detalhe_ = nullptr;
  std::string detalheDe_;
  bool marcando_ = false;
  guint redesenho_ = 0;
  bool destruida_ = false;
  // Rows past the first screenful, added after the frame that shows it.
  GtkWidget* listaEmObra_ = nullptr;
  std::vector<LugarDeTrabalho> pendentes_;
  std::size_t proximo_ = 0;
  guint lote_ = 0;
  base::EscopoDeTarefas menus_;
};

GtkWidget* Central::cabecalho() {
  GtkWidget* cabeca = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* titulo = gtk_label_new(t("Seus lugares de trabalho"));
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "central-titulo");
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_label_set_ellipsize(GTK_LABEL(titulo), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(cabeca), titulo, TRUE, TRUE, 0);
  girando_ = gtk_spinner_new();
  gtk_widget_set_name(girando_, "central-carregando");
  gtk_widget_set_no_show_all(girando_, TRUE);
  gtk_box_pack_start(GTK_BOX(cabeca), girando_, FALSE, FALSE, 0);
  atualizar_ = gtk::botaoDeIcone("view-refresh-symbolic", "central-atualizar", t("Atualizar"));
  gtk::aoClicar(atualizar_, [this] {
    if (e_.aoAtualizar) e_.aoAtualizar();
  });
  gtk_box_pack_start(GTK_BOX(cabeca), atualizar_, FALSE, FALSE, 0);
  adicionar_ = gtk_button_new_with_label(t("Adicionar"));
  gtk_widget_set_name(adicionar_, "central-adicionar");
  gtk::aoClicar(adicionar_, [this] {
    if (e_.aoAdicionar) e_.aoAdicionar(aba_, adicionar_);
  });
  gtk_box_pack_start(GTK_BOX(cabeca), adicionar_, FALSE, FALSE, 0);
  return cabeca;
}

GtkWidget* Central::barraDeAbas() {
  GtkWidget* barra = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  for (AbaDeLugares aba : kAbas) {
    GtkWidget* chip = gtk_toggle_button_new_with_label(t(rotuloDaAba(aba)));
    gtk_widget_set_name(chip, nomeDaAba(aba));
    g_object_set_data(G_OBJECT(chip), "central-aba", GINT_TO_POINTER(static_cast<int>(aba)));
    g_signal_connect(chip, "toggled", reinterpret_cast<GCallback>(+[](GtkToggleButton* b, gpointer p) {
                       auto* c = static_cast<Central*>(p);
                       if (c->marcando_) return;
                       c->aba_ = static_cast<AbaDeLugares>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(b), "central-aba")));
                       c->selecionado_.reset();
                       c->detalheAberto_ = false;
                       c->agendarRedesenho();
                     }),
                     this);
    abas_.emplace_back(aba, chip);
    gtk_box_pack_start(GTK_BOX(barra), chip, FALSE, FALSE, 0);
  }
  return barra;
}

GtkWidget* Central::barraDeBusca() {
  GtkWidget* barra = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  entrada_ = gtk_search_entry_new();
  gtk_widget_set_name(entrada_, "buscar-lugares");
  gtk_entry_set_placeholder_text(GTK_ENTRY(entrada_), t("Buscar nome, host ou caminho"));
  atk_object_set_name(gtk_widget_get_accessible(entrada_), t("Buscar nome, host ou caminho"));
  g_signal_connect(entrada_, "changed", reinterpret_cast<GCallback>(+[](GtkEditable* e, gpointer p) {
                     auto* c = static_cast<Central*>(p);
                     c->busca_ = gtk_entry_get_text(GTK_ENTRY(e));
                     c->redesenhar();
                   }),
                   this);
  gtk_box_pack_start(GTK_BOX(barra), entrada_, TRUE, TRUE, 0);
  filtroEstado_ = gtk::botaoDeIcone("emblem-ok-symbolic", "filtrar-status", t("Filtrar status"));
  gtk::aoClicar(filtroEstado_, [this] { escolherFiltro(filtroEstado_, true); });
  filtroTipo_ = gtk::botaoDeIcone("view-list-symbolic", "filtrar-tipo", t("Filtrar tipo"));
  gtk::aoClicar(filtroTipo_, [this] { escolherFiltro(filtroTipo_, false); });
  ordenar_ = gtk::botaoDeIcone("view-sort-descending-symbolic", "ordenar-lugares", t("Mais recentes primeiro"));
  gtk::aoClicar(ordenar_, [this] {
    recentes_ = !recentes_;
    redesenhar();
  });
  for (GtkWidget* b : {filtroEstado_, filtroTipo_, ordenar_}) gtk_box_pack_start(GTK_BOX(barra), b, FALSE, FALSE, 0);
  return barra;
}

void Central::escolherFiltro(GtkWidget* botao, bool deEstado) {
  SecaoDoMenu<int> secao;
  if (deEstado) {
    for (EstadoDoLugar e : kEstados)
      secao.itens.push_back({.rotulo = t(rotuloDoEstado(e)),
                             .icone = "",
                             .valor = static_cast<int>(e),
                             .marcado = estado_ == e,
                             .chave = std::string("status-") + nomeDoEstadoDoLugar(e)});
  } else {
    for (TipoDeLugar k : kTipos)
      secao.itens.push_back({.rotulo = t(rotuloDoTipo(k)),
                             .icone = iconeDoTipo(k),
                             .valor = static_cast<int>(k),
                             .marcado = tipo_ == k,
                             .chave = std::string("tipo-") + nomeDoTipoDeLugar(k)});
  }
  auto escolher = [](Central* c, GtkWidget* b, bool estado, SecaoDoMenu<int> s) -> base::Tarefa<void> {
    auto vivo = std::make_shared<gtk::WidgetVivo>(b);
    std::vector<SecaoDoMenu<int>> secoes;
    secoes.push_back(std::move(s));
    auto r = co_await menuNoControle<int>(b, std::move(secoes));
    if (!r || !vivo->widget()) co_return;
    if (estado)
      c->estado_ = static_cast<EstadoDoLugar>(*r);
    else
      c->tipo_ = static_cast<TipoDeLugar>(*r);
    c->redesenhar();
  };
  menus_.disparar(escolher(this, botao, deEstado, std::move(secao)), "filtro de lugares");
}

void Central::abrirMenu(LinhaDeLugar* l, std::optional<largura::Ponto> ponto, GtkWidget* botao) {
  SecaoDoMenu<int> secao;
  for (AcaoDoLugar a : acoesDoMenu(l->lugar))
    secao.itens.push_back({.rotulo = t(rotuloDaAcao(a)),
                           .icone = "",
                           .valor = static_cast<int>(a),
                           .perigo = a == AcaoDoLugar::remover,
                           .chave = nomeDaAcao(a)});
  auto abrir = [](Central* c, GtkWidget* linha, std::optional<largura::Ponto> p, GtkWidget* b,
                  SecaoDoMenu<int> s) -> base::Tarefa<void> {
    auto vivo = std::make_shared<gtk::WidgetVivo>(linha);
    std::vector<SecaoDoMenu<int>> secoes;
    secoes.push_back(std::move(s));
    auto r = p ? co_await menuComSecoes<int>(linha, *p, std::move(secoes))
               : co_await menuNoControle<int>(b, std::move(secoes));
    // A row rebuilt or gone meanwhile asks for nothing.
    if (!r || !vivo->naTela()) co_return;
    auto* dados = static_cast<LinhaDeLugar*>(g_object_get_data(G_OBJECT(linha), "central-linha"));
    if (dados) c->agir(dados, static_cast<AcaoDoLugar>(*r), linha);
  };
  menus_.disparar(abrir(this, l->linha, ponto, botao, std::move(secao)), "menu do lugar");
}

GtkWidget* Central::painelVazio() {
  GtkWidget* painel = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_widget_set_name(painel, "lugares-vazio");
  gtk_widget_set_valign(painel, GTK_ALIGN_CENTER);
  gtk_widget_set_halign(painel, GTK_ALIGN_CENTER);
  GtkWidget* icone = gtk_image_new_from_icon_name(iconeDaAba(aba_), GTK_ICON_SIZE_DIALOG);
  gtk_image_set_pixel_size(GTK_IMAGE(icone), 64);
  gtk_box_pack_start(GTK_BOX(painel), icone, FALSE, FALSE, 0);
  const bool comFiltro = filtrado();
  GtkWidget* titulo = gtk_label_new(
      t(comFiltro ? "Nenhum lugar corresponde aos filtros." : "Seu próximo lugar começa aqui."));
  gtk_widget_set_name(titulo, "vazio-titulo");
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "central-vazio-titulo");
  gtk_box_pack_start(GTK_BOX(painel), titulo, FALSE, FALSE, 0);
  GtkWidget* linha = gtk_label_new(t("Reúna projetos, pastas e servidores e acompanhe cada conexão neste espaço."));
  gtk_label_set_line_wrap(GTK_LABEL(linha), TRUE);
  gtk_label_set_justify(GTK_LABEL(linha), GTK_JUSTIFY_CENTER);
  gtk_style_context_add_class(gtk_widget_get_style_context(linha), "central-secundario");
  gtk_box_pack_start(GTK_BOX(painel), linha, FALSE, FALSE, 0);
  if (!comFiltro) {
    GtkWidget* botao = gtk_button_new_with_label(t(rotuloDeAdicionar(aba_)));
    gtk_widget_set_name(botao, "vazio-adicionar");
    gtk_widget_set_halign(botao, GTK_ALIGN_CENTER);
    gtk::aoClicar(botao, [this, botao] {
      if (e_.aoAdicionar) e_.aoAdicionar(aba_, botao);
    });
    gtk_box_pack_start(GTK_BOX(painel), botao, FALSE, FALSE, 0);
  }
  return painel;
}

void mostrarAcoesDaLinha(LinhaDeLugar* l) {
  const bool acoes = l->sobre && l->largo;
  gtk_widget_set_visible(l->acoes, acoes);
  gtk_widget_set_visible(l->info, !acoes);
}

GtkWidget* Central::linha(const LugarDeTrabalho& lugar) {
  auto* dados = new LinhaDeLugar{this, lugar, largo_, false, nullptr, nullptr, nullptr};
  GtkWidget* linha = gtk_list_box_row_new();
  dados->linha = linha;
  gtk_widget_set_name(linha, ("lugar-" + lugar.id).c_str());
  g_object_set_data_full(G_OBJECT(linha), "central-linha", dados,
                         +[](gpointer p) { delete static_cast<LinhaDeLugar*>(p); });
  gtk_widget_set_size_request(linha, -1, alturaDaLinha(largo_, escalaDoTextoDaTela()));

  GtkWidget* caixa = gtk_event_box_new();
  gtk_widget_add_events(caixa, GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK | GDK_BUTTON_PRESS_MASK);
  gtk_container_add(GTK_CONTAINER(linha), caixa);
  GtkWidget* corpo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_container_set_border_width(GTK_CONTAINER(corpo), 4);
  gtk_container_add(GTK_CONTAINER(caixa), corpo);

  GtkWidget* icone = gtk_image_new_from_icon_name(iconeDoTipo(lugar.tipo), GTK_ICON_SIZE_MENU);
  gtk_widget_set_tooltip_text(icone, t(rotuloDoTipo(lugar.tipo)));
  gtk_box_pack_start(GTK_BOX(corpo), icone, FALSE, FALSE, 0);

  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_valign(textos, GTK_ALIGN_CENTER);
  GtkWidget* titulo = gtk_label_new(lugar.titulo.c_str());
  gtk_widget_set_name(titulo, "lugar-titulo");
  GtkWidget* detalhe = gtk_label_new(lugar.detalhe.c_str());
  gtk_widget_set_name(detalhe, "lugar-detalhe");
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "central-titulo");
  gtk_style_context_add_class(gtk_widget_get_style_context(detalhe), "central-secundario");
  for (GtkWidget* r : {titulo, detalhe}) {
    gtk_label_set_xalign(GTK_LABEL(r), 0);
    gtk_label_set_ellipsize(GTK_LABEL(r), PANGO_ELLIPSIZE_END);
    gtk_label_set_single_line_mode(GTK_LABEL(r), TRUE);
    gtk_box_pack_start(GTK_BOX(textos), r, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(corpo), textos, TRUE, TRUE, 0);

  const std::string idade = lugar.desde ? tempoDesde(*lugar.desde, agoraMsDaCentral()) : std::string();
  GtkWidget* ponto = gtk_drawing_area_new();
  gtk_widget_set_name(ponto, "lugar-estado");
  gtk_widget_set_size_request(ponto, 10, 10);
  gtk_widget_set_valign(ponto, GTK_ALIGN_CENTER);
  std::string dica = t(rotuloDoEstado(lugar.estado));
  atk_object_set_name(gtk_widget_get_accessible(ponto), dica.c_str());
  if (!idade.empty()) dica += " · " + idade;
  gtk_widget_set_tooltip_text(ponto, dica.c_str());
  g_object_set_data(G_OBJECT(ponto), "central-estado", GINT_TO_POINTER(static_cast<int>(lugar.estado)));
  g_signal_connect(ponto, "draw", reinterpret_cast<GCallback>(+[](GtkWidget* w, cairo_t* cr, gpointer) -> gboolean {
                     GtkStyleContext* estilo = gtk_widget_get_style_context(w);
                     GdkRGBA erro{0.8, 0.1, 0.1, 1}, texto{};
                     gtk_style_context_lookup_color(estilo, "error_color", &erro);
                     gtk_style_context_get_color(estilo, gtk_style_context_get_state(estilo), &texto);
                     texto.alpha *= 0.6;
                     const auto estado =
                         static_cast<EstadoDoLugar>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(w), "central-estado")));
                     const std::uint32_t cor = corDoEstado(estado, argbDe(erro), argbDe(texto));
                     cairo_set_source_rgba(cr, ((cor >> 16) & 0xFF) / 255.0, ((cor >> 8) & 0xFF) / 255.0,
                                           (cor & 0xFF) / 255.0, (cor >> 24) / 255.0);
                     const double lado = std::min(gtk_widget_get_allocated_width(w), gtk_widget_get_allocated_height(w));
                     cairo_arc(cr, gtk_widget_get_allocated_width(w) / 2.0, gtk_widget_get_allocated_height(w) / 2.0,
                               lado / 2.0 - 1, 0, 2 * G_PI);
                     cairo_fill(cr);
                     return FALSE;
                   }),
                   nullptr);
  gtk_box_pack_start(GTK_BOX(corpo), ponto, FALSE, FALSE, 0);

  dados->info = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(dados->info, "lugar-info");
  if (!idade.empty()) {
    GtkWidget* tempo = gtk_label_new(idade.c_str());
    gtk_widget_set_name(tempo, "lugar-tempo");
    gtk_style_context_add_class(gtk_widget_get_style_context(tempo), "central-secundario");
    gtk_box_pack_start(GTK_BOX(dados->info), tempo, FALSE, FALSE, 0);
  }
  GtkWidget* contas =
      gtk_label_new((std::to_string(lugar.conversas) + "/" + std::to_string(lugar.tarefas)).c_str());
  gtk_widget_set_name(contas, "lugar-contas");
  gtk_widget_set_tooltip_text(contas, t("Conversas / tarefas longas"));
  gtk_style_context_add_class(gtk_widget_get_style_context(contas), "central-secundario");
  gtk_box_pack_start(GTK_BOX(dados->info), contas, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(corpo), dados->info, FALSE, FALSE, 0);

  dados->acoes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_widget_set_name(dados->acoes, "lugar-acoes");
  gtk_widget_set_no_show_all(dados->acoes, TRUE);
  auto botaoDeAcao = [&](AcaoDoLugar acao, const char* nome) {
    GtkWidget* b = gtk_button_new_with_label(t(rotuloDaAcao(acao)));
    gtk_widget_set_name(b, nome);
    gtk_widget_set_sensitive(b, lugar.estado != EstadoDoLugar::conectando);
    gtk::aoClicar(b, [dados, acao, b] { dados->central->agir(dados, acao, b); });
    gtk_widget_show(b);
    gtk_box_pack_start(GTK_BOX(dados->acoes), b, FALSE, FALSE, 0);
  };
  if (lugar.tipo == TipoDeLugar::ssh) {
    if (lugar.estado == EstadoDoLugar::conectado)
      botaoDeAcao(AcaoDoLugar::desconectar, "lugar-desconectar");
    else
      botaoDeAcao(AcaoDoLugar::conectar, "lugar-conectar");
  }
  botaoDeAcao(AcaoDoLugar::conversa, "lugar-nova-conversa");
  gtk_box_pack_start(GTK_BOX(corpo), dados->acoes, FALSE, FALSE, 0);

  GtkWidget* mais = gtk::botaoDeIcone("view-more-symbolic", "lugar-mais", t("Mais"));
  gtk::aoClicar(mais, [dados, mais] { dados->central->abrirMenu(dados, std::nullopt, mais); });
  gtk_box_pack_start(GTK_BOX(corpo), mais, FALSE, FALSE, 0);

  g_signal_connect(caixa, "enter-notify-event", reinterpret_cast<GCallback>(+[](GtkWidget*, GdkEventCrossing*, gpointer p) -> gboolean {
                     auto* l = static_cast<LinhaDeLugar*>(p);
                     l->sobre = true;
                     mostrarAcoesDaLinha(l);
                     return FALSE;
                   }),
                   dados);
  g_signal_connect(caixa, "leave-notify-event", reinterpret_cast<GCallback>(+[](GtkWidget*, GdkEventCrossing* e, gpointer p) -> gboolean {
                     // Moving onto a button of the row is still over the row.
                     if (e->detail == GDK_NOTIFY_INFERIOR) return FALSE;
                     auto* l = static_cast<LinhaDeLugar*>(p);
                     l->sobre = false;
                     mostrarAcoesDaLinha(l);
                     return FALSE;
                   }),
                   dados);
  g_signal_connect(caixa, "button-press-event", reinterpret_cast<GCallback>(+[](GtkWidget* w, GdkEventButton* e, gpointer p) -> gboolean {
                     if (e->type != GDK_BUTTON_PRESS || e->button != GDK_BUTTON_SECONDARY) return FALSE;
                     auto* l = static_cast<LinhaDeLugar*>(p);
                     int x = 0, y = 0;
                     gtk_widget_translate_coordinates(w, gtk_widget_get_toplevel(w), static_cast<int>(e->x),
                                                      static_cast<int>(e->y), &x, &y);
                     l->central->abrirMenu(l, largura::Ponto{static_cast<double>(x), static_cast<double>(y)}, nullptr);
                     return TRUE;
                   }),
                   dados);
  return linha;
}

GtkWidget* Central::lista(const std::vector<LugarDeTrabalho>& lugares, const LugarDeTrabalho* mostrado) {
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  GtkWidget* caixa = gtk_list_box_new();
  gtk_widget_set_name(caixa, "lista-lugares");
  gtk_list_box_set_selection_mode(GTK_LIST_BOX(caixa), largo_ ? GTK_SELECTION_SINGLE : GTK_SELECTION_NONE);
  gtk_list_box_set_activate_on_single_click(GTK_LIST_BOX(caixa), TRUE);
  pararLote();
  listaEmObra_ = caixa;
  pendentes_ = lugares;
  // The shown place's row comes in the first batch, so it can be marked.
  std::size_t primeiras = kLinhasPorLote;
  if (mostrado)
    for (std::size_t i = 0; i < pendentes_.size(); ++i)
      if (pendentes_[i].id == mostrado->id) primeiras = std::max(primeiras, i + 1);
  for (; proximo_ < std::min(primeiras, pendentes_.size()); ++proximo_) {
    GtkWidget* w = linha(pendentes_[proximo_]);
    if (largo_ && mostrado && mostrado->id == pendentes_[proximo_].id)
      g_object_set_data(G_OBJECT(caixa), "central-escolhida", w);
    gtk_container_add(GTK_CONTAINER(caixa), w);
  }
  if (auto* escolhida = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(caixa), "central-escolhida")))
    gtk_list_box_select_row(GTK_LIST_BOX(caixa), GTK_LIST_BOX_ROW(escolhida));
  if (proximo_ < pendentes_.size())
    lote_ = g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        +[](gpointer p) -> gboolean {
          auto* c = static_cast<Central*>(p);
          if (c->acrescentarLote()) return G_SOURCE_CONTINUE;
          c->lote_ = 0;
          c->pendentes_.clear();
          return G_SOURCE_REMOVE;
        },
        this, nullptr);
  g_signal_connect(caixa, "row-activated", reinterpret_cast<GCallback>(+[](GtkListBox*, GtkListBoxRow* r, gpointer p) {
                     auto* dados = static_cast<LinhaDeLugar*>(g_object_get_data(G_OBJECT(r), "central-linha"));
                     if (dados) static_cast<Central*>(p)->tocar(dados->lugar);
                   }),
                   this);
  gtk_container_add(GTK_CONTAINER(rolagem), caixa);
  return rolagem;
}

GtkWidget* Central::detalheDe(const LugarDeTrabalho& lugar) {
  if (detalhe_ && detalheDe_ == lugar.id) {
    if (GtkWidget* pai = gtk_widget_get_parent(detalhe_)) gtk_container_remove(GTK_CONTAINER(pai), detalhe_);
    return detalhe_;
  }
  if (detalhe_) {
    gtk_widget_destroy(detalhe_);
    g_object_unref(detalhe_);
    detalhe_ = nullptr;
  }
  GtkWidget* w = e_.detalhe ? e_.detalhe(lugar) : nullptr;
  if (!w) w = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(w, lugar.id.c_str());
  detalhe_ = GTK_WIDGET(g_object_ref_sink(w));
  detalheDe_ = lugar.id;
  return detalhe_;
}

void Central::redesenhar() {
  if (destruida_) return;
  marcando_ = true;
  for (auto& [aba, chip] : abas_) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(chip), aba == aba_);
  marcando_ = false;
  gtk_widget_set_sensitive(atualizar_, !e_.carregando);
  gtk_widget_set_visible(girando_, e_.carregando);
  if (e_.carregando)
    gtk_spinner_start(GTK_SPINNER(girando_));
  else
    gtk_spinner_stop(GTK_SPINNER(girando_));
  auto marcarAtivo = [](GtkWidget* b, bool ativo) {
    GtkStyleContext* s = gtk_widget_get_style_context(b);
    if (ativo)
      gtk_style_context_add_class(s, "central-filtro-ativo");
    else
      gtk_style_context_remove_class(s, "central-filtro-ativo");
  };
  marcarAtivo(filtroEstado_, estado_.has_value());
  marcarAtivo(filtroTipo_, tipo_.has_value());
  const std::string dicaDaOrdem = t(recentes_ ? "Mais recentes primeiro" : "Ordem alfabética");
  gtk_widget_set_tooltip_text(ordenar_, dicaDaOrdem.c_str());
  atk_object_set_name(gtk_widget_get_accessible(ordenar_), dicaDaOrdem.c_str());

  const auto filtrados =
      filtrarLugares(e_.lugares, {.aba = aba_, .busca = busca_, .estado = estado_, .tipo = tipo_, .recentes = recentes_});
  const LugarDeTrabalho* mostrado = nullptr;
  for (const auto& l : filtrados)
    if (selecionado_ && l.id == *selecionado_) mostrado = &l;
  if (!mostrado && !filtrados.empty()) mostrado = &filtrados.front();

  const auto conectados = std::count_if(filtrados.begin(), filtrados.end(),
                                        [](const LugarDeTrabalho& l) { return l.estado == EstadoDoLugar::conectado; });
  gtk::definirTexto(contagem_, std::to_string(filtrados.size()) + " " + t("lugares") + " · " +
                                   std::to_string(conectados) + " " + t("conectados"));
  gtk_widget_set_visible(limpar_, filtrado());

  // Until the first allocation the layout is unknown: one build, not two.
  if (largura_ == 0) return;
  pararLote();
  if (detalhe_)
    if (GtkWidget* pai = gtk_widget_get_parent(detalhe_)) gtk_container_remove(GTK_CONTAINER(pai), detalhe_);
  gtk::esvaziar(conteudo_);
  GtkWidget* corpo = nullptr;
  if (filtrados.empty()) {
    corpo = painelVazio();
  } else if (largo_) {
    corpo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    GtkWidget* coluna = lista(filtrados, mostrado);
    gtk_widget_set_size_request(coluna, larguraDaLista(largura_), -1);
    gtk_box_pack_start(GTK_BOX(corpo), coluna, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(corpo), gtk_separator_new(GTK_ORIENTATION_VERTICAL), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(corpo), detalheDe(*mostrado), TRUE, TRUE, 0);
  } else if (!detalheAberto_) {
    corpo = lista(filtrados, mostrado);
  } else {
    corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    GtkWidget* voltar = gtk::botaoDeLinha("voltar-a-lista", "go-previous-symbolic", t("Voltar à lista"));
    gtk_widget_set_halign(voltar, GTK_ALIGN_START);
    gtk::aoClicar(voltar, [this] {
      detalheAberto_ = false;
      agendarRedesenho();
    });
    gtk_box_pack_start(GTK_BOX(corpo), voltar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(corpo), detalheDe(*mostrado), TRUE, TRUE, 0);
  }
  gtk_box_pack_start(GTK_BOX(conteudo_), corpo, TRUE, TRUE, 0);
  gtk_widget_show_all(corpo);
}

GtkWidget* Central::construir() {
  instalarCssDaCentral();
  raiz_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(raiz_, "central-de-lugares");
  gtk_container_set_border_width(GTK_CONTAINER(raiz_), 12);
  gtk_box_pack_start(GTK_BOX(raiz_), cabecalho(), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(raiz_), barraDeAbas(), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(raiz_), barraDeBusca(), FALSE, FALSE, 0);

  GtkWidget* linhaDaContagem = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  contagem_ = gtk_label_new("");
  gtk_widget_set_name(contagem_, "contagem-lugares");
  gtk_label_set_xalign(GTK_LABEL(contagem_), 0);
  gtk_box_pack_start(GTK_BOX(linhaDaContagem), contagem_, FALSE, FALSE, 0);
  limpar_ = gtk_button_new_with_label(t("Limpar filtros"));
  gtk_widget_set_name(limpar_, "limpar-filtros");
  gtk_button_set_relief(GTK_BUTTON(limpar_), GTK_RELIEF_NONE);
  gtk_widget_set_no_show_all(limpar_, TRUE);
  gtk::aoClicar(limpar_, [this] {
    estado_.reset();
    tipo_.reset();
    // Emptying the field redraws through its own signal.
    if (busca_.empty())
      redesenhar();
    else
      gtk_entry_set_text(GTK_ENTRY(entrada_), "");
  });
  gtk_box_pack_start(GTK_BOX(linhaDaContagem), limpar_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(raiz_), linhaDaContagem, FALSE, FALSE, 0);

  conteudo_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(conteudo_, "conteudo-lugares");
  gtk_box_pack_start(GTK_BOX(raiz_), conteudo_, TRUE, TRUE, 0);

  g_signal_connect(raiz_, "size-allocate", reinterpret_cast<GCallback>(+[](GtkWidget*, GdkRectangle* a, gpointer p) {
                     auto* c = static_cast<Central*>(p);
                     const bool largo = a->width >= kLarguraLarga;
                     const bool mudou = c->largura_ == 0 || largo != c->largo_ ||
                                        (largo && larguraDaLista(a->width) != larguraDaLista(c->largura_));
                     c->largura_ = a->width;
                     if (!mudou) return;
                     c->largo_ = largo;
                     c->agendarRedesenho();
                   }),
                   this);
  // Gone from the screen: nothing more is built into it.
  g_signal_connect(raiz_, "destroy", reinterpret_cast<GCallback>(+[](GtkWidget*, gpointer p) {
                     auto* c = static_cast<Central*>(p);
                     c->pararLote();
                     if (c->redesenho_) g_source_remove(c->redesenho_);
                     c->redesenho_ = 0;
                     c->destruida_ = true;
                   }),
                   this);
  redesenhar();
  return raiz_;
}

} // namespace

GtkWidget* criarCentralDeLugares(EntradasDaCentral entradas) {
  auto* c = new Central(std::move(entradas));
  GtkWidget* raiz = c->construir();
  g_object_set_data_full(G_OBJECT(raiz), "central-de-lugares", c, +[](gpointer p) { delete static_cast<Central*>(p); });
  return raiz;
}

void atualizarCentralDeLugares(GtkWidget* central, std::vector<LugarDeTrabalho> lugares, bool carregando) {
  auto* c = static_cast<Central*>(g_object_get_data(G_OBJECT(central), "central-de-lugares"));
  if (c) c->atualizar(std::move(lugares), carregando);
}

} // namespace zerezi
