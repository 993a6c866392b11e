#include "ui/chat/extras_do_chat.hpp"

#include <gtk/gtk.h>

#include "app/chat/extras_do_chat.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/projetos_remotos.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/navegador.hpp"
#include "app/sugestoes/sugestoes_de_chat.hpp"
#include "base/fluxo.hpp"
#include "data/registros/conversation.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/avisos_na_tela/esconder_avisos.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/uso/limites_de_uso.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "vexo/relatar_page.hpp"

namespace zerezi {

using namespace extras_do_chat;

namespace {

constexpr guint kCruzamentoMs = 220;
constexpr guint kEspacoMs = 240;

void instalarEstiloDosExtras() {
  static bool feito = false;
  if (feito) return;
  feito = gtk::instalarCss(
      ".zerezi-convite { border-radius: 12px; padding: 10px 12px; box-shadow: 0 2px 6px alpha(black, 0.25); }\n"
      ".zerezi-convite-legenda { font-size: 10.5px; font-weight: 700; letter-spacing: 0.4px;"
      " color: @theme_selected_bg_color; }\n"
      ".zerezi-convite-titulo { font-size: 13px; font-weight: 600; }\n"
      ".zerezi-convite-motivo { font-size: 11.5px; }\n"
      ".zerezi-convite-projeto { font-size: 10.5px; }\n"
      ".zerezi-aviso-chat { border-radius: 12px; padding: 10px; }\n"
      ".zerezi-aviso-chat.atencao { background-color: alpha(#F59E0B, 0.075);"
      " border: 1px solid alpha(#F59E0B, 0.22); }\n"
      ".zerezi-aviso-chat.erro { background-color: alpha(#DC2626, 0.075);"
      " border: 1px solid alpha(#DC2626, 0.22); }\n"
      ".zerezi-credito-dica { font-size: 11px; }\n"
      ".zerezi-credito-erro { color: #DC2626; }\n");
}

GtkWidget* rotuloCom(const std::string& texto, const char* classe, int linhas) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_style_context_add_class(gtk_widget_get_style_context(l), classe);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  gtk_label_set_lines(GTK_LABEL(l), linhas);
  gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
  gtk_label_set_max_width_chars(GTK_LABEL(l), 38);
  return l;
}

GtkWidget* cartaoDoConvite(const SugestaoDeChat& s, const ConvitesDeChat::AoAbrir& aoAbrir) {
  GtkWidget* cartao = gtk_button_new();
  gtk_widget_set_name(cartao, ("convite-" + s.id).c_str());
  gtk_style_context_add_class(gtk_widget_get_style_context(cartao), "zerezi-convite");
  gtk_widget_set_size_request(cartao, -1, -1);
  gtk_widget_set_halign(cartao, GTK_ALIGN_END);
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 3);
  gtk_widget_set_size_request(coluna, -1, -1);

  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 5);
  gtk_box_pack_start(GTK_BOX(topo), gtk_image_new_from_icon_name("window-new-symbolic", GTK_ICON_SIZE_MENU), FALSE,
                     FALSE, 0);
  GtkWidget* legenda = gtk_label_new(t("Abrir em outro chat"));
  gtk_style_context_add_class(gtk_widget_get_style_context(legenda), "zerezi-convite-legenda");
  gtk_box_pack_start(GTK_BOX(topo), legenda, FALSE, FALSE, 0);
  GtkWidget* fechar = gtk::botaoDeIcone("window-close-symbolic", ("dispensar-" + s.id).c_str(), t("Dispensar"));
  gtk_button_set_relief(GTK_BUTTON(fechar), GTK_RELIEF_NONE);
  const std::string id = s.id;
  gtk::aoClicar(fechar, [id] { SugestoesDeChat::instance().dispensar(id); });
  gtk_box_pack_end(GTK_BOX(topo), fechar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), topo, FALSE, FALSE, 0);

  gtk_box_pack_start(GTK_BOX(coluna), rotuloCom(s.titulo, "zerezi-convite-titulo", 2), FALSE, FALSE, 0);
  if (!s.motivo.empty()) {
    GtkWidget* motivo = rotuloCom(s.motivo, "zerezi-convite-motivo", 3);
    gtk_style_context_add_class(gtk_widget_get_style_context(motivo), "dim-label");
    gtk_box_pack_start(GTK_BOX(coluna), motivo, FALSE, FALSE, 0);
  }
  if (!s.projeto.empty()) {
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    gtk_box_pack_start(GTK_BOX(linha), gtk_image_new_from_icon_name("folder-symbolic", GTK_ICON_SIZE_MENU), FALSE,
                       FALSE, 0);
    GtkWidget* projeto = rotuloCom(s.projeto, "zerezi-convite-projeto", 1);
    gtk_label_set_line_wrap(GTK_LABEL(projeto), FALSE);
    gtk_style_context_add_class(gtk_widget_get_style_context(projeto), "dim-label");
    gtk_box_pack_start(GTK_BOX(linha), projeto, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(coluna), linha, FALSE, FALSE, 0);
  }
  gtk_container_add(GTK_CONTAINER(cartao), coluna);
  gtk::aoClicar(cartao, [s, aoAbrir] {
    if (aoAbrir) aoAbrir(s);
  });
  return cartao;
}

