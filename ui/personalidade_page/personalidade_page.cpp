#include "ui/personalidade_page/personalidade_page.hpp"

#include <atk/atk.h>
#include <gtk/gtk.h>

#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/presets/tom_personalidade.hpp"
#include "base/tarefa.hpp"
#include "base/texto.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

constexpr int kLarguraDoMiolo = 860;
constexpr std::size_t kLimiteDoTexto = 8000;
constexpr guint kTransicaoMs = 180;

struct PaginaDaPersonalidade {
  AppState& estado;
  GtkWidget* raiz = nullptr; // nullptr once the page is gone
  TomPersonalidade tom;
  bool salvando = false;
  bool alterada = false;
  // Set while the page itself writes the editor, so that only typing is cut at the limit.
  bool escrevendo = false;
  // Outlives the page only inside a save that is still writing.
  std::shared_ptr<PaginaDaPersonalidade*> vida;

  GtkWidget* descricao = nullptr;
  GtkWidget* escolha = nullptr;
  GtkWidget* personalizada = nullptr;
  GtkWidget* editor = nullptr;
  GtkTextBuffer* buffer = nullptr;
  GtkWidget* dica = nullptr;
  GtkWidget* contador = nullptr;
  GtkWidget* salvarNoTopo = nullptr;
  GtkWidget* salvar = nullptr;
  GtkWidget* rotuloDoSalvar = nullptr;
  GtkWidget* giro = nullptr;
  GtkWidget* marca = nullptr;

  explicit PaginaDaPersonalidade(AppState& e)
      : estado(e), tom(tomPersonalidadeDe(nucleo(e).store.personalidade())),
        vida(std::make_shared<PaginaDaPersonalidade*>(this)) {}

  std::string texto() const { return gtk::textoDoCampo(editor); }
  void porNoEditor(const std::string& novo);
  void atualizar();
  void marcarAlteracao();
  void escolher(TomPersonalidade novo);
  void usarModeloConversacional();
  void adicionar(const std::string& linha);
};

void PaginaDaPersonalidade::porNoEditor(const std::string& novo) {
  escrevendo = true;
  gtk_text_buffer_set_text(buffer, novo.c_str(), -1);
  escrevendo = false;
  GtkTextIter fim;
  gtk_text_buffer_get_end_iter(buffer, &fim);
  gtk_text_buffer_place_cursor(buffer, &fim);
}

void PaginaDaPersonalidade::atualizar() {
  if (!raiz) return;
  gtk::definirTexto(descricao, descricaoDaPersonalidade(tom));
  const std::string nome(nomeDoTom(tom));
  if (g_strcmp0(gtk_combo_box_get_active_id(GTK_COMBO_BOX(escolha)), nome.c_str()) != 0)
    gtk_combo_box_set_active_id(GTK_COMBO_BOX(escolha), nome.c_str());
  gtk_revealer_set_reveal_child(GTK_REVEALER(personalizada), tom == TomPersonalidade::personalizada);

  const std::string atual = texto();
  gtk::definirTexto(contador, std::to_string(base::comprimentoUtf16(atual)) + "/" + std::to_string(kLimiteDoTexto));
  gtk_widget_set_visible(dica, atual.empty());

  const bool pode = alterada && !salvando;
  gtk_widget_set_sensitive(salvarNoTopo, pode);
  gtk_widget_set_sensitive(salvar, pode);
  gtk::definirTexto(rotuloDoSalvar, alterada ? t("Salvar personalidade") : t("Personalidade salva"));
  atk_object_set_name(gtk_widget_get_accessible(salvar), gtk_label_get_text(GTK_LABEL(rotuloDoSalvar)));
  gtk_widget_set_visible(giro, salvando);
  gtk_widget_set_visible(marca, !salvando);
  if (salvando) gtk_spinner_start(GTK_SPINNER(giro));
  else gtk_spinner_stop(GTK_SPINNER(giro));
}

void PaginaDaPersonalidade::marcarAlteracao() {
  if (!raiz || alterada) return;
  alterada = true;
  atualizar();
}

