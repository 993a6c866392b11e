#include "equipe/telas/criar_equipe.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <exception>
#include <initializer_list>
#include <string>
#include <utility>

#include "base/texto.hpp"
#include "equipe/equipe_api.hpp"
#include "equipe/equipe_estado.hpp"
#include "equipe/telas/criar_equipe_privado.hpp"
#include "equipe/telas/pecas_da_equipe.hpp"
#include "textos/idioma.hpp"
#include "ui/equipe/logo_da_equipe.hpp"
#include "ui/menus/espera_do_fechamento.hpp"
#include "ui/menus/largura.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

namespace criar_equipe {

namespace criar_equipe_detalhe {

constexpr const char* kRotulosDosPassos[] = {"Nome", "Logo e cor", "Convidar"};

void soltarFraco(gpointer d, GClosure*) { delete static_cast<std::weak_ptr<Assistente>*>(d); }

// One marker of the step indicator: the number, or a check once passed.
GtkWidget* marcador(Assistente& a, int i) {
  a.marcadores[i] = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_size_request(a.marcadores[i], 28, 28);
  gtk_widget_set_halign(a.marcadores[i], GTK_ALIGN_CENTER);
  a.numeros[i] = gtk_label_new(std::to_string(i + 1).c_str());
  a.marcas[i] = gtk_image_new_from_icon_name("object-select-symbolic", GTK_ICON_SIZE_MENU);
  gtk_widget_set_no_show_all(a.marcas[i], TRUE);
  for (GtkWidget* w : {a.numeros[i], a.marcas[i]}) {
    gtk_widget_set_hexpand(w, TRUE);
    gtk_box_pack_start(GTK_BOX(a.marcadores[i]), w, TRUE, TRUE, 0);
  }
  return a.marcadores[i];
}

GtkWidget* indicador(Assistente& a) {
  GtkWidget* grade = gtk_grid_new();
  gtk_widget_set_name(grade, "equipe-passos");
  gtk_grid_set_row_spacing(GTK_GRID(grade), 6);
  gtk_widget_set_margin_start(grade, 20);
  gtk_widget_set_margin_end(grade, 20);
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      a.linhas[i] = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
      gtk_widget_set_size_request(a.linhas[i], -1, 2);
      gtk_widget_set_hexpand(a.linhas[i], TRUE);
      gtk_widget_set_valign(a.linhas[i], GTK_ALIGN_CENTER);
      gtk_widget_set_margin_start(a.linhas[i], 6);
      gtk_widget_set_margin_end(a.linhas[i], 6);
      gtk_grid_attach(GTK_GRID(grade), a.linhas[i], 2 * i - 1, 0, 1, 1);
    }
    gtk_grid_attach(GTK_GRID(grade), marcador(a, i), 2 * i, 0, 1, 1);
    a.rotulos[i] = gtk_label_new(t(kRotulosDosPassos[i]));
    gtk_grid_attach(GTK_GRID(grade), a.rotulos[i], 2 * i, 1, 1, 1);
  }
  return grade;
}

// GCC 12 misreads string + literal chains here, so the rules are appended.
std::string regras(std::initializer_list<const char*> partes) {
  std::string r;
  for (const char* p : partes) r += p;
  return r;
}

void atualizarIndicador(Assistente& a) {
  constexpr const char* kPrimaria = "background-color: @theme_selected_bg_color;";
  for (int i = 0; i < 3; ++i) {
    const bool feito = i < a.passo, alcancado = i <= a.passo;
    estiloLocal(a.marcadores[i], regras({"border-radius: 14px; transition: background-color 200ms;",
                                         alcancado ? kPrimaria : "background-color: alpha(@theme_fg_color, 0.12);"}));
    estiloLocal(a.numeros[i],
                regras({"font-weight: 700; font-size: 13px;",
                        alcancado ? "color: @theme_selected_fg_color;" : "color: alpha(@theme_fg_color, 0.6);"}));
    estiloLocal(a.marcas[i], "color: @theme_selected_fg_color;");
    gtk_widget_set_visible(a.marcas[i], feito);
    gtk_widget_set_visible(a.numeros[i], !feito);
    if (a.linhas[i])
      estiloLocal(a.linhas[i], regras({"transition: background-color 200ms;",
                                       alcancado ? kPrimaria : "background-color: alpha(@theme_fg_color, 0.15);"}));
    estiloLocal(a.rotulos[i], regras({"font-size: 11.5px;", i == a.passo ? "font-weight: 700;" : "font-weight: 500;"}));
  }
}

