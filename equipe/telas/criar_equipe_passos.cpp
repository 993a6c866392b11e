#include <gtk/gtk.h>

#include <algorithm>
#include <string>

#include "base/tarefa.hpp"
#include "equipe/equipe_api.hpp"
#include "equipe/telas/criar_equipe_privado.hpp"
#include "textos/idioma.hpp"
#include "ui/equipe/logo_da_equipe.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi::criar_equipe {

namespace criar_equipe_passos_detalhe {

constexpr int kMaximoDoNome = 60;
constexpr int kMaximoDaDescricao = 300;

GtkWidget* rotulo(const std::string& texto, const char* css) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  if (css) estiloLocal(l, css);
  return l;
}

// A field's caption, which is also its name for screen readers.
GtkWidget* comLegenda(const char* legenda, GtkWidget* campo, GtkWidget* corpo) {
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  GtkWidget* l = rotulo(t(legenda), "font-weight: 600; font-size: 13px;");
  gtk_label_set_mnemonic_widget(GTK_LABEL(l), campo);
  atk_object_set_name(gtk_widget_get_accessible(campo), t(legenda));
  gtk_box_pack_start(GTK_BOX(coluna), l, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), corpo, FALSE, FALSE, 0);
  return coluna;
}

// Typing stops at the limit; a paste that would pass it goes in cut to what fits.
void limitarDescricao(GtkTextBuffer* b, GtkTextIter* onde, gchar* texto, gint bytes, gpointer) {
  const int atuais = gtk_text_buffer_get_char_count(b);
  const glong novos = g_utf8_strlen(texto, bytes);
  if (atuais + novos <= kMaximoDaDescricao) return;
  g_signal_stop_emission_by_name(b, "insert-text");
  const glong cabem = kMaximoDaDescricao - atuais;
  if (cabem <= 0) return;
  const gchar* corte = g_utf8_offset_to_pointer(texto, cabem);
  const std::string parte(texto, static_cast<std::size_t>(corte - texto));
  gtk_text_buffer_insert(b, onde, parte.c_str(), -1);
}

base::Tarefa<void> escolherLogo(std::shared_ptr<Assistente> a) {
  const auto conta = EquipeApi::guarda().capturar();
  auto escolha = escolherLogoDaEquipe(a->raiz);
  std::optional<std::string> bytes = co_await std::move(escolha);
  if (!a->aberto || !bytes || !EquipeApi::guarda().atual(conta)) co_return;
  a->logo = std::move(bytes);
  a->atualizar();
}

GtkWidget* botaoComIcone(const char* nome, const char* icone, const std::string& texto, GtkWidget** rotuloDoBotao) {
  GtkWidget* b = gtk_button_new();
  gtk_widget_set_name(b, nome);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(linha), gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_BUTTON), FALSE, FALSE, 0);
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_box_pack_start(GTK_BOX(linha), l, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(b), linha);
  atk_object_set_name(gtk_widget_get_accessible(b), texto.c_str());
  if (rotuloDoBotao) *rotuloDoBotao = l;
  return b;
}

void focarPeloNome(GtkWidget* raiz, const std::string& nome) {
  if (nome == gtk_widget_get_name(raiz)) {
    gtk_widget_grab_focus(raiz);
    return;
  }
  if (!GTK_IS_CONTAINER(raiz)) return;
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(raiz));
  for (GList* l = filhos; l; l = l->next) focarPeloNome(GTK_WIDGET(l->data), nome);
  g_list_free(filhos);
}

} // namespace criar_equipe_passos_detalhe

namespace dp = criar_equipe_passos_detalhe;

GtkWidget* colunaDoPasso(int passo, const char* titulo, const char* linha) {
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 16);
  gtk_widget_set_name(coluna, ("passo-" + std::to_string(passo)).c_str());
  GtkWidget* cabeca = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_box_pack_start(GTK_BOX(cabeca), dp::rotulo(t(titulo), "font-weight: 700; font-size: 18px;"), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(cabeca), dp::rotulo(t(linha), "font-size: 13px; color: alpha(@theme_fg_color, 0.65);"),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), cabeca, FALSE, FALSE, 0);
  return coluna;
}