void PaginaDaPersonalidade::escolher(TomPersonalidade novo) {
  if (novo == tom) return;
  tom = novo;
  alterada = true;
  if (novo == TomPersonalidade::personalizada && base::aparar(texto()).empty())
    porNoEditor(base::aparar(modeloConversacional()));
  atualizar();
}

void PaginaDaPersonalidade::usarModeloConversacional() { porNoEditor(base::aparar(modeloConversacional())); }

void PaginaDaPersonalidade::adicionar(const std::string& linha) { porNoEditor(acrescentarInstrucao(texto(), linha)); }

// Not tied to the page: a save that has begun writes both settings even
// when the page closes in between.
base::Tarefa<void> salvarPersonalidade(std::weak_ptr<PaginaDaPersonalidade*> vida, AppState& estado,
                                       TomPersonalidade tom, std::string texto) {
  Store& store = nucleo(estado).store;
  bool gravou = false;
  try {
    auto gravarTom = store.setPersonalidade(std::string(nomeDoTom(tom)));
    co_await std::move(gravarTom);
    // Kept whatever the tone, so a custom text survives a switch to a ready tone.
    auto gravarTexto = store.setPersonalidadePersonalizada(texto);
    co_await std::move(gravarTexto);
    gravou = true;
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_warning("personalidade não gravada: %s", e.what());
  }
  if (gravou) nucleo(estado).notifyListeners();
  auto dono = vida.lock();
  if (!dono || !*dono || !(*dono)->raiz) co_return;
  PaginaDaPersonalidade& p = **dono;
  p.salvando = false;
  // A failed write leaves the page changed, so the person can try again.
  if (gravou) p.alterada = false;
  p.atualizar();
  avisarNoTopo(p.raiz, AvisoNoTopo{.texto = gravou ? t("Personalidade aplicada a todos os chats.")
                                                   : t("Não consegui salvar a personalidade.")});
}

void iniciarSalvamento(PaginaDaPersonalidade& p) {
  if (p.salvando || !p.alterada) return;
  p.salvando = true;
  p.atualizar();
  base::disparar(salvarPersonalidade(p.vida, p.estado, p.tom, p.texto()), "salvar a personalidade");
}

// Typing stops at the limit; a paste that would pass it goes in cut to what fits.
void limitarDigitacao(GtkTextBuffer* buffer, GtkTextIter* onde, gchar* novo, gint tamanho, gpointer dado) {
  auto* p = static_cast<PaginaDaPersonalidade*>(dado);
  if (p->escrevendo) return;
  const std::size_t atual = base::comprimentoUtf16(p->texto());
  const std::string inserido(novo, tamanho < 0 ? std::char_traits<char>::length(novo) : std::size_t(tamanho));
  const std::size_t vaga = atual >= kLimiteDoTexto ? 0 : kLimiteDoTexto - atual;
  if (base::comprimentoUtf16(inserido) <= vaga) return;
  g_signal_stop_emission_by_name(buffer, "insert-text");
  const std::string cabe = base::cortarUtf16(inserido, vaga);
  if (cabe.empty()) return;
  p->escrevendo = true;
  gtk_text_buffer_insert(buffer, onde, cabe.c_str(), static_cast<gint>(cabe.size()));
  p->escrevendo = false;
}

GtkWidget* rotuloDe(const char* nome, const std::string& texto, const char* css = nullptr) {
  GtkWidget* r = conta_extra::rotulo(nome, texto);
  if (css) estilizar(r, css);
  return r;
}

GtkWidget* cartao(const char* nome) {
  GtkWidget* c = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_widget_set_name(c, nome);
  estilizar(c, "box { padding: 16px; border-radius: 18px; background-color: alpha(@theme_fg_color, 0.04);"
               " border: 1px solid alpha(@theme_fg_color, 0.10); }");
  return c;
}

GtkWidget* botaoComIcone(const char* nome, const char* icone, const std::string& rotulo) {
  GtkWidget* b = gtk_button_new_with_label(rotulo.c_str());
  gtk_widget_set_name(b, nome);
  gtk_button_set_image(GTK_BUTTON(b), gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_BUTTON));
  gtk_button_set_always_show_image(GTK_BUTTON(b), TRUE);
  return b;
}

