#include "ui/chat/compositor/compositor_da_conversa.hpp"

#include <gtk/gtk.h>

#include <algorithm>

#include "app/chat/compositor/mencoes.hpp"
#include "app/estado/familias/modelos_da_conversa.hpp"
#include "app/estado/familias/modos.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/plano_da_conversa.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/texto.hpp"
#include "core/projetos/projetos.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/message.hpp"
#include "data/registros/provider_profile.hpp"
#include "dazudirs/humor.hpp"
#include "textos/idioma.hpp"
#include "ui/atalhos_compositor_view/menu_de_atalhos.hpp"
#include "ui/chat/compositor/chip_de_politica.hpp"
#include "ui/chat/compositor/controles_do_compositor.hpp"
#include "ui/chat/compositor/ditado_do_compositor.hpp"
#include "ui/chat/compositor/ficha_doc.hpp"
#include "ui/chat/compositor/medidor_da_conversa.hpp"
#include "ui/chat/compositor/modo_plano_do_compositor.hpp"
#include "ui/chat/layout_do_chat.hpp"
#include "ui/entrada_desktop/enter_envia.hpp"
#include "ui/entrada_desktop/entrada_com_mencoes.hpp"
#include "ui/entrada_desktop/no_de_foco.hpp"
#include "app/chat/contexto_do_chat.hpp"
#include "ui/mcp/mcp_conversa.hpp"
#include "ui/mensagem/midias/image_viewer.hpp"
#include "ui/mensagem/midias/imagem_da_fonte.hpp"
#include "ui/menus/largura.hpp"
#include "ui/modelos/cartao_de_raciocinio.hpp"
#include "ui/modelos/regras_do_seletor.hpp"
#include "ui/modelos/seletor_de_modelo.hpp"
#include "ui/pecas/pastilhas_compositor.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

constexpr int kAlturaMaximaDoTexto = 150;
constexpr int kLinhasVisiveis = 6;
constexpr int kLadoDaMiniatura = 72;

// The shared icon button, with the compose box's raised look.
GtkWidget* botaoDeIcone(const char* icone, const char* nome, const std::string& dica) {
  GtkWidget* b = gtk::botaoDeIcone(icone, nome, dica.c_str());
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NORMAL);
  gtk_widget_set_valign(b, GTK_ALIGN_CENTER);
  return b;
}

using gtk::aoClicar;
using gtk::definirTexto;
using gtk::esvaziar;

} // namespace

int CompositorDaConversa::aoTeclar(GtkWidget*, GdkEventKey* e, void* d) {
  auto* c = static_cast<CompositorDaConversa*>(d);
  // The focus node's chain (the suggestion menu, the paste wrapper) saw the
  // key first; these are the bindings around the field.
  switch (acaoDaTeclaNoCompositor(e->keyval, e->state, nucleo(c->campos_.app).store.sendOnEnter())) {
  case AcaoDaTecla::enfileirar:
    if (c->campos_.aoEnfileirar) c->campos_.aoEnfileirar();
    return TRUE;
  case AcaoDaTecla::enviar:
    if (c->campos_.aoEnviar) c->campos_.aoEnviar();
    return TRUE;
  case AcaoDaTecla::nenhuma: break;
  }
  return FALSE;
}

CompositorDaConversa* CompositorDaConversa::criar(CamposDoCompositor campos) {
  auto* c = new CompositorDaConversa(std::move(campos));
  g_object_set_data_full(G_OBJECT(c->raiz_), "zerezi-compositor", c,
                         [](gpointer p) { delete static_cast<CompositorDaConversa*>(p); });
  g_signal_connect(c->raiz_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* c = static_cast<CompositorDaConversa*>(d);
                     if (c->ouvinte_) c->campos_.entrada.removerOuvinte(c->ouvinte_);
                     c->ouvinte_ = 0;
                     if (c->ajuste_) g_source_remove(c->ajuste_);
                     c->ajuste_ = 0;
                     c->menu_ = nullptr;
                   }),
                   c);
  return c;
}

CompositorDaConversa* CompositorDaConversa::de(GtkWidget* widget) {
  return widget ? static_cast<CompositorDaConversa*>(g_object_get_data(G_OBJECT(widget), "zerezi-compositor")) : nullptr;
}

CompositorDaConversa::CompositorDaConversa(CamposDoCompositor campos) : campos_(std::move(campos)) {
  montar();
  ouvinte_ = campos_.entrada.adicionarOuvinte([this] {
    copiarDaEntrada();
    mostrarMencoes();
  });
  copiarDaEntrada();
  atualizar();
}

CompositorDaConversa::~CompositorDaConversa() {
  if (ouvinte_) campos_.entrada.removerOuvinte(ouvinte_);
  if (ajuste_) g_source_remove(ajuste_);
}

const Conversation* CompositorDaConversa::conversa() const {
  if (campos_.conversa) return campos_.conversa();
  return nucleo(campos_.app).current ? &*nucleo(campos_.app).current : nullptr;
}