// The panel of one reason: the tone's icon or a spinner, the texts, the button.
GtkWidget* painelDoMotivo(const AvisoIndisponivel& a, std::function<void(std::string)> resolver) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 11);
  gtk_widget_set_name(caixa, a.chave.c_str());
  GtkStyleContext* ec = gtk_widget_get_style_context(caixa);
  gtk_style_context_add_class(ec, "zerezi-aviso-chat");
  gtk_style_context_add_class(ec, a.tom == extras_do_chat::TomDoAviso::atencao ? "atencao" : "erro");
  GtkWidget* marca = nullptr;
  if (a.girando) {
    marca = gtk_spinner_new();
    gtk_spinner_start(GTK_SPINNER(marca));
  } else {
    marca = gtk_image_new_from_icon_name(a.tom == extras_do_chat::TomDoAviso::atencao ? "dialog-warning-symbolic"
                                                                      : "dialog-error-symbolic",
                                         GTK_ICON_SIZE_LARGE_TOOLBAR);
  }
  gtk_widget_set_valign(marca, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(caixa), marca, FALSE, FALSE, 0);
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 3);
  GtkWidget* titulo = gtk_label_new(nullptr);
  char* m = g_markup_printf_escaped("<b>%s</b>", a.titulo.c_str());
  gtk_label_set_markup(GTK_LABEL(titulo), m);
  g_free(m);
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_label_set_line_wrap(GTK_LABEL(titulo), TRUE);
  gtk_box_pack_start(GTK_BOX(coluna), titulo, FALSE, FALSE, 0);
  if (!a.detalhe.empty()) {
    GtkWidget* detalhe = gtk_label_new(a.detalhe.c_str());
    gtk_label_set_xalign(GTK_LABEL(detalhe), 0);
    gtk_label_set_line_wrap(GTK_LABEL(detalhe), TRUE);
    gtk_style_context_add_class(gtk_widget_get_style_context(detalhe), "dim-label");
    gtk_box_pack_start(GTK_BOX(coluna), detalhe, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(caixa), coluna, TRUE, TRUE, 0);
  if (a.acao) {
    GtkWidget* botao = gtk_button_new_with_label(a.acao->c_str());
    gtk_widget_set_name(botao, "chat-indisponivel-acao");
    gtk_widget_set_valign(botao, GTK_ALIGN_CENTER);
    const std::string acao = *a.acao;
    gtk::aoClicar(botao, [resolver, acao] { resolver(acao); });
    gtk_box_pack_start(GTK_BOX(caixa), botao, FALSE, FALSE, 0);
  }
  return caixa;
}

} // namespace

// ---- invitations ----

ConvitesDeChat* ConvitesDeChat::criar(Origem origem, AoAbrir aoAbrir) {
  auto* c = new ConvitesDeChat(std::move(origem), std::move(aoAbrir));
  g_object_set_data_full(G_OBJECT(c->raiz_), "zerezi-convites", c,
                         [](gpointer p) { delete static_cast<ConvitesDeChat*>(p); });
  g_signal_connect(c->raiz_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* c = static_cast<ConvitesDeChat*>(d);
                     if (c->ouvinte_) SugestoesDeChat::instance().removerOuvinte(c->ouvinte_);
                     c->ouvinte_ = 0;
                   }),
                   c);
  return c;
}

ConvitesDeChat::ConvitesDeChat(Origem origem, AoAbrir aoAbrir)
    : origem_(std::move(origem)), aoAbrir_(std::move(aoAbrir)) {
  instalarEstiloDosExtras();
  raiz_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(raiz_, "convites-de-chat");
  gtk_widget_set_halign(raiz_, GTK_ALIGN_END);
  gtk_widget_set_valign(raiz_, GTK_ALIGN_START);
  gtk_widget_set_margin_top(raiz_, 10);
  gtk_widget_set_margin_end(raiz_, 12);
  gtk_widget_set_size_request(raiz_, -1, -1);
  gtk_widget_set_no_show_all(raiz_, TRUE);
  ouvinte_ = SugestoesDeChat::instance().adicionarOuvinte([this] { atualizar(); });
  atualizar();
}