GtkWidget* cartaoDoTom(PaginaDaPersonalidade& p) {
  GtkWidget* c = cartao("personalidade-cartao-tom");
  gtk_box_pack_start(GTK_BOX(c), rotuloDe("personalidade-tom-titulo", t("Tom das respostas"),
                                          "label { font-weight: bold; font-size: 15px; }"),
                     FALSE, FALSE, 0);
  p.descricao = rotuloDe("personalidade-descricao", descricaoDaPersonalidade(p.tom));
  gtk_style_context_add_class(gtk_widget_get_style_context(p.descricao), "dim-label");
  gtk_box_pack_start(GTK_BOX(c), p.descricao, FALSE, FALSE, 0);

  GtkWidget* rotulo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(rotulo), gtk_image_new_from_icon_name("audio-input-microphone-symbolic", GTK_ICON_SIZE_MENU),
                     FALSE, FALSE, 0);
  GtkWidget* texto = gtk_label_new(t("Personalidade"));
  gtk_box_pack_start(GTK_BOX(rotulo), texto, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(c), rotulo, FALSE, FALSE, 0);

  p.escolha = gtk_combo_box_text_new();
  gtk_widget_set_name(p.escolha, "personalidade-tom");
  for (TomPersonalidade tom : todosOsTons())
    gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(p.escolha), std::string(nomeDoTom(tom)).c_str(),
                              rotuloDaPersonalidade(tom).c_str());
  gtk_combo_box_set_active_id(GTK_COMBO_BOX(p.escolha), std::string(nomeDoTom(p.tom)).c_str());
  gtk_widget_set_hexpand(p.escolha, TRUE);
  gtk_label_set_mnemonic_widget(GTK_LABEL(texto), p.escolha);
  atk_object_set_name(gtk_widget_get_accessible(p.escolha), t("Personalidade"));
  g_signal_connect(p.escolha, "changed", G_CALLBACK(+[](GtkComboBox* combo, gpointer d) {
                     const gchar* id = gtk_combo_box_get_active_id(combo);
                     if (!id || !*id) return;
                     static_cast<PaginaDaPersonalidade*>(d)->escolher(tomPersonalidadeDe(id));
                   }),
                   &p);
  gtk_box_pack_start(GTK_BOX(c), p.escolha, FALSE, FALSE, 0);
  return c;
}