bool CompositorDaConversa::gerando() const {
  return campos_.gerando ? campos_.gerando() : motorDeTurnos(campos_.app).streaming();
}

void CompositorDaConversa::focar() { gtk_widget_grab_focus(texto_); }

// The footer: the attach-and-adjust button, the pills, the model picker with the meter, stop and send.
void CompositorDaConversa::montarRodape(GtkWidget* caixa) {
  rodape_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 3);
  gtk_widget_set_name(rodape_, "compositor-rodape");
  gtk_box_pack_start(GTK_BOX(caixa), rodape_, FALSE, FALSE, 0);
  g_signal_connect(rodape_, "size-allocate", G_CALLBACK(+[](GtkWidget*, GdkRectangle* a, gpointer d) {
                     static_cast<CompositorDaConversa*>(d)->aoRedimensionarRodape(a->width);
                   }),
                   this);

  instalarCssDosControles();
  controles_ = gtk_button_new();
  gtk_widget_set_name(controles_, "compositor-anexar");
  gtk_widget_set_tooltip_text(controles_, t("Anexar e ajustar"));
  atk_object_set_name(gtk_widget_get_accessible(controles_), t("Anexar e ajustar"));
  gtk_widget_set_valign(controles_, GTK_ALIGN_CENTER);
  gtk_widget_set_size_request(controles_, 34, 34);
  {
    GtkWidget* face = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 2);
    gtk_box_pack_start(GTK_BOX(face), gtk_image_new_from_icon_name("list-add-symbolic", GTK_ICON_SIZE_BUTTON), FALSE,
                       FALSE, 0);
    marcaRaciocinio_ = gtk_image_new_from_icon_name("dialog-information-symbolic", GTK_ICON_SIZE_MENU);
    gtk_widget_set_name(marcaRaciocinio_, "compositor-marca-raciocinio");
    gtk_image_set_pixel_size(GTK_IMAGE(marcaRaciocinio_), 12);
    gtk_widget_set_no_show_all(marcaRaciocinio_, TRUE);
    gtk_box_pack_start(GTK_BOX(face), marcaRaciocinio_, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(controles_), face);
  }
  aoClicar(controles_, [this] { abrirControles(); });
  gtk_box_pack_start(GTK_BOX(rodape_), controles_, FALSE, FALSE, 0);

  pastilhas_ = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(pastilhas_, "pastilhas-compositor");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(pastilhas_), GTK_POLICY_EXTERNAL, GTK_POLICY_NEVER);
  gtk_scrolled_window_set_propagate_natural_width(GTK_SCROLLED_WINDOW(pastilhas_), TRUE);
  GtkWidget* filaDePastilhas = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  lugarDoTipo_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_box_pack_start(GTK_BOX(filaDePastilhas), lugarDoTipo_, FALSE, FALSE, 0);
  lugarDoMcp_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_box_pack_start(GTK_BOX(filaDePastilhas), lugarDoMcp_, FALSE, FALSE, 0);
  lugarDaPolitica_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_box_pack_start(GTK_BOX(filaDePastilhas), lugarDaPolitica_, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(pastilhas_), filaDePastilhas);
  gtk_box_pack_start(GTK_BOX(rodape_), pastilhas_, FALSE, FALSE, 0);

  seletor_ = gtk_button_new();
  gtk_widget_set_name(seletor_, "compositor-seletor-modelo");
  gtk_button_set_relief(GTK_BUTTON(seletor_), GTK_RELIEF_NONE);
  gtk_widget_set_size_request(seletor_, -1, 30);
  GtkWidget* face = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  ponto_ = gtk_label_new("●");
  gtk_widget_set_name(ponto_, "compositor-ponto-modelo");
  rotuloModelo_ = gtk_label_new("");
  gtk_widget_set_name(rotuloModelo_, "compositor-rotulo-modelo");
  gtk_label_set_ellipsize(GTK_LABEL(rotuloModelo_), PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(GTK_LABEL(rotuloModelo_), TRUE);
  rotuloNivel_ = gtk_label_new("");
  gtk_widget_set_name(rotuloNivel_, "compositor-rotulo-nivel");
  gtk_style_context_add_class(gtk_widget_get_style_context(rotuloNivel_), "dim-label");
  gtk_box_pack_start(GTK_BOX(face), ponto_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(face), rotuloModelo_, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(face), rotuloNivel_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(face), gtk_image_new_from_icon_name("pan-down-symbolic", GTK_ICON_SIZE_MENU), FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(seletor_), face);
  aoClicar(seletor_, [this] { abrirSeletorDeModelo(); });
  GtkWidget* medidor = MedidorDaConversa(campos_.app, [this]() -> std::optional<std::string> {
    const Conversation* c = conversa();
    if (!c) return std::nullopt;
    return c->id();
  });
  gtk_box_pack_start(GTK_BOX(rodape_), seletor_, TRUE, TRUE, 0);
  lugarDoMedidor_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_name(lugarDoMedidor_, "compositor-lugar-do-medidor");
  gtk_widget_set_no_show_all(lugarDoMedidor_, TRUE);
  gtk_container_add(GTK_CONTAINER(lugarDoMedidor_), medidor);
  gtk_box_pack_start(GTK_BOX(rodape_), lugarDoMedidor_, FALSE, FALSE, 0);
  gtk_widget_set_halign(seletor_, GTK_ALIGN_END);

  if (campos_.aoDitar) {
    GtkWidget* ditar = BotaoDeDitado(
        {.app = campos_.app, .alvo = campos_.alvoDoDitado, .aoDitar = campos_.aoDitar, .aoAvisar = campos_.aoAvisar});
    gtk_button_set_relief(GTK_BUTTON(ditar), GTK_RELIEF_NORMAL);
    gtk_box_pack_start(GTK_BOX(rodape_), ditar, FALSE, FALSE, 0);
  }

  parar_ = botaoDeIcone("media-playback-stop-symbolic", "compositor-parar", t("Parar"));
  gtk_style_context_add_class(gtk_widget_get_style_context(parar_), "destructive-action");
  gtk_widget_set_no_show_all(parar_, TRUE);
  aoClicar(parar_, [this] {
    if (campos_.aoParar) campos_.aoParar();
    else motorDeTurnos(campos_.app).stop(true);
  });
  gtk_box_pack_start(GTK_BOX(rodape_), parar_, FALSE, FALSE, 0);

  enviar_ = botaoDeIcone("go-up-symbolic", "compositor-enviar", t("Enviar"));
  gtk_style_context_add_class(gtk_widget_get_style_context(enviar_), "suggested-action");
  aoClicar(enviar_, [this] {
    if (campos_.aoEnviar) campos_.aoEnviar();
  });
  gtk_box_pack_start(GTK_BOX(rodape_), enviar_, FALSE, FALSE, 0);
}