GtkWidget* passoDoNome(const std::shared_ptr<Assistente>& a) {
  GtkWidget* coluna =
      colunaDoPasso(0, "Como a equipe se chama?", "Aparece para quem você convidar. Dá para mudar depois.");

  a->nome = gtk_entry_new();
  gtk_widget_set_name(a->nome, "equipe-campo-nome");
  gtk_entry_set_max_length(GTK_ENTRY(a->nome), dp::kMaximoDoNome);
  gtk_entry_set_placeholder_text(GTK_ENTRY(a->nome), t("Ex.: Loja Centro, Time de vendas"));
  gtk_entry_set_activates_default(GTK_ENTRY(a->nome), FALSE);
  a->contador = gtk_label_new("0/60");
  gtk_widget_set_name(a->contador, "equipe-campo-nome-contador");
  gtk_label_set_xalign(GTK_LABEL(a->contador), 1);
  estiloLocal(a->contador, "font-size: 11.5px; color: alpha(@theme_fg_color, 0.6);");
  GtkWidget* campoNome = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_box_pack_start(GTK_BOX(campoNome), a->nome, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(campoNome), a->contador, FALSE, FALSE, 0);
  ligarAoAssistente(a->nome, "changed", G_CALLBACK(+[](GtkEditable*, gpointer d) {
                      if (auto a = doSinal(d)) a->atualizar();
                    }),
                    a);
  ligarAoAssistente(a->nome, "activate", G_CALLBACK(+[](GtkEntry*, gpointer d) {
                      auto a = doSinal(d);
                      if (a && a->passo == 0 && !a->ocupado && nomeOk(a->textoDoNome())) a->irPara(1);
                    }),
                    a);
  gtk_box_pack_start(GTK_BOX(coluna), dp::comLegenda("Nome da equipe", a->nome, campoNome), FALSE, FALSE, 0);

  GtkWidget* vista = gtk_text_view_new();
  gtk_widget_set_name(vista, "equipe-campo-descricao");
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(vista), GTK_WRAP_WORD_CHAR);
  gtk_text_view_set_accepts_tab(GTK_TEXT_VIEW(vista), FALSE);
  gtk_text_view_set_left_margin(GTK_TEXT_VIEW(vista), 8);
  gtk_text_view_set_right_margin(GTK_TEXT_VIEW(vista), 8);
  gtk_text_view_set_top_margin(GTK_TEXT_VIEW(vista), 6);
  gtk_text_view_set_bottom_margin(GTK_TEXT_VIEW(vista), 6);
  a->descricao = vista;
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(vista));
  g_signal_connect(buffer, "insert-text", G_CALLBACK(dp::limitarDescricao), nullptr);
  atk_object_set_description(gtk_widget_get_accessible(vista), t("Do que a equipe cuida"));
  // Two to four lines high; longer text scrolls inside.
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(rolagem), GTK_SHADOW_IN);
  gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(rolagem), 48);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagem), 92);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  gtk_container_add(GTK_CONTAINER(rolagem), vista);
  // GtkTextView has no placeholder: the hint lies over the empty field.
  GtkWidget* sobre = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(sobre), rolagem);
  a->dicaDaDescricao = gtk_label_new(t("Do que a equipe cuida"));
  gtk_widget_set_halign(a->dicaDaDescricao, GTK_ALIGN_START);
  gtk_widget_set_valign(a->dicaDaDescricao, GTK_ALIGN_START);
  gtk_widget_set_margin_start(a->dicaDaDescricao, 10);
  gtk_widget_set_margin_top(a->dicaDaDescricao, 7);
  gtk_widget_set_no_show_all(a->dicaDaDescricao, TRUE);
  gtk_widget_show(a->dicaDaDescricao);
  estiloLocal(a->dicaDaDescricao, "color: alpha(@theme_fg_color, 0.45);");
  gtk_overlay_add_overlay(GTK_OVERLAY(sobre), a->dicaDaDescricao);
  gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(sobre), a->dicaDaDescricao, TRUE);
  g_signal_connect(buffer, "changed", G_CALLBACK(+[](GtkTextBuffer* b, gpointer dica) {
                     gtk_widget_set_visible(GTK_WIDGET(dica), gtk_text_buffer_get_char_count(b) == 0);
                   }),
                   a->dicaDaDescricao);
  gtk_box_pack_start(GTK_BOX(coluna), dp::comLegenda("Descrição (opcional)", vista, sobre), FALSE, FALSE, 0);
  return coluna;
}

