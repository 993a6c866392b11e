#include "ui/provedores/publico/provider_page.hpp"

#include <gtk/gtk.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/abertura_de_urls.hpp"
#include "app/janela/navegador.hpp"
#include "app/presets/presets.hpp"
#include "app/provedores/escolha_de_modelos.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"
#include "ui/provedores/editor_de_provedor.hpp"
#include "ui/provedores/pagina_conta_oficial.hpp"
#include "ui/provedores/paineis_de_modelos.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

namespace {

struct Pagina : std::enable_shared_from_this<Pagina> {
  Pagina(AppState& e, const Preset* preset, const ProviderProfile* perfil) : estado(e), ed(e, preset, perfil) {}

  AppState& estado;
  EditorDeProvedor ed;
  std::function<void(const ProviderProfile&)> aoSalvar;
  bool vivo = true;
  // Switches set from the profile must not write it back.
  bool preenchendo = false;

  GtkWidget* raiz = nullptr;
  GtkWidget* nome = nullptr;
  GtkWidget* url = nullptr;
  GtkWidget* chave = nullptr;
  GtkWidget* verChave = nullptr;
  GtkWidget* encontrar = nullptr;
  GtkWidget* modelo = nullptr;
  GtkWidget* buscarModelo = nullptr;
  GtkWidget* visiveis = nullptr;
  GtkWidget* visiveisTexto = nullptr;
  GtkWidget* lugarDaMatriz = nullptr;
  GtkWidget* instrucao = nullptr;
  GtkWidget* visao = nullptr;
  GtkWidget* web = nullptr;
  GtkWidget* imagens = nullptr;
  GtkWidget* fallback = nullptr;
  GtkWidget* temperatura = nullptr;
  GtkWidget* autoResumo = nullptr;
  GtkWidget* linhaLimite = nullptr;
  GtkWidget* limite = nullptr;
  GtkWidget* voltas = nullptr;
  GtkWidget* minutos = nullptr;
  GtkWidget* faixa = nullptr;
  GtkWidget* faixaIcone = nullptr;
  GtkWidget* faixaTexto = nullptr;
  GtkWidget* testar = nullptr;
  GtkWidget* giro = nullptr;
  GtkWidget* salvar = nullptr;
  GtkWidget* remover = nullptr;

  void lerCampos();
  void mostrarCampos();
  void atualizar();
  void redesenharMatriz();
};

Pagina* de(gpointer d) { return static_cast<Pagina*>(d); }

// Only a page on top goes: the state's change may have replaced it already.
// The page may stand in the layout area's navigator, wrapped in its screen.
void tirarDoNavegador(GtkWidget* pagina) {
  Navegador* n = navegadorDe(pagina);
  if (auto* pilha = dynamic_cast<PilhaDePaginas*>(n)) {
    GtkWidget* topo = pilha->paginaAtual();
    if (topo && (topo == pagina || gtk_widget_is_ancestor(pagina, topo))) pilha->desempilhar();
  } else if (n) {
    n->desempilhar();
  }
}

std::string texto(GtkWidget* entrada) { return entrada ? gtk_entry_get_text(GTK_ENTRY(entrada)) : ""; }

void definir(GtkWidget* entrada, const std::string& valor) {
  if (entrada && texto(entrada) != valor) gtk_entry_set_text(GTK_ENTRY(entrada), valor.c_str());
}

void Pagina::lerCampos() {
  auto& c = ed.campos;
  c.nome = texto(nome);
  if (url) c.url = texto(url);
  if (chave) c.chave = texto(chave);
  c.modelo = texto(modelo);
  GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(instrucao));
  GtkTextIter ini, fim;
  gtk_text_buffer_get_bounds(b, &ini, &fim);
  gchar* t = gtk_text_buffer_get_text(b, &ini, &fim, FALSE);
  c.instrucao = t;
  g_free(t);
  c.voltas = texto(voltas);
  c.minutos = texto(minutos);
}

// The fields the editor itself may change (detection, test).
void Pagina::mostrarCampos() {
  definir(url, ed.campos.url);
  definir(modelo, ed.campos.modelo);
}