// The text field with its hint drawn over it while it is empty, sized to a few lines, and its bindings.
void CompositorDaConversa::montarCampoDeTexto(GtkWidget* caixa) {
  GtkWidget* sobre = gtk_overlay_new();
  rolagemTexto_ = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(rolagemTexto_, "compositor-rolagem");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagemTexto_), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagemTexto_), TRUE);
  texto_ = gtk_text_view_new();
  gtk_widget_set_name(texto_, "compositor-texto");
  // The hint over it is a separate label a screen reader never ties to it.
  atk_object_set_name(gtk_widget_get_accessible(texto_), t("Mensagem"));
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(texto_), GTK_WRAP_WORD_CHAR);
  gtk_text_view_set_accepts_tab(GTK_TEXT_VIEW(texto_), FALSE);
  gtk_container_add(GTK_CONTAINER(rolagemTexto_), texto_);
  gtk_container_add(GTK_CONTAINER(sobre), rolagemTexto_);
  dica_ = gtk_label_new(t("Peça qualquer coisa"));
  gtk_widget_set_name(dica_, "compositor-dica");
  gtk_style_context_add_class(gtk_widget_get_style_context(dica_), "dim-label");
  gtk_widget_set_halign(dica_, GTK_ALIGN_START);
  gtk_widget_set_valign(dica_, GTK_ALIGN_START);
  gtk_overlay_add_overlay(GTK_OVERLAY(sobre), dica_);
  gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(sobre), dica_, TRUE);
  gtk_box_pack_start(GTK_BOX(caixa), sobre, FALSE, FALSE, 0);

  // Up to six lines, never taller than 150 px; it scrolls inside beyond.
  {
    PangoContext* pc = gtk_widget_get_pango_context(texto_);
    PangoFontMetrics* m = pango_context_get_metrics(pc, nullptr, nullptr);
    const int linha = PANGO_PIXELS(pango_font_metrics_get_ascent(m) + pango_font_metrics_get_descent(m)) + 2;
    pango_font_metrics_unref(m);
    gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagemTexto_),
                                               std::min(kAlturaMaximaDoTexto, linha * kLinhasVisiveis));
    gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(rolagemTexto_), linha);
  }

  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(texto_));
  g_signal_connect(buffer, "changed", G_CALLBACK(+[](GtkTextBuffer* b, gpointer d) {
                     auto* c = static_cast<CompositorDaConversa*>(d);
                     GtkTextIter i;
                     GtkTextIter f;
                     gtk_text_buffer_get_bounds(b, &i, &f);
                     char* s = gtk_text_buffer_get_text(b, &i, &f, FALSE);
                     gtk_widget_set_visible(c->dica_, *s == '\0');
                     if (!c->copiando_) c->campos_.entrada.definirTexto(s);
                     // A companion's mascot looks curious while the person writes to it.
                     if (const auto& aberta = nucleo(c->campos_.app).current)
                       VigiaDoHumor::textoNoCompositor(aberta->id(), s);
                     g_free(s);
                   }),
                   this);
  // The node's chain runs before the field's own bindings below.
  NoDeFoco::de(texto_);
  g_signal_connect(texto_, "key-press-event", G_CALLBACK(aoTeclar), this);
}