GtkWidget* passoDaLogo(const std::shared_ptr<Assistente>& a) {
  GtkWidget* coluna =
      colunaDoPasso(1, "Logo e cor da equipe", "Sem logo, a equipe usa a inicial do nome na cor escolhida.");

  a->previa = LogoDaEquipe(OpcoesDaLogo{.semente = semente(""), .nome = "", .tamanho = 96});
  gtk_widget_set_name(a->previa, "equipe-previa-logo");
  atk_object_set_name(gtk_widget_get_accessible(a->previa), t("Logo da equipe"));
  gtk_widget_set_halign(a->previa, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(coluna), a->previa, FALSE, FALSE, 0);

  GtkWidget* botoes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_halign(botoes, GTK_ALIGN_CENTER);
  a->enviarLogo =
      dp::botaoComIcone("equipe-enviar-logo", "insert-image-symbolic", t("Enviar logo"), &a->rotuloEnviarLogo);
  std::weak_ptr<Assistente> fraco = a;
  gtk::aoClicar(a->enviarLogo, [fraco] {
    if (auto a = fraco.lock(); a && !a->ocupado) base::disparar(dp::escolherLogo(a), "escolher a logo da nova equipe");
  });
  a->tirarLogo = gtk_button_new_with_label(t("Tirar logo"));
  gtk_widget_set_name(a->tirarLogo, "equipe-tirar-logo");
  gtk_button_set_relief(GTK_BUTTON(a->tirarLogo), GTK_RELIEF_NONE);
  gtk_widget_set_no_show_all(a->tirarLogo, TRUE);
  gtk::aoClicar(a->tirarLogo, [fraco] {
    if (auto a = fraco.lock()) {
      a->logo.reset();
      a->atualizar();
    }
  });
  gtk_box_pack_start(GTK_BOX(botoes), a->enviarLogo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(botoes), a->tirarLogo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), botoes, FALSE, FALSE, 0);

  GtkWidget* cor = dp::rotulo(t("Cor"), "font-weight: 600; font-size: 13px;");
  gtk_box_pack_start(GTK_BOX(coluna), cor, FALSE, FALSE, 0);
  a->lugarDoSeletor = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(coluna), a->lugarDoSeletor, FALSE, FALSE, 0);
  return coluna;
}

void Assistente::refazerSeletor() {
  const std::pair<std::string, std::string> agora{cor, semente(textoDoNome())};
  if (!lugarDoSeletor || seletorFeito == agora) return;
  seletorFeito = agora;
  // A swatch chosen by keyboard is drawn anew: the focus goes to its new self.
  std::string focada;
  GtkWidget* janela = gtk_widget_get_toplevel(lugarDoSeletor);
  GtkWidget* foco = GTK_IS_WINDOW(janela) ? gtk_window_get_focus(GTK_WINDOW(janela)) : nullptr;
  if (foco && gtk_widget_is_ancestor(foco, lugarDoSeletor)) focada = gtk_widget_get_name(foco);
  gtk::esvaziar(lugarDoSeletor);
  std::weak_ptr<Assistente> fraco = weak_from_this();
  GtkWidget* seletor = SeletorDeCorDaEquipe(cor, agora.second, [fraco](std::string escolhida) {
    auto a = fraco.lock();
    if (!a || a->ocupado) return;
    a->cor = std::move(escolhida);
    a->atualizar();
  });
  gtk_box_pack_start(GTK_BOX(lugarDoSeletor), seletor, FALSE, FALSE, 0);
  gtk_widget_show_all(seletor);
  if (!focada.empty()) dp::focarPeloNome(seletor, focada);
}