// The creation, as the main button on the last step runs it.
base::Tarefa<void> criar(std::shared_ptr<Assistente> a) {
  if (!base::apararVista(gtk::textoDoCampo(a->convidado)).empty()) {
    if (!criar_equipe::adicionarEmail(a->emails, gtk::textoDoCampo(a->convidado))) {
      a->erro = t("Informe um e-mail válido.");
      a->atualizar();
      co_return;
    }
    gtk_entry_set_text(GTK_ENTRY(a->convidado), "");
    a->refazerChips();
  }
  a->ocupado = true;
  a->erro.reset();
  a->atualizar();
  const auto conta = EquipeApi::guarda().capturar();
  std::optional<Criada> criada;
  std::exception_ptr falha;
  try {
    auto pedido = criarNoServico(a->nova());
    criada = co_await std::move(pedido);
  } catch (...) {
    falha = std::current_exception();
  }
  const auto mesmaConta = [&conta] { return EquipeApi::guarda().atual(conta); };
  if (criada && mesmaConta()) {
    if (criada->link)
      gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), criada->link->c_str(),
                             int(criada->link->size()));
    // Neither fails towards the caller: the team exists whatever the state makes of it.
    auto recarga = EquipeEstado::instance().carregar();
    co_await std::move(recarga);
    if (mesmaConta()) {
      auto escolha = EquipeEstado::instance().escolher(criada->id);
      co_await std::move(escolha);
    }
  }
  if (!a->aberto) co_return;
  if (!mesmaConta()) {
    // Another account is signed in: nothing of this is its, and the wizard
    // must not make a team there.
    a->sair();
    co_return;
  }
  a->ocupado = false;
  if (criada) {
    // The calling screen stays after the wizard goes, so the notice hangs there.
    avisarEquipe(a->contexto ? a->contexto : a->raiz, avisoDaCriacao(*criada, criada->link.has_value()));
    a->resultado = criada->id;
    a->sair();
    co_return;
  }
  a->erro = textoDoErroDaEquipe(falha);
  a->atualizar();
}

void principal(const std::shared_ptr<Assistente>& a) {
  if (a->ocupado || !nomeOk(a->textoDoNome())) return;
  if (a->passo < 2) {
    a->irPara(a->passo + 1);
    return;
  }
  base::disparar(criar(a), "criar a equipe");
}

GtkWidget* cabeca(const std::shared_ptr<Assistente>& a) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  GtkWidget* icone = gtk_image_new_from_icon_name("system-users-symbolic", GTK_ICON_SIZE_LARGE_TOOLBAR);
  estiloLocal(icone, "color: @theme_selected_bg_color;");
  gtk_box_pack_start(GTK_BOX(linha), icone, FALSE, FALSE, 0);
  GtkWidget* titulo = gtk_label_new(t("Nova equipe"));
  gtk_widget_set_name(titulo, "equipe-nova-titulo");
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  estiloLocal(titulo, "font-weight: 700; font-size: 17px;");
  gtk_box_pack_start(GTK_BOX(linha), titulo, TRUE, TRUE, 0);
  a->botaoFechar = gtk::botaoDeIcone("window-close-symbolic", "equipe-nova-fechar", t("Fechar"));
  std::weak_ptr<Assistente> fraco = a;
  gtk::aoClicar(a->botaoFechar, [fraco] {
    if (auto a = fraco.lock(); a && !a->ocupado) a->sair();
  });
  gtk_box_pack_start(GTK_BOX(linha), a->botaoFechar, FALSE, FALSE, 0);
  return linha;
}

GtkWidget* pe(const std::shared_ptr<Assistente>& a) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  std::weak_ptr<Assistente> fraco = a;
  a->voltar = gtk_button_new_with_label(t("Voltar"));
  gtk_widget_set_name(a->voltar, "equipe-voltar");
  gtk_widget_set_no_show_all(a->voltar, TRUE);
  gtk::aoClicar(a->voltar, [fraco] {
    auto a = fraco.lock();
    if (!a || a->ocupado || a->passo == 0) return;
    a->irPara(a->passo - 1);
  });
  gtk_box_pack_start(GTK_BOX(linha), a->voltar, FALSE, FALSE, 0);

  a->dica = gtk_label_new(t("Pode convidar depois"));
  gtk_widget_set_name(a->dica, "equipe-convidar-depois");
  gtk_label_set_xalign(GTK_LABEL(a->dica), 1);
  gtk_label_set_ellipsize(GTK_LABEL(a->dica), PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(GTK_LABEL(a->dica), TRUE);
  estiloLocal(a->dica, "font-size: 12.5px; color: alpha(@theme_fg_color, 0.6);");
  gtk_widget_set_no_show_all(a->dica, TRUE);
  gtk_box_pack_start(GTK_BOX(linha), a->dica, TRUE, TRUE, 0);

  a->principal = gtk_button_new();
  gtk_style_context_add_class(gtk_widget_get_style_context(a->principal), "suggested-action");
  GtkWidget* dentro = gtk_stack_new();
  gtk_stack_set_homogeneous(GTK_STACK(dentro), TRUE);
  a->textoPrincipal = gtk_label_new(t("Próximo"));
  a->giro = gtk_spinner_new();
  gtk_widget_set_size_request(a->giro, 18, 18);
  gtk_stack_add_named(GTK_STACK(dentro), a->textoPrincipal, "texto");
  gtk_stack_add_named(GTK_STACK(dentro), a->giro, "giro");
  gtk_container_add(GTK_CONTAINER(a->principal), dentro);
  gtk::aoClicar(a->principal, [fraco] {
    if (auto a = fraco.lock()) principal(a);
  });
  gtk_box_pack_end(GTK_BOX(linha), a->principal, FALSE, FALSE, 0);
  return linha;
}