void CompositorDaConversa::montar() {
  raiz_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_name(raiz_, "compositor");

  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_name(caixa, "caixa-do-compositor");
  gtk_style_context_add_class(gtk_widget_get_style_context(caixa), "caixa-do-compositor");
  gtk_container_set_border_width(GTK_CONTAINER(caixa), 8);
  gtk_box_pack_start(GTK_BOX(raiz_), caixa, FALSE, FALSE, 0);

  avisoVisao_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_name(avisoVisao_, "aviso-modelo-sem-visao");
  gtk_box_pack_start(GTK_BOX(avisoVisao_), gtk_image_new_from_icon_name("dialog-information-symbolic", GTK_ICON_SIZE_MENU),
                     FALSE, FALSE, 0);
  GtkWidget* textoVisao = gtk_label_new(t("Este modelo não enxerga imagens: as fotos não serão enviadas a ele."));
  gtk_label_set_xalign(GTK_LABEL(textoVisao), 0);
  gtk_label_set_line_wrap(GTK_LABEL(textoVisao), TRUE);
  gtk_box_pack_start(GTK_BOX(avisoVisao_), textoVisao, TRUE, TRUE, 0);
  gtk_widget_set_no_show_all(avisoVisao_, TRUE);
  gtk_widget_show_all(avisoVisao_);
  gtk_widget_hide(avisoVisao_);
  gtk_box_pack_start(GTK_BOX(caixa), avisoVisao_, FALSE, FALSE, 0);

  rolagemAnexos_ = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(rolagemAnexos_, "compositor-anexos");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagemAnexos_), GTK_POLICY_AUTOMATIC, GTK_POLICY_NEVER);
  gtk_widget_set_size_request(rolagemAnexos_, -1, 90);
  anexos_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_container_add(GTK_CONTAINER(rolagemAnexos_), anexos_);
  gtk_widget_set_no_show_all(rolagemAnexos_, TRUE);
  gtk_box_pack_start(GTK_BOX(caixa), rolagemAnexos_, FALSE, FALSE, 0);

  // The suggestion menu's anchor sits above the chips and the field.
  GtkWidget* lugarDoMenu = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(caixa), lugarDoMenu, FALSE, FALSE, 0);

  mencoes_ = gtk_flow_box_new();
  gtk_widget_set_name(mencoes_, "chips-de-mencoes");
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(mencoes_), GTK_SELECTION_NONE);
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(mencoes_), 4);
  gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(mencoes_), 2);
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(mencoes_), 30);
  gtk_box_pack_start(GTK_BOX(caixa), mencoes_, FALSE, FALSE, 0);

  controleDePlano_ = criarControleDePlano();
  plano_ = controleDePlano_.botao;
  g_signal_connect(plano_, "toggled", G_CALLBACK(+[](GtkToggleButton*, gpointer d) {
                     auto* c = static_cast<CompositorDaConversa*>(d);
                     if (c->copiando_) return;
                     const Conversation* conversa = c->conversa();
                     // The switch shows the state: it moves when the change is made,
                     // and stays put when it is refused.
                     c->copiando_ = true;
                     gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(c->plano_),
                                                  conversa && planoDaConversa(c->campos_.app).modoPlanoEm(conversa->id()));
                     c->copiando_ = false;
                     alternarModoPlano(c->campos_.app, conversa ? std::optional<std::string>(conversa->id())
                                                                : std::nullopt);
                   }),
                   this);
  gtk_box_pack_start(GTK_BOX(caixa), controleDePlano_.linha, FALSE, FALSE, 0);

  montarCampoDeTexto(caixa);

  menu_ = MenuDeAtalhos::criar(CamposDoMenuDeAtalhos{
      .controller = campos_.entrada,
      .foco = texto_,
      .projeto = [this]() -> std::optional<Projeto> {
        const Conversation* c = conversa();
        if (!c || c->projeto.empty()) return std::nullopt;
        return Projetos::instance().porNome(c->projeto);
      },
      .conversaId = [this] {
        const Conversation* c = conversa();
        return c ? c->id() : std::string();
      },
      .mencoesExtras = [this] {
        const std::vector<Message>* m = campos_.mensagens ? campos_.mensagens() : &nucleo(campos_.app).messages;
        if (!m) return std::vector<MencaoPrompt>{};
        return fontesDeMencoes(campos_.app, conversa(), *m, campos_.anexos);
      },
  });
  gtk_container_add(GTK_CONTAINER(lugarDoMenu), menu_->widget());

  montarRodape(caixa);

  GtkWidget* nota = gtk_label_new(t("O Zerezi pode cometer erros. Por isso, lembre-se de conferir informações relevantes."));
  gtk_widget_set_name(nota, "compositor-nota");
  gtk_style_context_add_class(gtk_widget_get_style_context(nota), "dim-label");
  gtk_label_set_line_wrap(GTK_LABEL(nota), TRUE);
  gtk_label_set_lines(GTK_LABEL(nota), 2);
  gtk_label_set_ellipsize(GTK_LABEL(nota), PANGO_ELLIPSIZE_END);
  gtk_label_set_justify(GTK_LABEL(nota), GTK_JUSTIFY_CENTER);
  gtk_box_pack_start(GTK_BOX(raiz_), nota, FALSE, FALSE, 0);

  gtk_widget_show_all(raiz_);
}