void Pagina::atualizar() {
  if (!vivo) return;
  preenchendo = true;
  const ProviderProfile& p = ed.p;
  gtk_switch_set_active(GTK_SWITCH(visao), p.supportsVision);
  gtk_switch_set_active(GTK_SWITCH(web), p.supportsWeb);
  gtk_switch_set_active(GTK_SWITCH(imagens), p.supportsImageGeneration);
  gtk_switch_set_active(GTK_SWITCH(fallback), p.fallbackCoding);
  gtk_range_set_value(GTK_RANGE(temperatura), p.temperature.value_or(0.7));
  if (autoResumo) {
    const bool ligado = p.autoResumo.value_or(true);
    gtk_switch_set_active(GTK_SWITCH(autoResumo), ligado);
    gtk_widget_set_visible(linhaLimite, ligado);
    gtk_range_set_value(GTK_RANGE(limite), static_cast<double>(p.resumoLimite.value_or(ed.recomendado())));
  }
  preenchendo = false;
  if (chave) gtk_entry_set_visibility(GTK_ENTRY(chave), !ed.ocultarChave);
  if (verChave) {
    gtk_button_set_image(GTK_BUTTON(verChave),
                         gtk_image_new_from_icon_name(
                             ed.ocultarChave ? "view-reveal-symbolic" : "view-conceal-symbolic", GTK_ICON_SIZE_BUTTON));
    const char* acao = ed.ocultarChave ? t("Mostrar chave") : t("Ocultar chave");
    gtk_widget_set_tooltip_text(verChave, acao);
    atk_object_set_name(gtk_widget_get_accessible(verChave), acao);
  }
  gtk_widget_set_visible(faixa, ed.mensagem.has_value());
  gtk_label_set_text(GTK_LABEL(faixaTexto), ed.mensagem ? ed.mensagem->c_str() : "");
  gtk_image_set_from_icon_name(GTK_IMAGE(faixaIcone), ed.mensagemOk ? "emblem-ok-symbolic" : "dialog-error-symbolic",
                               GTK_ICON_SIZE_BUTTON);
  estiloLocal(faixa, ed.mensagemOk ? "background-color: alpha(#2e9d4f, 0.14); border-radius: 8px; padding: 10px;"
                                   : "background-color: alpha(@error_color, 0.14); border-radius: 8px; padding: 10px;");
  gtk_widget_set_name(faixa, ed.mensagemOk ? "provedor-mensagem-ok" : "provedor-mensagem-erro");
  gtk_widget_set_visible(giro, ed.ocupado);
  if (ed.ocupado) {
    gtk_spinner_start(GTK_SPINNER(giro));
  } else {
    gtk_spinner_stop(GTK_SPINNER(giro));
  }
  for (GtkWidget* w : {testar, salvar, encontrar, buscarModelo, visiveis})
    if (w) gtk_widget_set_sensitive(w, !ed.ocupado);
  if (visiveisTexto) gtk_label_set_text(GTK_LABEL(visiveisTexto), textoDosModelosVisiveis(p).c_str());
  redesenharMatriz();
}

// Follows the model field as it is typed and the stored result after a test.
void Pagina::redesenharMatriz() {
  if (!lugarDaMatriz) return;
  gtk::esvaziar(lugarDaMatriz);
  if (GtkWidget* m = matrizCertificacaoCode(ed.p, texto(modelo), ed.contaOficial() ? ed.versaoCliente : ""))
    gtk_box_pack_start(GTK_BOX(lugarDaMatriz), m, FALSE, FALSE, 0);
}

base::Tarefa<void> salvar(std::shared_ptr<Pagina> pg) {
  pg->lerCampos();
  auto gravacao = pg->ed.salvar();
  auto salvo = co_await std::move(gravacao);
  if (!pg->vivo) co_return;
  if (!salvo) {
    pg->atualizar();
    co_return;
  }
  pg->vivo = false;
  auto aoSalvar = pg->aoSalvar;
  tirarDoNavegador(pg->raiz);
  if (aoSalvar) aoSalvar(*salvo);
}

base::Tarefa<void> testar(std::shared_ptr<Pagina> pg) {
  pg->lerCampos();
  pg->ed.ocupado = true;
  pg->ed.mensagem.reset();
  pg->atualizar();
  auto teste = pg->ed.testar();
  co_await std::move(teste);
  if (!pg->vivo) co_return;
  pg->mostrarCampos();
  pg->atualizar();
}

// Without a model list the panels first run the test, which fetches it; a
// list still empty opens nothing (the band tells why).
base::Tarefa<bool> garantirModelos(std::shared_ptr<Pagina> pg) {
  if (pg->ed.p.models.empty()) {
    auto teste = testar(pg);
    co_await std::move(teste);
  }
  co_return pg->vivo && !pg->ed.p.models.empty();
}

base::Tarefa<void> escolherModeloPadrao(std::shared_ptr<Pagina> pg) {
  auto lista = garantirModelos(pg);
  if (!co_await std::move(lista)) co_return;
  auto escolha = escolherModelo(pg->ed.p.models, texto(pg->modelo));
  const auto id = co_await std::move(escolha);
  if (!pg->vivo || !id) co_return;
  definir(pg->modelo, *id);
  pg->redesenharMatriz();
}

base::Tarefa<void> escolherVisiveis(std::shared_ptr<Pagina> pg) {
  auto lista = garantirModelos(pg);
  if (!co_await std::move(lista)) co_return;
  const ProviderProfile& p = pg->ed.p;
  auto escolha = escolherModelosVisiveis(pg->estado, p.models, p.modelosVisiveis, p.presetId);
  const auto marcados = co_await std::move(escolha);
  if (!pg->vivo || !marcados) co_return;
  if (marcados->empty()) {
    pg->ed.p.modelosVisiveis.reset();
  } else {
    pg->ed.p.modelosVisiveis = *marcados;
  }
  pg->atualizar();
}

