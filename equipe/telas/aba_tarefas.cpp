#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "equipe/equipe_api.hpp"
#include "equipe/equipe_estado.hpp"
#include "equipe/telas/abas_conteudo.hpp"
#include "equipe/telas/abas_da_equipe.hpp"
#include "equipe/telas/tarefas_da_equipe.hpp"
#include "textos/idioma.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

using nlohmann::json;

namespace aba_tarefas_detalhe {

struct Estado {
  std::shared_ptr<AbaViva> vida;
  std::string equipeId;
  std::vector<json> tarefas;
  GtkWidget* lista = nullptr;
};

base::Tarefa<void> carregar(std::shared_ptr<Estado> e);
void desenhar(const std::shared_ptr<Estado>& e);

base::Tarefa<void> carregar(std::shared_ptr<Estado> e) {
  auto pedido = pedirDaAba(e->vida, "GET", caminhoCodificado({e->equipeId, "tarefas"}));
  const std::optional<json> resposta = co_await std::move(pedido);
  if (!resposta) co_return;
  e->tarefas = objetosDoData(*resposta);
  desenhar(e);
}

struct EscolhaDaTarefa {
  std::vector<std::string> ids; // "" first, for nobody
  GtkWidget* campo = nullptr;
  GtkWidget* quem = nullptr;
  std::string titulo;
  std::string responsavel;
};

std::string nomeDoMembro(const json& m) {
  for (const char* chave : {"nome", "email", "user_id"}) {
    std::string v = textoDoCampoDaEquipe(m, chave);
    if (!v.empty()) return v;
  }
  return {};
}

base::Tarefa<void> novaTarefa(std::shared_ptr<Estado> e) {
  const InstantaneoDaConta conta = EquipeApi::guarda().capturar();
  std::vector<json> membros;
  try {
    auto pedido = membrosDaEquipe(e->equipeId);
    membros = co_await std::move(pedido);
  } catch (...) {
    // Without the members only "Ninguém ainda" is offered.
    membros.clear();
  }
  if (!e->vida->viva() || !EquipeApi::guarda().atual(conta)) co_return;

  GtkWidget* d =
      dialogoDaAba(e->vida->aba(), "equipe-nova-tarefa", t("Nova tarefa"), t("Criar"), "equipe-nova-tarefa-criar");
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  auto escolha = std::make_shared<EscolhaDaTarefa>();
  escolha->campo = gtk_entry_new();
  gtk_entry_set_placeholder_text(GTK_ENTRY(escolha->campo), t("O que precisa ser feito"));
  gtk_entry_set_activates_default(GTK_ENTRY(escolha->campo), TRUE);
  nomearControle(escolha->campo, "equipe-nova-tarefa-titulo", t("O que precisa ser feito"));
  gtk_box_pack_start(GTK_BOX(area), escolha->campo, FALSE, FALSE, 0);
  GtkWidget* rotulo = gtk_label_new(t("Responsável"));
  gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
  gtk_widget_set_margin_top(rotulo, 6);
  gtk_box_pack_start(GTK_BOX(area), rotulo, FALSE, FALSE, 0);
  escolha->quem = gtk_combo_box_text_new();
  nomearControle(escolha->quem, "equipe-nova-tarefa-responsavel", t("Responsável"));
  gtk_label_set_mnemonic_widget(GTK_LABEL(rotulo), escolha->quem);
  gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(escolha->quem), t("Ninguém ainda"));
  escolha->ids.emplace_back();
  for (const json& m : membros) {
    std::string id = textoDoCampoDaEquipe(m, "user_id");
    if (id.empty()) continue;
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(escolha->quem), nomeDoMembro(m).c_str());
    escolha->ids.push_back(std::move(id));
  }
  gtk_combo_box_set_active(GTK_COMBO_BOX(escolha->quem), 0);
  gtk_box_pack_start(GTK_BOX(area), escolha->quem, FALSE, FALSE, 0);

  auto espera = responderDialogoDaAba(d, escolha->campo, [escolha] {
    escolha->titulo = gtk::textoDoCampo(escolha->campo);
    const int i = gtk_combo_box_get_active(GTK_COMBO_BOX(escolha->quem));
    if (i > 0 && static_cast<std::size_t>(i) < escolha->ids.size())
      escolha->responsavel = escolha->ids[static_cast<std::size_t>(i)];
  });
  const bool criar = co_await std::move(espera);
  if (!criar || !e->vida->viva() || !EquipeApi::guarda().atual(conta)) co_return;
  std::optional<json> corpo = corpoDaNovaTarefa(escolha->titulo, escolha->responsavel);
  if (!corpo) co_return;
  auto mudanca =
      mudarERecarregar<Estado>(e, &carregar, "POST", caminhoCodificado({e->equipeId, "tarefas"}), std::move(*corpo));
  co_await std::move(mudanca);
}

