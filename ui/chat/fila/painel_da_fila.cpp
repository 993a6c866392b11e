#include "ui/chat/fila/painel_da_fila.hpp"

#include <gtk/gtk.h>

#include <charconv>
#include <cstring>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

#include "app/chat/fila/fila_do_chat.hpp"
#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "base/ouvivel.hpp"
#include "base/texto.hpp"
#include "core/filas/fila_remota.hpp"
#include "data/registros/message.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/chat/fila/etiqueta_da_fila.hpp"
#include "ui/menus/largura.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

using fila_do_chat::alturaDaLista;

constexpr const char* kAlvoDoArrasto = "application/x-zerezi-item-da-fila";

// Whether the panel has anything to show for the conversation.
bool painelTemConteudo(AppState& estado, const std::string& id) {
  const auto& filas = filasDoEstado(estado);
  return !filas.filaDe(id).empty() || !filas.itensRodandoNaFila(id).empty() || !filas.falhasDaFila(id).empty();
}

// A queue operation of the panel, which needs nothing after it ends.
void _acao(GtkWidget* tela, std::function<base::Tarefa<void>()> operacao) {
  acaoNaFila(tela, [operacao = std::move(operacao)](GtkWidget* const&) { return operacao(); });
}

// `folha`: the list inside the sheet rather than inline.
struct FormaDaLista {
  bool folha = false;
  bool compacto = false;
};

// The controls and the prompts of a queue, inline or in the sheet; updated
// in place, rebuilt only when the queue itself changed.
class ListaDaFila {
public:
  ListaDaFila(AppState& estado, FormaDaLista forma)
      : estado_(estado), folha_(forma.folha), compacto_(forma.compacto) {
    raiz_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_widget_set_name(raiz_, forma.folha ? "lista-da-fila-na-folha" : "lista-da-fila");
    g_object_set_data_full(G_OBJECT(raiz_), "zerezi-lista-da-fila", this,
                           [](gpointer d) { delete static_cast<ListaDaFila*>(d); });
  }
  GtkWidget* widget() const { return raiz_; }

  void atualizar(const std::string& id) {
    auto& filas = filasDoEstado(estado_);
    const auto& fila = filas.filaDe(id);
    const auto remota = filas.filaCompartilhadaDe(id);
    SituacaoDaFila situacao{.pausada = filas.filaParadaDe(id).has_value(),
                            .pararEmErro = filas.pararFilaEmErro(id),
                            .compartilhada = remota != nullptr,
                            .avisar = remota && remota->snapshot.value("notify", false) == true,
                            .aguardando = remota && (!remota->online || !remota->outbox.empty()),
                            .rodando = filas.itensRodandoNaFila(id),
                            .falhas = filas.falhasDaFila(id)};
    std::string assinatura = id + (situacao.pausada ? "|p" : "|r") + (situacao.pararEmErro ? "|e" : "|-") +
                             (situacao.compartilhada ? "|c" : "|l") + (situacao.avisar ? "|a" : "|-") +
                             (situacao.aguardando ? "|s" : "|-");
    for (const auto& m : fila) assinatura += "|" + m.id();
    for (const auto& m : situacao.rodando) assinatura += "|r:" + m.id();
    for (const auto& f : situacao.falhas) assinatura += "|f:" + f.id + ":" + f.motivo;
    if (assinatura != assinatura_) {
      assinatura_ = assinatura;
      id_ = id;
      montar(fila, situacao);
      return;
    }
    for (const auto& [rotulo, item] : previsoes_) gtk::definirTexto(rotulo, textoDaPrevisaoNaLista(item));
  }

private:
  struct SituacaoDaFila {
    bool pausada = false;
    bool pararEmErro = false;
    bool compartilhada = false;
    bool avisar = false;
    bool aguardando = false; // the shared queue is offline or has unsent additions
    std::vector<Message> rodando;
    std::vector<FalhaDaFila> falhas;
  };

  // A running shared item reads "Executando no aparelho vinculado · <estimate>".
  std::string textoDaPrevisaoNaLista(const std::string& item) const {
    const std::string previsao = rotuloPrevisaoDaFila(estado_, id_, item);
    if (!rodandoAqui_.count(item)) return previsao;
    return std::string(t("Executando no aparelho vinculado")) + " · " + previsao;
  }