GtkWidget* cartaoPersonalizado(PaginaDaPersonalidade& p) {
  GtkWidget* c = cartao("personalidade-cartao-personalizado");
  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(topo), rotuloDe("personalidade-instrucoes-titulo", t("Instruções personalizadas"),
                                             "label { font-weight: bold; font-size: 15px; }"),
                     TRUE, TRUE, 0);
  GtkWidget* modelo = botaoComIcone("personalidade-usar-modelo", "starred-symbolic", t("Usar modelo Zerezi"));
  gtk_button_set_relief(GTK_BUTTON(modelo), GTK_RELIEF_NONE);
  gtk::aoClicar(modelo, [pp = &p] { pp->usarModeloConversacional(); });
  gtk_box_pack_end(GTK_BOX(topo), modelo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(c), topo, FALSE, FALSE, 0);
  GtkWidget* explicacao =
      rotuloDe("personalidade-instrucoes-explicacao", t("Escreva livremente ou toque nos atalhos para acrescentar comportamentos."));
  gtk_style_context_add_class(gtk_widget_get_style_context(explicacao), "dim-label");
  gtk_box_pack_start(GTK_BOX(c), explicacao, FALSE, FALSE, 0);

  // GTK 3's text view has no hint of its own: a label over it while empty.
  GtkWidget* sobre = gtk_overlay_new();
  GtkWidget* campo = conta_extra::campoDeVariasLinhas("personalidade-instrucoes", nucleo(p.estado).store.personalidadePersonalizada(),
                                                      8, 18, &p.editor);
  gtk_container_add(GTK_CONTAINER(sobre), campo);
  const std::string hint = t("Descreva como você quer que o Zerezi converse e trabalhe.");
  p.dica = rotuloDe("personalidade-instrucoes-dica", hint);
  gtk_style_context_add_class(gtk_widget_get_style_context(p.dica), "dim-label");
  gtk_widget_set_halign(p.dica, GTK_ALIGN_START);
  gtk_widget_set_valign(p.dica, GTK_ALIGN_START);
  gtk_widget_set_margin_start(p.dica, 6);
  gtk_widget_set_margin_top(p.dica, 4);
  gtk_widget_set_no_show_all(p.dica, TRUE);
  gtk_overlay_add_overlay(GTK_OVERLAY(sobre), p.dica);
  gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(sobre), p.dica, TRUE);
  gtk_box_pack_start(GTK_BOX(c), sobre, FALSE, FALSE, 0);
  atk_object_set_name(gtk_widget_get_accessible(p.editor), t("Instruções personalizadas"));
  atk_object_set_description(gtk_widget_get_accessible(p.editor), hint.c_str());

  p.buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(p.editor));
  g_signal_connect(p.buffer, "insert-text", G_CALLBACK(limitarDigitacao), &p);
  g_signal_connect(p.buffer, "changed", G_CALLBACK(+[](GtkTextBuffer*, gpointer d) {
                     auto* pp = static_cast<PaginaDaPersonalidade*>(d);
                     if (!pp->alterada) pp->marcarAlteracao();
                     else pp->atualizar();
                   }),
                   &p);

  p.contador = rotuloDe("personalidade-contador", "");
  gtk_widget_set_halign(p.contador, GTK_ALIGN_END);
  gtk_style_context_add_class(gtk_widget_get_style_context(p.contador), "dim-label");
  gtk_box_pack_start(GTK_BOX(c), p.contador, FALSE, FALSE, 0);

  gtk_box_pack_start(GTK_BOX(c), rotuloDe("personalidade-atalhos-titulo", t("Atalhos de comportamento"),
                                          "label { font-weight: bold; font-size: 12.5px; }"),
                     FALSE, FALSE, 0);
  GtkWidget* chips = gtk_flow_box_new();
  gtk_widget_set_name(chips, "personalidade-atalhos");
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(chips), GTK_SELECTION_NONE);
  gtk_flow_box_set_homogeneous(GTK_FLOW_BOX(chips), FALSE);
  gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(chips), 7);
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(chips), 7);
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(chips), 10);
  int i = 0;
  for (const auto& a : atalhosDePersonalidade()) {
    GtkWidget* chip = botaoComIcone(("personalidade-atalho-" + std::to_string(i++)).c_str(), "list-add-symbolic",
                                    t(a.rotulo));
    // Translated now, so the line added is in the interface language.
    gtk::aoClicar(chip, [pp = &p, linha = std::string(t(a.instrucao))] { pp->adicionar(linha); });
    gtk_container_add(GTK_CONTAINER(chips), chip);
    // The chip itself takes the focus, not the flow box's cell around it.
    gtk_widget_set_can_focus(gtk_widget_get_parent(chip), FALSE);
  }
  gtk_box_pack_start(GTK_BOX(c), chips, FALSE, FALSE, 0);

  p.personalizada = gtk_revealer_new();
  gtk_widget_set_name(p.personalizada, "personalidade-personalizada");
  gtk_revealer_set_transition_type(GTK_REVEALER(p.personalizada), GTK_REVEALER_TRANSITION_TYPE_CROSSFADE);
  gtk_revealer_set_transition_duration(GTK_REVEALER(p.personalizada), kTransicaoMs);
  gtk_revealer_set_reveal_child(GTK_REVEALER(p.personalizada), p.tom == TomPersonalidade::personalizada);
  gtk_container_add(GTK_CONTAINER(p.personalizada), c);
  return p.personalizada;
}

