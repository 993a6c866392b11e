#include "ui/comandos_page/comandos_page.hpp"

#include <gtk/gtk.h>

#include <exception>
#include <optional>
#include <string>

#include "base/fluxo.hpp"
#include "core/atalhos_compositor/comandos_salvos.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "textos/idioma.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {
namespace {

// A field with its label above (naming it for screen readers) and an
// optional note under it.
void comandosPaginaCampo(GtkWidget* caixa, const char* rotulo, GtkWidget* campo, GtkWidget* controle,
                         const char* nota) {
  GtkWidget* l = gtk_label_new(t(rotulo));
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_mnemonic_widget(GTK_LABEL(l), controle);
  atk_object_set_name(gtk_widget_get_accessible(controle), t(rotulo));
  gtk_box_pack_start(GTK_BOX(caixa), l, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), campo, FALSE, FALSE, 0);
  if (nota) gtk_box_pack_start(GTK_BOX(caixa), conta_extra::rotulo("comando-nota", t(nota), true), FALSE, FALSE, 0);
}

struct PaginaDosComandos {
  GtkWidget* raiz = nullptr;
  GtkWidget* lista = nullptr;
  bool carregando = true;
  base::Ouvivel::Id ouvinte = 0;
  base::EscopoDeTarefas tarefas;

  base::Tarefa<void> carregar() {
    std::optional<Projeto> projeto;
    if (!Permissoes::naCercaDaDazudir()) projeto = Projetos::instance().atual;
    auto carga = ComandosSalvos::instance().recarregar(std::move(projeto));
    co_await std::move(carga);
    carregando = false;
    mostrar();
  }

  GtkWidget* cartao(const ComandoSalvo& c) {
    GtkWidget* moldura = gtk_frame_new(nullptr);
    gtk_widget_set_name(moldura, ("comando-" + c.nome).c_str());
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    gtk_container_set_border_width(GTK_CONTAINER(linha), 10);
    GtkWidget* icone = gtk_image_new_from_icon_name(c.doProjeto ? "folder-remote-symbolic" : "weather-storm-symbolic",
                                                    GTK_ICON_SIZE_LARGE_TOOLBAR);
    gtk_box_pack_start(GTK_BOX(linha), icone, FALSE, FALSE, 0);
    GtkWidget* textos =
        conta_extra::tituloEResumo("comando", "/" + c.nome, c.descricao.empty() ? c.texto : c.descricao);
    gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
    if (c.doProjeto) {
      GtkWidget* chip = gtk_label_new(t("do projeto"));
      gtk_widget_set_name(chip, "comando-do-projeto");
      gtk_widget_set_valign(chip, GTK_ALIGN_CENTER);
      gtk_style_context_add_class(gtk_widget_get_style_context(chip), "dim-label");
      gtk_box_pack_end(GTK_BOX(linha), chip, FALSE, FALSE, 0);
    } else {
      GtkWidget* excluir = gtk::botaoDeIcone("user-trash-symbolic", "comando-excluir", t("Excluir"));
      gtk::aoClicar(excluir, [this, nome = c.nome] { tarefas.disparar(remover(nome), "excluir o comando salvo"); });
      GtkWidget* editar = gtk::botaoDeIcone("document-edit-symbolic", "comando-editar", t("Editar"));
      gtk::aoClicar(editar, [this, c] { tarefas.disparar(editarComando(c), "editar o comando salvo"); });
      gtk_widget_set_valign(excluir, GTK_ALIGN_CENTER);
      gtk_widget_set_valign(editar, GTK_ALIGN_CENTER);
      gtk_box_pack_end(GTK_BOX(linha), excluir, FALSE, FALSE, 0);
      gtk_box_pack_end(GTK_BOX(linha), editar, FALSE, FALSE, 0);
    }
    gtk_container_add(GTK_CONTAINER(moldura), linha);
    return moldura;
  }