base::Tarefa<void> detectar(std::shared_ptr<Pagina> pg) {
  pg->lerCampos();
  pg->ed.ocupado = true;
  auto busca = pg->ed.detectarServidorLocal();
  pg->atualizar();
  co_await std::move(busca);
  if (!pg->vivo) co_return;
  pg->mostrarCampos();
  pg->atualizar();
}

base::Tarefa<void> lerChave(std::shared_ptr<Pagina> pg) {
  auto leitura = pg->ed.chaveGuardada();
  const std::string chave = co_await std::move(leitura);
  if (!pg->vivo) co_return;
  // The stored key wins over what was typed meanwhile; an unread one leaves it.
  if (pg->chave && pg->ed.chaveLida()) gtk_entry_set_text(GTK_ENTRY(pg->chave), chave.c_str());
  pg->atualizar();
}

base::Tarefa<void> abrirLinkDaChave(std::shared_ptr<Pagina> pg, std::string endereco) {
  try {
    auto abertura = AberturaDeUrls::instance().abrir(endereco);
    co_await std::move(abertura);
  } catch (const std::exception&) {
    if (pg->vivo) avisarNoTopo(pg->raiz, AvisoNoTopo{endereco});
  }
}

base::Tarefa<void> remover(std::shared_ptr<Pagina> pg) {
  auto remocao = pg->ed.remover();
  co_await std::move(remocao);
  if (!pg->vivo) co_return;
  pg->vivo = false;
  tirarDoNavegador(pg->raiz);
}

void confirmarRemocao(Pagina* pg) {
  GtkWidget* d = gtk_dialog_new();
  gtk_widget_set_name(d, "provedor-remover-dialogo");
  gtk_window_set_title(GTK_WINDOW(d), t("Remover provedor?"));
  GtkWidget* topo = gtk_widget_get_toplevel(pg->raiz);
  if (GTK_IS_WINDOW(topo)) gtk_window_set_transient_for(GTK_WINDOW(d), GTK_WINDOW(topo));
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(d), TRUE);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_container_set_border_width(GTK_CONTAINER(area), 14);
  GtkWidget* l = gtk_label_new(t("A chave salva neste aparelho também será apagada."));
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  gtk_box_pack_start(GTK_BOX(area), l, FALSE, FALSE, 0);
  gtk_widget_set_name(gtk_dialog_add_button(GTK_DIALOG(d), t("Cancelar"), GTK_RESPONSE_CANCEL), "provedor-remover-nao");
  GtkWidget* sim = gtk_dialog_add_button(GTK_DIALOG(d), t("Remover"), GTK_RESPONSE_OK);
  gtk_widget_set_name(sim, "provedor-remover-sim");
  gtk_style_context_add_class(gtk_widget_get_style_context(sim), "destructive-action");
  g_object_set_data_full(G_OBJECT(d), "zerezi-pagina", new std::shared_ptr<Pagina>(pg->shared_from_this()),
                         [](gpointer p) { delete static_cast<std::shared_ptr<Pagina>*>(p); });
  g_signal_connect(d, "response", G_CALLBACK(+[](GtkDialog* d, gint r, gpointer) {
                     auto pg = *static_cast<std::shared_ptr<Pagina>*>(g_object_get_data(G_OBJECT(d), "zerezi-pagina"));
                     gtk_widget_destroy(GTK_WIDGET(d));
                     if (r == GTK_RESPONSE_OK && pg->vivo) base::disparar(remover(pg), "remover um provedor");
                   }),
                   nullptr);
  gtk_widget_show_all(d);
}

GtkWidget* rotulo(const std::string& texto, const char* nome = nullptr) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  if (nome) gtk_widget_set_name(l, nome);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  return l;
}

GtkWidget* ajuda(const char* texto) {
  GtkWidget* l = rotulo(t(texto));
  gtk_label_set_lines(GTK_LABEL(l), 3);
  gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
  gtk_style_context_add_class(gtk_widget_get_style_context(l), "dim-label");
  return l;
}

// A section: the title in upper case, an optional action beside it, its rows in a card.
GtkWidget* secao(GtkWidget* coluna, const char* titulo, GtkWidget* acao) {
  GtkWidget* cab = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gchar* alto = g_utf8_strup(t(titulo), -1);
  GtkWidget* l = rotulo(alto);
  g_free(alto);
  gtk_style_context_add_class(gtk_widget_get_style_context(l), "dim-label");
  gtk_box_pack_start(GTK_BOX(cab), l, TRUE, TRUE, 0);
  if (acao) gtk_box_pack_end(GTK_BOX(cab), acao, FALSE, FALSE, 0);
  gtk_widget_set_margin_top(cab, 8);
  gtk_box_pack_start(GTK_BOX(coluna), cab, FALSE, FALSE, 0);
  GtkWidget* moldura = gtk_frame_new(nullptr);
  GtkWidget* dentro = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_container_set_border_width(GTK_CONTAINER(dentro), 12);
  gtk_container_add(GTK_CONTAINER(moldura), dentro);
  gtk_box_pack_start(GTK_BOX(coluna), moldura, FALSE, FALSE, 0);
  return dentro;
}