GtkWidget* passoDosConvites(const std::shared_ptr<Assistente>& a) {
  GtkWidget* coluna =
      colunaDoPasso(2, "Quem entra na equipe?",
                    "Cada pessoa recebe um convite por e-mail e entra com a conta dela. Pode pular e convidar depois.");

  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  a->convidado = gtk_entry_new();
  gtk_widget_set_name(a->convidado, "equipe-campo-convidado");
  gtk_entry_set_placeholder_text(GTK_ENTRY(a->convidado), "nome@empresa.com");
  gtk_entry_set_input_purpose(GTK_ENTRY(a->convidado), GTK_INPUT_PURPOSE_EMAIL);
  std::weak_ptr<Assistente> fraco = a;
  ligarAoAssistente(a->convidado, "activate", G_CALLBACK(+[](GtkEntry*, gpointer d) {
                      if (auto a = doSinal(d); a && !a->ocupado) a->adicionarEmail();
                    }),
                    a);
  gtk_box_pack_start(GTK_BOX(linha), a->convidado, TRUE, TRUE, 0);
  GtkWidget* adicionar =
      dp::botaoComIcone("equipe-adicionar-convidado", "contact-new-symbolic", t("Adicionar"), nullptr);
  gtk::aoClicar(adicionar, [fraco] {
    if (auto a = fraco.lock(); a && !a->ocupado) a->adicionarEmail();
  });
  gtk_box_pack_start(GTK_BOX(linha), adicionar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), dp::comLegenda("E-mail", a->convidado, linha), FALSE, FALSE, 0);

  a->chips = gtk_flow_box_new();
  gtk_widget_set_name(a->chips, "equipe-convidados");
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(a->chips), GTK_SELECTION_NONE);
  gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(a->chips), 6);
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(a->chips), 6);
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(a->chips), 30);
  gtk_box_pack_start(GTK_BOX(coluna), a->chips, FALSE, FALSE, 0);

  GtkWidget* linhaDoLink = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_box_pack_start(GTK_BOX(textos), dp::rotulo(t("Gerar também um link de convite"), "font-weight: 600;"), FALSE,
                     FALSE, 0);
  gtk_box_pack_start(GTK_BOX(textos),
                     dp::rotulo(t("Vale 3 dias. Fica copiado para você mandar por onde quiser."),
                                "font-size: 12.5px; color: alpha(@theme_fg_color, 0.65);"),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linhaDoLink), textos, TRUE, TRUE, 0);
  a->link = gtk_switch_new();
  gtk_widget_set_name(a->link, "equipe-criar-com-link");
  gtk_widget_set_valign(a->link, GTK_ALIGN_CENTER);
  atk_object_set_name(gtk_widget_get_accessible(a->link), t("Gerar também um link de convite"));
  ligarAoAssistente(a->link, "notify::active", G_CALLBACK(+[](GObject* s, GParamSpec*, gpointer d) {
                      auto a = doSinal(d);
                      if (!a) return;
                      a->comLink = gtk_switch_get_active(GTK_SWITCH(s));
                      a->atualizar();
                    }),
                    a);
  gtk_box_pack_start(GTK_BOX(linhaDoLink), a->link, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), linhaDoLink, FALSE, FALSE, 0);
  return coluna;
}

void Assistente::adicionarEmail() {
  if (!criar_equipe::adicionarEmail(emails, gtk::textoDoCampo(convidado))) {
    erro = t("Informe um e-mail válido.");
    atualizar();
    return;
  }
  erro.reset();
  gtk_entry_set_text(GTK_ENTRY(convidado), "");
  refazerChips();
  atualizar();
}

void Assistente::refazerChips() {
  gtk::esvaziar(chips);
  std::weak_ptr<Assistente> fraco = weak_from_this();
  for (const std::string& email : emails) {
    GtkWidget* chip = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_widget_set_name(chip, ("equipe-convidado-" + email).c_str());
    estiloLocal(chip,
                "background-color: alpha(@theme_fg_color, 0.07); border-radius: 16px; padding: 2px 4px 2px 10px;");
    GtkWidget* icone = gtk_image_new_from_icon_name("mail-unread-symbolic", GTK_ICON_SIZE_MENU);
    gtk_box_pack_start(GTK_BOX(chip), icone, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(chip), gtk_label_new(email.c_str()), FALSE, FALSE, 0);
    const std::string dica = t(std::string("Remover")) + " " + email;
    GtkWidget* remover = gtk::botaoDeIcone("window-close-symbolic", "equipe-remover-convidado", dica.c_str());
    gtk::aoClicar(remover, [fraco, email] {
      auto a = fraco.lock();
      if (!a || a->ocupado) return;
      std::erase(a->emails, email);
      a->refazerChips();
      a->atualizar();
    });
    gtk_box_pack_start(GTK_BOX(chip), remover, FALSE, FALSE, 0);
    gtk_flow_box_insert(GTK_FLOW_BOX(chips), chip, -1);
  }
  gtk_widget_show_all(chips);
}

} // namespace zerezi::criar_equipe