  void montarCompartilhada(const SituacaoDaFila& situacao) {
    if (!situacao.compartilhada) return;
    GtkWidget* avisar = gtk_check_button_new_with_label(t("Avisar ao terminar"));
    gtk_widget_set_name(avisar, "fila-avisar-ao-terminar");
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(avisar), situacao.avisar);
    g_signal_connect(avisar, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer d) {
                       auto* self = static_cast<ListaDaFila*>(d);
                       const bool valor = gtk_toggle_button_get_active(b);
                       const std::string id = self->id_;
                       AppState& estado = self->estado_;
                       _acao(self->raiz_, [&estado, id, valor]() -> base::Tarefa<void> {
                         auto definir = filasDoEstado(estado).configurarFilaCompartilhada(id, "settings", valor);
                         co_await std::move(definir);
                       });
                     }),
                     this);
    gtk_box_pack_start(GTK_BOX(raiz_), avisar, FALSE, FALSE, 0);
    if (situacao.aguardando) {
      GtkWidget* nota = gtk_label_new(t("Aguardando sincronização. O executor precisa estar conectado."));
      gtk_widget_set_name(nota, "fila-aguardando-sincronizacao");
      gtk_label_set_xalign(GTK_LABEL(nota), 0);
      gtk_label_set_line_wrap(GTK_LABEL(nota), TRUE);
      gtk_style_context_add_class(gtk_widget_get_style_context(nota), "dim-label");
      gtk_box_pack_start(GTK_BOX(raiz_), nota, FALSE, FALSE, 0);
    }
    for (const auto& m : situacao.rodando) {
      rodandoAqui_.insert(m.id());
      GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
      gtk_widget_set_name(linha, ("rodando-" + m.id()).c_str());
      const std::string texto = base::aparar(m.text());
      GtkWidget* rotulo = gtk_label_new(texto.empty() ? t("Mensagem com anexos") : texto.c_str());
      gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
      gtk_label_set_ellipsize(GTK_LABEL(rotulo), PANGO_ELLIPSIZE_END);
      gtk_box_pack_start(GTK_BOX(linha), rotulo, FALSE, FALSE, 0);
      GtkWidget* previsao = gtk_label_new(textoDaPrevisaoNaLista(m.id()).c_str());
      gtk_widget_set_name(previsao, "previsao-rodando");
      gtk_label_set_xalign(GTK_LABEL(previsao), 0);
      gtk_label_set_ellipsize(GTK_LABEL(previsao), PANGO_ELLIPSIZE_END);
      gtk_style_context_add_class(gtk_widget_get_style_context(previsao), "dim-label");
      gtk_box_pack_start(GTK_BOX(linha), previsao, FALSE, FALSE, 0);
      previsoes_.emplace_back(previsao, m.id());
      gtk_box_pack_start(GTK_BOX(raiz_), linha, FALSE, FALSE, 0);
    }
    for (std::size_t i = 0; i < situacao.falhas.size() && i < fila_do_chat::kFalhasMostradas; ++i) {
      GtkWidget* falha = gtk_label_new(situacao.falhas[i].motivo.c_str());
      gtk_widget_set_name(falha, ("falha-" + situacao.falhas[i].id).c_str());
      gtk_label_set_xalign(GTK_LABEL(falha), 0);
      gtk_label_set_line_wrap(GTK_LABEL(falha), TRUE);
      gtk_style_context_add_class(gtk_widget_get_style_context(falha), "error");
      gtk_box_pack_start(GTK_BOX(raiz_), falha, FALSE, FALSE, 0);
    }
  }

  void montar(const std::vector<Message>& fila, const SituacaoDaFila& situacao) {
    const bool pausada = situacao.pausada;
    const bool pararEmErro = situacao.pararEmErro;
    previsoes_.clear();
    rodandoAqui_.clear();
    gtk::esvaziar(raiz_);
    GtkWidget* controles = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    GtkWidget* alternar = gtk_button_new();
    gtk_widget_set_name(alternar, "fila-alternar");
    gtk_button_set_relief(GTK_BUTTON(alternar), GTK_RELIEF_NONE);
    gtk_button_set_always_show_image(GTK_BUTTON(alternar), TRUE);
    gtk_button_set_image(GTK_BUTTON(alternar),
                         gtk_image_new_from_icon_name(pausada ? "media-playback-start-symbolic"
                                                              : "media-playback-pause-symbolic",
                                                      GTK_ICON_SIZE_BUTTON));
    gtk_button_set_label(GTK_BUTTON(alternar), pausada ? t("Continuar") : t("Pausar fila"));
    const std::string id = id_;
    AppState& estado = estado_;
    gtk::aoClicar(alternar, [this, &estado, id, pausada] {
      _acao(raiz_, [&estado, id, pausada] {
        return pausada ? filasDoEstado(estado).retomarFilaEm(id) : filasDoEstado(estado).desativarFilaEm(id);
      });
    });
    gtk_box_pack_start(GTK_BOX(controles), alternar, FALSE, FALSE, 0);

    GtkWidget* emErro = gtk_toggle_button_new_with_label(t("Parar em erro"));
    gtk_widget_set_name(emErro, "fila-parar-em-erro");
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(emErro), pararEmErro);
    g_signal_connect(emErro, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer d) {
                       auto* self = static_cast<ListaDaFila*>(d);
                       const bool valor = gtk_toggle_button_get_active(b);
                       const std::string id = self->id_;
                       AppState& estado = self->estado_;
                       _acao(self->raiz_, [&estado, id, valor]() -> base::Tarefa<void> {
                         auto definir = filasDoEstado(estado).definirPararFilaEmErro(id, valor);
                         co_await std::move(definir);
                       });
                     }),
                     this);
    gtk_box_pack_start(GTK_BOX(controles), emErro, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(raiz_), controles, FALSE, FALSE, 0);
    montarCompartilhada(situacao);

    if (!fila.empty()) {
      GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
      gtk_widget_set_name(rolagem, "prompts-da-fila");
      gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
      gtk_widget_set_size_request(rolagem, -1, alturaDaLista(fila.size(), folha_));
      GtkWidget* linhas = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
      for (std::size_t i = 0; i < fila.size(); ++i) adicionarLinha(linhas, fila[i], i);
      gtk_container_add(GTK_CONTAINER(rolagem), linhas);
      gtk_box_pack_start(GTK_BOX(raiz_), rolagem, FALSE, FALSE, 0);
    }
    // The inline list itself is shown or hidden by its panel (it does not
    // show with it), so only what it holds is shown here.
    GList* filhos = gtk_container_get_children(GTK_CONTAINER(raiz_));
    for (GList* l = filhos; l; l = l->next) gtk_widget_show_all(GTK_WIDGET(l->data));
    g_list_free(filhos);
  }

  void adicionarLinha(GtkWidget* linhas, const Message& m, std::size_t i) {
    GtkWidget* linha = EtiquetaDaFila(estado_, m, compacto_ || folha_);
    if (auto* previsao = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(linha), "zerezi-previsao")))
      previsoes_.emplace_back(previsao, m.id());
    GtkWidget* caixa = gtk_event_box_new();
    gtk_widget_set_name(caixa, ("reordenar-" + m.id()).c_str());
    gtk_container_add(GTK_CONTAINER(caixa), linha);
    g_object_set_data(G_OBJECT(caixa), "zerezi-indice", GUINT_TO_POINTER(i));
    static GtkTargetEntry alvo{const_cast<gchar*>(kAlvoDoArrasto), GTK_TARGET_SAME_APP, 0};
    gtk_drag_dest_set(caixa, GTK_DEST_DEFAULT_ALL, &alvo, 1, GDK_ACTION_MOVE);
    g_signal_connect(caixa, "drag-data-received",
                     G_CALLBACK(+[](GtkWidget* w, GdkDragContext*, gint, gint, GtkSelectionData* dados, guint, guint,
                                    gpointer d) {
                       const guchar* bruto = gtk_selection_data_get_data(dados);
                       const gint tamanho = gtk_selection_data_get_length(dados);
                       if (!bruto || tamanho <= 0) return;
                       const std::size_t novo = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(w), "zerezi-indice"));
                       static_cast<ListaDaFila*>(d)->receber(
                           std::string_view(reinterpret_cast<const char*>(bruto), std::size_t(tamanho)), novo);
                     }),
                     this);
    if (auto* alca = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(linha), "zerezi-alca"))) {
      // The row names its conversation too: another conversation's panel
      // (a floating window) takes drops of the same kind.
      const std::string carga = id_ + '\n' + std::to_string(i);
      g_object_set_data_full(G_OBJECT(alca), "zerezi-carga-do-arrasto", g_strdup(carga.c_str()), g_free);
      gtk_drag_source_set(alca, GDK_BUTTON1_MASK, &alvo, 1, GDK_ACTION_MOVE);
      g_signal_connect(alca, "drag-data-get",
                       G_CALLBACK(+[](GtkWidget* w, GdkDragContext*, GtkSelectionData* dados, guint, guint, gpointer) {
                         const auto* s =
                             static_cast<const char*>(g_object_get_data(G_OBJECT(w), "zerezi-carga-do-arrasto"));
                         gtk_selection_data_set(dados, gtk_selection_data_get_target(dados), 8,
                                                reinterpret_cast<const guchar*>(s), static_cast<gint>(std::strlen(s)));
                       }),
                       nullptr);
    }
    gtk_box_pack_start(GTK_BOX(linhas), caixa, FALSE, FALSE, 0);
  }