void CompositorDaConversa::copiarDaEntrada() {
  GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(texto_));
  GtkTextIter i, f;
  gtk_text_buffer_get_bounds(b, &i, &f);
  char* atual = gtk_text_buffer_get_text(b, &i, &f, FALSE);
  const bool igual = campos_.entrada.texto() == atual;
  g_free(atual);
  if (igual) return;
  // A text set from outside (a quote, a restore): the cursor goes to its end.
  copiando_ = true;
  gtk_text_buffer_set_text(b, campos_.entrada.texto().c_str(), -1);
  gtk_text_buffer_get_end_iter(b, &f);
  gtk_text_buffer_place_cursor(b, &f);
  copiando_ = false;
}

void CompositorDaConversa::mostrarMencoes() {
  const auto mencoes = campos_.entrada.mencoes();
  std::string assinatura;
  for (const auto& m : mencoes) assinatura += m.chave() + '\n' + m.rotulo + '\n';
  if (assinatura == assinaturaDasMencoes_) return;
  assinaturaDasMencoes_ = assinatura;
  esvaziar(mencoes_);
  for (const auto& m : mencoes) {
    GtkWidget* chip = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    gtk_widget_set_name(chip, ("mencao:" + m.chave()).c_str());
    gtk_style_context_add_class(gtk_widget_get_style_context(chip), "chip-de-mencao");
    gtk_widget_set_tooltip_text(chip, (m.caminho.empty() ? m.rotulo : m.caminho).c_str());
    gtk_box_pack_start(GTK_BOX(chip), gtk_image_new_from_icon_name(iconeDaMencao(m.tipo), GTK_ICON_SIZE_MENU), FALSE,
                       FALSE, 0);
    GtkWidget* rotulo = gtk_label_new(m.rotulo.c_str());
    gtk_label_set_ellipsize(GTK_LABEL(rotulo), PANGO_ELLIPSIZE_END);
    gtk_label_set_max_width_chars(GTK_LABEL(rotulo), 24);
    gtk_box_pack_start(GTK_BOX(chip), rotulo, FALSE, FALSE, 0);
    GtkWidget* fechar = botaoDeIcone("window-close-symbolic", ("remover-mencao:" + m.chave()).c_str(), t("Remover"));
    gtk_button_set_relief(GTK_BUTTON(fechar), GTK_RELIEF_NONE);
    aoClicar(fechar, [this, m] { campos_.entrada.remover(m); });
    gtk_box_pack_start(GTK_BOX(chip), fechar, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(mencoes_), chip);
  }
  gtk_widget_set_visible(mencoes_, !mencoes.empty());
  gtk_widget_show_all(mencoes_);
  if (mencoes.empty()) gtk_widget_hide(mencoes_);
}