GtkWidget* par(GtkWidget* dentro) {
  GtkWidget* b = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_box_set_homogeneous(GTK_BOX(b), TRUE);
  gtk_box_pack_start(GTK_BOX(dentro), b, FALSE, FALSE, 0);
  return b;
}

GtkWidget* campo(GtkWidget* onde, const char* titulo, const char* nome, const std::string& valor,
                 GtkWidget** caixa = nullptr) {
  GtkWidget* c = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_valign(c, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(c), rotulo(t(titulo)), FALSE, FALSE, 0);
  GtkWidget* e = gtk_entry_new();
  gtk_widget_set_name(e, nome);
  // The title above is only drawn there: a screen reader hears this name.
  atk_object_set_name(gtk_widget_get_accessible(e), t(titulo));
  gtk_entry_set_text(GTK_ENTRY(e), valor.c_str());
  gtk_entry_set_input_hints(GTK_ENTRY(e), GTK_INPUT_HINT_NO_SPELLCHECK);
  gtk_box_pack_start(GTK_BOX(c), e, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(onde), c, TRUE, TRUE, 0);
  if (caixa) *caixa = c;
  return e;
}

GtkWidget* chaveDeLigar(GtkWidget* onde, const char* titulo, const char* sub, const char* nome, Pagina* pg,
                        void (*aplicar)(ProviderProfile&, bool)) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_box_pack_start(GTK_BOX(textos), rotulo(t(titulo)), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(textos), ajuda(sub), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  GtkWidget* s = gtk_switch_new();
  gtk_widget_set_name(s, nome);
  atk_object_set_name(gtk_widget_get_accessible(s), t(titulo));
  gtk_widget_set_valign(s, GTK_ALIGN_CENTER);
  g_object_set_data(G_OBJECT(s), "zerezi-aplicar", reinterpret_cast<gpointer>(aplicar));
  g_signal_connect(s, "notify::active", G_CALLBACK(+[](GObject* s, GParamSpec*, gpointer d) {
                     auto* pg = de(d);
                     if (pg->preenchendo) return;
                     auto f =
                         reinterpret_cast<void (*)(ProviderProfile&, bool)>(g_object_get_data(s, "zerezi-aplicar"));
                     f(pg->ed.p, gtk_switch_get_active(GTK_SWITCH(s)));
                     pg->atualizar();
                   }),
                   pg);
  gtk_box_pack_end(GTK_BOX(linha), s, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(onde), linha, TRUE, TRUE, 0);
  return s;
}

GtkWidget* deslizador(GtkWidget* onde, const char* titulo, const char* nome, double min, double max, double passo,
                      GtkWidget** caixa) {
  GtkWidget* c = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_box_pack_start(GTK_BOX(c), rotulo(t(titulo)), FALSE, FALSE, 0);
  GtkWidget* s = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, min, max, passo);
  gtk_widget_set_name(s, nome);
  atk_object_set_name(gtk_widget_get_accessible(s), t(titulo));
  gtk_scale_set_value_pos(GTK_SCALE(s), GTK_POS_RIGHT);
  gtk_box_pack_start(GTK_BOX(c), s, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(onde), c, TRUE, TRUE, 0);
  if (caixa) *caixa = c;
  return s;
}

// Only digits reach the limit fields.
void soDigitos(GtkWidget* e) {
  gtk_entry_set_input_purpose(GTK_ENTRY(e), GTK_INPUT_PURPOSE_DIGITS);
  g_signal_connect(e, "insert-text", G_CALLBACK(+[](GtkEditable* ed, const gchar* novo, gint n, gint*, gpointer) {
                     const std::string s(novo, n < 0 ? strlen(novo) : static_cast<size_t>(n));
                     for (char c : s) {
                       if (c < '0' || c > '9') {
                         g_signal_stop_emission_by_name(ed, "insert-text");
                         return;
                       }
                     }
                   }),
                   nullptr);
}