ConvitesDeChat::~ConvitesDeChat() {
  if (ouvinte_) SugestoesDeChat::instance().removerOuvinte(ouvinte_);
}

void ConvitesDeChat::atualizar() {
  const std::optional<std::string> origem = origem_ ? origem_() : std::nullopt;
  const auto lista = origem ? SugestoesDeChat::instance().de(*origem) : std::vector<SugestaoDeChat>{};
  std::string assinatura;
  for (const auto& s : lista) assinatura += s.id + '\x1f' + s.titulo + '\x1f' + s.motivo + '\x1f' + s.projeto + '\x1e';
  if (assinatura == mostrado_) return;
  mostrado_ = assinatura;
  gtk::esvaziar(raiz_);
  for (const auto& s : lista) {
    GtkWidget* c = cartaoDoConvite(s, aoAbrir_);
    // At most 300 px wide.
    gtk_box_pack_start(GTK_BOX(raiz_), c, FALSE, FALSE, 0);
    gtk_widget_show_all(c);
  }
  gtk_widget_set_visible(raiz_, !lista.empty());
}

// ---- unavailable chat ----

ChatIndisponivel* ChatIndisponivel::criar(AppState& estado, std::function<void()> abrirAjustes) {
  auto* c = new ChatIndisponivel(estado, std::move(abrirAjustes));
  g_object_set_data_full(G_OBJECT(c->raiz_), "zerezi-chat-indisponivel", c,
                         [](gpointer p) { delete static_cast<ChatIndisponivel*>(p); });
  g_signal_connect(c->raiz_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* c = static_cast<ChatIndisponivel*>(d);
                     *c->vivo_ = false;
                     if (c->limpeza_) g_source_remove(c->limpeza_);
                     c->limpeza_ = 0;
                   }),
                   c);
  return c;
}

ChatIndisponivel::ChatIndisponivel(AppState& estado, std::function<void()> abrirAjustes)
    : estado_(estado), abrirAjustes_(std::move(abrirAjustes)) {
  instalarEstiloDosExtras();
  raiz_ = gtk_revealer_new();
  gtk_widget_set_name(raiz_, "chat-indisponivel");
  gtk_revealer_set_transition_type(GTK_REVEALER(raiz_), GTK_REVEALER_TRANSITION_TYPE_SLIDE_DOWN);
  gtk_revealer_set_transition_duration(GTK_REVEALER(raiz_), kEspacoMs);
  pilha_ = gtk_stack_new();
  gtk_stack_set_transition_type(GTK_STACK(pilha_), GTK_STACK_TRANSITION_TYPE_CROSSFADE);
  gtk_stack_set_transition_duration(GTK_STACK(pilha_), kCruzamentoMs);
  gtk_stack_set_homogeneous(GTK_STACK(pilha_), FALSE);
  gtk_stack_set_interpolate_size(GTK_STACK(pilha_), TRUE);
  gtk_container_add(GTK_CONTAINER(raiz_), Miolo(pilha_, 920));
  gtk_widget_show_all(raiz_);
  atualizar();
}

void ChatIndisponivel::atualizar() {
  const auto motivo = motorDeTurnos(estado_).porQueNaoDaParaConversar();
  const bool restaurando = sincronizacaoDaConta(estado_).restaurandoConta && !sincronizacaoDaConta(estado_).conta;
  const auto aviso = avisoIndisponivel(
      motivo.has_value(), motivo ? motivo->titulo : std::string(), motivo ? motivo->detalhe : std::string(),
      motivo ? motivo->acao : std::nullopt,
      {.reconectando = projetosRemotos(estado_).reconectandoProjetoAtual(), .restaurando = restaurando});
  const std::string chave = aviso ? aviso->chave : kChaveDisponivel;
  if (chave == chave_) return;
  chave_ = chave;
  GtkWidget* novo = nullptr;
  if (aviso) {
    std::weak_ptr<bool> vivo = vivo_;
    novo = painelDoMotivo(*aviso, [this, vivo](std::string acao) {
      if (auto v = vivo.lock(); v && *v) base::disparar(_resolver(std::move(acao)), "resolver o chat indisponível");
    });
  } else {
    novo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_name(novo, kChaveDisponivel);
  }
  gtk_widget_show_all(novo);
  gtk_container_add(GTK_CONTAINER(pilha_), novo);
  gtk_stack_set_visible_child(GTK_STACK(pilha_), novo);
  gtk_revealer_set_reveal_child(GTK_REVEALER(raiz_), aviso.has_value());
  // The panels left behind go once the cross-fade is over.
  if (limpeza_) g_source_remove(limpeza_);
  limpeza_ = g_timeout_add(
      kCruzamentoMs + 40,
      +[](gpointer d) -> gboolean {
        auto* c = static_cast<ChatIndisponivel*>(d);
        c->limpeza_ = 0;
        GtkWidget* visivel = gtk_stack_get_visible_child(GTK_STACK(c->pilha_));
        GList* filhos = gtk_container_get_children(GTK_CONTAINER(c->pilha_));
        for (GList* l = filhos; l; l = l->next)
          if (l->data != visivel) gtk_widget_destroy(GTK_WIDGET(l->data));
        g_list_free(filhos);
        return G_SOURCE_REMOVE;
      },
      this);
}