void CompositorDaConversa::mostrarAnexos() {
  const auto& anexos = campos_.anexos;
  std::string assinatura;
  for (const auto& p : anexos) assinatura += p.type() + '\n' + p.path().value_or("") + '\n' + p.nome().value_or("") + '\n';
  if (assinatura != assinaturaDosAnexos_) {
    assinaturaDosAnexos_ = assinatura;
    esvaziar(anexos_);
    // The viewer pages through the attached images in their order.
    std::vector<std::string> imagens;
    for (const auto& p : anexos)
      if (p.type() == "image" && p.path()) imagens.push_back(*p.path());
    for (std::size_t i = 0; i < anexos.size(); ++i) {
      const ContentPart& p = anexos[i];
      GtkWidget* item;
      if (p.type() == "doc") {
        item = FichaDoc(campos_.app, p, [this, i] {
          if (campos_.aoRemoverAnexo) campos_.aoRemoverAnexo(i);
        });
        gtk_widget_set_name(item, ("anexo-" + std::to_string(i)).c_str());
        gtk_widget_set_valign(item, GTK_ALIGN_CENTER);
        gtk_box_pack_start(GTK_BOX(anexos_), item, FALSE, FALSE, 0);
        continue;
      } else {
        item = gtk_overlay_new();
        // Decoded on a worker at the size drawn; a chip removed meanwhile
        // takes its decoding with it.
        GtkWidget* miniatura =
            p.path() ? ImagemDeArquivo(&campos_.app, *p.path(), true, kLadoDaMiniatura, kLadoDaMiniatura)
                     : gtk_image_new_from_icon_name("image-x-generic-symbolic", GTK_ICON_SIZE_DIALOG);
        gtk_widget_set_size_request(miniatura, kLadoDaMiniatura, kLadoDaMiniatura);
        GtkWidget* toque = gtk_button_new();
        gtk_widget_set_name(toque, ("miniatura-anexo-" + std::to_string(i)).c_str());
        gtk_button_set_relief(GTK_BUTTON(toque), GTK_RELIEF_NONE);
        gtk_widget_set_tooltip_text(toque, t("Abrir imagem"));
        atk_object_set_name(gtk_widget_get_accessible(toque), t("Abrir imagem"));
        gtk_container_add(GTK_CONTAINER(toque), miniatura);
        if (p.path()) {
          aoClicar(toque, [this, toque, imagens, caminho = *p.path()] {
            auto onde = std::find(imagens.begin(), imagens.end(), caminho);
            PedidoDaImagem pedido{.fontes = onde == imagens.end() ? std::vector<std::string>{caminho} : imagens,
                                  .indice = onde == imagens.end() ? 0 : int(onde - imagens.begin())};
            abrirImagem(campos_.app, toque, std::move(pedido));
          });
        }
        gtk_container_add(GTK_CONTAINER(item), toque);
      }
      gtk_widget_set_name(item, ("anexo-" + std::to_string(i)).c_str());
      GtkWidget* remover = botaoDeIcone("window-close-symbolic", ("remover-anexo-" + std::to_string(i)).c_str(), t("Remover"));
      gtk_button_set_relief(GTK_BUTTON(remover), GTK_RELIEF_NONE);
      aoClicar(remover, [this, i] {
        if (campos_.aoRemoverAnexo) campos_.aoRemoverAnexo(i);
      });
      if (GTK_IS_OVERLAY(item)) {
        gtk_widget_set_halign(remover, GTK_ALIGN_END);
        gtk_widget_set_valign(remover, GTK_ALIGN_START);
        gtk_overlay_add_overlay(GTK_OVERLAY(item), remover);
      } else {
        gtk_box_pack_start(GTK_BOX(item), remover, FALSE, FALSE, 0);
      }
      gtk_widget_set_valign(item, GTK_ALIGN_CENTER);
      gtk_box_pack_start(GTK_BOX(anexos_), item, FALSE, FALSE, 0);
    }
    gtk_widget_show_all(anexos_);
  }
  gtk_widget_set_visible(rolagemAnexos_, !anexos.empty());

  // The model may not see images: say so; the images stay attached.
  const Conversation* c = conversa();
  const ProviderProfile* perfil = provedoresEMotores(campos_.app).provedorDaConversa(c);
  const bool veImagens = (!c || c->vision) && (!perfil || perfil->supportsVision) &&
                         modelosDaConversa(campos_.app).capacidadeDoModeloEm(c, "visao");
  const bool temImagem = std::any_of(anexos.begin(), anexos.end(), [](const ContentPart& p) { return p.type() == "image"; });
  gtk_widget_set_visible(avisoVisao_, temImagem && !veImagens);
}

void CompositorDaConversa::atualizar() {
  if (menu_) menu_->atualizarProjeto();
  copiarDaEntrada();
  mostrarMencoes();
  mostrarAnexos();
  mostrarRodape();
}