GtkWidget* linhaDaTarefaNaTela(const std::shared_ptr<Estado>& e, const json& tarefa) {
  const std::string id = textoDoCampoDaEquipe(tarefa, "id");
  const std::string titulo = textoDoCampoDaEquipe(tarefa, "titulo");
  const EstadoDaTarefa& estado = estadoDaTarefa(textoDoCampoDaEquipe(tarefa, "estado"));
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 14);
  gtk_widget_set_name(linha, ("equipe-tarefa-" + id).c_str());
  gtk_widget_set_margin_top(linha, 6);
  gtk_widget_set_margin_bottom(linha, 6);
  GtkWidget* icone = gtk_image_new_from_icon_name(estado.icone, GTK_ICON_SIZE_LARGE_TOOLBAR);
  gtk_widget_set_name(icone, "tarefa-icone");
  gtk_image_set_pixel_size(GTK_IMAGE(icone), 22);
  gtk_box_pack_start(GTK_BOX(linha), icone, FALSE, FALSE, 0);

  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_valign(textos, GTK_ALIGN_CENTER);
  GtkWidget* nome = gtk_label_new(titulo.c_str());
  gtk_widget_set_name(nome, "tarefa-titulo");
  gtk_label_set_xalign(GTK_LABEL(nome), 0);
  gtk_label_set_line_wrap(GTK_LABEL(nome), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(nome), PANGO_WRAP_WORD_CHAR);
  if (std::string_view(estado.estado) == "cancelada") {
    PangoAttrList* riscado = pango_attr_list_new();
    pango_attr_list_insert(riscado, pango_attr_strikethrough_new(TRUE));
    gtk_label_set_attributes(GTK_LABEL(nome), riscado);
    pango_attr_list_unref(riscado);
  }
  gtk_box_pack_start(GTK_BOX(textos), nome, FALSE, FALSE, 0);
  GtkWidget* sub = gtk_label_new(linhaDaTarefa(tarefa).c_str());
  gtk_widget_set_name(sub, "tarefa-situacao");
  gtk_label_set_xalign(GTK_LABEL(sub), 0);
  gtk_label_set_line_wrap(GTK_LABEL(sub), TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(sub), "dim-label");
  gtk_box_pack_start(GTK_BOX(textos), sub, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);

  std::vector<ItemDoMenuDaLinha> itens;
  std::weak_ptr<Estado> fraco = e;
  for (const EstadoDaTarefa& opcao : kEstadosDaTarefa) {
    itens.push_back(ItemDoMenuDaLinha{
        std::string("tarefa-estado-") + opcao.estado, t(opcao.rotulo), [fraco, id, novo = std::string(opcao.estado)] {
          // Sent also when it is the present state: the person asked.
          if (auto e = fraco.lock())
            base::disparar(mudarERecarregar<Estado>(e, &carregar, "PATCH", caminhoCodificado({"tarefa", id}),
                                                    json{{"estado", novo}}),
                           "estado da tarefa");
        }});
  }
  gtk_box_pack_end(GTK_BOX(linha), menuDaLinha("tarefa-menu", t("Mudar o estado"), std::move(itens)), FALSE, FALSE, 0);
  return linha;
}

void desenhar(const std::shared_ptr<Estado>& e) {
  if (!e->vida->viva()) return;
  gtk::esvaziar(e->lista);
  if (e->tarefas.empty()) {
    const std::string texto = std::string(t("Nenhuma tarefa. Num canal, escreva ")) + "\"" + t("@nome cuida disso") +
                              "\"" +
                              t(" respondendo a uma mensagem e ela vira tarefa "
                                "com responsável.");
    GtkWidget* vazio = gtk_label_new(texto.c_str());
    gtk_widget_set_name(vazio, "equipe-tarefas-vazio");
    gtk_label_set_line_wrap(GTK_LABEL(vazio), TRUE);
    gtk_label_set_justify(GTK_LABEL(vazio), GTK_JUSTIFY_CENTER);
    gtk_label_set_max_width_chars(GTK_LABEL(vazio), 60);
    gtk_widget_set_halign(vazio, GTK_ALIGN_CENTER);
    gtk_widget_set_margin_top(vazio, 48);
    gtk_style_context_add_class(gtk_widget_get_style_context(vazio), "dim-label");
    gtk_box_pack_start(GTK_BOX(e->lista), vazio, FALSE, FALSE, 0);
  } else {
    for (const json& tarefa : e->tarefas)
      gtk_box_pack_start(GTK_BOX(e->lista), linhaDaTarefaNaTela(e, tarefa), FALSE, FALSE, 0);
  }
  gtk_widget_show_all(e->lista);
}

} // namespace aba_tarefas_detalhe

namespace atd = aba_tarefas_detalhe;

GtkWidget* AbaTarefasDaEquipe(const ResumoEquipe& equipe) {
  auto e = std::make_shared<atd::Estado>();
  e->equipeId = equipe.id;
  e->lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(e->lista, "equipe-tarefas-lista");
  std::weak_ptr<atd::Estado> fraco = e;
  GtkWidget* botao = botaoFlutuanteDaAba("equipe-tarefas-nova", "list-add-symbolic", t("Tarefa"));
  gtk::aoClicar(botao, [fraco] {
    if (auto e = fraco.lock()) base::disparar(atd::novaTarefa(e), "nova tarefa");
  });
  GtkWidget* aba = molduraDaAba(
      "equipe-tarefas", e->lista, [fraco] { return recarregarSeVivo<atd::Estado>(fraco, &atd::carregar); }, botao);
  e->vida = std::make_shared<AbaViva>(aba);
  prenderAoWidget(aba, e);
  atd::desenhar(e);
  base::disparar(atd::carregar(e), "tarefas da equipe");
  return aba;
}

} // namespace zerezi