std::string hostDe(const std::string& endereco) {
  GUri* uri = g_uri_parse(endereco.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return endereco;
  const char* h = g_uri_get_host(uri);
  std::string r = h && *h ? h : endereco;
  g_uri_unref(uri);
  return r;
}

// The models matrix's place, the message band, and the test and save buttons.
void fimDaPagina(Pagina* pg, GtkWidget* coluna) {
  pg->lugarDaMatriz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(coluna), pg->lugarDaMatriz, FALSE, FALSE, 0);

  // ---- the message band and the actions ----
  pg->faixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  pg->faixaIcone = gtk_image_new();
  gtk_box_pack_start(GTK_BOX(pg->faixa), pg->faixaIcone, FALSE, FALSE, 0);
  pg->faixaTexto = rotulo("", "provedor-mensagem-texto");
  gtk_label_set_selectable(GTK_LABEL(pg->faixaTexto), TRUE);
  gtk_box_pack_start(GTK_BOX(pg->faixa), pg->faixaTexto, TRUE, TRUE, 0);
  gtk_widget_show_all(pg->faixa);
  gtk_widget_set_no_show_all(pg->faixa, TRUE);
  gtk_box_pack_start(GTK_BOX(coluna), pg->faixa, FALSE, FALSE, 0);

  GtkWidget* acoes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_halign(acoes, GTK_ALIGN_END);
  pg->testar = gtk_button_new();
  gtk_widget_set_name(pg->testar, "provedor-testar");
  GtkWidget* dt = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  pg->giro = gtk_spinner_new();
  gtk_widget_set_name(pg->giro, "provedor-testar-giro");
  gtk_widget_set_no_show_all(pg->giro, TRUE);
  gtk_box_pack_start(GTK_BOX(dt), pg->giro, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(dt), gtk_label_new(t("Testar")), FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(pg->testar), dt);
  g_signal_connect(pg->testar, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                     auto* pg = de(d);
                     if (pg->ed.ocupado) return;
                     base::disparar(testar(pg->shared_from_this()), "testar um provedor");
                   }),
                   pg);
  pg->salvar = gtk_button_new_with_label(t("Salvar"));
  gtk_widget_set_name(pg->salvar, "provedor-salvar");
  gtk_button_set_image(GTK_BUTTON(pg->salvar),
                       gtk_image_new_from_icon_name("object-select-symbolic", GTK_ICON_SIZE_BUTTON));
  gtk_button_set_always_show_image(GTK_BUTTON(pg->salvar), TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(pg->salvar), "suggested-action");
  g_signal_connect(pg->salvar, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                     auto* pg = de(d);
                     if (pg->ed.ocupado) return;
                     base::disparar(salvar(pg->shared_from_this()), "salvar um provedor");
                   }),
                   pg);
  gtk_box_pack_start(GTK_BOX(acoes), pg->testar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(acoes), pg->salvar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), acoes, FALSE, FALSE, 8);
}

// The summary and loop limits.
void secaoAvancada(Pagina* pg, GtkWidget* coluna) {
  EditorDeProvedor& ed = pg->ed;
  const ProviderProfile& p = ed.p;
  GtkWidget* linha = nullptr;
  const bool daMarca = p.presetId == std::optional<std::string>("zerezi");
  GtkWidget* recomendado = nullptr;
  if (!daMarca) {
    recomendado = gtk_button_new_with_label(t("recomendado"));
    gtk_widget_set_name(recomendado, "provedor-recomendado");
    g_signal_connect(recomendado, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                       auto* pg = de(d);
                       pg->ed.p.autoResumo = true;
                       pg->ed.p.resumoLimite = pg->ed.recomendado();
                       pg->atualizar();
                     }),
                     pg);
  }
  GtkWidget* avancado = secao(coluna, "Avançado", recomendado);
  if (!daMarca) {
    linha = par(avancado);
    pg->autoResumo = chaveDeLigar(linha, "Resumir conversa longa automaticamente",
                                  "O começo da conversa vira um resumo e para de ser reenviado a cada pergunta.",
                                  "provedor-auto-resumo", pg, [](ProviderProfile& p, bool v) { p.autoResumo = v; });
    pg->limite =
        deslizador(linha, "Resumir a partir de", "provedor-resumo-limite", 4000, 60000, 4000, &pg->linhaLimite);
    gtk_scale_set_digits(GTK_SCALE(pg->limite), 0);
    g_signal_connect(pg->limite, "format-value", G_CALLBACK(+[](GtkScale*, gdouble v, gpointer) -> gchar* {
                       return g_strdup_printf("%dk", static_cast<int>(std::lround(v / 1000)));
                     }),
                     nullptr);
    g_signal_connect(pg->limite, "value-changed", G_CALLBACK(+[](GtkRange* r, gpointer d) {
                       auto* pg = de(d);
                       if (!pg->preenchendo) pg->ed.p.resumoLimite = std::llround(gtk_range_get_value(r));
                     }),
                     pg);
    gtk_widget_show_all(pg->linhaLimite);
    gtk_widget_set_no_show_all(pg->linhaLimite, TRUE);
  }
  linha = par(avancado);
  pg->voltas = campo(linha, "Voltas de ferramenta (opcional)", "provedor-voltas", ed.campos.voltas);
  pg->minutos = campo(linha, "Tempo máximo do ciclo em minutos (opcional)", "provedor-minutos", ed.campos.minutos);
  soDigitos(pg->voltas);
  soDigitos(pg->minutos);
  gtk_box_pack_start(
      GTK_BOX(avancado),
      ajuda("Deixe em branco para usar o limite automático. Estes campos existem principalmente para "
            "proteger modelos locais; provedores da casa e oficiais já recebem limites maiores por modo."),
      FALSE, FALSE, 0);
}