void CompositorDaConversa::mostrarRodape() {
  const AppState& s = campos_.app;
  const Conversation* c = conversa();
  const int largura = larguraDoRodape_ > 0 ? larguraDoRodape_ : compositor::kLarguraDoRodapeLargo;
  const bool largo = compositor::rodapeLargo(largura);

  // The compact footer shows the type's icon alone.
  const TipoDaConversa tipo = tipoDoCompositor(s, c);
  const std::string tipoMostrado = std::string(nomeDoTipo(tipo)) + (largo ? "|largo" : "|compacto");
  if (tipoMostrado != tipoMostrado_) {
    tipoMostrado_ = tipoMostrado;
    esvaziar(lugarDoTipo_);
    gtk_box_pack_start(GTK_BOX(lugarDoTipo_), PastilhaDoTipo(tipo, !largo), FALSE, FALSE, 0);
  }
  // The MCP pill: only outside ZU and with external servers configured.
  std::string mcp;
  if (tipo != TipoDaConversa::zu && motorDeTurnos(s).temMcpParaEscolher())
    mcp = rotuloMcpDaConversa(s, c) + (motorDeTurnos(s).mcpCravadoNaConversa(c) ? "|fixo" : "|") +
          (largo ? "|largo" : "|compacto");
  if (mcp != mcpMostrado_) {
    mcpMostrado_ = mcp;
    esvaziar(lugarDoMcp_);
    if (!mcp.empty())
      gtk_box_pack_start(GTK_BOX(lugarDoMcp_), PastilhaMcp(campos_.app, [this] { return conversa(); }, !largo), FALSE,
                         FALSE, 0);
  }
  // A ZU conversation has no approval policy to show.
  const std::string politica = tipo == TipoDaConversa::zu ? "" : largo ? "larga" : "compacta";
  if (politica != politicaMostrada_) {
    politicaMostrada_ = politica;
    esvaziar(lugarDaPolitica_);
    if (!politica.empty()) gtk_box_pack_start(GTK_BOX(lugarDaPolitica_), ChipDePolitica(!largo), FALSE, FALSE, 0);
  } else if (!politica.empty()) {
    GList* filhos = gtk_container_get_children(GTK_CONTAINER(lugarDaPolitica_));
    if (filhos) redesenharChipDePolitica(GTK_WIDGET(filhos->data));
    g_list_free(filhos);
  }
  gtk_scrolled_window_set_max_content_width(GTK_SCROLLED_WINDOW(pastilhas_), compositor::larguraMaximaDasPastilhas(largura));
  gtk_widget_set_visible(lugarDoMedidor_, largo);

  // Adjustments off their defaults tint the controls button; the compact
  // footer also shows their marks on it.
  const auto marcas = marcasDosControles(s, c);
  GtkStyleContext* ec = gtk_widget_get_style_context(controles_);
  if (!marcas.empty()) gtk_style_context_add_class(ec, "com-marcas");
  else gtk_style_context_remove_class(ec, "com-marcas");
  gtk_widget_set_visible(marcaRaciocinio_, !largo && !marcas.empty());

  // Plan mode of this conversation, above the field.
  {
    const bool ligado = c && planoDaConversa(s).modoPlanoEm(c->id());
    if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(plano_)) != ligado) {
      copiando_ = true;
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(plano_), ligado);
      copiando_ = false;
    }
    mostrarControleDePlano(controleDePlano_, c, ligado);
  }

  // Model selector.
  const std::string modelo = modelosDaConversa(s).modeloEfetivoDe(c);
  const ProviderProfile* perfil = provedoresEMotores(s).provedorDaConversa(c);
  const bool online = (!perfil || seletor_modelo::online(ModelosDaConversa::statusDoModelo(*perfil, modelo))) &&
                      !sincronizacaoDaConta(s).semContato();
  gtk_widget_set_name(ponto_, online ? "compositor-ponto-online" : "compositor-ponto-offline");
  {
    const char* cor = online ? "#16A34A" : "#94A3B8";
    char* marcacao = g_markup_printf_escaped("<span foreground=\"%s\" size=\"small\">●</span>", cor);
    gtk_label_set_markup(GTK_LABEL(ponto_), marcacao);
    g_free(marcacao);
  }
  const std::string rotulo = modelo.empty() ? std::string(t("Modelo")) : motorDeTurnos(s).rotuloDoModelo(modelo);
  definirTexto(rotuloModelo_, rotulo);
  const bool mostraNivel = modeloEscolheRaciocinio(s, c);
  const std::string nivel =
      mostraNivel ? rotuloDoNivelDeRaciocinio(modelosDaConversa(s).nivelRaciocinioDe(c)) : std::string();
  definirTexto(rotuloNivel_, mostraNivel ? " · " + nivel : std::string());
  gtk_widget_set_visible(rotuloNivel_, mostraNivel && largura >= 400);
  std::string dica = rotulo;
  if (mostraNivel) dica += std::string(" · ") + t("Raciocínio") + ": " + nivel;
  gtk_widget_set_tooltip_text(seletor_, dica.c_str());
  // The status dot would be read as a character.
  atk_object_set_name(gtk_widget_get_accessible(seletor_), dica.c_str());
  gtk_label_set_max_width_chars(GTK_LABEL(rotuloModelo_), largo ? 28 : 18);

  // Stop while generating; send always, queueing while busy.
  const bool ocupado = gerando();
  gtk_widget_set_visible(parar_, ocupado);
  const int ladoParar = compositor::ladoDoBotaoParar(largura), ladoEnviar = compositor::ladoDoBotaoEnviar(largura);
  gtk_widget_set_size_request(parar_, ladoParar, ladoParar);
  gtk_widget_set_margin_end(parar_, largo ? 3 : 0);
  gtk_widget_set_size_request(enviar_, ladoEnviar, ladoEnviar);
  GtkWidget* icone = gtk_button_get_image(GTK_BUTTON(enviar_));
  const char* nomeDoIcone = ocupado ? "view-list-symbolic" : "go-up-symbolic";
  if (icone) gtk_image_set_from_icon_name(GTK_IMAGE(icone), nomeDoIcone, GTK_ICON_SIZE_BUTTON);
  std::string dicaEnviar;
  if (ocupado) dicaEnviar = t("Mandar para a fila");
  else dicaEnviar = std::string(t("Enviar")) + (nucleo(s).store.sendOnEnter() ? " (Enter)" : "");
  gtk_widget_set_tooltip_text(enviar_, dicaEnviar.c_str());
  atk_object_set_name(gtk_widget_get_accessible(enviar_), dicaEnviar.c_str());
}