GtkWidget* conteudo(const std::shared_ptr<Assistente>& a, std::function<void()> fechar) {
  a->fechar = std::move(fechar);
  a->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(a->raiz, "equipe-nova");

  GtkWidget* topo = cabeca(a);
  gtk_container_set_border_width(GTK_CONTAINER(topo), 16);
  gtk_box_pack_start(GTK_BOX(a->raiz), topo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(a->raiz), indicador(*a), FALSE, FALSE, 0);

  a->pilha = gtk_stack_new();
  gtk_stack_set_transition_type(GTK_STACK(a->pilha), GTK_STACK_TRANSITION_TYPE_CROSSFADE);
  gtk_stack_set_transition_duration(GTK_STACK(a->pilha), 180);
  gtk_stack_set_vhomogeneous(GTK_STACK(a->pilha), FALSE);
  gtk_stack_set_interpolate_size(GTK_STACK(a->pilha), TRUE);
  gtk_stack_add_named(GTK_STACK(a->pilha), passoDoNome(a), "passo-0");
  gtk_stack_add_named(GTK_STACK(a->pilha), passoDaLogo(a), "passo-1");
  gtk_stack_add_named(GTK_STACK(a->pilha), passoDosConvites(a), "passo-2");
  GtkWidget* corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_set_border_width(GTK_CONTAINER(corpo), 20);
  gtk_box_pack_start(GTK_BOX(corpo), a->pilha, FALSE, FALSE, 0);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_container_add(GTK_CONTAINER(rolagem), corpo);
  gtk_box_pack_start(GTK_BOX(a->raiz), rolagem, TRUE, TRUE, 0);

  a->linhaDeErro = gtk_label_new("");
  gtk_widget_set_name(a->linhaDeErro, "equipe-nova-erro");
  gtk_label_set_xalign(GTK_LABEL(a->linhaDeErro), 0);
  gtk_label_set_line_wrap(GTK_LABEL(a->linhaDeErro), TRUE);
  gtk_widget_set_margin_start(a->linhaDeErro, 20);
  gtk_widget_set_margin_end(a->linhaDeErro, 20);
  gtk_widget_set_margin_bottom(a->linhaDeErro, 8);
  estiloLocal(a->linhaDeErro, "color: @error_color;");
  gtk_widget_set_no_show_all(a->linhaDeErro, TRUE);
  gtk_box_pack_start(GTK_BOX(a->raiz), a->linhaDeErro, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(a->raiz), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
  GtkWidget* baixo = pe(a);
  gtk_container_set_border_width(GTK_CONTAINER(baixo), 14);
  gtk_box_pack_start(GTK_BOX(a->raiz), baixo, FALSE, FALSE, 0);

  // The wizard lives as long as its content.
  g_object_set_data_full(G_OBJECT(a->raiz), "zerezi-criar-equipe", new std::shared_ptr<Assistente>(a), [](gpointer d) {
    auto* a = static_cast<std::shared_ptr<Assistente>*>(d);
    (*a)->aberto = false;
    (*a)->fechar = nullptr;
    delete a;
  });
  a->atualizar();
  return a->raiz;
}

} // namespace criar_equipe_detalhe

namespace cd = criar_equipe_detalhe;

void ligarAoAssistente(gpointer objeto, const char* sinal, GCallback f, const std::shared_ptr<Assistente>& a) {
  g_signal_connect_data(objeto, sinal, f, new std::weak_ptr<Assistente>(a), cd::soltarFraco, GConnectFlags(0));
}

std::shared_ptr<Assistente> doSinal(gpointer dados) { return static_cast<std::weak_ptr<Assistente>*>(dados)->lock(); }

Assistente::~Assistente() {
  if (contexto) g_object_remove_weak_pointer(G_OBJECT(contexto), reinterpret_cast<gpointer*>(&contexto));
}

std::string Assistente::textoDoNome() const { return nome ? gtk::textoDoCampo(nome) : std::string(); }

std::string Assistente::textoDaDescricao() const { return descricao ? gtk::textoDoCampo(descricao) : std::string(); }