  void mostrar() {
    if (!lista) return;
    gtk::esvaziar(lista);
    if (carregando) {
      GtkWidget* roda = gtk_spinner_new();
      gtk_widget_set_name(roda, "comandos-carregando");
      gtk_spinner_start(GTK_SPINNER(roda));
      gtk_widget_set_size_request(roda, 32, 32);
      gtk_widget_set_halign(roda, GTK_ALIGN_CENTER);
      gtk_widget_set_margin_top(roda, 48);
      gtk_box_pack_start(GTK_BOX(lista), roda, FALSE, FALSE, 0);
      gtk_widget_show_all(lista);
      return;
    }
    GtkWidget* ajuda = conta_extra::rotulo(
        "comandos-ajuda",
        t("No chat, comece a mensagem com / para disparar um destes. Comandos guardados em "
          ".zerezi/comandos dentro do projeto valem para todo mundo do time e aparecem aqui também."),
        true);
    gtk_style_context_add_class(gtk_widget_get_style_context(ajuda), "caption");
    gtk_box_pack_start(GTK_BOX(lista), ajuda, FALSE, FALSE, 0);
    const auto itens = ComandosSalvos::instance().itens();
    if (itens.empty())
      gtk_box_pack_start(GTK_BOX(lista), conta_extra::rotulo("comandos-vazio", t("Nenhum comando salvo ainda.")), FALSE,
                         FALSE, 0);
    for (const auto& c : itens) gtk_box_pack_start(GTK_BOX(lista), cartao(c), FALSE, FALSE, 0);
    gtk_widget_show_all(lista);
  }

  base::Tarefa<void> remover(std::string nome) {
    auto r = ComandosSalvos::instance().remover(std::move(nome));
    co_await std::move(r);
    mostrar();
  }

  void avisar(const std::string& texto) {
    if (raiz) avisarNoTopo(raiz, AvisoNoTopo{.texto = texto});
  }

  base::Tarefa<void> editarComando(std::optional<ComandoSalvo> comando);
};

base::Tarefa<void> PaginaDosComandos::editarComando(std::optional<ComandoSalvo> comando) {
  GtkWidget* d = dialogos::novoDialogoComTitulo(t(comando ? "Editar comando" : "Novo comando"));
  if (!d) co_return;
  gtk_widget_set_name(d, "dialogo-comando");
  gtk_window_set_default_size(GTK_WINDOW(d), 520, -1);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagem), 560);
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);

  GtkWidget* linhaNome = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_box_pack_start(GTK_BOX(linhaNome), gtk_label_new("/"), FALSE, FALSE, 0);
  GtkWidget* nome = gtk_entry_new();
  gtk_widget_set_name(nome, "comando-nome");
  gtk_entry_set_max_length(GTK_ENTRY(nome), 64);
  if (comando) gtk_entry_set_text(GTK_ENTRY(nome), comando->nome.c_str());
  // An existing command keeps its name: its file is named after it.
  gtk_editable_set_editable(GTK_EDITABLE(nome), !comando);
  gtk_widget_set_can_focus(nome, !comando);
  gtk_box_pack_start(GTK_BOX(linhaNome), nome, TRUE, TRUE, 0);
  comandosPaginaCampo(caixa, "Nome", linhaNome, nome, "Letras minúsculas, números, - e _.");

  GtkWidget* descricao = gtk_entry_new();
  gtk_widget_set_name(descricao, "comando-descricao");
  if (comando) gtk_entry_set_text(GTK_ENTRY(descricao), comando->descricao.c_str());
  comandosPaginaCampo(caixa, "Descrição (aparece na lista)", descricao, descricao, nullptr);

  GtkWidget* texto = nullptr;
  GtkWidget* rolagemTexto =
      conta_extra::campoDeVariasLinhas("comando-texto", comando ? comando->texto : "", 4, 12, &texto);
  comandosPaginaCampo(caixa, "Texto que vai para a IA", rolagemTexto, texto,
                      "Use {{argumento}} onde entra o que você digitar depois do comando.");

  gtk_container_add(GTK_CONTAINER(rolagem), caixa);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(d))), rolagem, TRUE, TRUE, 0);
  GtkWidget* cancelar = gtk_dialog_add_button(GTK_DIALOG(d), t("Cancelar"), GTK_RESPONSE_CANCEL);
  gtk_widget_set_name(cancelar, "dialogo-botao-cancelar");
  GtkWidget* salvar = gtk_dialog_add_button(GTK_DIALOG(d), t("Salvar"), GTK_RESPONSE_ACCEPT);
  gtk_widget_set_name(salvar, "dialogo-botao-salvar");
  gtk_style_context_add_class(gtk_widget_get_style_context(salvar), "suggested-action");
  gtk_widget_show_all(d);
  gtk_widget_grab_focus(comando ? descricao : nome);

  auto espera = std::make_unique<dialogos::AguardaResposta>(d, std::nullopt);
  const int resposta = co_await *espera;
  const std::string nomeLido = gtk::textoDoCampo(nome);
  const std::string descricaoLida = gtk::textoDoCampo(descricao);
  const std::string textoLido = gtk::textoDoCampo(texto);
  espera.reset();
  if (resposta != GTK_RESPONSE_ACCEPT || !raiz) co_return;
  std::string falha;
  try {
    auto salvo = ComandosSalvos::instance().salvar(descricaoLida, nomeLido, textoLido);
    co_await std::move(salvo);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    falha = e.what();
  }
  if (!raiz) co_return;
  if (!falha.empty()) avisar(falha);
  mostrar();
}

} // namespace