void CompositorDaConversa::aoRedimensionarRodape(int largura) {
  if (largura == larguraDoRodape_) return;
  const bool mudouDeClasse = compositor::rodapeLargo(largura) != compositor::rodapeLargo(larguraDoRodape_) ||
                             compositor::larguraMaximaDasPastilhas(largura) !=
                                 compositor::larguraMaximaDasPastilhas(larguraDoRodape_);
  larguraDoRodape_ = largura;
  if (!mudouDeClasse || ajuste_) return;
  // Never change sizes inside a layout pass.
  ajuste_ = g_idle_add(
      +[](gpointer d) -> gboolean {
        auto* c = static_cast<CompositorDaConversa*>(d);
        c->ajuste_ = 0;
        c->mostrarRodape();
        return G_SOURCE_REMOVE;
      },
      this);
}

void CompositorDaConversa::abrirControles() {
  GtkWidget* janela = gtk_widget_get_toplevel(raiz_);
  const int larguraDaJanela = gtk_widget_get_allocated_width(janela);
  const int largura = compositor::larguraDosControles(
      larguraDoRodape_ > 0 ? std::optional<int>(larguraDoRodape_) : std::nullopt, larguraDaJanela);
  abrirControlesDoCompositor(controles_, largura,
                             CamposDosControles{
                                 .app = campos_.app,
                                 .conversa = [this] { return conversa(); },
                                 .aoAnexarArquivos = campos_.aoAnexarArquivos,
                                 .aoTirarFoto = campos_.aoTirarFoto,
                                 .aoEnfileirar = campos_.aoEnfileirar,
                                 .aoEscolherNivel = [this] { escolherNivel(); },
                                 .aoEscolherMcp =
                                     [this] {
                                       const Conversation* c = conversa();
                                       abrirSeletorMcpDaConversa(campos_.app, controles_,
                                                                 c ? std::optional<Conversation>(*c) : std::nullopt);
                                     },
                                 .aoEscolherPerfil =
                                     [this](std::string nome) {
                                       // The request goes ahead of what was typed.
                                       const std::string resto = base::aparar(campos_.entrada.texto());
                                       campos_.entrada.definirTexto(std::string(t("Delegue com o perfil")) + " \"" +
                                                                    nome + "\": " + resto);
                                     },
                                 .vivo = vida_,
                             });
}

void CompositorDaConversa::escolherNivel() {
  const Conversation* c = conversa();
  const AppState& s = campos_.app;
  const std::string modelo = modelosDaConversa(s).modeloEfetivoDe(c);
  auto aplicar = [this](std::string nivel) {
    if (campos_.aoMudarRaciocinio) escopo_.disparar(campos_.aoMudarRaciocinio(std::move(nivel)), "nível de raciocínio");
    else escopo_.disparar(modosDaConversa(campos_.app).setThinking(std::move(nivel)), "nível de raciocínio");
  };
  std::vector<std::string> niveis = modelosDaConversa(s).thinkingLevelsDe(c);
  const std::string nivel = modelosDaConversa(s).nivelRaciocinioDe(c),
                    padrao = modelosDaConversa(s).nivelRaciocinioPadraoDe(c);
  const std::string rotuloModelo = modelo.empty() ? std::string() : motorDeTurnos(s).rotuloDoModelo(modelo);
  largura::mostrarDropdown(
      controles_,
      [=](std::function<void()> fechar) {
        auto* cartao = CartaoDeRaciocinio::criar(
            [aplicar, fechar](std::string escolhido) {
              aplicar(std::move(escolhido));
              fechar();
            },
            {});
        cartao->definir(niveis, nivel, padrao, rotuloModelo);
        GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        gtk_widget_set_name(caixa, "seletor-visual-de-esforco");
        gtk_box_pack_start(GTK_BOX(caixa), cartao->widget(), TRUE, TRUE, 0);
        gtk_widget_show_all(caixa);
        return caixa;
      },
      {.largura = 255, .alturaMax = 126});
}

void CompositorDaConversa::abrirSeletorDeModelo() {
  const Conversation* c = conversa();
  std::optional<Conversation> copia = c ? std::optional<Conversation>(*c) : std::nullopt;
  std::optional<std::string> id = c ? std::optional<std::string>(c->id()) : std::nullopt;
  AoEscolherNivel aoNivel;
  if (campos_.aoMudarRaciocinio) aoNivel = campos_.aoMudarRaciocinio;
  escopo_.disparar(showModelSheet(campos_.app, seletor_, aoNivel, copia, id), "seletor de modelo");
}

} // namespace zerezi