// The default and visible models, the system instruction, and what the provider is used for.
void secaoDeComportamento(Pagina* pg, GtkWidget* coluna) {
  EditorDeProvedor& ed = pg->ed;
  GtkWidget* comportamento = secao(coluna, "Comportamento", nullptr);
  GtkWidget* caixaDoModelo = nullptr;
  pg->modelo = campo(comportamento, "Modelo padrão", "provedor-modelo", ed.campos.modelo, &caixaDoModelo);
  {
    GtkWidget* l = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    gtk::mudarDeLugar(pg->modelo, l);
    pg->buscarModelo = gtk::botaoDeIcone("system-search-symbolic", "provedor-buscar-modelo", t("Escolher modelo"));
    g_signal_connect(pg->buscarModelo, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                       auto* pg = de(d);
                       if (pg->ed.ocupado) return;
                       base::disparar(escolherModeloPadrao(pg->shared_from_this()), "escolher o modelo padrão");
                     }),
                     pg);
    gtk_box_pack_start(GTK_BOX(l), pg->buscarModelo, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(caixaDoModelo), l, FALSE, FALSE, 0);
  }
  g_signal_connect(pg->modelo, "changed",
                   G_CALLBACK(+[](GtkEditable*, gpointer d) { de(d)->redesenharMatriz(); }), pg);
  {
    GtkWidget* c = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    gtk_box_pack_start(GTK_BOX(c), rotulo(t("Modelos que aparecem")), FALSE, FALSE, 0);
    pg->visiveis = gtk_button_new();
    gtk_widget_set_name(pg->visiveis, "provedor-modelos-visiveis");
    GtkWidget* dentro = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    pg->visiveisTexto = rotulo("", "provedor-modelos-visiveis-texto");
    gtk_box_pack_start(GTK_BOX(dentro), pg->visiveisTexto, TRUE, TRUE, 0);
    gtk_box_pack_end(GTK_BOX(dentro),
                     gtk_image_new_from_icon_name("preferences-system-symbolic", GTK_ICON_SIZE_BUTTON), FALSE, FALSE,
                     0);
    gtk_container_add(GTK_CONTAINER(pg->visiveis), dentro);
    gtk_widget_set_tooltip_text(pg->visiveis, t("Escolha quais modelos aparecem no seletor."));
    g_signal_connect(pg->visiveis, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                       auto* pg = de(d);
                       if (pg->ed.ocupado) return;
                       base::disparar(escolherVisiveis(pg->shared_from_this()), "escolher os modelos visíveis");
                     }),
                     pg);
    gtk_box_pack_start(GTK_BOX(c), pg->visiveis, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(comportamento), c, FALSE, FALSE, 0);
  }
  GtkWidget* ci = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_box_pack_start(GTK_BOX(ci), rotulo(t("Instrução de sistema (opcional)")), FALSE, FALSE, 0);
  pg->instrucao = gtk_text_view_new();
  gtk_widget_set_name(pg->instrucao, "provedor-instrucao");
  atk_object_set_name(gtk_widget_get_accessible(pg->instrucao), t("Instrução de sistema (opcional)"));
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(pg->instrucao), GTK_WRAP_WORD_CHAR);
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(pg->instrucao)), ed.campos.instrucao.c_str(), -1);
  GtkWidget* moldura = gtk_frame_new(nullptr);
  gtk_widget_set_size_request(pg->instrucao, -1, 6 * 18);
  gtk_container_add(GTK_CONTAINER(moldura), pg->instrucao);
  gtk_box_pack_start(GTK_BOX(ci), moldura, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(comportamento), ci, FALSE, FALSE, 0);

  GtkWidget* linha = par(comportamento);
  pg->visao = chaveDeLigar(linha, "Enviar imagens (visão)", "Desligue se o modelo não aceitar imagens.",
                           "provedor-visao", pg, [](ProviderProfile& p, bool v) { p.supportsVision = v; });
  pg->temperatura = deslizador(linha, "Temperatura", "provedor-temperatura", 0, 2, 0.1, nullptr);
  gtk_scale_set_digits(GTK_SCALE(pg->temperatura), 1);
  g_signal_connect(pg->temperatura, "value-changed", G_CALLBACK(+[](GtkRange* r, gpointer d) {
                     auto* pg = de(d);
                     if (!pg->preenchendo) pg->ed.p.temperature = std::round(gtk_range_get_value(r) * 10) / 10;
                   }),
                   pg);
  linha = par(comportamento);
  pg->web = chaveDeLigar(linha, "Pesquisar na internet", "Oferece busca web quando ela estiver ligada na conversa.",
                         "provedor-web", pg, [](ProviderProfile& p, bool v) { p.supportsWeb = v; });
  pg->imagens =
      chaveDeLigar(linha, "Gerar imagens", "Usa /v1/images/generations com o mesmo modelo selecionado no chat.",
                   "provedor-imagens", pg, [](ProviderProfile& p, bool v) { p.supportsImageGeneration = v; });
  pg->fallback = chaveDeLigar(comportamento, "Usar quando os créditos do motor acabarem",
                              "O Zerezi só muda para este provedor quando a rota escolhida confirmar crédito ou cota "
                              "esgotados.",
                              "provedor-fallback", pg, [](ProviderProfile& p, bool v) { p.fallbackCoding = v; });
}

