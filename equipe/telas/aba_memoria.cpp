#include <gtk/gtk.h>

#include <memory>
#include <optional>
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

namespace aba_memoria_detalhe {

struct Estado {
  std::shared_ptr<AbaViva> vida;
  std::string equipeId;
  std::vector<json> itens;
  bool podeEditar = false;
  GtkWidget* lista = nullptr;
  GtkWidget* ensinar = nullptr;
};

void desenhar(const std::shared_ptr<Estado>& e);

base::Tarefa<void> carregar(std::shared_ptr<Estado> e) {
  auto pedido = pedirDaAba(e->vida, "GET", caminhoCodificado({e->equipeId, "memoria"}));
  const std::optional<json> resposta = co_await std::move(pedido);
  if (!resposta) co_return;
  e->podeEditar = podeEditarMemoria(*resposta);
  e->itens = objetosDoData(*resposta);
  desenhar(e);
}

struct Ensino {
  GtkWidget* pergunta = nullptr;
  GtkWidget* resposta = nullptr;
  std::string textoDaPergunta;
  std::string textoDaResposta;
};

// A new item when `item` is none; the texts go as typed, blanks included.
base::Tarefa<void> ensinar(std::shared_ptr<Estado> e, std::optional<json> item) {
  const InstantaneoDaConta conta = EquipeApi::guarda().capturar();
  GtkWidget* d = dialogoDaAba(e->vida->aba(), "equipe-ensinar", item ? t("Editar memória") : t("Ensinar a IA"),
                              t("Salvar"), "equipe-ensinar-salvar");
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  auto ensino = std::make_shared<Ensino>();
  GtkWidget* rotulo = gtk_label_new(t("Pergunta"));
  gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
  gtk_box_pack_start(GTK_BOX(area), rotulo, FALSE, FALSE, 0);
  ensino->pergunta = gtk_entry_new();
  nomearControle(ensino->pergunta, "equipe-ensinar-pergunta", t("Pergunta"));
  gtk_label_set_mnemonic_widget(GTK_LABEL(rotulo), ensino->pergunta);
  gtk_box_pack_start(GTK_BOX(area), ensino->pergunta, FALSE, FALSE, 0);
  GtkWidget* rotuloDaResposta = gtk_label_new(t("Resposta"));
  gtk_label_set_xalign(GTK_LABEL(rotuloDaResposta), 0);
  gtk_widget_set_margin_top(rotuloDaResposta, 6);
  gtk_box_pack_start(GTK_BOX(area), rotuloDaResposta, FALSE, FALSE, 0);
  ensino->resposta = gtk_text_view_new();
  nomearControle(ensino->resposta, "equipe-ensinar-resposta", t("Resposta"));
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(ensino->resposta), GTK_WRAP_WORD_CHAR);
  gtk_text_view_set_accepts_tab(GTK_TEXT_VIEW(ensino->resposta), FALSE);
  gtk_text_view_set_left_margin(GTK_TEXT_VIEW(ensino->resposta), 6);
  gtk_text_view_set_top_margin(GTK_TEXT_VIEW(ensino->resposta), 4);
  gtk_label_set_mnemonic_widget(GTK_LABEL(rotuloDaResposta), ensino->resposta);
  // Two lines at least, six at most; longer answers scroll.
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(rolagem), GTK_SHADOW_IN);
  gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(rolagem), 48);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagem), 132);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  gtk_container_add(GTK_CONTAINER(rolagem), ensino->resposta);
  gtk_box_pack_start(GTK_BOX(area), rolagem, FALSE, FALSE, 0);
  std::string id;
  if (item) {
    id = textoDoCampoDaEquipe(*item, "id");
    gtk_entry_set_text(GTK_ENTRY(ensino->pergunta), textoDoCampoDaEquipe(*item, "pergunta").c_str());
    const std::string r = textoDoCampoDaEquipe(*item, "resposta");
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(ensino->resposta)), r.c_str(),
                             static_cast<int>(r.size()));
  }
  auto espera = responderDialogoDaAba(d, ensino->pergunta, [ensino] {
    ensino->textoDaPergunta = gtk::textoDoCampo(ensino->pergunta);
    ensino->textoDaResposta = gtk::textoDoCampo(ensino->resposta);
  });
  const bool salvar = co_await std::move(espera);
  if (!salvar || !e->vida->viva() || !EquipeApi::guarda().atual(conta)) co_return;
  auto mudanca = mudarERecarregar<Estado>(e, &carregar, "POST", caminhoCodificado({e->equipeId, "memoria"}),
                                          corpoDaMemoria(id, ensino->textoDaPergunta, ensino->textoDaResposta));
  co_await std::move(mudanca);
}