GtkWidget* botaoSalvar(PaginaDaPersonalidade& p) {
  p.salvar = gtk_button_new();
  gtk_widget_set_name(p.salvar, "personalidade-salvar");
  gtk_style_context_add_class(gtk_widget_get_style_context(p.salvar), "suggested-action");
  gtk_widget_set_halign(p.salvar, GTK_ALIGN_START);
  GtkWidget* dentro = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  p.giro = gtk_spinner_new();
  gtk_widget_set_name(p.giro, "personalidade-salvando");
  gtk_widget_set_size_request(p.giro, 16, 16);
  gtk_widget_set_no_show_all(p.giro, TRUE);
  p.marca = gtk_image_new_from_icon_name("object-select-symbolic", GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_no_show_all(p.marca, TRUE);
  p.rotuloDoSalvar = gtk_label_new(t("Personalidade salva"));
  gtk_widget_set_name(p.rotuloDoSalvar, "personalidade-salvar-rotulo");
  gtk_box_pack_start(GTK_BOX(dentro), p.giro, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(dentro), p.marca, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(dentro), p.rotuloDoSalvar, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(p.salvar), dentro);
  gtk::aoClicar(p.salvar, [pp = &p] { iniciarSalvamento(*pp); });
  return p.salvar;
}

} // namespace

GtkWidget* PersonalidadePage(AppState& estado, bool embutida) {
  auto* p = new PaginaDaPersonalidade(estado);

  GtkWidget* topo = conta_extra::cabecalho(t("Personalidade"), embutida);
  p->salvarNoTopo = gtk_button_new_with_label(t("Salvar"));
  gtk_widget_set_name(p->salvarNoTopo, "personalidade-salvar-topo");
  gtk_button_set_relief(GTK_BUTTON(p->salvarNoTopo), GTK_RELIEF_NONE);
  gtk::aoClicar(p->salvarNoTopo, [p] { iniciarSalvamento(*p); });
  gtk_box_pack_end(GTK_BOX(topo), p->salvarNoTopo, FALSE, FALSE, 0);

  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 14);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 4);
  gtk_box_pack_start(GTK_BOX(coluna), rotuloDe("personalidade-titulo", t("Como o Zerezi conversa com você"),
                                               "label { font-weight: bold; font-size: 20px; }"),
                     FALSE, FALSE, 0);
  GtkWidget* intro = rotuloDe("personalidade-introducao", t("Escolha um tom pronto ou monte o seu. A personalidade vale "
                                                            "para chats novos e antigos, em qualquer modelo."));
  gtk_style_context_add_class(gtk_widget_get_style_context(intro), "dim-label");
  gtk_box_pack_start(GTK_BOX(coluna), intro, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), cartaoDoTom(*p), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), cartaoPersonalizado(*p), FALSE, FALSE, 0);

  GtkWidget* nota = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(nota, "personalidade-nota");
  GtkWidget* escudo = gtk_image_new_from_icon_name("security-high-symbolic", GTK_ICON_SIZE_MENU);
  gtk_widget_set_valign(escudo, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(nota), escudo, FALSE, FALSE, 0);
  GtkWidget* textoDaNota = rotuloDe("personalidade-nota-texto", t("A personalidade muda o jeito de responder, não as "
                                                                  "regras de segurança, permissões ou ferramentas."),
                                    "label { font-size: 12px; }");
  gtk_style_context_add_class(gtk_widget_get_style_context(textoDaNota), "dim-label");
  gtk_box_pack_start(GTK_BOX(nota), textoDaNota, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), nota, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), botaoSalvar(*p), FALSE, FALSE, 0);

  p->raiz = conta_extra::pagina("pagina-personalidade", topo, Miolo(coluna, kLarguraDoMiolo));
  g_object_set_data_full(G_OBJECT(p->raiz), "zerezi-pagina-da-personalidade", p,
                         [](gpointer d) { delete static_cast<PaginaDaPersonalidade*>(d); });
  g_signal_connect(p->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* p = static_cast<PaginaDaPersonalidade*>(d);
                     // The editor goes with the page; a save still writing finds no page.
                     if (p->buffer) g_signal_handlers_disconnect_by_data(p->buffer, p);
                     p->raiz = nullptr;
                     *p->vida = nullptr;
                   }),
                   p);
  p->atualizar();
  return p->raiz;
}

void instalarPaginaDePersonalidade() {
  PaginasDosAjustes::registrar("personalidade",
                               [](AppState& estado, bool embutida) { return PersonalidadePage(estado, embutida); });
}

} // namespace zerezi