public:
  // `carga` is "conversation\nindex" from a row's handle; a row of another
  // conversation's queue is refused, so neither queue moves.
  void receber(std::string_view carga, std::size_t novo) {
    const auto corte = carga.rfind('\n');
    if (corte == std::string_view::npos || carga.substr(0, corte) != id_) return;
    const std::string_view indice = carga.substr(corte + 1);
    std::size_t de = 0;
    const auto [fim, erro] = std::from_chars(indice.data(), indice.data() + indice.size(), de);
    if (erro != std::errc() || fim != indice.data() + indice.size()) return;
    soltar(de, novo);
  }

  // The prompt dragged from `de` was dropped on the row at `novo`.
  void soltar(std::size_t de, std::size_t novo) {
    if (de == novo) return;
    const std::string id = id_;
    AppState& estado = estado_;
    _acao(raiz_, [&estado, id, de, novo]() -> base::Tarefa<void> {
      auto op = filasDoEstado(estado).reordenarFilaEm(id, de, fila_do_chat::destinoDoArrasto(de, novo));
      co_await std::move(op);
    });
  }

private:
  AppState& estado_;
  bool folha_;
  bool compacto_;
  GtkWidget* raiz_ = nullptr;
  std::string id_;
  std::string assinatura_;
  // Each row's estimate, refreshed in place.
  std::vector<std::pair<GtkWidget*, std::string>> previsoes_;
  std::set<std::string> rodandoAqui_;
};