// The name, and for a provider of one's own the address and the key, with the link to get a key.
void secaoDeIdentidade(Pagina* pg, GtkWidget* coluna, const ProviderProfile& p) {
  EditorDeProvedor& ed = pg->ed;
  const bool casa = ed.daCasa();
  GtkWidget* chip = nullptr;
  if (ed.ehServidorLocal()) {
    chip = gtk_button_new_with_label(t("Encontrar automaticamente"));
    gtk_widget_set_name(chip, "provedor-encontrar");
    g_signal_connect(chip, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                       auto* pg = de(d);
                       if (pg->ed.ocupado) return;
                       base::disparar(detectar(pg->shared_from_this()), "procurar o servidor local do provedor");
                     }),
                     pg);
    pg->encontrar = chip;
  }
  GtkWidget* identidade = secao(coluna, "Identidade", chip);
  GtkWidget* linha = par(identidade);
  pg->nome = campo(linha, "Nome", "provedor-nome", ed.campos.nome);
  if (casa) gtk_editable_set_editable(GTK_EDITABLE(pg->nome), FALSE);
  const bool comConexao = !casa && !ed.contaOficial();
  if (comConexao) {
    pg->url = campo(linha, "URL base", "provedor-url", ed.campos.url);
    gtk_entry_set_input_purpose(GTK_ENTRY(pg->url), GTK_INPUT_PURPOSE_URL);
    gtk_entry_set_placeholder_text(GTK_ENTRY(pg->url), kExemploDeUrl);

    GtkWidget* c = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    gtk_box_pack_start(GTK_BOX(c), rotulo(t("Chave de API")), FALSE, FALSE, 0);
    GtkWidget* l = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    pg->chave = gtk_entry_new();
    gtk_widget_set_name(pg->chave, "provedor-chave");
    atk_object_set_name(gtk_widget_get_accessible(pg->chave), t("Chave de API"));
    gtk_entry_set_visibility(GTK_ENTRY(pg->chave), FALSE);
    gtk_entry_set_invisible_char(GTK_ENTRY(pg->chave), 0x2022);
    gtk_entry_set_input_purpose(GTK_ENTRY(pg->chave), GTK_INPUT_PURPOSE_PASSWORD);
    gtk_entry_set_input_hints(GTK_ENTRY(pg->chave), GTK_INPUT_HINT_NO_SPELLCHECK);
    gtk_box_pack_start(GTK_BOX(l), pg->chave, TRUE, TRUE, 0);
    pg->verChave = gtk_button_new();
    gtk_widget_set_name(pg->verChave, "provedor-ver-chave");
    gtk_button_set_relief(GTK_BUTTON(pg->verChave), GTK_RELIEF_NONE);
    g_signal_connect(pg->verChave, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                       auto* pg = de(d);
                       pg->ed.ocultarChave = !pg->ed.ocultarChave;
                       pg->atualizar();
                     }),
                     pg);
    gtk_box_pack_start(GTK_BOX(l), pg->verChave, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(c), l, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(c),
                       ajuda("Guardada criptografada no aparelho. Nunca sai daqui a não ser para o provedor."), FALSE,
                       FALSE, 0);
    gtk_box_pack_start(GTK_BOX(identidade), c, FALSE, FALSE, 0);
  }
  if (p.keyUrl && !p.keyUrl->empty()) {
    const std::string endereco = *p.keyUrl;
    GtkWidget* link =
        gtk_button_new_with_label((std::string(t("Pegar uma chave em")) + " " + hostDe(endereco)).c_str());
    gtk_widget_set_name(link, "provedor-link-chave");
    gtk_button_set_relief(GTK_BUTTON(link), GTK_RELIEF_NONE);
    gtk_button_set_image(GTK_BUTTON(link), gtk_image_new_from_icon_name("send-to-symbolic", GTK_ICON_SIZE_BUTTON));
    gtk_widget_set_halign(link, GTK_ALIGN_START);
    g_signal_connect(link, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                       auto* pg = de(d);
                       if (pg->ed.p.keyUrl && !pg->ed.p.keyUrl->empty())
                         base::disparar(abrirLinkDaChave(pg->shared_from_this(), *pg->ed.p.keyUrl),
                                        "abrir a página da chave");
                     }),
                     pg);
    gtk_box_pack_start(GTK_BOX(identidade), link, FALSE, FALSE, 0);
  }
}

} // namespace