NovaEquipe Assistente::nova() const {
  return NovaEquipe{.nome = textoDoNome(),
                    .descricao = textoDaDescricao(),
                    .cor = cor,
                    .logo = logo,
                    .emails = emails,
                    .comLink = comLink};
}

void Assistente::sair() {
  // A copy: closing destroys the content, which drops `fechar` itself.
  if (std::function<void()> f = fechar) f();
}

void Assistente::irPara(int novo) {
  erro.reset();
  passo = std::clamp(novo, 0, 2);
  const std::string chave = "passo-" + std::to_string(passo);
  gtk_stack_set_visible_child_name(GTK_STACK(pilha), chave.c_str());
  atualizar();
  if (passo == 0)
    gtk_widget_grab_focus(nome);
  else if (passo == 2)
    gtk_widget_grab_focus(convidado);
  else
    gtk_widget_grab_focus(principal);
}

void Assistente::atualizar() {
  if (!raiz) return;
  const std::string nomeDigitado = textoDoNome();
  const bool ok = nomeOk(nomeDigitado);

  cd::atualizarIndicador(*this);
  gtk::definirTexto(contador, std::to_string(g_utf8_strlen(nomeDigitado.c_str(), -1)) + "/60");

  atualizarLogoDaEquipe(previa, OpcoesDaLogo{.semente = semente(nomeDigitado),
                                             .nome = nomeDigitado,
                                             .cor = cor,
                                             .bytes = logo.value_or(std::string()),
                                             .tamanho = 96});
  const std::string rotuloDaLogo = t(logo ? "Trocar logo" : "Enviar logo");
  gtk::definirTexto(rotuloEnviarLogo, rotuloDaLogo);
  atk_object_set_name(gtk_widget_get_accessible(enviarLogo), rotuloDaLogo.c_str());
  gtk_widget_set_visible(tirarLogo, logo.has_value());
  refazerSeletor();

  gtk_widget_set_visible(linhaDeErro, erro.has_value());
  gtk::definirTexto(linhaDeErro, erro.value_or(std::string()));

  gtk_widget_set_visible(voltar, passo > 0);
  gtk_widget_set_sensitive(voltar, !ocupado);
  gtk_widget_set_visible(dica, passo == 2 && emails.empty() && !comLink);
  gtk_widget_set_sensitive(botaoFechar, !ocupado);
  gtk_widget_set_sensitive(link, !ocupado);

  const char* chave = passo == 2 ? "equipe-criar" : "equipe-proximo";
  const char* texto = passo == 2 ? "Criar equipe" : "Próximo";
  gtk_widget_set_name(principal, chave);
  gtk::definirTexto(textoPrincipal, t(texto));
  atk_object_set_name(gtk_widget_get_accessible(principal), t(texto));
  gtk_widget_set_sensitive(principal, ok && !ocupado);
  GtkWidget* dentro = gtk_bin_get_child(GTK_BIN(principal));
  gtk_stack_set_visible_child_name(GTK_STACK(dentro), ocupado ? "giro" : "texto");
  if (ocupado)
    gtk_spinner_start(GTK_SPINNER(giro));
  else
    gtk_spinner_stop(GTK_SPINNER(giro));
}

} // namespace criar_equipe

base::Tarefa<std::optional<std::string>> abrirCriarEquipe(GtkWidget* contexto) {
  namespace cd = criar_equipe::criar_equipe_detalhe;
  auto a = std::make_shared<criar_equipe::Assistente>();
  a->contexto = contexto;
  if (contexto) g_object_add_weak_pointer(G_OBJECT(contexto), reinterpret_cast<gpointer*>(&a->contexto));
  largura::EsperaDoFechamento espera;
  // Not dismissable by the window: Escape and the close button go through the
  // wizard, which refuses while it creates.
  GtkWidget* janela = largura::abrirPainel(
      [a](std::function<void()> fechar) { return cd::conteudo(a, std::move(fechar)); },
      largura::OpcoesDoPainel{.largura = 560, .altura = 640, .dispensavel = false, .nome = "equipe-nova-dialogo"},
      espera.aviso());
  gtk_window_set_title(GTK_WINDOW(janela), t("Nova equipe"));
  criar_equipe::ligarAoAssistente(janela, "key-press-event",
                                  G_CALLBACK(+[](GtkWidget*, GdkEventKey* e, gpointer d) -> gboolean {
                                    if (e->keyval != GDK_KEY_Escape) return FALSE;
                                    if (auto a = criar_equipe::doSinal(d); a && !a->ocupado) a->sair();
                                    return TRUE;
                                  }),
                                  a);
  gtk_widget_grab_focus(a->nome);
  co_await espera;
  co_return std::move(a->resultado);
}

} // namespace zerezi