class PainelDaFila {
public:
  PainelDaFila(AppState& estado, std::function<std::optional<std::string>()> conversaId, bool compacto)
      : estado_(estado), conversaId_(std::move(conversaId)), compacto_(compacto) {
    raiz_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_name(raiz_, "painel-da-fila");
    gtk_widget_set_no_show_all(raiz_, TRUE);
    g_object_set_data_full(G_OBJECT(raiz_), "zerezi-painel-da-fila", this,
                           [](gpointer d) { delete static_cast<PainelDaFila*>(d); });

    caixa_ = gtk_frame_new(nullptr);
    gtk_widget_set_name(caixa_, "caixa-da-fila");
    GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    gtk_container_set_border_width(GTK_CONTAINER(coluna), 6);
    gtk_container_add(GTK_CONTAINER(caixa_), coluna);

    cabecalho_ = gtk_event_box_new();
    gtk_widget_set_name(cabecalho_, "fila-cabecalho");
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    icone_ = gtk_image_new();
    gtk_box_pack_start(GTK_BOX(linha), icone_, FALSE, FALSE, 0);
    titulo_ = gtk_label_new("");
    gtk_widget_set_name(titulo_, "fila-titulo");
    gtk_label_set_xalign(GTK_LABEL(titulo_), 0);
    gtk_box_pack_start(GTK_BOX(linha), titulo_, FALSE, FALSE, 0);
    previsao_ = gtk_label_new("");
    gtk_widget_set_name(previsao_, "fila-previsao");
    gtk_label_set_xalign(GTK_LABEL(previsao_), 0);
    gtk_label_set_ellipsize(GTK_LABEL(previsao_), PANGO_ELLIPSIZE_END);
    gtk_style_context_add_class(gtk_widget_get_style_context(previsao_), "dim-label");
    gtk_box_pack_start(GTK_BOX(linha), previsao_, TRUE, TRUE, 0);
    abrirFolha_ = gtk_image_new_from_icon_name("go-up-symbolic", GTK_ICON_SIZE_MENU);
    gtk_widget_set_name(abrirFolha_, "fila-abrir-folha");
    gtk_widget_set_no_show_all(abrirFolha_, TRUE);
    gtk_box_pack_end(GTK_BOX(linha), abrirFolha_, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(cabecalho_), linha);
    g_signal_connect(cabecalho_, "button-release-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer d) -> gboolean {
                       auto* p = static_cast<PainelDaFila*>(d);
                       if (!p->estreita_) return FALSE;
                       p->_abrirFolha();
                       return TRUE;
                     }),
                     this);
    gtk_box_pack_start(GTK_BOX(coluna), cabecalho_, FALSE, FALSE, 0);

    auto* lista = new ListaDaFila(estado_, {.compacto = compacto_});
    lista_ = lista->widget();
    gtk_widget_set_no_show_all(lista_, TRUE);
    gtk_box_pack_start(GTK_BOX(coluna), lista_, FALSE, FALSE, 0);
    // Beside the chat page's compose box the panel keeps to the page body.
    GtkWidget* corpo = compacto_ ? caixa_ : Miolo(caixa_, fila_do_chat::kLarguraMaxDoMiolo);
    gtk_box_pack_start(GTK_BOX(raiz_), corpo, FALSE, FALSE, 0);
    gtk_widget_show_all(corpo);

    g_signal_connect(raiz_, "size-allocate", G_CALLBACK(+[](GtkWidget*, GdkRectangle* r, gpointer d) {
                       auto* p = static_cast<PainelDaFila*>(d);
                       if (fila_do_chat::estreita(r->width) == p->estreita_) return;
                       p->estreita_ = !p->estreita_;
                       // Not inside the allocation itself.
                       if (p->ocioso_) return;
                       p->ocioso_ = g_idle_add_full(G_PRIORITY_HIGH_IDLE, +[](gpointer d) -> gboolean {
                         auto* p = static_cast<PainelDaFila*>(d);
                         p->ocioso_ = 0;
                         p->atualizar();
                         return G_SOURCE_REMOVE;
                       }, d, nullptr);
                     }),
                     this);
    g_signal_connect(raiz_, "destroy",
                     G_CALLBACK(+[](GtkWidget*, gpointer d) { static_cast<PainelDaFila*>(d)->soltar(); }), this);
    ouvinte_ = nucleo(estado_).adicionarOuvinte([this] { atualizar(); });
    relogio_ = g_timeout_add_seconds(15, +[](gpointer d) -> gboolean {
      static_cast<PainelDaFila*>(d)->atualizar();
      return G_SOURCE_CONTINUE;
    }, this);
    atualizar();
  }
  ~PainelDaFila() { soltar(); }

  GtkWidget* widget() const { return raiz_; }

  void atualizar() {
    if (!raiz_) return;
    const auto id = conversaId_ ? conversaId_() : std::nullopt;
    const bool mostrar = id && painelTemConteudo(estado_, *id);
    gtk_widget_set_visible(raiz_, mostrar);
    if (!mostrar) return;
    const bool pausada = filasDoEstado(estado_).filaParadaDe(*id).has_value();
    gtk_image_set_from_icon_name(GTK_IMAGE(icone_),
                                 pausada ? "media-playback-pause-symbolic" : "media-playlist-consecutive-symbolic",
                                 GTK_ICON_SIZE_BUTTON);
    gtk_widget_set_name(icone_, pausada ? "fila-icone-pausa" : "fila-icone-andando");
    gtk::definirTexto(
        titulo_, fila_do_chat::textoDoCabecalho(filasDoEstado(estado_).filaDe(*id).size(), limiteDaFila(estado_, *id), pausada));
    gtk::definirTexto(previsao_, rotuloPrevisaoDaFila(estado_, *id));
    gtk_widget_set_visible(abrirFolha_, estreita_);
    gtk_widget_set_visible(lista_, !estreita_);
    if (!estreita_) {
      if (auto* l = static_cast<ListaDaFila*>(g_object_get_data(G_OBJECT(lista_), "zerezi-lista-da-fila")))
        l->atualizar(*id);
    }
  }

  void _abrirFolha();