GtkWidget* ProviderPage(AppState& estado, const Preset* preset, const ProviderProfile* perfil,
                        std::function<void(const ProviderProfile&)> aoSalvar,
                        std::optional<ProvedorLocalEncontrado> servidor) {
  // A tool's own account has no fields to edit: its page connects it.
  const bool oficial = perfil ? perfil->usaContaOficial() : (preset && preset->access == ProviderAccess::contaOficial);
  if (oficial) return PaginaContaOficial(estado, preset, perfil, std::move(aoSalvar));
  auto pg = std::make_shared<Pagina>(estado, preset, perfil);
  pg->aoSalvar = std::move(aoSalvar);
  EditorDeProvedor& ed = pg->ed;
  if (servidor && !perfil) ed.usarServidorEncontrado(*servidor);
  const ProviderProfile& p = ed.p;
  const bool casa = ed.daCasa();
  Pagina* P = pg.get();

  GtkWidget* raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(raiz, ed.existente() ? "pagina_provedor" : "pagina_provedor_novo");
  pg->raiz = raiz;

  GtkWidget* barra = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_container_set_border_width(GTK_CONTAINER(barra), 12);
  GtkWidget* titulos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* titulo = rotulo(ed.existente() ? "Editar provedor" : "Novo provedor", "provedor-titulo");
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "titulo");
  gtk_box_pack_start(GTK_BOX(titulos), titulo, FALSE, FALSE, 0);
  GtkWidget* subtitulo = rotulo(p.name, "provedor-novo-titulo");
  gtk_style_context_add_class(gtk_widget_get_style_context(subtitulo), "dim-label");
  gtk_box_pack_start(GTK_BOX(titulos), subtitulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(barra), titulos, TRUE, TRUE, 0);
  if (ed.existente() && !casa) {
    pg->remover = gtk_button_new_from_icon_name("user-trash-symbolic", GTK_ICON_SIZE_BUTTON);
    gtk_widget_set_name(pg->remover, "provedor-remover");
    gtk_widget_set_tooltip_text(pg->remover, t("Remover"));
    atk_object_set_name(gtk_widget_get_accessible(pg->remover), t("Remover"));
    g_signal_connect(pg->remover, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) { confirmarRemocao(de(d)); }), P);
    gtk_box_pack_end(GTK_BOX(barra), pg->remover, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(raiz), barra, FALSE, FALSE, 0);

  GtkWidget* coluna = gtk::colunaRolavelCentrada(raiz, 8, 360);

  const Preset* doPerfil = p.presetId ? presets::presetById(*p.presetId) : nullptr;
  if (doPerfil && doPerfil->destaque) {
    GtkWidget* cartao = rotulo(t("Zerezi é o provedor da Tamsel. Crie sua conta em https://zerezi.ai, gere a chave "
                                 "pessoal no perfil e cole abaixo."),
                               "provedor-cartao-casa");
    std::string fundo = "background-color: alpha(";
    fundo.append(kCorPrimaria).append(", 0.10); border-radius: 8px; padding: 10px;");
    estiloLocal(cartao, fundo);
    gtk_box_pack_start(GTK_BOX(coluna), cartao, FALSE, FALSE, 0);
  }
  if (casa) {
    GtkWidget* nota = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_widget_set_name(nota, "provedor-nota-casa");
    gtk_box_pack_start(GTK_BOX(nota), gtk_image_new_from_icon_name("security-high-symbolic", GTK_ICON_SIZE_BUTTON),
                       FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(nota),
                       rotulo(t("Este é o Zerezi que vem no app. Endereço e chave são nossos: ao entrar na sua conta, "
                                "a chave troca sozinha e suas conversas passam a sincronizar. Para apontar para outro "
                                "lugar, adicione um provedor seu.")),
                       TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(coluna), nota, FALSE, FALSE, 0);
  }

  secaoDeIdentidade(pg.get(), coluna, p);

  secaoDeComportamento(pg.get(), coluna);

  secaoAvancada(pg.get(), coluna);

  fimDaPagina(pg.get(), coluna);

  g_object_set_data_full(G_OBJECT(raiz), "zerezi-pagina", new std::shared_ptr<Pagina>(pg),
                         [](gpointer p) { delete static_cast<std::shared_ptr<Pagina>*>(p); });
  g_signal_connect(raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) { de(d)->vivo = false; }), P);
  gtk_widget_show_all(raiz);
  pg->atualizar();
  if (ed.existente() && pg->chave) base::disparar(lerChave(pg), "ler a chave do provedor");
  return raiz;
}

} // namespace zerezi