GtkWidget* linhaDoItem(const std::shared_ptr<Estado>& e, const json& item) {
  const std::string id = textoDoCampoDaEquipe(item, "id");
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_widget_set_name(linha, ("equipe-memoria-" + id).c_str());
  gtk_widget_set_margin_top(linha, 8);
  gtk_widget_set_margin_bottom(linha, 8);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* pergunta = gtk_label_new(textoDoCampoDaEquipe(item, "pergunta").c_str());
  gtk_widget_set_name(pergunta, "memoria-pergunta");
  gtk_label_set_xalign(GTK_LABEL(pergunta), 0);
  gtk_label_set_line_wrap(GTK_LABEL(pergunta), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(pergunta), PANGO_WRAP_WORD_CHAR);
  PangoAttrList* forte = pango_attr_list_new();
  pango_attr_list_insert(forte, pango_attr_weight_new(PANGO_WEIGHT_SEMIBOLD));
  gtk_label_set_attributes(GTK_LABEL(pergunta), forte);
  pango_attr_list_unref(forte);
  gtk_box_pack_start(GTK_BOX(textos), pergunta, FALSE, FALSE, 0);
  const std::string sub =
      textoDoCampoDaEquipe(item, "resposta") + "\n" + t("Por") + " " + textoDoCampoDaEquipe(item, "criado_por");
  GtkWidget* resposta = gtk_label_new(sub.c_str());
  gtk_widget_set_name(resposta, "memoria-resposta");
  gtk_label_set_xalign(GTK_LABEL(resposta), 0);
  gtk_label_set_line_wrap(GTK_LABEL(resposta), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(resposta), PANGO_WRAP_WORD_CHAR);
  gtk_style_context_add_class(gtk_widget_get_style_context(resposta), "dim-label");
  gtk_box_pack_start(GTK_BOX(textos), resposta, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  if (e->podeEditar) {
    std::weak_ptr<Estado> fraco = e;
    std::vector<ItemDoMenuDaLinha> itens;
    itens.push_back({"memoria-editar", t("Editar"), [fraco, item] {
                       if (auto e = fraco.lock()) base::disparar(ensinar(e, item), "editar memória");
                     }});
    itens.push_back({"memoria-apagar", t("Apagar"), [fraco, id] {
                       if (auto e = fraco.lock())
                         // At once, without asking.
                         base::disparar(
                             mudarERecarregar<Estado>(e, &carregar, "DELETE", caminhoCodificado({"memoria", id})),
                             "apagar memória");
                     }});
    gtk_box_pack_end(GTK_BOX(linha), menuDaLinha("memoria-menu", t("Mais opções"), std::move(itens)), FALSE, FALSE, 0);
  }
  return linha;
}

void desenhar(const std::shared_ptr<Estado>& e) {
  if (!e->vida->viva()) return;
  gtk::esvaziar(e->lista);
  GtkWidget* explicacao = gtk_label_new(t("O que a IA da equipe já aprendeu. Quando alguém pergunta algo que ela "
                                          "não sabe, ela pergunta a quem decide, devolve a resposta e guarda aqui "
                                          "para responder sozinha da próxima vez."));
  gtk_widget_set_name(explicacao, "equipe-memorias-explicacao");
  gtk_label_set_xalign(GTK_LABEL(explicacao), 0);
  gtk_label_set_line_wrap(GTK_LABEL(explicacao), TRUE);
  gtk_widget_set_margin_bottom(explicacao, 8);
  gtk_style_context_add_class(gtk_widget_get_style_context(explicacao), "dim-label");
  gtk_box_pack_start(GTK_BOX(e->lista), explicacao, FALSE, FALSE, 0);
  for (const json& item : e->itens) gtk_box_pack_start(GTK_BOX(e->lista), linhaDoItem(e, item), FALSE, FALSE, 0);
  gtk_widget_show_all(e->lista);
  gtk_widget_set_visible(e->ensinar, e->podeEditar);
}

} // namespace aba_memoria_detalhe

namespace amd = aba_memoria_detalhe;

GtkWidget* AbaMemoriaDaEquipe(const ResumoEquipe& equipe) {
  auto e = std::make_shared<amd::Estado>();
  e->equipeId = equipe.id;
  e->lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(e->lista, "equipe-memorias-lista");
  std::weak_ptr<amd::Estado> fraco = e;
  e->ensinar = botaoFlutuanteDaAba("equipe-memorias-ensinar", "accessories-dictionary-symbolic", t("Ensinar"));
  gtk_widget_show_all(e->ensinar);
  gtk_widget_set_no_show_all(e->ensinar, TRUE);
  gtk::aoClicar(e->ensinar, [fraco] {
    if (auto e = fraco.lock()) base::disparar(amd::ensinar(e, std::nullopt), "ensinar a IA");
  });
  GtkWidget* aba = molduraDaAba(
      "equipe-memoria", e->lista, [fraco] { return recarregarSeVivo<amd::Estado>(fraco, &amd::carregar); }, e->ensinar);
  e->vida = std::make_shared<AbaViva>(aba);
  prenderAoWidget(aba, e);
  amd::desenhar(e);
  base::disparar(amd::carregar(e), "memória da equipe");
  return aba;
}

} // namespace zerezi