base::Tarefa<void> ChatIndisponivel::_resolver(std::string acao) {
  if (!ehReconectar(acao)) {
    if (abrirAjustes_) abrirAjustes_();
    co_return;
  }
  if (!nucleo(estado_).current) co_return;
  const std::string chave = chave_;
  std::weak_ptr<bool> vivo = vivo_;
  OpcoesDaConexaoRemota opcoes;
  opcoes.forcar = true;
  auto conectar = projetosRemotos(estado_).conectarProjetoRemoto(nucleo(estado_).current->id(),
                                                                 nucleo(estado_).current->projeto, opcoes);
  const bool ok = co_await std::move(conectar);
  auto v = vivo.lock();
  if (!ok || !v || !*v) co_return;
  esconderAvisos(raiz_);
  AvisoNoTopo aviso;
  aviso.texto = t("Conexão restabelecida.");
  aviso.duracao = std::chrono::milliseconds(2000);
  avisarNoTopo(raiz_, std::move(aviso));
}

// ---- credit line ----

GtkWidget* LinhaCredito(std::int64_t saldo, extras_do_chat::CondicaoDoCredito condicao, std::function<void()> aoTocar) {
  const auto [cotaNoFim, isento] = condicao;
  instalarEstiloDosExtras();
  GtkWidget* botao = gtk_button_new();
  gtk_widget_set_name(botao, "linha-credito");
  gtk_button_set_relief(GTK_BUTTON(botao), GTK_RELIEF_NONE);
  const bool negativo = !isento && saldo < 0;
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* icone = gtk_image_new_from_icon_name("wallet-symbolic", GTK_ICON_SIZE_BUTTON);
  GtkWidget* legenda = gtk_label_new(t("Créditos"));
  gtk_label_set_xalign(GTK_LABEL(legenda), 0);
  GtkWidget* valor = gtk_label_new(isento ? t("Não utilizado") : uso_tela::reais(saldo).c_str());
  gtk_widget_set_name(valor, "linha-credito-valor");
  if (negativo) {
    gtk_style_context_add_class(gtk_widget_get_style_context(icone), "zerezi-credito-erro");
    gtk_style_context_add_class(gtk_widget_get_style_context(valor), "zerezi-credito-erro");
  }
  gtk_box_pack_start(GTK_BOX(linha), icone, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), legenda, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(linha), valor, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), gtk_image_new_from_icon_name("go-next-symbolic", GTK_ICON_SIZE_MENU), FALSE,
                     FALSE, 0);
  const DicaDoCredito d = dicaDoCredito(saldo, condicao);
  GtkWidget* dica = gtk_label_new(d.texto.c_str());
  gtk_widget_set_name(dica, "linha-credito-dica");
  gtk_label_set_xalign(GTK_LABEL(dica), 0);
  gtk_label_set_line_wrap(GTK_LABEL(dica), TRUE);
  GtkStyleContext* ec = gtk_widget_get_style_context(dica);
  gtk_style_context_add_class(ec, "zerezi-credito-dica");
  gtk_style_context_add_class(ec, d.erro ? "zerezi-credito-erro" : "dim-label");
  gtk_box_pack_start(GTK_BOX(coluna), linha, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), dica, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(botao), coluna);
  gtk::aoClicar(botao, [aoTocar] {
    if (aoTocar) aoTocar();
  });
  gtk_widget_show_all(botao);
  return botao;
}

// ---- report button ----

GtkWidget* BotaoDeRelato() {
  GtkWidget* b = gtk::botaoDeIcone("dialog-warning-symbolic", "relatar-problema", t("Relatar um problema"));
  gtk_style_context_add_class(gtk_widget_get_style_context(b), "circular");
  gtk_widget_set_size_request(b, 40, 40);
  gtk::aoClicar(b, [] { RelatarPage::abrir(Navegador::raiz()); });
  return b;
}

} // namespace zerezi