private:
  void soltar() {
    if (ouvinte_) nucleo(estado_).removerOuvinte(ouvinte_);
    ouvinte_ = 0;
    if (relogio_) g_source_remove(relogio_);
    relogio_ = 0;
    if (ocioso_) g_source_remove(ocioso_);
    ocioso_ = 0;
    raiz_ = nullptr;
  }

  AppState& estado_;
  std::function<std::optional<std::string>()> conversaId_;
  bool compacto_;
  bool estreita_ = false;
  GtkWidget* raiz_ = nullptr;
  GtkWidget* caixa_ = nullptr;
  GtkWidget* cabecalho_ = nullptr;
  GtkWidget* icone_ = nullptr;
  GtkWidget* titulo_ = nullptr;
  GtkWidget* previsao_ = nullptr;
  GtkWidget* abrirFolha_ = nullptr;
  GtkWidget* lista_ = nullptr;
  base::Ouvivel::Id ouvinte_ = 0;
  guint relogio_ = 0;
  guint ocioso_ = 0;
};

// The sheet follows the state on its own for as long as it is open.
struct FolhaDaFila {
  AppState& estado;
  std::string id;
  GtkWidget* previsao = nullptr;
  GtkWidget* lista = nullptr;
  base::Ouvivel::Id ouvinte = 0;