GtkWidget* ComandosPage(AppState&, bool embutida) {
  auto* p = new PaginaDosComandos();
  p->lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(p->lista, "comandos-lista");
  gtk_widget_set_margin_bottom(p->lista, 64);
  GtkWidget* conteudo = conta_extra::pagina("comandos-conteudo", conta_extra::cabecalho(t("Comandos salvos"), embutida),
                                            Miolo(p->lista, 820));
  GtkWidget* pagina = gtk_overlay_new();
  gtk_widget_set_name(pagina, "pagina-comandos");
  gtk_container_add(GTK_CONTAINER(pagina), conteudo);
  GtkWidget* novo = gtk_button_new();
  gtk_widget_set_name(novo, "novo-comando");
  GtkWidget* dentro = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(dentro), gtk_image_new_from_icon_name("list-add-symbolic", GTK_ICON_SIZE_BUTTON), FALSE,
                     FALSE, 0);
  gtk_box_pack_start(GTK_BOX(dentro), gtk_label_new(t("Novo comando")), FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(novo), dentro);
  gtk_style_context_add_class(gtk_widget_get_style_context(novo), "suggested-action");
  gtk_widget_set_halign(novo, GTK_ALIGN_END);
  gtk_widget_set_valign(novo, GTK_ALIGN_END);
  gtk_widget_set_margin_end(novo, 24);
  gtk_widget_set_margin_bottom(novo, 24);
  gtk::aoClicar(novo, [p] { p->tarefas.disparar(p->editarComando(std::nullopt), "novo comando salvo"); });
  gtk_overlay_add_overlay(GTK_OVERLAY(pagina), novo);
  p->raiz = pagina;
  g_object_set_data_full(G_OBJECT(pagina), "zerezi-comandos", p, [](gpointer d) {
    auto* p = static_cast<PaginaDosComandos*>(d);
    p->raiz = p->lista = nullptr;
    delete p;
  });
  g_signal_connect(pagina, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* p = static_cast<PaginaDosComandos*>(d);
                     p->raiz = p->lista = nullptr;
                   }),
                   p);
  p->mostrar();
  gtk_widget_show_all(pagina);
  p->tarefas.disparar(p->carregar(), "carregar os comandos salvos");
  return pagina;
}

void instalarPaginaDosComandos() {
  PaginasDosAjustes::registrar("comandos",
                               [](AppState& estado, bool embutida) { return ComandosPage(estado, embutida); });
}

} // namespace zerezi