  void atualizar() {
    gtk::definirTexto(previsao, rotuloPrevisaoDaFila(estado, id));
    if (auto* l = static_cast<ListaDaFila*>(g_object_get_data(G_OBJECT(lista), "zerezi-lista-da-fila")))
      l->atualizar(id);
  }
};

void PainelDaFila::_abrirFolha() {
  const auto id = conversaId_ ? conversaId_() : std::nullopt;
  if (!id) return;
  AppState& estado = estado_;
  const bool compacto = compacto_;
  const std::string conversa = *id;
  largura::abrirPainel(
      [&estado, conversa, compacto](std::function<void()>) {
        GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
        gtk_widget_set_name(rolagem, "folha-da-fila");
        gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
        GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
        gtk_container_set_border_width(GTK_CONTAINER(coluna), 12);
        GtkWidget* titulo = gtk_label_new(t("Fila de prompts"));
        gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "titulo");
        gtk_label_set_xalign(GTK_LABEL(titulo), 0);
        gtk_box_pack_start(GTK_BOX(coluna), titulo, FALSE, FALSE, 0);
        auto* folha = new FolhaDaFila{estado, conversa};
        folha->previsao = gtk_label_new("");
        gtk_widget_set_name(folha->previsao, "fila-previsao-na-folha");
        gtk_label_set_xalign(GTK_LABEL(folha->previsao), 0);
        gtk_style_context_add_class(gtk_widget_get_style_context(folha->previsao), "dim-label");
        gtk_box_pack_start(GTK_BOX(coluna), folha->previsao, FALSE, FALSE, 0);
        folha->lista = (new ListaDaFila(estado, {.folha = true, .compacto = compacto}))->widget();
        gtk_box_pack_start(GTK_BOX(coluna), folha->lista, FALSE, FALSE, 0);
        gtk_container_add(GTK_CONTAINER(rolagem), coluna);
        folha->ouvinte = nucleo(estado).adicionarOuvinte([folha] { folha->atualizar(); });
        g_object_set_data_full(G_OBJECT(rolagem), "zerezi-folha-da-fila", folha, [](gpointer d) {
          auto* f = static_cast<FolhaDaFila*>(d);
          if (f->ouvinte) nucleo(f->estado).removerOuvinte(f->ouvinte);
          delete f;
        });
        folha->atualizar();
        gtk_widget_show_all(rolagem);
        return rolagem;
      },
      largura::OpcoesDoPainel{.largura = 520, .altura = 520, .dispensavel = true, .nome = "folha-da-fila"});
}

} // namespace

GtkWidget* PainelDaFilaDaConversa(AppState& estado, std::function<std::optional<std::string>()> conversaId,
                                  bool compacto) {
  return (new PainelDaFila(estado, std::move(conversaId), compacto))->widget();
}

} // namespace zerezi
